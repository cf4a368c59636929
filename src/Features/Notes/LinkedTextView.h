#pragma once

#include <QColor>
#include <QFont>
#include <QTextBrowser>

// The full form's text block: selectable plain text in which web addresses are live links. A
// click on a link opens it in the user's browser; only http and https addresses are opened and
// the view itself never loads anything.
class LinkedTextView : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int preferredMaximumWidth = 500;

    explicit LinkedTextView(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setContent(const QString& text, const QFont& font, const QColor& color, qreal lineSpacing);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A link was clicked; it has already been handed to the desktop.
    void linkOpened(const QUrl& url);

private:
    void openLink(const QUrl& url);

    QString m_text;
};

#pragma once

#include <QString>
#include <QWidget>

// The small label that names a toolbar control and its shortcut. It floats over the overlay just
// below its control and never takes a click.
class ToolbarHintLabel : public QWidget {
    Q_OBJECT
public:
    ToolbarHintLabel(const QString& text, bool darkScheme, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setDarkScheme(bool dark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_text;
    bool m_dark;
};

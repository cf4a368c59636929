#pragma once

#include <QAbstractButton>
#include <QString>

// One tag as a small rounded label, "#" and the tag. Clicking it emits tapped(); a pill shown
// only to name the active filter simply has nothing connected.
class TagPillView : public QAbstractButton {
    Q_OBJECT

public:
    // dark: whether the overlay draws dark in this showing.
    TagPillView(const QString& tag, bool dark, QWidget* parent = nullptr);

    QString tag() const { return m_tag; }
    QSize sizeHint() const override;

    // Shared with the explorer's painted cards.
    static QString label(const QString& tag) { return u'#' + tag; }
    static QFont pillFont();
    static QSizeF pillSize(const QString& tag);
    static void paintPill(QPainter* painter, const QRectF& rect, const QString& tag, bool dark);

Q_SIGNALS:
    void tapped(const QString& tag);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_tag;
    bool m_dark;
};

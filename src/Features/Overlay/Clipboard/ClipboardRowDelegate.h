#pragma once

#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>

// Paints the clipboard history's rows straight from the page model, so only rows on screen cost
// anything: the card with the pin badge, the text (title line and a two-line preview, or the whole
// text while the row is held open), the copy time shown on the selected or pointed-at card, and,
// beside a card being swiped, "Pin" as it goes left and "Save" as it goes right.
class ClipboardRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The state of the one row being pressed, if any.
    struct ActiveRow {
        QUuid id;
        double offset = 0.0;
        bool expanded = false;
    };
    using ActiveRowSource = std::function<ActiveRow()>;

    static constexpr qreal rowMarginX = 12;
    static constexpr qreal rowGap = 4;

    ClipboardRowDelegate(ActiveRowSource active, bool dark, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The copy time as the card shows it: the locale's short date over its short time.
    static QString timeText(const QDateTime& copiedAt);
    // Tells the view that a row changed its height (it was held open or let go).
    void rowResized(const QModelIndex& index) { Q_EMIT sizeHintChanged(index); }

private:
    struct Geometry {
        QRectF card;
        QRectF text;
        QRectF time;
        QRectF badge;
    };
    Geometry geometry(const QRectF& row, const QModelIndex& index, bool expanded, double offset) const;
    qreal textHeight(const QString& text, qreal width, bool expanded) const;
    void paintText(QPainter* painter, const QRectF& rect, const QString& text, bool expanded,
                   const QColor& colour) const;
    void paintLabels(QPainter* painter, const QRectF& row, double offset, bool dark) const;

    ActiveRowSource m_active;
    bool m_dark;
};

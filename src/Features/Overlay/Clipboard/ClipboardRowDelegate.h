#pragma once

#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>
#include <memory>

// Paints the clipboard history's rows straight from the page model, so only rows on screen cost
// anything: the card with the pin badge, the text (title line and a two-line preview, or, while the
// row is held open, the whole text wrapped), the copy time shown on the selected or pointed-at
// card, and, beside a card being swiped, "Pin" as it goes left and "Save" as it goes right.
//
// A held card grows to show its whole text, up to the room the list has; a text longer than that
// scrolls inside the card. Only as much of it is laid out as has been shown, so holding an entry of
// megabytes costs what its first screenful does.
class ClipboardRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The state of the one row being pressed, if any.
    struct ActiveRow {
        QUuid id;
        double offset = 0.0;
        bool expanded = false;
        qreal scroll = 0.0; // how far the held text is scrolled up
    };
    using ActiveRowSource = std::function<ActiveRow()>;

    static constexpr qreal rowMarginX = 12;
    static constexpr qreal rowGap = 4;

    ClipboardRowDelegate(ActiveRowSource active, bool dark, QObject* parent = nullptr);
    ~ClipboardRowDelegate() override;

    // The height a held card may take: the list's visible height.
    void setRoom(int height) { m_room = height; }
    // The scroll of the held row's text moved to scroll, kept within its text (laying out as much
    // more of it as that shows).
    qreal clampedHeldScroll(qreal scroll) const;
    // Lets the held text go (the row was let go).
    void forgetHeldText();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Tells the view that a row changed its height (it was held open or let go).
    void rowResized(const QModelIndex& index) { Q_EMIT sizeHintChanged(index); }

private:
    class HeldText;
    struct Geometry {
        QRectF card;
        QRectF text;
        QRectF time;
        QRectF badge;
    };
    Geometry geometry(const QRectF& row, const QModelIndex& index, bool expanded, double offset) const;
    qreal compactTextHeight(const QString& text, qreal width) const;
    // The held row's whole text laid out at this width (made anew for another row or width).
    HeldText& heldText(const QUuid& id, const QString& text, qreal width) const;
    // The height the held text may show: all of it, or as much as the room leaves.
    qreal heldTextHeight(HeldText& held) const;
    void paintText(QPainter* painter, const QRectF& rect, const QString& text, const QColor& colour) const;
    void paintLabels(QPainter* painter, const QRectF& row, double offset, bool dark) const;

    ActiveRowSource m_active;
    bool m_dark;
    int m_room = 0;
    mutable std::unique_ptr<HeldText> m_held;
};

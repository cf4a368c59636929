/*
 * Shows a note's tags as a row of pills in two ways: live widgets, where setTags rebuilds a
 * horizontal layout of TagPillView buttons and a "+N" label, or painted cards, where layout
 * computes rectangles and paint draws them. Both cut the list to maxVisible, take the count from
 * overflowText, and share spacing, count font and inset, so a painted row lines up with a widget
 * row. paint recomputes the count text, so it must get the same tagCount and maxVisible that
 * layout was given.
 */
#include "Features/Overlay/Notes/TagPillsView.h"

#include "Features/Overlay/Notes/TagPillView.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Views/Style/OverlayPalette.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr qreal countInset = 2;

QFont countFont() {
    return ListStyle::font(10, QFont::Medium);
}
} // namespace

TagPillsView::TagPillsView(int maxVisible, bool dark, QWidget* parent)
    : QWidget(parent), m_maxVisible(maxVisible), m_dark(dark), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(int(spacing));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Stays hidden until setTags gets at least one tag.
    setVisible(false);
}

QString TagPillsView::overflowText(int tagCount, int maxVisible) {
    // A negative maxVisible counts as zero. With 5 tags and maxVisible 3, hidden is 2 and the text
    // is "+2"; with 2 tags, hidden is -1 and the result is empty.
    const int hidden = tagCount - qMax(0, maxVisible);
    return hidden > 0 ? QStringLiteral("+%1").arg(hidden) : QString();
}

void TagPillsView::setTags(const QStringList& tags) {
    m_tags = tags;
    // Every item goes, including the label and stretch from the last call. deleteLater, not
    // delete, so a pill whose tapped signal led here is not destroyed while that signal is still
    // being delivered.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const QString& tag : tags.mid(0, qMax(0, m_maxVisible))) {
        auto* pill = new TagPillView(tag, m_dark, this);
        // Signal to signal: tagTapped forwards the pill's tag unchanged.
        connect(pill, &TagPillView::tapped, this, &TagPillsView::tagTapped);
        m_layout->addWidget(pill, 0, Qt::AlignVCenter);
    }
    const QString overflow = overflowText(int(tags.size()), m_maxVisible);
    if (!overflow.isEmpty()) {
        auto* count = new QLabel(overflow, this);
        count->setObjectName(QStringLiteral("overflowCount"));
        count->setFont(countFont());
        count->setContentsMargins(int(countInset), 0, 0, 0);
        QPalette palette = count->palette();
        palette.setColor(QPalette::WindowText, OverlayPalette::secondaryText(m_dark));
        count->setPalette(palette);
        m_layout->addWidget(count, 0, Qt::AlignVCenter);
    }
    // The stretch keeps the pills packed to the left when the row is wider than they are.
    m_layout->addStretch(1);
    setVisible(!tags.isEmpty());
}

qreal TagPillsView::rowHeight() {
    // A pill's height depends only on the font, so any one-character tag gives the row height.
    return TagPillView::pillSize(QStringLiteral("x")).height();
}

QList<TagPillsView::Item> TagPillsView::layout(const QStringList& tags, int maxVisible, QPointF origin) {
    QList<Item> items;
    qreal x = origin.x();
    const qreal height = rowHeight();
    for (const QString& tag : tags.mid(0, qMax(0, maxVisible))) {
        const QSizeF size = TagPillView::pillSize(tag);
        // Every pill sits on origin.y, and x advances by each width plus spacing. For origin x 10
        // and pills 30 and 40 wide, the pills start at 10 and 44 and the count starts at 88.
        items.append({QRectF(QPointF(x, origin.y()), size), tag});
        x += size.width() + spacing;
    }
    const QString overflow = overflowText(int(tags.size()), maxVisible);
    if (!overflow.isEmpty()) {
        const qreal width = QFontMetricsF(countFont()).horizontalAdvance(overflow) + countInset;
        // The count takes the row height and an empty tag, which is how paint tells it apart from
        // a pill.
        items.append({QRectF(x, origin.y(), width, height), QString()});
    }
    return items;
}

void TagPillsView::paint(QPainter* painter, const QList<Item>& items, int tagCount, int maxVisible,
                         bool dark) {
    for (const Item& item : items) {
        if (!item.tag.isEmpty()) {
            TagPillView::paintPill(painter, item.rect, item.tag, dark);
            continue;
        }
        painter->save();
        painter->setFont(countFont());
        painter->setPen(OverlayPalette::secondaryText(dark));
        // The left inset here matches the width added in layout and the label's left margin in
        // setTags.
        painter->drawText(item.rect.adjusted(countInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          overflowText(tagCount, maxVisible));
        painter->restore();
    }
}

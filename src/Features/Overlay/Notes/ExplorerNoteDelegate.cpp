/*
 * Paints each explorer row as a rounded card, and sizes and hit-tests it with the same layout code
 * it paints with. geometry() stacks the title line, an optional one- or two-line preview and a row
 * of tag pills, reading the model's roles and the row rect, and shifts everything sideways by the
 * swipe offset. sizeHint and tagAt call geometry() with offset 0, so row heights and tag hits
 * match the card at rest. paint asks the two optional callbacks for the offset and lift, then
 * draws the swipe labels, the card, the title line, the preview lines from previewLines and the
 * pills.
 */
#include "Features/Overlay/Notes/ExplorerNoteDelegate.h"

#include "Features/Overlay/Notes/ExplorerModel.h"
#include "Features/Overlay/Notes/NoteListActions.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Views/Style/OverlayPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace {
constexpr qreal rowMarginX = 12;
constexpr qreal rowMarginY = 4; // half the 8 px between cards
constexpr qreal padding = 12;
constexpr qreal cornerRadius = 12;
constexpr qreal sectionSpacing = 8;
constexpr qreal bodyLineSpacing = 3;

QFont titleFont() {
    return ListStyle::font(15, QFont::DemiBold);
}
QFont bodyFont() {
    return ListStyle::font(12.5);
}
QFont dateFont() {
    return ListStyle::font(10, QFont::Normal, true);
}
QFont labelFont() {
    return ListStyle::font(12, QFont::DemiBold);
}

// A title shows on one line even when it holds a carriage return.
QString oneLine(QString text) {
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

// Whether the preview needs its second line at this width (it never gets more than two).
int bodyLineCount(const QString& body, qreal width) {
    // An empty body reserves no preview space, so geometry() skips the body section and its
    // spacing.
    if (body.isEmpty())
        return 0;
    // Any line break means a second line: either a second paragraph or an elided remainder.
    if (body.contains(u'\n'))
        return 2;
    const QFontMetricsF metrics(bodyFont());
    // Two lines never hold more than this many characters; measuring more is wasted work.
    return metrics.horizontalAdvance(body.left(400)) > width ? 2 : 1;
}
} // namespace

// Walks the first 600 characters paragraph by paragraph, splitting at each line feed, and wraps
// each paragraph with QTextLayout at word boundaries or anywhere. It stops once previewLineCount
// lines are collected. For example, "ab cd\nef" at a width that fits "ab cd" gives "ab cd" and
// "ef".
QStringList ExplorerNoteDelegate::previewLines(const QString& body, const QFont& font, qreal width) {
    // Two lines never hold more than this many characters; laying out more is wasted work.
    const QString head = body.left(600);
    const QFontMetricsF metrics(font);
    QStringList lines;
    qsizetype start = 0;
    // start may equal head.size() after a trailing line feed, which lays out one empty paragraph.
    // After the last paragraph, start is head.size() + 1 and the loop ends.
    while (lines.size() < previewLineCount && start <= head.size()) {
        qsizetype end = head.indexOf(u'\n', start);
        if (end < 0)
            end = head.size();
        // A carriage return before the line feed belongs to the break.
        const qsizetype paragraphEnd = end > start && head[end - 1] == u'\r' ? end - 1 : end;
        const QString paragraph = oneLine(head.mid(start, paragraphEnd - start));
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            const qsizetype lineEnd = line.textStart() + line.textLength();
            // On the last free slot, a line that ends before its paragraph does not end at the
            // wrap point. Instead, the whole rest of the paragraph from this line's start is
            // elided to the width, so the ellipsis sits where the text really gets cut.
            if (lines.size() == previewLineCount - 1 && lineEnd < paragraph.size()) {
                lines.append(metrics.elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width));
                break;
            }
            // Trimming drops the space that a word-boundary wrap leaves at the end of a line.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            if (lines.size() == previewLineCount)
                break;
        }
        layout.endLayout(); // an empty paragraph makes one empty line
        // Skips past the line feed. When no line feed was found, end is head.size(), so start goes
        // past it and the loop stops.
        start = end + 1;
    }
    // The last line shown says so when the preview goes on after it.
    if (lines.size() == previewLineCount && start < body.size() && !lines.last().endsWith(u'…')) {
        const QString marked = lines.last() + u'…';
        // If appending the ellipsis overflows, eliding the marked text plus a space forces
        // elidedText to cut it, so the line still ends in one ellipsis.
        lines.last() = metrics.horizontalAdvance(marked) <= width
                           ? marked
                           : metrics.elidedText(marked + u' ', Qt::ElideRight, width);
    }
    return lines;
}

ExplorerNoteDelegate::ExplorerNoteDelegate(OffsetSource offsets, LiftSource lifts, double threshold,
                                           bool dark, QObject* parent)
    : QStyledItemDelegate(parent), m_offsets(std::move(offsets)), m_lifts(std::move(lifts)),
      m_threshold(threshold), m_dark(dark) {}

// Lays out top to bottom inside the padded card, starting at inner.top(). Each optional section
// adds sectionSpacing before it. The body height is lines * lineHeight + (lines - 1) * 3, so two
// lines of height L take 2L + 3.
ExplorerNoteDelegate::Geometry ExplorerNoteDelegate::geometry(const QRect& rect, const QModelIndex& index,
                                                              double offset) const {
    Geometry result;
    const QRectF row = QRectF(rect).adjusted(rowMarginX, rowMarginY, -rowMarginX, -rowMarginY);
    const QRectF inner = row.adjusted(padding, padding, -padding, -padding).translated(offset, 0);
    qreal y = inner.top();
    const qreal titleHeight = QFontMetricsF(titleFont()).height();
    result.title = QRectF(inner.left(), y, inner.width(), titleHeight);
    y += titleHeight;
    const QString body = index.data(ExplorerModel::BodyRole).toString();
    result.bodyLines = bodyLineCount(body, inner.width());
    if (result.bodyLines > 0) {
        const qreal line = QFontMetricsF(bodyFont()).height();
        const qreal height = result.bodyLines * line + (result.bodyLines - 1) * bodyLineSpacing;
        y += sectionSpacing;
        result.body = QRectF(inner.left(), y, inner.width(), height);
        y += height;
    }
    const QStringList tags = index.data(ExplorerModel::TagsRole).toStringList();
    if (!tags.isEmpty()) {
        y += sectionSpacing;
        result.tags = TagPillsView::layout(tags, maxVisibleTags, QPointF(inner.left(), y));
        y += TagPillsView::rowHeight();
    }
    // The card height runs from the row top to the last section plus the bottom padding. With no
    // preview and no tags it is 12 + titleHeight + 12. The card moves by offset while the row
    // stays put.
    result.card = QRectF(row.left() + offset, row.top(), row.width(), y + padding - row.top());
    return result;
}

QSize ExplorerNoteDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A zero-height rect at y 0 puts the card top at rowMarginY. Adding rowMarginY below the card
    // bottom gives the row height: with title height T and nothing else, 4 + 24 + T + 4, rounded
    // up.
    const Geometry shape = geometry(QRect(0, 0, option.rect.width(), 0), index, 0);
    return {option.rect.width(), qCeil(shape.card.bottom() + rowMarginY)};
}

QString ExplorerNoteDelegate::tagAt(const QRect& rect, const QModelIndex& index, QPoint pos) const {
    // Offset 0 means hits are tested against the card at rest, not where a swipe has pushed it.
    const Geometry shape = geometry(rect, index, 0);
    for (const TagPillsView::Item& item : shape.tags) {
        // Items with an empty tag are never returned, so clicking on one counts as missing every
        // pill.
        if (!item.tag.isEmpty() && item.rect.contains(pos))
            return item.tag;
    }
    return {};
}

void ExplorerNoteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool dark = m_dark;
    const QUuid id = index.data(ExplorerModel::NoteIdRole).value<QUuid>();
    // Without an offset callback no row is ever swiped, and no labels are drawn.
    const double offset = m_offsets ? m_offsets(id) : 0.0;
    const bool active = index.data(ExplorerModel::ActiveRole).toBool();
    const Geometry shape = geometry(option.rect, index, offset);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The labels go on the unshifted row first, so the shifted card painted after them covers all
    // but the uncovered strip.
    if (offset != 0.0)
        paintLabels(painter, QRectF(option.rect).adjusted(rowMarginX, rowMarginY, -rowMarginX, -rowMarginY),
                    offset, dark);

    const QRectF card = shape.card.adjusted(0.6, 0.6, -0.6, -0.6);
    const double lift = m_lifts ? m_lifts(id) : 0.0;
    // The scaling is about the card's centre and stays in force for the title, preview and pills,
    // until the restore at the end of paint.
    if (lift > 0.0) {
        const qreal scale = 1.0 + ListStyle::liftGrowth * lift;
        painter->translate(card.center());
        painter->scale(scale, scale);
        painter->translate(-card.center());
        ListStyle::paintShadow(painter, card, cornerRadius, ListStyle::liftShadowBlur * lift,
                               ListStyle::liftShadowOpacity * lift, ListStyle::liftShadowOffset);
    }
    // The highlight eases with the lift; without a lift source it follows the active state.
    const double highlight = m_lifts ? lift : (active ? 1.0 : 0.0);
    // The fourth argument moves linearly from 0.14 at rest to 0.25 when fully highlighted. A
    // highlight of 0.5 gives 0.195.
    ListStyle::paintCard(painter, card, cornerRadius, 0.14 + (0.25 - 0.14) * highlight, dark);
    ListStyle::paintOutline(painter, shape.card, cornerRadius, dark,
                            index.data(ExplorerModel::SelectedRole).toBool(), highlight);

    // Title line: the date on the right, the pin mark after the title, the title elided. A note
    // written from right to left (Arabic, Hebrew) mirrors it: its text starts at the right edge,
    // as in the editor, with the date on the left.
    const QString titleText = oneLine(index.data(ExplorerModel::TitleRole).toString());
    // The title's own direction decides the whole title line. The preview below checks its own
    // text separately.
    const bool rightToLeft = titleText.isRightToLeft();
    const int textSide = rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute | Qt::TextForceRightToLeft
                                     : Qt::AlignLeft | Qt::TextForceLeftToRight;
    const QString date = index.data(ExplorerModel::DateTextRole).toString();
    painter->setFont(dateFont());
    const QFontMetricsF dateMetrics(dateFont());
    const qreal dateWidth = dateMetrics.horizontalAdvance(date);
    painter->setPen(OverlayPalette::secondaryText(dark));
    // The date is drawn across the full title rect on the side facing away from the text.
    // titleRoom below keeps the title clear of it.
    painter->drawText(shape.title,
                      (rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter,
                      date);

    const bool pinned = index.data(ExplorerModel::PinnedRole).toBool();
    // A 10 px pin mark plus a 6 px gap after the title.
    const qreal pinWidth = pinned ? 10 + 6 : 0;
    // Example: title width 300, date width 50, pinned: 300 - 50 - 8 - 16 = 226. A negative result
    // is clamped to 0.
    const qreal titleRoom = std::max<qreal>(0, shape.title.width() - dateWidth - 8 - pinWidth);
    const QFontMetricsF titleMetrics(titleFont());
    const QString title = titleMetrics.elidedText(titleText, Qt::ElideRight, titleRoom);
    painter->setFont(titleFont());
    painter->setPen(OverlayPalette::primaryText(dark));
    const qreal titleLeft = rightToLeft ? shape.title.right() - titleRoom : shape.title.left();
    painter->drawText(QRectF(titleLeft, shape.title.top(), titleRoom, shape.title.height()),
                      textSide | Qt::AlignVCenter, title);
    if (pinned) {
        // The pin follows the elided title's actual width, so it sits right after the text rather
        // than at the end of titleRoom.
        const qreal titleWidth = titleMetrics.horizontalAdvance(title);
        const qreal x =
            rightToLeft ? shape.title.right() - titleWidth - 6 - 10 : shape.title.left() + titleWidth + 6;
        ListStyle::paintSymbol(painter, QRectF(x, shape.title.center().y() - 6, 10, 10),
                               QStringLiteral("pin.fill"), OverlayPalette::mint(dark));
    }

    if (shape.bodyLines > 0) {
        QColor bodyColour = OverlayPalette::primaryText(dark);
        bodyColour.setAlphaF(0.8f);
        painter->setPen(bodyColour);
        painter->setFont(bodyFont());
        const qreal lineHeight = QFontMetricsF(bodyFont()).height();
        const QString body = index.data(ExplorerModel::BodyRole).toString();
        const int bodySide = body.isRightToLeft()
                                 ? Qt::AlignRight | Qt::AlignAbsolute | Qt::TextForceRightToLeft
                                 : Qt::AlignLeft | Qt::TextForceLeftToRight;
        qreal y = shape.body.top();
        for (const QString& line : previewLines(body, bodyFont(), shape.body.width())) {
            painter->drawText(QRectF(shape.body.left(), y, shape.body.width(), lineHeight),
                              bodySide | Qt::AlignVCenter, line);
            // The step is lineHeight plus bodyLineSpacing, the same spacing geometry() reserved
            // for the body rect.
            y += lineHeight + bodyLineSpacing;
        }
    }

    if (!shape.tags.isEmpty()) {
        const QStringList tags = index.data(ExplorerModel::TagsRole).toStringList();
        // The full tag count is passed with the laid-out items and the cap of three, since the
        // items may cover fewer tags than the note has.
        TagPillsView::paint(painter, shape.tags, int(tags.size()), maxVisibleTags, dark);
    }
    // Undoes the lift scaling, font and pen, so the next row starts from the caller's painter
    // state.
    painter->restore();
}

// The labels use the threshold given at construction, together with NoteListActions' pin and
// delete labels in the label font.
void ExplorerNoteDelegate::paintLabels(QPainter* painter, const QRectF& row, double offset, bool dark) const {
    SwipeLabels::paint(painter, row, offset, m_threshold,
                       NoteListActions::swipeLabels(labelFont(), OverlayPalette::secondaryText(dark), dark));
}

/*
 * Draws each clipboard row from the model's roles as a rounded card with an optional pin badge, a
 * text block and a copy time. geometry() places the card, badge, text and time boxes, and both
 * sizeHint() and paint() call it, so the height a row asks for is the height it is drawn at. A
 * compact row measures and draws a title line plus at most two preview lines, taken from the first
 * 600 characters. The held row lays out its whole text through HeldText, kept in m_held and shared
 * by sizeHint(), paint() and clampedHeldScroll() until forgetHeldText() drops it. paint() draws
 * only the slice between the active scroll and the scroll plus the shown height.
 */
#include "Features/Overlay/Clipboard/ClipboardRowDelegate.h"

#include "Features/Notes/NoteViewerModel.h"
#include "Features/Overlay/Clipboard/ClipboardPageModel.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Features/Overlay/Shared/SwipeLabels.h"
#include "Platform/Timestamp.h"
#include "Views/Gestures/SwipeGesture.h"
#include "Views/Style/OverlayPalette.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal padding = 10;
constexpr qreal cornerRadius = 10;
constexpr qreal spacing = 8;
constexpr qreal badgeSize = 11;
// The time column's width is taken from the text's width on every row, even on rows where no time
// is drawn, so the text does not reflow when a card is selected or hovered.
constexpr qreal timeWidth = 72;
constexpr qreal lineSpacing = 2;
// The title takes one of these lines, so compactLines - 1 caps the number of preview lines.
constexpr int compactLines = 3;
constexpr qreal baseFontSize = 13;
// Beyond this many characters a text is measured and drawn only in part while compact.
constexpr qsizetype compactCharacters = 600;

// Two points larger than the body font and demi-bold; the held text is laid out in this font as
// well.
QFont titleFont() {
    return ListStyle::font(baseFontSize + 2, QFont::DemiBold);
}
QFont bodyFont() {
    return ListStyle::font(baseFontSize);
}
QFont timeFont() {
    return ListStyle::font(11, QFont::Normal, true);
}
QFont labelFont() {
    return ListStyle::font(11, QFont::DemiBold);
}

// CR, LF and tab each become one space, so the string keeps its length while drawing on a single
// line.
QString oneLine(QString text) {
    return text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
}

// The lines a preview takes at this width, at most two.
int previewLines(const QString& preview, qreal width) {
    if (preview.isEmpty())
        return 0;
    // Only the first 400 characters are measured: any preview wider than the width counts as two
    // lines, however many it would wrap to. For example, an advance of 350 at a width of 200 gives
    // 2.
    return QFontMetricsF(bodyFont()).horizontalAdvance(preview.left(400)) > width ? 2 : 1;
}

// A held text is laid out in pieces: a paragraph, or a part of one this long, cut after a space
// where one is near.
constexpr qsizetype heldPieceLength = 2000;
// How far back from a cut at heldPieceLength a space is looked for before the piece is cut
// mid-word.
constexpr qsizetype heldSpaceSearch = 200;

} // namespace

// The whole text of a held card, without its picture links, wrapped at the card's width in the
// title's font, as the full form of a note is shown: each line break of the text starts a new
// line (an empty line keeps its blank line). It is laid out only as far down as it was asked for.
class ClipboardRowDelegate::HeldText {
public:
    // An empty full text starts out done, so layOutTo() adds nothing and height() stays 0.
    HeldText(const QUuid& id, const QString& text, qreal width)
        : m_id(id), m_source(text), m_text(NoteViewerModel::fullText(text)), m_width(width),
          m_font(titleFont()), m_done(m_text.isEmpty()) {}

    // The text is matched by its length and data pointer, not by its characters: a copy that
    // shares its buffer reuses the layout, while an equal text in another buffer builds a new one.
    bool isFor(const QUuid& id, const QString& text, qreal width) const {
        return id == m_id && qFuzzyCompare(width, m_width) && text.size() == m_source.size() &&
               text.constData() == m_source.constData();
    }
    // Whether the whole text is laid out, so height() is its height.
    bool isComplete() const { return m_done; }
    qreal height() const { return m_height; }

    // Pieces are added whole, so the height can pass bottom by up to one piece's wrapped height.
    void layOutTo(qreal bottom) {
        while (!m_done && m_height < bottom)
            layOutNextPiece();
    }

    // Draws what lies between from and to (from the text's top) with its top at from.
    void draw(QPainter* painter, const QPointF& topLeft, qreal from, qreal to) const {
        painter->setFont(m_font);
        for (const Piece& piece : m_pieces) {
            // Pieces are in top order, so the loop can skip those above from and stop at the first
            // one below to. Empty lines have no layout and draw nothing.
            if (piece.bottom < from || !piece.layout)
                continue;
            if (piece.top > to)
                break;
            piece.layout->draw(painter, topLeft + QPointF(0, piece.top - from));
        }
    }

private:
    struct Piece {
        std::unique_ptr<QTextLayout> layout; // none for an empty line
        qreal top = 0;
        qreal bottom = 0;
    };

    // Takes the next paragraph whole if it holds at most 2000 characters, otherwise 2000
    // characters cut after a space. For example, a 5000-character paragraph with a space at index
    // 1949 gives a piece ending at 1950, and the next piece starts there. A trailing "\n" leaves
    // m_next equal to the size, so one more empty piece is made, and that piece is the text's last
    // blank line.
    void layOutNextPiece() {
        const qsizetype size = m_text.size();
        qsizetype lineEnd = m_text.indexOf(u'\n', m_next);
        if (lineEnd < 0)
            lineEnd = size;
        qsizetype end = lineEnd;
        const bool paragraphEnds = end - m_next <= heldPieceLength;
        if (!paragraphEnds) {
            end = m_next + heldPieceLength;
            // i - 1 runs from index end - 1 down to end - 200. end stays below lineEnd, so every
            // index read here is in range.
            for (qsizetype i = end; i > end - heldSpaceSearch; --i) {
                if (m_text[i - 1].isSpace()) {
                    end = i;
                    break;
                }
            }
            // Keeps a surrogate pair in one piece when no space was found.
            if (m_text[end - 1].isHighSurrogate())
                --end;
        }
        QString text = m_text.mid(m_next, end - m_next);
        // Only a paragraph's end can carry the CR of a CRLF pair, so a piece cut mid-paragraph
        // keeps its characters.
        if (paragraphEnds && text.endsWith(u'\r'))
            text.chop(1);
        Piece piece;
        // Pieces after the first are separated by the same lineSpacing as the wrapped lines inside
        // a piece.
        piece.top = m_pieces.empty() ? 0 : m_height + lineSpacing;
        if (text.isEmpty()) {
            piece.bottom = piece.top + QFontMetricsF(m_font).height();
        } else {
            piece.layout = std::make_unique<QTextLayout>(text, m_font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            piece.layout->setTextOption(option);
            qreal y = 0;
            piece.layout->beginLayout();
            for (QTextLine line = piece.layout->createLine(); line.isValid();
                 line = piece.layout->createLine()) {
                line.setLineWidth(m_width);
                line.setPosition(QPointF(0, y));
                y += line.height() + lineSpacing;
            }
            piece.layout->endLayout();
            // Removes the spacing added after the last line. The max keeps the height at zero for
            // a layout with no lines.
            piece.bottom = piece.top + std::max<qreal>(0, y - lineSpacing);
        }
        m_height = piece.bottom;
        m_pieces.push_back(std::move(piece));
        m_next = paragraphEnds ? lineEnd + 1 : end;
        // Passing the last paragraph sets m_next to size + 1, which is what ends the layout.
        m_done = m_next > size;
    }

    QUuid m_id;
    QString m_source;
    QString m_text;
    qreal m_width;
    QFont m_font;
    std::vector<Piece> m_pieces;
    qsizetype m_next = 0; // where the next piece starts in m_text
    qreal m_height = 0;
    bool m_done = false;
};

ClipboardRowDelegate::ClipboardRowDelegate(ActiveRowSource active, bool dark, QObject* parent)
    : QStyledItemDelegate(parent), m_active(std::move(active)), m_dark(dark) {}

ClipboardRowDelegate::~ClipboardRowDelegate() = default;

// The reference stays valid until heldText() is called for another row, text or width, or until
// forgetHeldText().
ClipboardRowDelegate::HeldText& ClipboardRowDelegate::heldText(const QUuid& id, const QString& text,
                                                               qreal width) const {
    if (!m_held || !m_held->isFor(id, text, width))
        m_held = std::make_unique<HeldText>(id, text, width);
    return *m_held;
}

qreal ClipboardRowDelegate::heldTextHeight(HeldText& held) const {
    // The card's padding and the gap below it come out of the room.
    const qreal room = m_room > 0 ? m_room - rowGap - 2 * padding : 4000;
    // Laying out to room + 1 means an incomplete layout is already taller than the room, so
    // returning room is exact.
    held.layOutTo(room + 1);
    return held.isComplete() ? std::min(held.height(), room) : room;
}

qreal ClipboardRowDelegate::clampedHeldScroll(qreal scroll) const {
    if (!m_held)
        return 0;
    const qreal shown = heldTextHeight(*m_held);
    // Lays out just past the bottom of the view. While the text is still incomplete, more of it
    // lies below, so the scroll is kept as it is.
    m_held->layOutTo(scroll + shown + 1);
    const qreal furthest = m_held->isComplete() ? m_held->height() - shown : scroll;
    // For example, a height of 1000, 576 shown and a scroll of 600 clamp to 424.
    return std::clamp(scroll, 0.0, std::max<qreal>(0, furthest));
}

void ClipboardRowDelegate::forgetHeldText() {
    m_held.reset();
}

qreal ClipboardRowDelegate::compactTextHeight(const QString& text, qreal width) const {
    const qreal titleLine = QFontMetricsF(titleFont()).height();
    // Uses the same 600-character cut, preview and line cap as paintText(), so the reserved height
    // matches what is drawn.
    const int lines = std::min(previewLines(NoteViewerModel::preview(text.left(compactCharacters)), width),
                               compactLines - 1);
    return titleLine + lines * (QFontMetricsF(bodyFont()).height() + lineSpacing);
}

ClipboardRowDelegate::Geometry ClipboardRowDelegate::geometry(const QRectF& row, const QModelIndex& index,
                                                              bool expanded, double offset) const {
    Geometry shape;
    // The offset moves only the contents and card sideways. The card's height comes from the
    // content, not from the row, so sizeHint() can pass a row of zero height.
    const QRectF inner = row.adjusted(padding, padding, -padding, -padding).translated(offset, 0);
    qreal left = inner.left();
    if (index.data(ClipboardPageModel::PinnedRole).toBool()) {
        shape.badge = QRectF(left, inner.top() + 1 + 3, badgeSize, badgeSize);
        left += badgeSize + spacing;
    }
    // The width never drops below 20, even in very narrow lists.
    const qreal textWidth = std::max<qreal>(20, inner.right() - timeWidth - spacing - left);
    const QString text = index.data(ClipboardPageModel::TextRole).toString();
    const qreal height =
        expanded
            ? heldTextHeight(heldText(index.data(ClipboardPageModel::IdRole).value<QUuid>(), text, textWidth))
            : compactTextHeight(text, textWidth);
    shape.text = QRectF(left, inner.top(), textWidth, height);
    shape.time =
        QRectF(inner.right() - timeWidth, inner.top(), timeWidth, QFontMetricsF(timeFont()).height() * 2);
    const qreal contentHeight = std::max(height, shape.time.height());
    shape.card = QRectF(row.left() + offset, row.top(), row.width(), contentHeight + 2 * padding);
    return shape;
}

QSize ClipboardRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ActiveRow active = m_active ? m_active() : ActiveRow{};
    // The swipe offset does not change a row's height, so only the held state is checked here.
    const bool expanded =
        active.expanded && active.id == index.data(ClipboardPageModel::IdRole).value<QUuid>();
    const QRectF row(rowMarginX, 0, option.rect.width() - 2 * rowMarginX, 0);
    const Geometry shape = geometry(row, index, expanded, 0);
    // Adds rowGap below the card, and paint() takes the same gap back off option.rect.
    return {option.rect.width(), qCeil(shape.card.height() + rowGap)};
}

void ClipboardRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool dark = m_dark;
    const ActiveRow active = m_active ? m_active() : ActiveRow{};
    // A row swiped but not held also gets its offset here; only an expanded active row shows the
    // held text.
    const bool isActive = active.id == index.data(ClipboardPageModel::IdRole).value<QUuid>();
    const double offset = isActive ? active.offset : 0.0;
    const bool expanded = isActive && active.expanded;
    const bool selected = index.data(ClipboardPageModel::SelectedRole).toBool();
    const bool hovered = index.data(ClipboardPageModel::HoveredRole).toBool();
    const bool lit = selected || hovered;

    const QRectF row = QRectF(option.rect).adjusted(rowMarginX, 0, -rowMarginX, -rowGap);
    const Geometry shape = geometry(row, index, expanded, offset);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The labels are drawn before the card, which covers them except where the offset has moved it
    // aside.
    if (offset != 0.0)
        paintLabels(painter, row, offset, dark);

    // The fills are inset by 0.6 on each side, while the outline below uses the card's own bounds.
    const QRectF card = shape.card.adjusted(0.6, 0.6, -0.6, -0.6);
    if (hovered) {
        // Lifted a little under the pointer, over a soft shadow.
        painter->translate(0, -2);
        painter->translate(card.center());
        painter->scale(1.0 + ListStyle::liftGrowth, 1.0 + ListStyle::liftGrowth);
        painter->translate(-card.center());
        ListStyle::paintShadow(painter, card, cornerRadius, ListStyle::liftShadowBlur,
                               ListStyle::liftShadowOpacity, ListStyle::liftShadowOffset);
    }
    // Most desktops do not blur behind the panel: an opaque-enough base keeps the window behind
    // from showing through the text, and the material's fill goes over it.
    {
        QPainterPath base;
        base.addRoundedRect(card, cornerRadius, cornerRadius);
        painter->fillPath(base, OverlayPalette::clipboardCardBase(dark));
    }
    ListStyle::paintCard(painter, card, cornerRadius, lit ? 0.25 : 0.12, dark);
    if (lit) {
        ListStyle::paintCard(painter, card, cornerRadius, 0.08, dark);
        ListStyle::paintOutline(painter, shape.card, cornerRadius, dark, selected, 1.0);
    }

    if (!shape.badge.isNull())
        ListStyle::paintSymbol(painter, shape.badge, QStringLiteral("pin.fill"),
                               OverlayPalette::scaledAlpha(OverlayPalette::yellow(dark), 0.8));

    const QColor primary = OverlayPalette::primaryText(dark);
    const QColor textColour = OverlayPalette::scaledAlpha(primary, lit ? 1.0 : 0.77);
    // m_held is set whenever geometry() built an expanded shape. The scroll is used as the active
    // row gives it, so callers keep it within clampedHeldScroll().
    if (expanded && m_held) {
        painter->save();
        painter->setClipRect(shape.text, Qt::IntersectClip);
        painter->setPen(textColour);
        m_held->draw(painter, shape.text.topLeft(), active.scroll, active.scroll + shape.text.height());
        painter->restore();
    } else {
        paintText(painter, shape.text, index.data(ClipboardPageModel::TextRole).toString(), textColour);
    }

    if (lit) {
        const Timestamp copiedAt = index.data(ClipboardPageModel::CopiedAtRole).value<Timestamp>();
        painter->setFont(timeFont());
        painter->setPen(OverlayPalette::dimmedText(dark, 0.85 * 0.6));
        painter->drawText(shape.time, Qt::AlignRight | Qt::AlignTop,
                          ClipboardPageModel::timeText(copiedAt.toLocalDateTime()));
    }
    painter->restore();
}

void ClipboardRowDelegate::paintText(QPainter* painter, const QRectF& rect, const QString& text,
                                     const QColor& colour) const {
    painter->setPen(colour);
    const QFontMetricsF titleMetrics(titleFont());
    // The same cut as compactTextHeight(), so the lines drawn match the height that was measured.
    const QString source = text.left(compactCharacters);
    const QString title = oneLine(NoteViewerModel::title(source));
    painter->setFont(titleFont());
    painter->drawText(QRectF(rect.left(), rect.top(), rect.width(), titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, rect.width()));
    const qreal top = rect.top() + titleMetrics.height() + lineSpacing;
    const QString preview = NoteViewerModel::preview(source);
    const int lines = std::min(previewLines(preview, rect.width()), compactLines - 1);
    if (lines == 0)
        return;
    painter->setPen(OverlayPalette::legibleText(OverlayPalette::scaledAlpha(colour, 0.7)));
    const QFontMetricsF metrics(bodyFont());
    painter->setFont(bodyFont());
    if (lines == 1) {
        painter->drawText(QRectF(rect.left(), top, rect.width(), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(oneLine(preview), Qt::ElideRight, rect.width()));
        return;
    }
    // Two lines: the first wrapped, the second elided.
    QTextLayout layout(oneLine(preview.left(400)), bodyFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(rect.width());
    layout.endLayout();
    const QString firstText = layout.text().mid(0, first.textLength());
    const QString secondText = layout.text().mid(first.textLength());
    painter->drawText(QRectF(rect.left(), top, rect.width(), metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, firstText);
    painter->drawText(
        QRectF(rect.left(), top + metrics.height() + lineSpacing, rect.width(), metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(secondText, Qt::ElideRight, rect.width()));
}

void ClipboardRowDelegate::paintLabels(QPainter* painter, const QRectF& row, double offset, bool dark) const {
    const SwipeLabels::Labels labels{
        {QStringLiteral("pin.fill"), OverlayPalette::yellow(dark), QStringLiteral("Pin")},
        {QStringLiteral("square.and.arrow.down.fill"), OverlayPalette::blue(dark), QStringLiteral("Save")},
        labelFont(),
        ListStyle::swipeLabelText(dark)};
    // Passes the threshold from SwipeGesture::clipboardRow() along with the labels.
    SwipeLabels::paint(painter, row, offset, SwipeGesture::clipboardRow().threshold, labels);
}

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
constexpr qreal timeWidth = 72;
constexpr qreal lineSpacing = 2;
constexpr int compactLines = 3;
constexpr qreal baseFontSize = 13;
// Beyond this many characters a text is measured and drawn only in part while compact.
constexpr qsizetype compactCharacters = 600;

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

QString oneLine(QString text) {
    return text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
}

// The lines a preview takes at this width, at most two.
int previewLines(const QString& preview, qreal width) {
    if (preview.isEmpty())
        return 0;
    return QFontMetricsF(bodyFont()).horizontalAdvance(preview.left(400)) > width ? 2 : 1;
}

// Lays text out in rect's width; draws the lines when painter is given. Returns the height used.
qreal layOut(QPainter* painter, const QString& text, const QFont& font, const QRectF& rect, int maxLines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    qreal y = 0;
    int count = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, y));
        y += line.height() + lineSpacing;
        if (++count == maxLines)
            break;
    }
    layout.endLayout();
    if (painter) {
        painter->setFont(font);
        layout.draw(painter, rect.topLeft());
    }
    return count ? y - lineSpacing : 0;
}

// Lays the text out paragraph by paragraph, each line break of the text starting a new line (an
// empty paragraph keeps its blank line); draws it when painter is given. Returns the height used.
qreal layOutParagraphs(QPainter* painter, const QString& text, const QFont& font, const QRectF& rect) {
    const qreal blankLine = QFontMetricsF(font).height();
    qreal y = 0;
    bool first = true;
    for (QString paragraph : text.split(u'\n')) {
        if (paragraph.endsWith(u'\r'))
            paragraph.chop(1);
        if (!first)
            y += lineSpacing;
        first = false;
        const QRectF at(rect.left(), rect.top() + y, rect.width(), 0);
        y += paragraph.isEmpty() ? blankLine : layOut(painter, paragraph, font, at, -1);
    }
    return y;
}

} // namespace

ClipboardRowDelegate::ClipboardRowDelegate(ActiveRowSource active, bool dark, QObject* parent)
    : QStyledItemDelegate(parent), m_active(std::move(active)), m_dark(dark) {}

QString ClipboardRowDelegate::timeText(const QDateTime& copiedAt) {
    const QLocale locale;
    return locale.toString(copiedAt.date(), QLocale::ShortFormat) + u'\n' +
           locale.toString(copiedAt.time(), QLocale::ShortFormat);
}

qreal ClipboardRowDelegate::textHeight(const QString& text, qreal width, bool expanded) const {
    const qreal titleLine = QFontMetricsF(titleFont()).height();
    if (expanded) {
        const QString rest = NoteViewerModel::fullText(text).section(u'\n', 1);
        const qreal body = rest.trimmed().isEmpty()
                               ? 0
                               : layOutParagraphs(nullptr, rest.trimmed(), bodyFont(), {0, 0, width, 0});
        return titleLine + (body > 0 ? lineSpacing + body : 0);
    }
    const int lines = std::min(previewLines(NoteViewerModel::preview(text.left(compactCharacters)), width),
                               compactLines - 1);
    return titleLine + lines * (QFontMetricsF(bodyFont()).height() + lineSpacing);
}

ClipboardRowDelegate::Geometry ClipboardRowDelegate::geometry(const QRectF& row, const QModelIndex& index,
                                                              bool expanded, double offset) const {
    Geometry shape;
    const QRectF inner = row.adjusted(padding, padding, -padding, -padding).translated(offset, 0);
    qreal left = inner.left();
    if (index.data(ClipboardPageModel::PinnedRole).toBool()) {
        shape.badge = QRectF(left, inner.top() + 1 + 3, badgeSize, badgeSize);
        left += badgeSize + spacing;
    }
    const qreal textWidth = std::max<qreal>(20, inner.right() - timeWidth - spacing - left);
    const QString text = index.data(ClipboardPageModel::TextRole).toString();
    const qreal height = textHeight(text, textWidth, expanded);
    shape.text = QRectF(left, inner.top(), textWidth, height);
    shape.time =
        QRectF(inner.right() - timeWidth, inner.top(), timeWidth, QFontMetricsF(timeFont()).height() * 2);
    const qreal contentHeight = std::max(height, shape.time.height());
    shape.card = QRectF(row.left() + offset, row.top(), row.width(), contentHeight + 2 * padding);
    return shape;
}

QSize ClipboardRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ActiveRow active = m_active ? m_active() : ActiveRow{};
    const bool expanded =
        active.expanded && active.id == index.data(ClipboardPageModel::IdRole).value<QUuid>();
    const QRectF row(rowMarginX, 0, option.rect.width() - 2 * rowMarginX, 0);
    const Geometry shape = geometry(row, index, expanded, 0);
    return {option.rect.width(), qCeil(shape.card.height() + rowGap)};
}

void ClipboardRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool dark = m_dark;
    const ActiveRow active = m_active ? m_active() : ActiveRow{};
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
    if (offset != 0.0)
        paintLabels(painter, row, offset, dark);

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
        QPainterPath path;
        path.addRoundedRect(card, cornerRadius, cornerRadius);
        painter->setPen(QPen(OverlayPalette::scaledAlpha(OverlayPalette::mint(dark), 0.6), 1.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }

    if (!shape.badge.isNull())
        ListStyle::paintSymbol(painter, shape.badge, QStringLiteral("pin.fill"),
                               OverlayPalette::scaledAlpha(OverlayPalette::yellow(dark), 0.8));

    const QColor primary = OverlayPalette::primaryText(dark);
    paintText(painter, shape.text, index.data(ClipboardPageModel::TextRole).toString(), expanded,
              OverlayPalette::scaledAlpha(primary, lit ? 1.0 : 0.77));

    if (lit) {
        const Timestamp copiedAt = index.data(ClipboardPageModel::CopiedAtRole).value<Timestamp>();
        painter->setFont(timeFont());
        painter->setPen(OverlayPalette::dimmedText(dark, 0.85 * 0.6));
        painter->drawText(shape.time, Qt::AlignRight | Qt::AlignTop, timeText(copiedAt.toLocalDateTime()));
    }
    painter->restore();
}

void ClipboardRowDelegate::paintText(QPainter* painter, const QRectF& rect, const QString& text,
                                     bool expanded, const QColor& colour) const {
    painter->setPen(colour);
    const QFontMetricsF titleMetrics(titleFont());
    const QString source = expanded ? text : text.left(compactCharacters);
    const QString title = oneLine(NoteViewerModel::title(source));
    painter->setFont(titleFont());
    painter->drawText(QRectF(rect.left(), rect.top(), rect.width(), titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, rect.width()));
    const qreal top = rect.top() + titleMetrics.height() + lineSpacing;
    if (expanded) {
        const QString rest = NoteViewerModel::fullText(text).section(u'\n', 1).trimmed();
        if (!rest.isEmpty())
            layOutParagraphs(painter, rest, bodyFont(),
                             QRectF(rect.left(), top, rect.width(), rect.bottom() - top));
        return;
    }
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
    SwipeLabels::paint(painter, row, offset, SwipeGesture::clipboardRow().threshold, labels);
}

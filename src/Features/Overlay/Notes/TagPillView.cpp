/*
 * Draws one tag as a rounded, translucent pill and makes it a button that emits tapped with its
 * tag when clicked. The static pillSize and paintPill hold all the geometry and drawing, so this
 * widget's sizeHint and paintEvent and any other painter get the same pill from the same font and
 * padding.
 */
#include "Features/Overlay/Notes/TagPillView.h"

#include "Features/Overlay/Shared/ListStyle.h"
#include "Views/Style/OverlayPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
// Each padding is added on both sides: a pill is the label's advance plus 12 wide and the font
// height plus 6 tall.
constexpr qreal horizontalPadding = 6;
constexpr qreal verticalPadding = 3;
constexpr qreal cornerRadius = 4;
} // namespace

TagPillView::TagPillView(const QString& tag, bool dark, QWidget* parent)
    : QAbstractButton(parent), m_tag(tag), m_dark(dark) {
    setText(label(tag));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lambda reads m_tag, so tapped carries the bare tag given here, not the shown "#tag"
    // text.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT tapped(m_tag); });
}

QFont TagPillView::pillFont() {
    return ListStyle::font(10, QFont::Medium);
}

QSizeF TagPillView::pillSize(const QString& tag) {
    const QFontMetricsF metrics(pillFont());
    return {metrics.horizontalAdvance(label(tag)) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

QSize TagPillView::sizeHint() const {
    // toSize rounds to the nearest pixel, so 52.4 becomes 52; the extra pixel keeps the hint at
    // least as wide as the drawn text.
    return pillSize(m_tag).toSize() + QSize(1, 0);
}

void TagPillView::paintPill(QPainter* painter, const QRectF& rect, const QString& tag, bool dark) {
    // save and restore keep the antialiasing, pen and font from leaking into the caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = OverlayPalette::primaryText(dark);
    // Fill and text both start from primaryText; only their alpha differs between dark and light.
    fill.setAlphaF(dark ? 0.1f : 0.08f);
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter->fillPath(path, fill);
    QColor text = OverlayPalette::primaryText(dark);
    text.setAlphaF(dark ? 0.7f : 0.8f);
    painter->setPen(text);
    painter->setFont(pillFont());
    painter->drawText(rect, Qt::AlignCenter, label(tag));
    painter->restore();
}

void TagPillView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPill(&painter, QRectF(rect()), m_tag, m_dark);
}

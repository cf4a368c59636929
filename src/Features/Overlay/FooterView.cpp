/*
 * Builds the footer's one row: a spacer whose width setInset() changes, then the hint and bullet
 * labels, then a stretch that takes the rest of the width. The label colours come from the palette
 * for the current scheme and are set again by setDarkScheme(). paintEvent() draws a rounded mint
 * underline, underlineWidth pixels long, along the bottom edge, inside the bottom margin the
 * constructor keeps free for it.
 */
#include "Features/Overlay/FooterView.h"

#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>

namespace {

// Also added to the row's bottom margin, so no label overlaps the underline.
constexpr int underlineHeight = 2;

// The key combination in the platform's native notation, then a space and the action word.
QString hint(QKeyCombination keys, const QString& action) {
    return QKeySequence(keys).toString(QKeySequence::NativeText) + QLatin1Char(' ') + action;
}

QFont footerFont(int pixelSize) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

FooterView::FooterView(bool darkScheme, QWidget* parent) : QWidget(parent), m_dark(darkScheme) {
    auto* row = new QHBoxLayout(this);
    // 4 points above and below, plus room for the underline that hangs below the row.
    row->setContentsMargins(2, 4, 2, 4 + underlineHeight);
    row->setSpacing(14);
    m_inset = new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
    row->addSpacerItem(m_inset);
    const QStringList texts = {
        hint(Qt::CTRL | Qt::ALT | Qt::Key_N, QStringLiteral("toggle")),
        QStringLiteral("•"),
        hint(Qt::CTRL | Qt::Key_Return, QStringLiteral("save")),
        QStringLiteral("•"),
        hint(Qt::CTRL | Qt::Key_Slash, QStringLiteral("shortcuts")),
        QStringLiteral("•"),
        QStringLiteral("Esc close"),
    };
    for (const QString& text : texts) {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        // Bullets are set at 10 px and hints at 12 px; a label is taken for a bullet by its text
        // alone.
        label->setFont(footerFont(text == QStringLiteral("•") ? 10 : 12));
        row->addWidget(label, 0, Qt::AlignVCenter);
        m_labels.append(label);
    }
    row->addStretch(1);
    updateColours();
}

QStringList FooterView::texts() const {
    QStringList result;
    for (const QLabel* label : m_labels)
        result.append(label->text());
    return result;
}

void FooterView::setDarkScheme(bool dark) {
    m_dark = dark;
    updateColours();
}

void FooterView::setInset(int inset) {
    // A negative inset counts as zero; invalidating the layout moves the labels, and the repaint
    // then moves the underline with them.
    m_inset->changeSize(std::max(0, inset), 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout()->invalidate();
    update();
}

void FooterView::updateColours() {
    const QColor colour = OverlayPalette::secondaryText(m_dark);
    for (QLabel* label : std::as_const(m_labels)) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    update();
}

void FooterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OverlayPalette::withAlpha(OverlayPalette::mint(m_dark), 0.25));
    // The underline starts where the first label starts, less the row's 2-pixel left margin: a
    // first label at x 30 puts it at x 28. With no labels it starts at 0.
    const qreal left = m_labels.isEmpty() ? 0 : m_labels.first()->x() - layout()->contentsMargins().left();
    // It takes the bottom underlineHeight pixels, which the bottom margin keeps clear of the
    // labels.
    const QRectF underline(left, height() - underlineHeight, underlineWidth, underlineHeight);
    painter.drawRoundedRect(underline, underlineHeight / 2.0, underlineHeight / 2.0);
}

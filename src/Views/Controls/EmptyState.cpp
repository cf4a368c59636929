/*
 * Builds a centred column of symbol, title and line, restyles it from the stored symbol name and
 * scheme whenever either changes, and turns a left-button release over itself into clicked() while
 * clickable.
 */
#include "Views/Controls/EmptyState.h"

#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int symbolSize = 48;

QFont stateFont(int pixelSize, QFont::Weight weight) {
    // Starts from the application font so the family follows it; only size and weight change.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& line, QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)), m_title(new QLabel(this)), m_line(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 40, 28, 40);
    column->setSpacing(12);
    // One part of stretch above and two below put the column a third of the spare height down
    // rather than in the middle.
    column->addStretch(1);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_title->setFont(stateFont(15, QFont::Medium));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_line->setFont(stateFont(13, QFont::Normal));
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setWordWrap(true);
    for (QLabel* label : {m_symbol, m_title, m_line}) {
        label->setTextFormat(Qt::PlainText);
        // The labels let the mouse through, so the release reaches this widget wherever it lands.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    column->addStretch(2);
    setTexts(symbol, title, line);
}

void EmptyState::setTexts(const QString& symbol, const QString& title, const QString& line) {
    m_symbolName = symbol;
    m_title->setText(title);
    m_line->setText(line);
    // An empty line is hidden so the layout's spacing adds no gap under the title.
    m_line->setVisible(!line.isEmpty());
    setAccessibleName(title);
    setAccessibleDescription(line);
    // restyle() reads m_symbolName, so it runs after the name is stored; the symbol is a pixmap
    // and has to be drawn again for each new name.
    restyle();
}

void EmptyState::setDarkScheme(bool dark) {
    m_dark = dark;
    restyle();
}

void EmptyState::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void EmptyState::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the widget, so a press dragged off and let go elsewhere emits
    // nothing.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void EmptyState::restyle() {
    const QColor primary = OverlayPalette::primaryText(m_dark);
    m_symbol->setPixmap(Symbols::pixmap(m_symbolName, OverlayPalette::scaledAlpha(primary, 0.3), symbolSize,
                                        devicePixelRatioF()));
    setTextColour(m_title, OverlayPalette::scaledAlpha(primary, 0.7));
    setTextColour(m_line, OverlayPalette::dimmedText(m_dark, 0.5));
}

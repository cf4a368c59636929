/*
 * Builds the notes page footer: four keyboard hints in a HintRow, a bullet label before each hint
 * after the first, and a translucent mint underline painted under the first hint. m_labels keeps
 * hints and bullets in creation order, so its first entry is always the toggle hint.
 * updateToggleHint rewrites that hint from the shortcut store, or from the store's fallback keys
 * when no store is set. Label colours are set through each label's palette and set again on every
 * scheme change.
 */
#include "Features/Overlay/Chrome/FooterView.h"

#include "Services/Hotkey/ShortcutFormatter.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Views/Controls/HintRow.h"
#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int underlineHeight = 2;

QString hint(QKeyCombination keys, const QString& action) {
    return ShortcutFormatter::text(keys) + QLatin1Char(' ') + action;
}

const QString toggleName = QLatin1String(ShortcutName::newNote);

QFont footerFont(int pixelSize) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

FooterView::FooterView(bool darkScheme, QWidget* parent) : QWidget(parent), m_dark(darkScheme) {
    auto* layout = new QHBoxLayout(this);
    // 4 points above and below, plus room for the underline that hangs below the row.
    layout->setContentsMargins(2, 4, 2, 4 + underlineHeight);
    m_row = new HintRow(this);
    m_row->setSpacing(14);
    layout->addWidget(m_row);
    const QStringList hints = {
        hint(ShortcutStore::fallback(toggleName), QStringLiteral("toggle")),
        hint(Qt::CTRL | Qt::Key_Return, QStringLiteral("save")),
        hint(Qt::CTRL | Qt::Key_Slash, QStringLiteral("shortcuts")),
        QStringLiteral("Esc close"),
    };
    const auto makeLabel = [this](const QString& text, int pixelSize) {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(footerFont(pixelSize));
        m_labels.append(label);
        return label;
    };
    for (const QString& text : hints) {
        // The bullet is made before its hint, so m_labels runs hint, bullet, hint and so on: seven
        // labels for four hints.
        QLabel* bullet = m_labels.isEmpty() ? nullptr : makeLabel(QStringLiteral("•"), 10);
        m_row->addHint(makeLabel(text, 12), bullet);
    }
    updateColours();
}

QStringList FooterView::texts() const {
    QStringList result;
    for (const QLabel* label : m_labels)
        result.append(label->text());
    return result;
}

void FooterView::setShortcuts(const ShortcutStore* shortcuts) {
    // Drops every connection from the previous store to this view, so that store's changes no
    // longer rewrite the hint.
    if (m_shortcuts)
        disconnect(m_shortcuts, nullptr, this, nullptr);
    m_shortcuts = shortcuts;
    if (m_shortcuts)
        connect(m_shortcuts, &ShortcutStore::shortcutChanged, this, [this](const QString& name) {
            if (name == toggleName)
                updateToggleHint();
        });
    updateToggleHint();
}

void FooterView::updateToggleHint() {
    const QKeyCombination keys = m_shortcuts ? m_shortcuts->keysInUse(toggleName) : ShortcutStore::fallback(toggleName);
    // The row sees the new text and decides again which hints fit.
    m_labels.first()->setText(hint(keys, QStringLiteral("toggle")));
}

void FooterView::setDarkScheme(bool dark) {
    m_dark = dark;
    updateColours();
}

void FooterView::setInset(int inset) {
    // A negative inset counts as zero; updateGeometry makes the layout take the new margin.
    m_row->setContentsMargins(std::max(0, inset), 0, 0, 0);
    m_row->updateGeometry();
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
    // Subtracts the layout's left margin of 2 from the first hint's position: a first hint at x 12
    // puts the underline at 10.
    const qreal left = m_labels.isEmpty()
                           ? 0
                           : m_labels.first()->mapTo(this, QPoint()).x() - layout()->contentsMargins().left();
    // 170 by 2 pixels along the widget's bottom edge, with rounded ends of radius 1.
    const QRectF underline(left, height() - underlineHeight, underlineWidth, underlineHeight);
    painter.drawRoundedRect(underline, underlineHeight / 2.0, underlineHeight / 2.0);
}

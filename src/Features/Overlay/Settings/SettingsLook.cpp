/*
 * Builds the settings page's shared pieces: system fonts at a pixel size, tinted symbols,
 * headings, dividers, outlined buttons, number pickers, and the style sheet that colours them.
 * Each builder sets a "role" property that the style sheet matches, so a widget's look comes from
 * styleSheet once that sheet is set on an ancestor. numberPicker and fillNumberPicker work
 * together. Items carry their number as item data, the picker reports that number when the user
 * makes a choice, and a refill blocks signals so that it never reports one.
 */
#include "Features/Overlay/Settings/SettingsLook.h"

#include "Views/Controls/AccessibleRoles.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace SettingsLook {

using namespace OverlayPalette;

QColor headingText(bool dark) {
    return withAlpha(primaryText(dark), 0.7);
}

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QFont monospaceFont(int pixelSize) {
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPixelSize(pixelSize);
    return result;
}

QPixmap symbol(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    return Symbols::pixmap(name, color, pixelSize, devicePixelRatio);
}

QLabel* heading(const QString& title, QWidget* parent, int topPadding) {
    // Shown in capitals, while the accessible name keeps the title as it was written.
    auto* label = new QLabel(title.toUpper(), parent);
    label->setProperty("role", QStringLiteral("heading"));
    QFont headingFont = font(11, QFont::Bold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    label->setFont(headingFont);
    label->setContentsMargins(0, topPadding, 0, 2);
    label->setAccessibleName(title);
    return label;
}

QWidget* divider(QWidget* parent) {
    // The line sits in a holder with 6 px above and below, so the gap belongs to the divider
    // rather than to the parent layout's spacing.
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* line = new QWidget(holder);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    // Without WA_StyledBackground, a plain QWidget does not paint its style sheet background, and
    // the 1 px line would not show.
    line->setAttribute(Qt::WA_StyledBackground);
    layout->addWidget(line);
    return holder;
}

QPushButton* outlinedButton(const QString& text, int pixelSize, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("role", QStringLiteral("outlined"));
    button->setFont(font(pixelSize));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    // Not auto-default, so it is not made a dialog's default button and pressed by Enter.
    button->setAutoDefault(false);
    return button;
}

QComboBox* numberPicker(const QString& name, int width, QWidget* parent, std::function<void(int)> chosen) {
    auto* picker = new QComboBox(parent);
    picker->setFixedWidth(width);
    picker->setFont(font(12));
    picker->setFocusPolicy(Qt::TabFocus);
    picker->setCursor(Qt::PointingHandCursor);
    AccessibleRoles::markComboBox(picker);
    picker->setAccessibleName(name);
    // activated fires only for a user's choice, not for setCurrentIndex, so refills from the model
    // do not echo back to it.
    QObject::connect(picker, &QComboBox::activated, picker, [picker, chosen = std::move(chosen)](int index) {
        // The item's number is read at choice time, so items inserted into the menu never change
        // what a choice reports.
        chosen(picker->itemData(index).toInt());
    });
    return picker;
}

void fillNumberPicker(QComboBox* picker, const QList<std::pair<QString, int>>& items, int current) {
    // Signals stay blocked for the whole refill, so clear and addItem emit no index changes.
    const QSignalBlocker blocker(picker);
    picker->clear();
    for (const auto& [title, number] : items) {
        picker->addItem(title, number);
        // For example, items 10, 20 and 30 with current 20 select index 1. If nothing matches, the
        // first item stays selected from the first addItem. If several items match, the last match
        // wins.
        if (number == current)
            picker->setCurrentIndex(picker->count() - 1);
    }
}

// The hover, pressed, selected and field washes are primary text at small alphas, and each alpha
// is stronger on a dark page.
QString styleSheet(bool dark) {
    const QColor primary = primaryText(dark);
    const QColor hover = withAlpha(primary, dark ? 0.08 : 0.05);
    const QColor pressed = withAlpha(primary, dark ? 0.16 : 0.10);
    const QColor selected = withAlpha(primary, dark ? 0.20 : 0.10);
    const QColor field = withAlpha(primary, dark ? 0.06 : 0.04);
    QString sheet = QStringLiteral(R"(
QScrollArea, QScrollArea > QWidget, QWidget#settingsContent { background: transparent; border: none; }
QLabel { color: %1; background: transparent; }
QLabel[role="heading"], QLabel[role="secondary"] { color: %2; }
QLabel[role="title"] { color: %3; }
QLabel[role="subtitle"] { color: %4; }
QWidget[role="divider"] { background: %5; }
QWidget[role="pageDivider"] { background: %6; }
QPushButton[role="outlined"] {
    color: %7; background: transparent; border: 1px solid %8; border-radius: 6px; padding: 4px 10px; outline: none;
}
QPushButton[role="outlined"]:hover { background: %9; }
QPushButton[role="outlined"]:pressed { background: %10; }
QPushButton[role="segment"] {
    color: %7; background: transparent; border: 1px solid %8; padding: 3px 16px; border-radius: 0px; outline: none;
}
QPushButton[role="segment"][position="first"] { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }
QPushButton[role="segment"][position="last"] { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }
QPushButton[role="segment"]:hover { background: %9; }
QPushButton[role="segment"][selected="true"] { background: %12; }
QCheckBox { color: %1; spacing: 8px; background: transparent; outline: none; }
QCheckBox::indicator { width: 14px; height: 14px; border-radius: 4px; border: 1px solid %13; background: %14; }
QCheckBox::indicator:hover { border-color: %11; }
QCheckBox::indicator:checked { background: %11; border-color: %11; image: url(:/symbols/checkmark.svg); }
QSlider { background: transparent; }
QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %8; }
QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %11; }
QSlider::handle:horizontal {
    width: 14px; height: 14px; margin: -6px 0; border-radius: 7px; background: %19; border: 1px solid %15;
}
QSlider::handle:horizontal:focus { border: 2px solid %21; }
QComboBox { color: %7; background: %14; border: 1px solid %8; border-radius: 6px; padding: 2px 8px; }
QComboBox::drop-down { border: none; width: 16px; }
QComboBox QAbstractItemView { color: %7; background: %18; selection-background-color: %11; selection-color: %20; }
QFrame[role="locationBox"] { background: %16; border: 1px solid %17; border-radius: 6px; }
)");
    // The order of the arguments matters. The first call's nine colours fill %1 to %9. The second
    // call's twelve colours fill the lowest placeholders left, %10 to %21, so %11 is mint and %21
    // is the focus ring.
    return sheet
        .arg(css(labelText(dark)), css(headingText(dark)), css(primary), css(scaledAlpha(primary, 0.65)),
             css(systemGrey(0.18)), css(pageDivider(dark)), css(primary), css(systemGrey(0.35)), css(hover))
        .arg(css(pressed), css(mint(dark)), css(selected), css(systemGrey(0.6)), css(field),
             css(sliderKnobOutline()), css(systemGrey(dark ? 0.15 : 0.08)), css(systemGrey(0.2)),
             css(pickerMenu(dark)), css(sliderKnob()), css(pickerSelectionText()), css(focusRing(dark)));
}

} // namespace SettingsLook

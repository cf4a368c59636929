#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>
#include <utility>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// The look shared by every section of the settings page: its heading colour for a dark or a light
// page, the section heading, the divider, the outlined button and the one style sheet that paints the
// page's controls on the glass. Widgets carry a "role" property that the style sheet picks up.
namespace SettingsLook {

// The corner radius of the page's outlined buttons, fields and menus.
constexpr int cornerRadius = 6;

// Headings and secondary words: primary text at 0.7.
QColor headingText(bool dark);

// The system font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospaceFont(int pixelSize);

// A symbol shipped with the app, in one colour.
QPixmap symbol(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio);

QLabel* heading(const QString& title, QWidget* parent, int topPadding = 4);
QWidget* divider(QWidget* parent);
// A plain button drawn as a thin rounded outline.
QPushButton* outlinedButton(const QString& text, int pixelSize, QWidget* parent);

// A menu picker of whole numbers, 12 px and `width` wide, named for screen readers, which hear its
// value and a value chosen with its arrows; choosing an item hands its number to chosen.
QComboBox* numberPicker(const QString& name, int width, QWidget* parent, std::function<void(int)> chosen);
// Refills a number picker, its item for current selected, without reporting a choice.
void fillNumberPicker(QComboBox* picker, const QList<std::pair<QString, int>>& items, int current);

// The page's style sheet for the scheme.
QString styleSheet(bool dark);

} // namespace SettingsLook

#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// Fonts, symbols, cards and the one colour of their own shared by the two note lists, their rows
// and the tag pills; every other colour they take from OverlayPalette.
namespace ListStyle {

// The words of a swipe's label: white at 0.8 in dark, the secondary colour in light.
QColor swipeLabelText(bool dark);

// The system font at a pixel size and weight, optionally in its monospaced design.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, bool monospaced = false);

// Draws the named symbol (":/symbols/<name>.svg") tinted with one colour, centred in rect.
// Draws nothing when the symbol is not shipped.
void paintSymbol(QPainter* painter, const QRectF& rect, const QString& name, const QColor& color);

// The named symbol as a tinted pixmap of the given size (null when the symbol is not shipped).
QPixmap symbolPixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio = 1.0);

// Fills rect with a translucent card fill: the closest widgets come to the glass materials.
void paintCard(QPainter* painter, const QRectF& rect, qreal radius, qreal fillOpacity, bool dark);

// The outline of a card (rect: its outer edge): the selection's, which the keys act on, in the
// focus ring's colour, two whole pixels wide, so that it stands out of the glass at 3:1 or more;
// else the pointer's faint accent (mint at 0.6, 1.2 wide) at the given level of the hover look.
void paintOutline(QPainter* painter, const QRectF& rect, qreal radius, bool dark, bool selected,
                  double hoverLevel);

// A card under the pointer or the selection lifts: it grows by a hundredth and casts a soft black
// shadow.
constexpr qreal liftGrowth = 0.01;
constexpr qreal liftShadowBlur = 10;
constexpr qreal liftShadowOpacity = 0.18;
constexpr QPointF liftShadowOffset(0, 4);

// The soft black shadow of a lifted card: the card's rounded shape moved by offset and blurred over
// blur pixels, at the given opacity. Only what lies outside the card is drawn, so a translucent
// card is not darkened by its own shadow.
void paintShadow(QPainter* painter, const QRectF& card, qreal radius, qreal blur, qreal opacity,
                 QPointF offset);

} // namespace ListStyle

#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The labels a swiped row uncovers, saying what the swipe will do: each drawn beside the moving
// card, in the strip it has uncovered, so it never lies under the card (where a translucent card
// would let it show through) nor over its text. Every list whose rows show such labels paints
// them here.
namespace SwipeLabels {

// One side's label: a symbol in its colour and a word.
struct Action {
    QString symbol;
    QColor symbolColor;
    QString text;
};

// A kind of row's two labels and how their words are written.
struct Labels {
    Action left;  // uncovered as the card goes left
    Action right; // uncovered as the card goes right
    QFont font;
    QColor text;
};

// Where a label is drawn while the card that rests on row is pushed offset pixels sideways:
// against the card's edge, text then symbol left of a card pushed right, symbol then text right
// of a card pushed left. It follows the card once the strip the card uncovers has room for it;
// before, it stands against the row's edge, never beyond it, and the card hides its far end.
QRectF labelRect(const QRectF& row, qreal offset, const QString& text, const QFont& font);

// Draws one label at an opacity, clipped to the uncovered strip.
void paintLabel(QPainter* painter, const QRectF& row, qreal offset, double opacity, const Action& action,
                const QFont& font, const QColor& text);

// Draws the label of the side the card is pushed to, as strongly as the row's swipe shows it
// (in proportion to the offset, whole from the threshold on). Nothing at rest.
void paint(QPainter* painter, const QRectF& row, qreal offset, double threshold, const Labels& labels);

} // namespace SwipeLabels

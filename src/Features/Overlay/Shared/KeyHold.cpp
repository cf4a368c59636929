/*
 * The hold is kept as a dynamic property on the widget. holds walks from the focus widget up the
 * parent chain and answers true at the first widget that holds.
 */
#include "Features/Overlay/Shared/KeyHold.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char property[] = "brimwellHoldsKeys";
}

namespace KeyHold {

void set(QWidget* widget, bool holding) {
    if (widget)
        widget->setProperty(property, holding);
}

bool holds(const QWidget* focus) {
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (widget->property(property).toBool())
            return true;
    }
    return false;
}

} // namespace KeyHold

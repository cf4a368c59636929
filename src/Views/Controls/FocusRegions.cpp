/*
 * Marks regions with a dynamic property and, on move(), collects the visible marked widgets under
 * root that hold a Tab-focusable widget, sorts them in reading order, finds the one holding the
 * focus and gives the keyboard to the next or previous one, wrapping at either end.
 */
#include "Views/Controls/FocusRegions.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace {

constexpr char regionProperty[] = "brimwellFocusRegion";

bool takesTab(const QWidget* widget) {
    // The TabFocus bit is also part of StrongFocus and WheelFocus, so those count too.
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The widget of the region that gets the keyboard; none when nothing in it takes it.
QWidget* target(QWidget* region) {
    if (takesTab(region))
        return region;
    const auto children = region->findChildren<QWidget*>();
    const auto first = std::find_if(children.cbegin(), children.cend(), takesTab);
    return first == children.cend() ? nullptr : *first;
}

} // namespace

namespace FocusRegions {

void mark(QWidget* region) {
    region->setProperty(regionProperty, true);
}

bool isRegion(const QWidget* widget) {
    return widget && widget->property(regionProperty).toBool();
}

bool move(QWidget* root, bool forward) {
    QList<QWidget*> regions;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (isRegion(widget) && widget->isVisible() && target(widget))
            regions.append(widget);
    }
    if (regions.isEmpty())
        return false;
    // Reading order: top to bottom, then left to right.
    std::stable_sort(regions.begin(), regions.end(), [root](QWidget* a, QWidget* b) {
        // Origins are mapped into root, so regions nested at different depths compare alike.
        const QPoint pa = a->mapTo(root, QPoint(0, 0));
        const QPoint pb = b->mapTo(root, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });

    const QWidget* focus = QApplication::focusWidget();
    const auto current = std::find_if(regions.cbegin(), regions.cend(), [focus](QWidget* region) {
        return focus && (region == focus || region->isAncestorOf(focus));
    });
    qsizetype next;
    // With the focus outside every region, forward starts at the first and backward at the last.
    if (current == regions.cend())
        next = forward ? 0 : regions.size() - 1;
    else
        next = ((current - regions.cbegin()) + (forward ? 1 : -1) + regions.size()) % regions.size();
    target(regions.at(next))->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace FocusRegions

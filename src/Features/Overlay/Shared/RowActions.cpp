#include "Features/Overlay/Shared/RowActions.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace RowActions {

bool isMenuKey(int key, Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

QMenu* open(QWidget* anchor, const QRect& row, const QList<RowAction>& actions) {
    if (!anchor || actions.isEmpty())
        return nullptr;
    auto* menu = new QMenu(anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Actions"));
    for (const RowAction& each : actions) {
        QAction* action = menu->addAction(each.text);
        // After the menu has gone: an action may close the page the row is on.
        QObject::connect(action, &QAction::triggered, anchor, [anchor, run = each.run] {
            QTimer::singleShot(0, anchor, [run] {
                if (run)
                    run();
            });
        });
    }
    // Under the row, at its start; the menu moves up where the screen ends.
    menu->popup(anchor->mapToGlobal(row.bottomLeft() + QPoint(12, 0)));
    menu->setActiveAction(menu->actions().constFirst());
    return menu;
}

} // namespace RowActions

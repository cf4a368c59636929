#include "Views/Controls/AccessibleRoles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr char kindProperty[] = "brimwellAccessibleKind";
constexpr char selectedProperty[] = "brimwellAccessibleSelected";
constexpr char currentProperty[] = "brimwellAccessibleCurrent";
constexpr char checkedProperty[] = "brimwellAccessibleChecked";

enum class Kind { List = 1, Row, TabList, Tab, Button };

QAccessible::Role roleOf(Kind kind) {
    switch (kind) {
    case Kind::List:
        return QAccessible::List;
    case Kind::Row:
        return QAccessible::ListItem;
    case Kind::TabList:
        return QAccessible::PageTabList;
    case Kind::Tab:
        return QAccessible::PageTab;
    case Kind::Button:
        return QAccessible::PushButton;
    }
    return QAccessible::NoRole;
}

bool flag(const QWidget* widget, const char* property) {
    return widget && widget->property(property).toBool();
}

// The list's items: its shown child widgets, top to bottom, then left to right. A list lays its
// rows out itself, so the order its children were made in says nothing.
QList<QWidget*> shownChildren(const QWidget* list) {
    QList<QWidget*> shown;
    for (QObject* child : list->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && !widget->isHidden())
            shown.append(widget);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return shown;
}

class ListInterface : public QAccessibleWidget {
public:
    explicit ListInterface(QWidget* list) : QAccessibleWidget(list, roleOf(Kind::List)) {}

    int childCount() const override { return int(shownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = shownChildren(widget());
        if (index < 0 || index >= shown.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(shownChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* focusChild() const override {
        for (QWidget* row : shownChildren(widget())) {
            if (AccessibleRoles::isRowCurrent(row))
                return QAccessible::queryAccessibleInterface(row);
        }
        return QAccessibleWidget::focusChild();
    }
};

class RowInterface : public QAccessibleWidget {
public:
    explicit RowInterface(QWidget* row) : QAccessibleWidget(row, roleOf(Kind::Row)) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.focusable = true;
        state.selected = flag(widget(), selectedProperty);
        state.focused = state.focused || flag(widget(), currentProperty);
        const QVariant checked = widget()->property(checkedProperty);
        if (checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
        }
        return state;
    }
};

class TabListInterface : public QAccessibleWidget {
public:
    explicit TabListInterface(QWidget* bar) : QAccessibleWidget(bar, roleOf(Kind::TabList)) {}
};

class TabInterface : public QAccessibleWidget {
public:
    explicit TabInterface(QAbstractButton* tab) : QAccessibleWidget(tab, roleOf(Kind::Tab)) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString title = button()->text();
            return title.remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = flag(widget(), selectedProperty);
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

class ButtonInterface : public QAccessibleWidget {
public:
    explicit ButtonInterface(QWidget* control) : QAccessibleWidget(control, roleOf(Kind::Button)) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name == pressAction())
            QMetaObject::invokeMethod(widget(), "click");
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant kind = object->property(kindProperty);
    if (!kind.isValid())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    switch (Kind(kind.toInt())) {
    case Kind::List:
        return new ListInterface(widget);
    case Kind::Row:
        return new RowInterface(widget);
    case Kind::TabList:
        return new TabListInterface(widget);
    case Kind::Tab:
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return new TabInterface(button);
        return nullptr;
    case Kind::Button:
        return new ButtonInterface(widget);
    }
    return nullptr;
}

void mark(QWidget* widget, Kind kind) {
    static const bool installed = (QAccessible::installFactory(&interfaceFor), true);
    Q_UNUSED(installed);
    widget->setProperty(kindProperty, int(kind));
    // Qt makes a widget's interface as soon as it tells of a change (a button's text set as it is
    // made): that plain one goes, and the next question gets the marked one.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget);
    if (existing && existing->role() != roleOf(kind))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

AccessibleRoles::Listener& listener() {
    static AccessibleRoles::Listener heard;
    return heard;
}

void announce(QAccessibleEvent& event) {
    if (listener())
        listener()(event.accessibleInterface());
    QAccessible::updateAccessibility(&event);
}

void reportStateChange(QWidget* widget, QAccessible::State changed) {
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

namespace AccessibleRoles {

void markList(QWidget* list) {
    mark(list, Kind::List);
}

void markRow(QWidget* row) {
    mark(row, Kind::Row);
}

void setRowState(QWidget* row, bool selected, bool current) {
    const bool selectionChanged = flag(row, selectedProperty) != selected;
    const bool currentChanged = flag(row, currentProperty) != current;
    row->setProperty(selectedProperty, selected);
    row->setProperty(currentProperty, current);
    // Qt's bridge tells of one state per event.
    if (selectionChanged) {
        QAccessible::State changed;
        changed.selected = true;
        reportStateChange(row, changed);
    }
    // A row that becomes current is announced by its list (announceFocus); one that stops being
    // current is no longer focused.
    if (currentChanged && !current) {
        QAccessible::State changed;
        changed.focused = true;
        reportStateChange(row, changed);
    }
}

void setRowChecked(QWidget* row, bool checked) {
    const QVariant before = row->property(checkedProperty);
    row->setProperty(checkedProperty, checked);
    if (before.isValid() && before.toBool() != checked) {
        QAccessible::State changed;
        changed.checked = true;
        reportStateChange(row, changed);
    }
}

bool isRowSelected(const QWidget* row) {
    return flag(row, selectedProperty);
}

bool isRowCurrent(const QWidget* row) {
    return flag(row, currentProperty);
}

void markTabList(QWidget* bar) {
    mark(bar, Kind::TabList);
}

void markTab(QAbstractButton* tab) {
    mark(tab, Kind::Tab);
}

void markButton(QWidget* control) {
    mark(control, Kind::Button);
}

void setTabSelected(QAbstractButton* tab, bool selected) {
    if (flag(tab, selectedProperty) == selected)
        return;
    tab->setProperty(selectedProperty, selected);
    QAccessible::State changed;
    changed.selected = true;
    reportStateChange(tab, changed);
}

void announceFocus(QWidget* widget) {
    if (!widget || !widget->isVisible())
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    announce(event);
}

void setCurrentItem(QAbstractItemView* view, const QModelIndex& index) {
    QItemSelectionModel* selection = view->selectionModel();
    if (!index.isValid()) {
        selection->clear();
        return;
    }
    if (selection->currentIndex() == index && selection->isSelected(index))
        return;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (listener() && view->isVisible()) {
        // As the view tells it: its items are its rows, one per row of the model.
        if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view))
            listener()(list->child(index.row()));
    }
}

void setListener(Listener heard) {
    listener() = std::move(heard);
}

} // namespace AccessibleRoles

#include "Views/Controls/AccessibleRoles.h"

#include "Views/Controls/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr char kindProperty[] = "brimwellAccessibleKind";
constexpr char orderProperty[] = "brimwellAccessibleOrder";
constexpr char selectedProperty[] = "brimwellAccessibleSelected";
constexpr char currentProperty[] = "brimwellAccessibleCurrent";
constexpr char checkedProperty[] = "brimwellAccessibleChecked";
constexpr char statusObjectName[] = "brimwellLiveStatus";

enum class Kind { List = 1, Row, TabList, Tab, Button, ComboBox, Page, Status };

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
    case Kind::ComboBox:
        return QAccessible::ComboBox;
    case Kind::Page:
        return QAccessible::Pane;
    case Kind::Status:
        return QAccessible::Notification;
    }
    return QAccessible::NoRole;
}

bool flag(const QWidget* widget, const char* property) {
    return widget && widget->property(property).toBool();
}

// The items of a marked list in reading order: its shown child widgets, top to bottom, then left
// to right (a list lays its rows out itself, so the order they were made in says nothing). Worked
// out again only after a child came, went, moved, showed or hid, so that each question a reader
// asks (how many, which one, where is this one) costs nothing more than a look-up.
class ListOrder : public QObject {
public:
    explicit ListOrder(QWidget* list) : QObject(list), m_list(list) {
        list->installEventFilter(this);
        for (QObject* child : list->children())
            watch(child);
    }

    QPointer<QWidget> keys;
    QPointer<QWidget> current; // the row the keys act on, if any

    const QList<QWidget*>& items() {
        refresh();
        return m_items;
    }

    int indexOf(const QWidget* item) {
        refresh();
        return m_index.value(item, -1);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == m_list) {
            // The list itself moves as it scrolls; only its children's coming and going counts.
            if (type == QEvent::ChildAdded)
                watch(static_cast<QChildEvent*>(event)->child());
            if (type == QEvent::ChildAdded || type == QEvent::ChildRemoved)
                m_dirty = true;
            return false;
        }
        switch (type) {
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            m_dirty = true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watch(QObject* child) {
        if (child != this && child->isWidgetType())
            child->installEventFilter(this);
    }

    void refresh() {
        // A hidden list's rows may move without telling (Qt sends a widget's move when it shows):
        // it is put in order at each question until it shows.
        if (!m_dirty && m_list->isVisible())
            return;
        m_items.clear();
        for (QObject* child : m_list->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // A focus ring drawn over the list is none of its items.
            if (widget && !widget->isWindow() && !widget->isHidden() && !qobject_cast<FocusRing*>(widget))
                m_items.append(widget);
        }
        std::stable_sort(m_items.begin(), m_items.end(), [](const QWidget* a, const QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        m_index.clear();
        m_index.reserve(m_items.size());
        for (int i = 0; i < m_items.size(); ++i)
            m_index.insert(m_items.at(i), i);
        m_dirty = false;
    }

    QWidget* m_list;
    QList<QWidget*> m_items;
    QHash<const QWidget*, int> m_index;
    bool m_dirty = true;
};

ListOrder* orderOf(const QWidget* list) {
    return list ? dynamic_cast<ListOrder*>(list->property(orderProperty).value<QObject*>()) : nullptr;
}

// Whether the keyboard is where the keys that move the row's list come from: the list's own
// keyboard widget, or else the row's page.
bool keysAreWith(const QWidget* row) {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || !row->window()->isActiveWindow())
        return false;
    const ListOrder* order = orderOf(row->parentWidget());
    if (order && order->keys)
        return focus == order->keys;
    return focus->isAncestorOf(row);
}

class ListInterface : public QAccessibleWidget {
public:
    explicit ListInterface(QWidget* list)
        : QAccessibleWidget(list, roleOf(Kind::List)), m_order(orderOf(list)) {}

    int childCount() const override { return m_order ? int(m_order->items().size()) : 0; }

    QAccessibleInterface* child(int index) const override {
        if (!m_order)
            return nullptr;
        const QList<QWidget*>& items = m_order->items();
        if (index < 0 || index >= items.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(items.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!m_order || !child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return m_order->indexOf(static_cast<QWidget*>(child->object()));
    }

    QAccessibleInterface* focusChild() const override {
        if (m_order && m_order->current) {
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(m_order->current);
            if (item && item->state().focused)
                return item;
        }
        return QAccessibleWidget::focusChild();
    }

private:
    QPointer<ListOrder> m_order;
};

class RowInterface : public QAccessibleWidget {
public:
    explicit RowInterface(QWidget* row) : QAccessibleWidget(row, roleOf(Kind::Row)) {}

    // A row with a tick is a check box: Qt's bridge carries no "checkable" state, so a reader says
    // "not checked" of nothing else.
    QAccessible::Role role() const override {
        return widget()->property(checkedProperty).isValid() ? QAccessible::CheckBox : QAccessible::ListItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // A row of a hidden page is not what the keys act on, whatever its list last said.
        const bool shown = widget()->isVisible();
        state.selectable = true;
        state.focusable = true;
        state.selected = shown && flag(widget(), selectedProperty);
        state.focused = state.focused || (shown && flag(widget(), currentProperty) && keysAreWith(widget()));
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

// A widget that does one thing a reader can ask for by its action's name (and takes the focus).
class ActingInterface : public QAccessibleWidget {
public:
    ActingInterface(QWidget* widget, QAccessible::Role role, QString action)
        : QAccessibleWidget(widget, role), m_action(std::move(action)) {}

    QStringList actionNames() const override {
        return QStringList{m_action} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name == m_action)
            act();
        else
            QAccessibleWidget::doAction(name);
    }

protected:
    virtual void act() = 0;

private:
    QString m_action;
};

class TabInterface : public ActingInterface {
public:
    explicit TabInterface(QAbstractButton* tab) : ActingInterface(tab, roleOf(Kind::Tab), pressAction()) {}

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

protected:
    void act() override { button()->click(); }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

class ButtonInterface : public ActingInterface {
public:
    explicit ButtonInterface(QWidget* control)
        : ActingInterface(control, roleOf(Kind::Button), pressAction()) {}

protected:
    void act() override { QMetaObject::invokeMethod(widget(), "click"); }
};

// A combo box whose value a reader finds: Qt's own says its value as its name on Linux and offers
// it nowhere a reader looks for a combo box's value (the text, or a selected item of its list,
// which Qt's bridge does not carry). Here the value is its text, read only.
class ComboBoxInterface : public ActingInterface, public QAccessibleTextInterface {
public:
    explicit ComboBoxInterface(QComboBox* box)
        : ActingInterface(box, roleOf(Kind::ComboBox), showMenuAction()) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return box()->accessibleName().isEmpty() ? value() : box()->accessibleName();
        case QAccessible::Value:
            return value();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.hasPopup = true;
        return state;
    }

    // Its one child is the list that opens, as with Qt's own.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    // The value as a text that cannot be edited or selected.
    QString text(int start, int end) const override { return value().mid(start, end - start); }
    int characterCount() const override { return int(value().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

protected:
    void act() override { box()->showPopup(); }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString value() const { return box()->currentText(); }
};

class PageInterface : public QAccessibleWidget {
public:
    explicit PageInterface(QWidget* page) : QAccessibleWidget(page, roleOf(Kind::Page)) {}
};

class StatusInterface : public QAccessibleWidget {
public:
    explicit StatusInterface(QWidget* status) : QAccessibleWidget(status, roleOf(Kind::Status)) {}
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
    case Kind::ComboBox:
        if (auto* box = qobject_cast<QComboBox*>(widget))
            return new ComboBoxInterface(box);
        return nullptr;
    case Kind::Page:
        return new PageInterface(widget);
    case Kind::Status:
        return new StatusInterface(widget);
    }
    return nullptr;
}

void mark(QWidget* widget, Kind kind) {
    static const bool installed = (QAccessible::installFactory(&interfaceFor), true);
    Q_UNUSED(installed);
    widget->setProperty(kindProperty, int(kind));
    // Qt makes a widget's interface as soon as it tells of a change (a button's text set as it is
    // made): that one goes, and the next question gets the marked one.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget);
    if (existing)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

AccessibleRoles::Listener& listener() {
    static AccessibleRoles::Listener heard;
    return heard;
}

void tell(QAccessibleEvent& event) {
    if (listener())
        listener()(&event);
    QAccessible::updateAccessibility(&event);
}

void reportStateChange(QWidget* widget, QAccessible::State changed) {
    QAccessibleStateChangeEvent event(widget, changed);
    tell(event);
}

// Qt's bridge tells a reader of a change of selection by the item's selection event, not by a
// state change.
void reportSelection(QWidget* item, bool selected) {
    QAccessibleEvent event(item, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    tell(event);
}

// Says the value a combo box's arrows chose while its list was closed: nothing else tells a reader
// of it. A value chosen in the list is heard as the keyboard comes back to the box.
class ComboBoxAnnouncer : public QObject {
public:
    explicit ComboBoxAnnouncer(QComboBox* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) &&
            !m_box->view()->isVisible()) {
            const int before = m_box->currentIndex();
            QTimer::singleShot(0, this, [this, before] {
                if (m_box->currentIndex() != before && m_box->hasFocus() && !m_box->view()->isVisible())
                    AccessibleRoles::announceStatus(m_box, m_box->currentText());
            });
        }
        return false;
    }

private:
    QComboBox* m_box;
};

} // namespace

namespace AccessibleRoles {

void markList(QWidget* list, QWidget* keys) {
    ListOrder* order = orderOf(list);
    if (!order) {
        order = new ListOrder(list);
        list->setProperty(orderProperty, QVariant::fromValue<QObject*>(order));
    }
    order->keys = keys;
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
    if (ListOrder* order = orderOf(row->parentWidget())) {
        if (current)
            order->current = row;
        else if (order->current == row)
            order->current = nullptr;
    }
    if (selectionChanged)
        reportSelection(row, selected);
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

void markComboBox(QComboBox* box) {
    mark(box, Kind::ComboBox);
    new ComboBoxAnnouncer(box);
}

void markPage(QWidget* page) {
    mark(page, Kind::Page);
}

void setTabSelected(QAbstractButton* tab, bool selected) {
    if (flag(tab, selectedProperty) == selected)
        return;
    tab->setProperty(selectedProperty, selected);
    reportSelection(tab, selected);
    if (QWidget* bar = tab->parentWidget()) {
        QAccessibleEvent within(bar, QAccessible::SelectionWithin);
        tell(within);
    }
}

void announceFocus(QWidget* widget) {
    if (!widget || !widget->isVisible())
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    tell(event);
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
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        if (QAccessibleInterface* item = list ? list->child(index.row()) : nullptr) {
            QAccessibleEvent event(item, QAccessible::Focus);
            listener()(&event);
        }
    }
}

void announceStatus(QWidget* near, const QString& message) {
    if (!near || message.isEmpty())
        return;
    QWidget* window = near->window();
    if (!window->isVisible())
        return;
    // A reader speaks a notification as it shows. Each message is a status object of its own, out
    // of the window's layout and of the keyboard's way: readers keep an object's name once read,
    // and Qt's bridge gives them no new name they can take. The one said before goes.
    for (QWidget* said :
         window->findChildren<QWidget*>(QLatin1String(statusObjectName), Qt::FindDirectChildrenOnly)) {
        said->setObjectName(QString());
        said->deleteLater();
    }
    auto* status = new QWidget(window);
    status->setObjectName(QLatin1String(statusObjectName));
    status->setFocusPolicy(Qt::NoFocus);
    status->setAttribute(Qt::WA_TransparentForMouseEvents);
    status->setGeometry(0, 0, 0, 0);
    mark(status, Kind::Status);
    status->setAccessibleName(message);
    // Qt tells a reader of the showing itself.
    status->show();
    if (listener()) {
        QAccessibleEvent event(status, QAccessible::ObjectShow);
        listener()(&event);
    }
}

void setListener(Listener heard) {
    listener() = std::move(heard);
}

} // namespace AccessibleRoles

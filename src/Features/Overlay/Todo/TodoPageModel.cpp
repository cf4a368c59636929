/*
 * Holds the to-do page's state (tab, input text and focus, focused and hovered task) and reads the
 * tasks from the store each time items() is called, so the model never caches a list. Key presses
 * go through handleKey() to the focus moves and to the edit, tick, delete and close commands. Row
 * actions and deletion go through takeOut(), which passes keyboard focus to a neighbour. Two clock
 * timers run alongside: one gives the input field focus after a delay, the other is re-armed at
 * each local midnight and emits dayChanged.
 */
#include "Features/Overlay/Todo/TodoPageModel.h"

#include "Features/Todo/TodoStore.h"
#include "Platform/Clock.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

// The initialisers use m_clock, so m_store and m_clock must stay declared before the timers and
// m_today. Both timers come from the injected clock, so a manual clock drives their timeouts.
TodoPageModel::TodoPageModel(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_store(dependencies.store), m_clock(dependencies.clock),
      m_focusInputTimer(m_clock.createTimer()), m_dayTimer(m_clock.createTimer()),
      m_today(m_clock.now().toLocalDateTime().date()) {
    connect(&m_store, &TodoStore::itemsChanged, this, &TodoPageModel::itemsChanged);
    // This delayed focus is cancelled by setFocusedItemId() whenever the arrow keys reach a task
    // first.
    connect(m_focusInputTimer.get(), &Timer::timeout, this, [this] { setInputFocused(true); });
    connect(m_dayTimer.get(), &Timer::timeout, this, &TodoPageModel::dayTimerFired);
    armDayTimer();
}

TodoPageModel::~TodoPageModel() = default;

QList<TodoItem> TodoPageModel::items() const {
    return m_tab == Tab::Todos ? m_store.todos() : m_store.done();
}

// The hint is empty while the current tab has no task.
QString TodoPageModel::hintText() const {
    if (items().isEmpty())
        return {};
    return m_tab == Tab::Todos ? QStringLiteral("Right swipe to mark done")
                               : QStringLiteral("Left swipe to move back • Right swipe to delete");
}

void TodoPageModel::appear() {
    focusInputLater(appearFocusDelayMs);
}

// items() depends on the tab, hence itemsChanged as well. The focused task id is kept;
// focusedItemShown() ignores it if it belongs to the other tab.
void TodoPageModel::selectTab(Tab tab) {
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT selectedTabChanged();
    Q_EMIT itemsChanged();
    if (m_tab == Tab::Todos)
        focusInputLater(tabFocusDelayMs);
    else
        setInputFocused(false);
}

void TodoPageModel::setInputFocused(bool focused) {
    if (focused == m_inputFocused)
        return;
    m_inputFocused = focused;
    Q_EMIT inputFocusedChanged();
}

void TodoPageModel::setNewItemText(const QString& text) {
    if (text == m_newItemText)
        return;
    m_newItemText = text;
    Q_EMIT newItemTextChanged();
}

// Only the trimmed text is stored: "  milk " adds "milk". Blank or all-space text returns false
// and leaves the field's text unchanged.
bool TodoPageModel::createNewItem() {
    const QString text = m_newItemText.trimmed();
    if (text.isEmpty())
        return false;
    m_store.add(text);
    setNewItemText(QString());
    focusInputLater(createFocusDelayMs);
    return true;
}

// Returns true only for keys it consumed. Plain Return always counts as consumed, even when
// neither an edit nor a creation follows.
bool TodoPageModel::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag comes with arrows and Enter on some layouts; it changes nothing here.
    modifiers &= ~Qt::KeypadModifier;
    // In the input field they are the field's own menu.
    if (RowActions::isMenuKey(key, modifiers)) {
        if (m_inputFocused || !focusedItemShown())
            return false;
        Q_EMIT actionsRequested(m_focusedItemId);
        return true;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier)
            return false;
        // Return opens the focused open task's editor. Without one it falls back to createKey(),
        // which may do nothing.
        if (!editFocusedItem())
            createKey();
        return true;
    case Qt::Key_Space:
        // The focused task's tick, as Space ticks a checkable item of a list.
        return modifiers == Qt::NoModifier && !m_inputFocused && pressFocusedTick();
    case Qt::Key_Up:
        if (modifiers != Qt::NoModifier)
            return false;
        moveFocusUp();
        return true;
    case Qt::Key_Down:
        if (modifiers != Qt::NoModifier)
            return false;
        moveFocusDown();
        return true;
    case Qt::Key_Backspace:
        // Ctrl+Backspace is also the word deletion of text fields; while the input field has the
        // keyboard it edits the text instead of deleting a task.
        if (modifiers != Qt::ControlModifier || m_inputFocused)
            return false;
        deleteFocusedItem();
        return true;
    case Qt::Key_Escape:
        if (modifiers != Qt::NoModifier)
            return false;
        close();
        return true;
    default:
        return false;
    }
}

// Creates only from the focused input field on the To-Dos tab with non-blank text.
void TodoPageModel::createKey() {
    if (m_inputFocused && m_tab == Tab::Todos && !m_newItemText.trimmed().isEmpty())
        createNewItem();
}

// A set id can be stale: its task may have left the tab, or may belong to the other tab.
bool TodoPageModel::focusedItemShown() const {
    return !m_focusedItemId.isNull() && indexIn(items(), m_focusedItemId) >= 0;
}

bool TodoPageModel::editFocusedItem() {
    // As a click on an open task's text opens its editor; a done task's text is not edited.
    if (m_inputFocused || m_tab != Tab::Todos || !focusedItemShown())
        return false;
    Q_EMIT editRequested(m_focusedItemId);
    return true;
}

bool TodoPageModel::pressFocusedTick() {
    if (!focusedItemShown())
        return false;
    Q_EMIT tickRequested(m_focusedItemId);
    return true;
}

// With [A,B,C] and B focused, Up focuses A. From A on To-Dos the input field takes the keys and
// the id is cleared; on Done the focus stays on A. With no task of this tab focused, Up focuses
// the last task, C.
void TodoPageModel::moveFocusUp() {
    const QList<TodoItem> list = items();
    const int index = m_focusedItemId.isNull() ? -1 : indexIn(list, m_focusedItemId);
    if (index >= 0) {
        if (index > 0) {
            setFocusedItemId(list[index - 1].id);
            setInputFocused(false);
        } else if (m_tab == Tab::Todos) {
            setInputFocused(true);
            setFocusedItemId(QUuid());
        }
        return;
    }
    if (list.isEmpty())
        return;
    setFocusedItemId(list.last().id);
    setInputFocused(false);
}

// From the input field, Down focuses the first task if there is one. From the last task it wraps
// to the input field on To-Dos and stays put on Done.
void TodoPageModel::moveFocusDown() {
    const QList<TodoItem> list = items();
    if (m_inputFocused && m_tab == Tab::Todos) {
        if (!list.isEmpty()) {
            setFocusedItemId(list.first().id);
            setInputFocused(false);
        }
        return;
    }
    const int index = m_focusedItemId.isNull() ? -1 : indexIn(list, m_focusedItemId);
    if (index >= 0) {
        if (index + 1 < list.size()) {
            setFocusedItemId(list[index + 1].id);
        } else if (m_tab == Tab::Todos) {
            setInputFocused(true);
            setFocusedItemId(QUuid());
        }
        return;
    }
    // No task of this tab was focused: start at the first task.
    if (!list.isEmpty())
        setFocusedItemId(list.first().id);
}

// takeOut() only acts if the id is in the current tab's list.
void TodoPageModel::deleteFocusedItem() {
    // A task focused on the other tab is not on screen; deleting it unseen would lose it silently.
    if (!m_focusedItemId.isNull())
        takeOut(m_focusedItemId, [this](const QUuid& id) { m_store.remove(id); });
}

// The list is read before removal, so neighbours follow the old order. With [A,B,C]: removing a
// focused B focuses C, removing C focuses B. A lone task on To-Dos hands focus to the input field.
// A lone task on Done leaves the id set but no longer shown.
void TodoPageModel::takeOut(const QUuid& id, const std::function<void(const QUuid&)>& remove) {
    const QList<TodoItem> list = items();
    const int index = indexIn(list, id);
    if (index < 0)
        return;
    const bool focused = id == m_focusedItemId;
    const int count = int(list.size());
    remove(id);
    if (!focused)
        return;
    if (index < count - 1) {
        setFocusedItemId(list[index + 1].id);
    } else if (index > 0) {
        setFocusedItemId(list[index - 1].id);
    } else if (m_tab == Tab::Todos) {
        setInputFocused(true);
        setFocusedItemId(QUuid());
    }
}

// Each action captures the id and runs takeOut() when triggered, so it re-checks that the task is
// still in the tab. swipeRowRight/Left decide by the tab current at that moment.
QList<RowAction> TodoPageModel::rowActions(const QUuid& id) {
    if (indexIn(items(), id) < 0)
        return {};
    const auto out = [this, id](std::function<void(const QUuid&)> remove) {
        return [this, id, remove] { takeOut(id, remove); };
    };
    if (m_tab == Tab::Todos)
        return {{QStringLiteral("Mark Done"), out([this](const QUuid& each) { swipeRowRight(each); })}};
    return {{QStringLiteral("Move Back to To-Dos"), out([this](const QUuid& each) { swipeRowLeft(each); })},
            {QStringLiteral("Delete"), out([this](const QUuid& each) { swipeRowRight(each); })}};
}

void TodoPageModel::close() {
    Q_EMIT closeRequested();
}

// On Done a tap marks the row as hovered instead of focusing it. Unlike setHovered(), a second tap
// does not clear it.
void TodoPageModel::tapRow(const QUuid& id) {
    if (m_tab == Tab::Todos) {
        setFocusedItemId(id);
        setInputFocused(false);
    } else if (id != m_hoverItemId) {
        m_hoverItemId = id;
        Q_EMIT hoverItemIdChanged();
    }
}

void TodoPageModel::setHovered(const QUuid& id, bool hovered) {
    const QUuid next = hovered ? id : QUuid();
    if (next == m_hoverItemId)
        return;
    m_hoverItemId = next;
    Q_EMIT hoverItemIdChanged();
}

void TodoPageModel::toggleRow(const QUuid& id) {
    if (m_tab == Tab::Todos)
        m_store.toggleCheck(id);
}

void TodoPageModel::updateRowText(const QUuid& id, const QString& text) {
    m_store.update(id, text);
}

void TodoPageModel::swipeRowRight(const QUuid& id) {
    if (m_tab == Tab::Todos)
        m_store.moveToDone(id);
    else
        m_store.remove(id);
}

void TodoPageModel::swipeRowLeft(const QUuid& id) {
    if (m_tab == Tab::Done)
        m_store.moveBack(id);
}

// The destination is the target's index, or one past it when placing after. With open tasks
// [A,B,C,D], moving A after C calls move({0}, 3).
void TodoPageModel::moveOpenRow(const QUuid& id, const QUuid& targetId, bool afterTarget) {
    const QList<TodoItem> open = m_store.todos();
    const int from = indexIn(open, id);
    const int target = indexIn(open, targetId);
    if (from < 0 || target < 0 || id == targetId)
        return;
    m_store.move({from}, afterTarget ? target + 1 : target);
}

// The pending input focus is stopped for any non-null id, even one already focused. The scroll
// request fires only on Done and only for a task in its list.
void TodoPageModel::setFocusedItemId(const QUuid& id) {
    if (!id.isNull())
        m_focusInputTimer->stop(); // the arrows reached a task before the field took the keyboard
    if (id == m_focusedItemId)
        return;
    m_focusedItemId = id;
    Q_EMIT focusedItemIdChanged();
    if (m_tab == Tab::Done && !id.isNull() && indexIn(items(), id) >= 0)
        Q_EMIT scrollToItemRequested(id);
}

void TodoPageModel::focusInputLater(int delayMs) {
    m_focusInputTimer->start(delayMs);
}

void TodoPageModel::armDayTimer() {
    // The next local midnight, found through the calendar so a day of 23 or 25 hours ends when
    // the clock on the wall says it does.
    const QDateTime now = m_clock.now().toLocalDateTime();
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    // At least 1 ms, so the timer never starts at zero or below. At most int max, since start()
    // takes an int.
    const qint64 ms = std::clamp<qint64>(now.msecsTo(midnight), 1, std::numeric_limits<int>::max());
    m_dayTimer->start(int(ms));
}

// The date is compared rather than assumed to have turned, since the timer's moment and the wall
// clock can disagree. The timer is re-armed either way.
void TodoPageModel::dayTimerFired() {
    const QDate today = m_clock.now().toLocalDateTime().date();
    if (today != m_today) {
        m_today = today;
        Q_EMIT dayChanged();
    }
    armDayTimer();
}

// A linear search by id that returns -1 when the id is absent.
int TodoPageModel::indexIn(const QList<TodoItem>& items, const QUuid& id) const {
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].id == id)
            return i;
    }
    return -1;
}

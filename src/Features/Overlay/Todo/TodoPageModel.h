#pragma once

#include "Features/Overlay/Shared/RowActions.h"
#include "Features/Todo/TodoItem.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class Clock;
class Timer;
class TodoStore;

// What the to-do page decides, without a screen: the tab shown, the input field's text and focus,
// the focused and hovered task, the keyboard commands and what each row action does in each tab.
// The page widget binds to it; tests drive it directly with a manual clock.
class TodoPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Tab selectedTab READ selectedTab WRITE selectTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool inputFocused READ isInputFocused WRITE setInputFocused NOTIFY inputFocusedChanged)
    Q_PROPERTY(QString newItemText READ newItemText WRITE setNewItemText NOTIFY newItemTextChanged)
    Q_PROPERTY(QUuid focusedItemId READ focusedItemId NOTIFY focusedItemIdChanged)
    Q_PROPERTY(QUuid hoverItemId READ hoverItemId NOTIFY hoverItemIdChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY itemsChanged)

public:
    enum class Tab { Todos, Done };
    Q_ENUM(Tab)

    struct Dependencies {
        TodoStore& store;
        Clock& clock;
    };

    static constexpr int appearFocusDelayMs = 100;
    static constexpr int tabFocusDelayMs = 100;
    static constexpr int createFocusDelayMs = 50;

    explicit TodoPageModel(const Dependencies& dependencies, QObject* parent = nullptr);
    ~TodoPageModel() override;

    TodoStore& store() const { return m_store; }

    Tab selectedTab() const { return m_tab; }
    bool isInputFocused() const { return m_inputFocused; }
    QString newItemText() const { return m_newItemText; }
    QUuid focusedItemId() const { return m_focusedItemId; } // null: none
    QUuid hoverItemId() const { return m_hoverItemId; }     // null: none

    // The current tab's tasks: the open ones in stored order, or the done ones newest first.
    QList<TodoItem> items() const;
    QString hintText() const;

    // The page came into view: the input field gets the focus a moment later.
    void appear();
    void selectTab(Tab tab);
    void setInputFocused(bool focused);
    void setNewItemText(const QString& text);

    // Return in the input field. Blank text creates nothing and stays as typed.
    bool createNewItem();

    // Keyboard commands. handleKey() maps a key press to them and says whether it took it.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void createKey();
    // Return on the focused open task: its editor opens, as for a click on its text. False when
    // no open task is focused (Return then creates a task from the input field).
    bool editFocusedItem();
    // Space on the focused task: its tick is pressed. False when no task of the tab is focused.
    bool pressFocusedTick();
    void moveFocusUp();
    void moveFocusDown();
    void deleteFocusedItem();
    void close();

    // A row's swipes, as the keyboard offers them (the context-menu key or Shift+F10 on the
    // focused task): "Mark Done" on the To-Dos tab; "Move Back to To-Dos" and "Delete" on the Done
    // tab. A task the keys were on hands them to its neighbour as it leaves the tab.
    QList<RowAction> rowActions(const QUuid& id);

    // Row actions, resolved by the tab the row stands in.
    void tapRow(const QUuid& id);
    void setHovered(const QUuid& id, bool hovered);
    void toggleRow(const QUuid& id);
    void updateRowText(const QUuid& id, const QString& text);
    void swipeRowRight(const QUuid& id);
    void swipeRowLeft(const QUuid& id);
    // Moves an open task to just before, or just after, another one.
    void moveOpenRow(const QUuid& id, const QUuid& targetId, bool afterTarget);

Q_SIGNALS:
    void selectedTabChanged();
    void inputFocusedChanged();
    void newItemTextChanged();
    void focusedItemIdChanged();
    void hoverItemIdChanged();
    void itemsChanged();
    // On the Done tab the focused task's row should be scrolled to the centre.
    void scrollToItemRequested(const QUuid& id);
    // The keys asked for the task's editor, or pressed its tick.
    void editRequested(const QUuid& id);
    void tickRequested(const QUuid& id);
    // The keys asked for the task's actions (rowActions) beside its row.
    void actionsRequested(const QUuid& id);
    void closeRequested();
    // The local day turned: the Done tab's "Today" and "Yesterday" now name other days.
    void dayChanged();

private:
    void setFocusedItemId(const QUuid& id);
    bool focusedItemShown() const;
    // Takes a task of the tab shown out of it (what takes it out: remove); a task the keys were on
    // hands them to the next one, or the one before, or on the To-Dos tab to the input field.
    void takeOut(const QUuid& id, const std::function<void(const QUuid&)>& remove);
    void focusInputLater(int delayMs);
    void armDayTimer();
    void dayTimerFired();
    int indexIn(const QList<TodoItem>& items, const QUuid& id) const;

    TodoStore& m_store;
    Clock& m_clock;
    Tab m_tab = Tab::Todos;
    bool m_inputFocused = false;
    QString m_newItemText;
    QUuid m_focusedItemId;
    QUuid m_hoverItemId;
    std::unique_ptr<Timer> m_focusInputTimer;
    std::unique_ptr<Timer> m_dayTimer;
    QDate m_today;
};

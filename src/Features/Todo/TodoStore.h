#pragma once

#include "Features/Todo/TodoItem.h"
#include "Platform/JsonFile.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

class Clock;
class Timer;

// The to-do list: every task, open and done, in stored order, kept in "todos.json" in the
// "Brimwell" folder under Documents. Each edit writes the file at once and again 0.3 s after the
// last change, so a file replaced behind our back while the list is being edited gets the list
// back. The store knows nothing of views; the to-do page drives it.
class TodoStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<TodoItem> items READ items NOTIFY itemsChanged)

public:
    struct Dependencies {
        Clock& clock;
        QString filePath; // empty: "todos.json" in the Brimwell Documents folder
    };

    // One day of the Done list.
    struct DoneGroup {
        QDate day; // local calendar day of the tasks' createdAt
        QString label;
        QList<TodoItem> items;
    };

    static constexpr int deferredSaveDelayMs = 300;

    explicit TodoStore(const Dependencies& dependencies, QObject* parent = nullptr);
    ~TodoStore() override;

    static QString defaultFilePath();
    QString filePath() const { return m_file.path(); }

    const QList<TodoItem>& items() const { return m_items; }
    // Open tasks in stored order.
    QList<TodoItem> todos() const;
    // Done tasks, newest createdAt first; equal dates keep their stored order.
    QList<TodoItem> done() const;
    // The Done tasks by local day, newest day first. Days that read alike ("Wednesday, Mar 5" of
    // two years) stay apart.
    QList<DoneGroup> doneGroupedByDate() const;
    // "Today", "Yesterday", else the date as "EEEE, MMM d" in the current locale.
    static QString dayLabel(const QDate& day, const QDate& today);

    // Edits. Those taking an id act on the first task with it and do nothing when none has it.
    QUuid add(const QString& text);
    void update(const QUuid& id, const QString& text);
    void toggleCheck(const QUuid& id);
    void moveToDone(const QUuid& id);
    void moveBack(const QUuid& id);
    // Removes every task with the id; the file is written even when none matched.
    void remove(const QUuid& id);
    // Offsets and destination count in todos(). The moved tasks keep their relative order and
    // land just before the task that stood at the destination (at the end when the destination is
    // the count). The stored list becomes the open tasks followed by done().
    void move(const QList<int>& fromOffsets, int toOffset);

    // Writes the whole list now. False when the file could not be written.
    bool save();

Q_SIGNALS:
    void itemsChanged();

private:
    void load();
    int indexOf(const QUuid& id) const;
    void commitChange();

    Clock& m_clock;
    JsonFile m_file;
    QList<TodoItem> m_items;
    std::unique_ptr<Timer> m_deferredSave;
};

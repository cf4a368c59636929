#pragma once

#include "Features/Todo/TodoItem.h"
#include "Platform/JsonFile.h"
#include "Platform/JsonFileWriter.h"
#include "Platform/RecordMerge.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

class Clock;
class FileWatch;
class Timer;

// Another program's tasks meet the list by id, as any of Brimwell's lists do (RecordMerge). Tasks
// carry no date of last edit: a task changed on both sides keeps Brimwell's version in place.
struct TaskDates {
    static std::optional<Timestamp> lastEdited(const TodoItem&) { return std::nullopt; }
};
using TaskMerge = RecordMerge<TodoItem, TaskDates>;

// The to-do list: every task, open and done, in stored order, kept in "todos.json" in the
// "Brimwell" folder under Documents. Each edit writes the file at once and again 0.3 s after the
// last change, so a file replaced behind our back while the list is being edited gets the list
// back. The writes are encoded and made on a writer thread of their own, from a copy of the list
// and in order, so typing in a task costs the interface nothing of the disk; the last list is on
// disk before the application quits (also on SIGTERM, which quits it) and before the store goes.
// The store knows nothing of views; the to-do page drives it.
class TodoStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<TodoItem> items READ items NOTIFY itemsChanged)

public:
    struct Dependencies {
        Clock& clock;
        QString filePath; // empty: "todos.json" in the Brimwell Documents folder
        // Where the list is kept while the file cannot be written; empty: "todos.json" in
        // Brimwell's data folder.
        QString fallbackPath = {};
    };

    // One day of the Done list.
    struct DoneGroup {
        QDate day; // local calendar day of the tasks' createdAt
        QString label;
        QList<TodoItem> items;
    };

    static constexpr int deferredSaveDelayMs = 300;
    // A task's text is kept to this many characters (as many as the page's text fields take), so
    // a task takes at most about 200 KB of "todos.json" and tens of thousands of tasks fit its
    // read cap. A list that would pass the cap all the same is not written (JsonFile).
    static constexpr qsizetype longestText = 32767;
    // The text as a task keeps it: trimmed, and cut to longestText characters.
    static QString keptText(const QString& text);

    explicit TodoStore(const Dependencies& dependencies, QObject* parent = nullptr);
    ~TodoStore() override;

    static QString defaultFilePath();
    static QString defaultFallbackPath();
    QString filePath() const { return m_writer->path(); }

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

    // Writes the whole list now and waits for it. False when the file could not be written.
    bool save();
    // Blocks until every write asked for so far is on disk.
    void waitUntilWritten();
    // The same from the quit's last resort, on another thread, while the interface thread is held
    // up: every list handed to the writer is written, into the fallback copy when the file cannot
    // take it (see JsonFileWriter::finishAtExit()).
    void finishWritingAtExit();
    // The file's bytes for a list, as written.
    static QByteArray encode(const QList<TodoItem>& items);

Q_SIGNALS:
    void itemsChanged();

private:
    // Whether the list took tasks back from the fallback copy.
    bool load(JsonFile& file);
    void loadTasks(JsonFile& file, const QJsonArray& array);
    // The list kept in the fallback copy while the file could not be written comes back; whether
    // anything did.
    bool takeBackFallback(const JsonFile& file, bool fileUsable);
    int indexOf(const QUuid& id) const;
    void commitChange();
    // Hands the list as it is now to the writer thread.
    void writeLater(std::optional<FileIdentity> accepting = {});
    // Keeps the task as the file holds it (nothing: a new task) before it changes, until a write
    // with the change is on disk: another program's version of the file is merged against it.
    void remember(const QUuid& id);
    // Another program wrote the file: its tasks are merged into the list by id.
    void takeOutsideChange(const QList<TodoItem>& theirs, bool damaged, const FileIdentity& version);

    Clock& m_clock;
    QString m_fallbackPath;
    QList<TodoItem> m_items;
    std::unique_ptr<Timer> m_deferredSave;
    struct Remembered {
        std::optional<TodoItem> item;
        quint64 sequence = 0; // the write that carries the change
    };
    QHash<QUuid, Remembered> m_base;
    // Every earlier version of the tasks changed in this session: one of them coming back in
    // another program's version is an older copy, not a change.
    QHash<QUuid, QList<TodoItem>> m_seen;
    std::unique_ptr<JsonFileWriter> m_writer;
    // Another program writing the file while Brimwell runs.
    std::unique_ptr<FileWatch> m_watch;
};

#include "TestEnvironment.h"
#include "WriteFaults.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFormat.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/AppPaths.h"
#include "Platform/FileIdentity.h"
#include "Platform/JsonFile.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString notesPath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes/notes.json"));
}

QString mirrorPath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(QStringLiteral("notes.json"));
}

QString idOf(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0'));
}

// One record as another program writes it: a note (updated: its date of last edit, 0 for none), or
// a task.
struct Record {
    int n = 0;
    QString text;
    double updated = 0;
    bool binned = false; // a note in the recycle bin; a task that is done
};

QByteArray notesBytes(const QList<Record>& records) {
    QJsonArray array;
    for (const Record& record : records) {
        QJsonObject note{{"id", idOf(record.n)},
                         {"text", record.text},
                         {"createdAt", 699999000.0 + record.n},
                         {"pinned", false}};
        if (record.updated > 0)
            note.insert("updatedAt", record.updated);
        if (record.binned)
            note.insert("deletedAt", record.updated > 0 ? record.updated : 699999500.0);
        array.append(note);
    }
    return JsonFile::encodeCompact(array);
}

QByteArray tasksBytes(const QList<Record>& records) {
    QJsonArray array;
    for (const Record& record : records)
        array.append(QJsonObject{{"id", idOf(record.n)},
                                 {"text", record.text},
                                 {"isDone", record.binned},
                                 {"isChecked", record.binned},
                                 {"createdAt", 699999000.0 + record.n}});
    return JsonFile::encodeCompact(array);
}

// Writes a file as another program does: a new file renamed into place (a sync tool), or the same
// file written over in place (a script).
void writeAsAnotherProgram(const QString& path, const QByteArray& bytes, bool inPlace) {
    if (inPlace) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        return;
    }
    const QString temporary = path + QStringLiteral(".sync-tmp");
    QVERIFY(writeFile(temporary, bytes));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(temporary, path));
}

// Touches a file, as a tool that only looks at it may.
bool setModifiedNow(const QString& path) {
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0) == 0;
}

QStringList sorted(QStringList texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

QStringList textsOf(const QList<Note>& notes) {
    QStringList texts;
    for (const Note& note : notes)
        texts.append(note.text + (note.isLive() ? QString() : QStringLiteral(" (binned)")));
    return sorted(texts);
}

// Versions of a file kept beside it under a label ("merging", "unreadable").
QStringList keptBeside(const QString& path, const char* label) {
    return QDir(QFileInfo(path).absolutePath())
        .entryList({QFileInfo(path).fileName() + u'.' + QLatin1String(label) + QStringLiteral("-*")},
                   QDir::Files);
}

QStringList textsOf(const QList<TodoItem>& items) {
    QStringList texts;
    for (const TodoItem& item : items)
        texts.append(item.text + (item.isDone ? QStringLiteral(" (done)") : QString()));
    return sorted(texts);
}

} // namespace

Q_DECLARE_METATYPE(Record)

namespace {

const QList<Record> kThree = {{1, "alpha"}, {2, "beta"}, {3, "gamma"}};

// The note list or the task list, for the cases both files share.
class EitherStore {
public:
    EitherStore(bool notes, TestEnvironment& env) {
        if (notes)
            m_notes = std::make_unique<NoteStore>(env.noteStoreSeams());
        else
            m_tasks = std::make_unique<TodoStore>(TodoStore::Dependencies{env.clock(), {}});
    }
    QStringList texts() const { return m_notes ? textsOf(m_notes->notes()) : textsOf(m_tasks->items()); }
    // Adds a note or a task, as typed here.
    void add(const QString& text) {
        if (m_notes)
            m_notes->save(text);
        else
            m_tasks->add(text);
    }
    void waitUntilWritten() {
        if (m_notes)
            m_notes->waitUntilWritten();
        else
            m_tasks->waitUntilWritten();
    }
    // Adds one and waits for it to be written.
    void save(const QString& text) {
        add(text);
        waitUntilWritten();
    }

private:
    std::unique_ptr<NoteStore> m_notes;
    std::unique_ptr<TodoStore> m_tasks;
};

} // namespace

class OutsideChangesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        StorageNotices::shared().takePending();
    }
    void cleanup() { m_env.reset(); }

    // Another program (a sync tool, a script) writes "notes.json" while Brimwell runs; the next save
    // merges its version by id instead of writing over it. The clock of this test starts at
    // 700000000; "here" changes are made 50 or 200 seconds later, the other program's at 100.
    // Each row twice: the other program writes before Brimwell's write, or while that write is held
    // at its rename (the version is checked at the rename itself, and one written in the moment
    // before is merged all the same).
    void notesChangedElsewhereAreMerged_data() {
        QTest::addColumn<QString>("here");
        QTest::addColumn<QList<Record>>("there");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QStringList>("expected"); // besides "typed here"
        QTest::addColumn<bool>("bothChanged");
        QTest::addColumn<bool>("duringRename");
        for (const bool duringRename : {false, true})
            addNoteRows(duringRename);
    }
    static void addNoteRows(bool duringRename) {
        const auto newRow = [duringRename](const char* name) -> QTestData& {
            return QTest::addRow("%s%s", name, duringRename ? ", during Brimwell's rename" : "");
        };

        newRow("a note added there") << "" << (kThree + QList<Record>{{4, "delta"}}) << false
                                     << QStringList{"alpha", "beta", "gamma", "delta"} << false
                                     << duringRename;
        newRow("a note added there, written in place")
            << "" << (kThree + QList<Record>{{4, "delta"}}) << true
            << QStringList{"alpha", "beta", "gamma", "delta"} << false << duringRename;
        newRow("a note edited there")
            << "" << QList<Record>{{1, "alpha"}, {2, "beta, edited there", 700000100}, {3, "gamma"}} << false
            << QStringList{"alpha", "beta, edited there", "gamma"} << false << duringRename;
        newRow("a note edited there, its date left alone")
            << "" << QList<Record>{{1, "alpha"}, {2, "beta, edited there"}, {3, "gamma"}} << true
            << QStringList{"alpha", "beta, edited there", "gamma"} << false << duringRename;
        newRow("a note binned there")
            << "" << QList<Record>{{1, "alpha"}, {2, "beta", 700000100, true}, {3, "gamma"}} << false
            << QStringList{"alpha", "beta (binned)", "gamma"} << false << duringRename;
        newRow("another note edited here, one added there")
            << "edit 50" << (kThree + QList<Record>{{4, "delta"}}) << false
            << QStringList{"alpha", "beta, edited here", "gamma", "delta"} << false << duringRename;
        newRow("edited on both sides, there later")
            << "edit 50" << QList<Record>{{1, "alpha"}, {2, "beta, edited there", 700000100}, {3, "gamma"}}
            << false << QStringList{"alpha", "beta, edited there", "beta, edited here", "gamma"} << true
            << duringRename;
        newRow("edited on both sides, here later")
            << "edit 200" << QList<Record>{{1, "alpha"}, {2, "beta, edited there", 700000100}, {3, "gamma"}}
            << false << QStringList{"alpha", "beta, edited here", "beta, edited there", "gamma"} << true
            << duringRename;
        newRow("an older copy of the file comes back")
            << "earlier edit" << kThree << false << QStringList{"alpha", "beta, edited here", "gamma"}
            << false << duringRename;
        newRow("a note edited there before it was edited here")
            << "earlier edit"
            << QList<Record>{{1, "alpha"}, {2, "beta, edited there", 699999800}, {3, "gamma"}} << false
            << QStringList{"alpha", "beta, edited here", "beta, edited there", "gamma"} << true
            << duringRename;
        newRow("a note deleted there") << "" << QList<Record>{{1, "alpha"}, {3, "gamma"}} << false
                                       << QStringList{"alpha", "beta", "gamma"} << false << duringRename;
        newRow("a note emptied from the recycle bin here")
            << "purge" << (kThree + QList<Record>{{4, "delta"}}) << false
            << QStringList{"alpha", "gamma", "delta"} << false << duringRename;
        newRow("a note emptied from the recycle bin here and written, then an older copy comes back")
            << "purge written" << (kThree + QList<Record>{{4, "delta"}}) << false
            << QStringList{"alpha", "gamma", "delta"} << false << duringRename;
        newRow("a note emptied from the recycle bin at an earlier start")
            << "purged earlier" << (kThree + QList<Record>{{4, "delta"}}) << false
            << QStringList{"alpha", "gamma", "delta"} << false << duringRename;
    }
    void notesChangedElsewhereAreMerged() {
        QFETCH(QString, here);
        QFETCH(QList<Record>, there);
        QFETCH(bool, inPlace);
        QFETCH(QStringList, expected);
        QFETCH(bool, bothChanged);
        QFETCH(bool, duringRename);
        QVERIFY(writeFile(notesPath(), notesBytes(kThree)));
        QVERIFY(writeFile(mirrorPath(), notesBytes(kThree)));
        const QUuid beta = QUuid::fromString(idOf(2));
        if (here == u"purged earlier") {
            NoteStore earlier(m_env->noteStoreSeams());
            earlier.softDelete(beta);
            earlier.emptyRecycleBin();
            earlier.waitUntilWritten();
        }
        NoteStore store(m_env->noteStoreSeams());
        QCOMPARE(store.notes().size(), here == u"purged earlier" ? 2 : 3);
        if (here == u"earlier edit") {
            // Edited and written before the other program's version, made from an older copy.
            m_env->clock().advanceSeconds(50);
            QVERIFY(store.update(QUuid::fromString(idOf(2)), QStringLiteral("beta, edited here")));
            store.waitUntilWritten();
        } else if (here == u"purge written") {
            store.softDelete(beta);
            store.emptyRecycleBin();
            QVERIFY(store.save(QStringLiteral("written after the purge")));
            store.waitUntilWritten();
            expected.append(QStringLiteral("written after the purge"));
        }
        // The other program writes first; Brimwell's change (made since it last wrote the file)
        // and the note typed then meet it at the next write. Or Brimwell's write is held at its
        // rename, and the other program writes in that moment.
        std::optional<HeldStep> held;
        if (duringRename)
            held.emplace(AtomicFileWrite::Step::Replace, notesPath());
        else
            writeAsAnotherProgram(notesPath(), notesBytes(there), inPlace);
        if (here.startsWith(u"edit")) {
            m_env->clock().advanceSeconds(here.section(u' ', 1).toDouble());
            QVERIFY(store.update(beta, QStringLiteral("beta, edited here")));
        } else if (here == u"purge") {
            store.softDelete(beta);
            store.emptyRecycleBin();
        }
        QVERIFY(store.save(QStringLiteral("typed here")));
        if (held) {
            QVERIFY(held->waitUntilHeld());
            writeAsAnotherProgram(notesPath(), notesBytes(there), inPlace);
            held.reset(); // released
        }
        // Merged on this thread, then written.
        expected.append(QStringLiteral("typed here"));
        QTRY_COMPARE(textsOf(store.notes()), sorted(expected));
        QTRY_COMPARE((store.waitUntilWritten(), NotesFormat::decode(readFile(notesPath())).notes),
                     store.notes());
        QCOMPARE(readFile(mirrorPath()), readFile(notesPath()));
        QStringList told;
        QTRY_VERIFY2((told += StorageNotices::shared().takePending()).join(u'|').contains(notesPath()),
                     qPrintable(told.join(u'|')));
        QCOMPARE(told.join(u'|').contains(QStringLiteral("kept as a note of its own")), bothChanged);

        // Nothing more to merge: the next save writes as usual, and nothing is left beside the file.
        QVERIFY(store.save(QStringLiteral("and more")));
        store.waitUntilWritten();
        QCOMPARE(NotesFormat::decode(readFile(notesPath())).notes, store.notes());
        QTRY_COMPARE((store.waitUntilWritten(), keptBeside(notesPath(), "merging")), QStringList());
        QCOMPARE(keptBeside(notesPath(), "unreadable"), QStringList());
    }

    // The same for "todos.json": tasks have no date of last edit, so a task changed on both sides
    // keeps Brimwell's change in place, the later one here, and the other text as a task of its own.
    void tasksChangedElsewhereAreMerged_data() {
        QTest::addColumn<QString>("here");
        QTest::addColumn<QList<Record>>("there");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QStringList>("expected"); // besides "typed here"
        QTest::addColumn<bool>("duringRename");
        for (const bool duringRename : {false, true})
            addTaskRows(duringRename);
    }
    static void addTaskRows(bool duringRename) {
        const auto newRow = [duringRename](const char* name) -> QTestData& {
            return QTest::addRow("%s%s", name, duringRename ? ", during Brimwell's rename" : "");
        };

        newRow("a task added there") << "" << (kThree + QList<Record>{{4, "delta"}}) << false
                                     << QStringList{"alpha", "beta", "gamma", "delta"} << duringRename;
        newRow("a task edited there, in place")
            << "" << QList<Record>{{1, "alpha"}, {2, "beta, edited there"}, {3, "gamma"}} << true
            << QStringList{"alpha", "beta, edited there", "gamma"} << duringRename;
        newRow("a task done there") << "" << QList<Record>{{1, "alpha"}, {2, "beta", 0, true}, {3, "gamma"}}
                                    << false << QStringList{"alpha", "beta (done)", "gamma"} << duringRename;
        newRow("edited on both sides")
            << "edit" << QList<Record>{{1, "alpha"}, {2, "beta, edited there"}, {3, "gamma"}} << false
            << QStringList{"alpha", "beta, edited here", "beta, edited there", "gamma"} << duringRename;
        newRow("a task deleted there") << "" << QList<Record>{{1, "alpha"}, {3, "gamma"}} << false
                                       << QStringList{"alpha", "beta", "gamma"} << duringRename;
        newRow("a task deleted here") << "delete" << (kThree + QList<Record>{{4, "delta"}}) << false
                                      << QStringList{"alpha", "gamma", "delta"} << duringRename;
    }
    void tasksChangedElsewhereAreMerged() {
        QFETCH(QString, here);
        QFETCH(QList<Record>, there);
        QFETCH(bool, inPlace);
        QFETCH(QStringList, expected);
        QFETCH(bool, duringRename);
        const QString path = TodoStore::defaultFilePath();
        QVERIFY(writeFile(path, tasksBytes(kThree)));
        TodoStore store(TodoStore::Dependencies{m_env->clock(), {}});
        QCOMPARE(store.items().size(), 3);
        std::optional<HeldStep> held;
        if (duringRename)
            held.emplace(AtomicFileWrite::Step::Replace, path);
        else
            writeAsAnotherProgram(path, tasksBytes(there), inPlace);
        const QUuid beta = QUuid::fromString(idOf(2));
        if (here == u"edit")
            store.update(beta, QStringLiteral("beta, edited here"));
        else if (here == u"delete")
            store.remove(beta);
        store.add(QStringLiteral("typed here"));
        if (held) {
            QVERIFY(held->waitUntilHeld());
            writeAsAnotherProgram(path, tasksBytes(there), inPlace);
            held.reset(); // released
        }
        expected.append(QStringLiteral("typed here"));
        QTRY_COMPARE(textsOf(store.items()), sorted(expected));
        QTRY_COMPARE((store.waitUntilWritten(), readFile(path)), TodoStore::encode(store.items()));
        QVERIFY(!QFile::exists(TodoStore::defaultFallbackPath()));
        QTRY_VERIFY(StorageNotices::shared().pending().join(u'|').contains(path));
        QTRY_COMPARE((store.waitUntilWritten(), keptBeside(path, "merging")), QStringList());
        QCOMPARE(readFile(path), TodoStore::encode(store.items()));
    }

    // Brimwell quits before the merge comes back: nothing of either side is lost. The notes' writer
    // merges the other version itself before its last write; the tasks go to the fallback copy,
    // which the next start takes back with the tasks the other program added.
    void quittingBeforeTheMergeLosesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("notes") << "notes";
        QTest::newRow("tasks") << "tasks";
    }
    void quittingBeforeTheMergeLosesNothing() {
        QFETCH(QString, kind);
        const QList<Record> there = kThree + QList<Record>{{4, "delta"}};
        const QStringList expected = sorted({"alpha", "beta", "gamma", "delta", "typed here"});
        if (kind == u"notes") {
            QVERIFY(writeFile(notesPath(), notesBytes(kThree)));
            {
                NoteStore store(m_env->noteStoreSeams());
                QCOMPARE(store.notes().size(), 3);
                writeAsAnotherProgram(notesPath(), notesBytes(there), false);
                store.save(QStringLiteral("typed here"));
                store.waitUntilWritten();
            } // quits without a turn of the event loop
            QCOMPARE(textsOf(NotesFormat::decode(readFile(notesPath())).notes), expected);
            NoteStore again(m_env->noteStoreSeams());
            QCOMPARE(textsOf(again.notes()), expected);
        } else {
            const QString path = TodoStore::defaultFilePath();
            QVERIFY(writeFile(path, tasksBytes(kThree)));
            {
                TodoStore store(TodoStore::Dependencies{m_env->clock(), {}});
                writeAsAnotherProgram(path, tasksBytes(there), false);
                store.add(QStringLiteral("typed here"));
                store.waitUntilWritten();
            }
            QCOMPARE(readFile(path), tasksBytes(there)); // never written over
            TodoStore again(TodoStore::Dependencies{m_env->clock(), {}});
            QCOMPARE(textsOf(again.items()), expected);
        }
    }

    // Another program writes twice while the first merge is still on its way to the store (the
    // interface thread busy), and Brimwell's writes wait meanwhile: each record is merged once, the
    // later version only after the earlier one is in the list.
    void eachVersionIsMergedOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("notes") << "notes";
        QTest::newRow("tasks") << "tasks";
    }
    void eachVersionIsMergedOnce() {
        QFETCH(QString, kind);
        const bool notes = kind == u"notes";
        const QString path = notes ? notesPath() : TodoStore::defaultFilePath();
        const auto bytesOf = [notes](const QList<Record>& records) {
            return notes ? notesBytes(records) : tasksBytes(records);
        };
        QVERIFY(writeFile(path, bytesOf(kThree)));
        EitherStore store(notes, *m_env);
        const auto texts = [&] { return store.texts(); };
        const auto type = [&](const QString& text) { store.save(text); };
        QCOMPARE(texts().size(), 3);
        // No turn of the event loop between these: the merge of the first version waits.
        writeAsAnotherProgram(path, bytesOf(kThree + QList<Record>{{4, "delta"}}), false);
        type(QStringLiteral("first"));
        writeAsAnotherProgram(path, bytesOf(kThree + QList<Record>{{4, "delta"}, {5, "epsilon"}}), false);
        type(QStringLiteral("second"));
        const QStringList expected =
            sorted({"alpha", "beta", "gamma", "delta", "epsilon", "first", "second"});
        QTRY_COMPARE(texts(), expected);
        QTRY_COMPARE(
            (store.waitUntilWritten(), notes ? textsOf(NotesFormat::decode(readFile(path)).notes) : texts()),
            expected);
        QCOMPARE(readFile(path).count("delta"), 1);
    }

    // A merged list on its way to the disk, replaced by a newer list before it is written (a task
    // typed meanwhile), still names the version it merged: the file is written, and that version
    // is not merged again.
    void aReplacedWriteStillNamesTheVersionMerged() {
        const QString path = TodoStore::defaultFilePath();
        QVERIFY(writeFile(path, tasksBytes(kThree)));
        TodoStore store(TodoStore::Dependencies{m_env->clock(), {}});
        writeAsAnotherProgram(path, tasksBytes(kThree + QList<Record>{{4, "delta"}}), false);
        {
            // The writer is held while it keeps the list aside (the merge is on its way), so the
            // merged list waits behind it and the next task replaces it there.
            HeldStep held(AtomicFileWrite::Step::Replace, TodoStore::defaultFallbackPath());
            store.add(QStringLiteral("one"));
            QVERIFY(held.waitUntilHeld());
            QTRY_VERIFY(textsOf(store.items()).contains(QStringLiteral("delta")));
            store.add(QStringLiteral("two"));
        }
        store.waitUntilWritten();
        QCoreApplication::processEvents();
        store.waitUntilWritten();
        QCOMPARE(textsOf(TodoStore(TodoStore::Dependencies{m_env->clock(), path,
                                                           m_env->path(QStringLiteral("elsewhere.json"))})
                             .items()),
                 sorted({"alpha", "beta", "gamma", "delta", "one", "two"}));
        QCOMPARE(readFile(path).count("delta"), 1);
        QVERIFY(!QFile::exists(TodoStore::defaultFallbackPath()));
    }

    // A program that writes the file in place in pieces (truncates it, writes half, pauses, writes
    // the rest) while Brimwell saves in the pause: the half-written file is not set aside under it,
    // but read again once it has stopped changing, and merged whole. A pause longer than Brimwell
    // waits gets the half file kept aside; once its program has finished writing into it, what it
    // holds joins the list at the next look, and the kept copy stays as the user was told.
    void aFileStillBeingWrittenIsMergedWhole_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("longPause"); // the rest comes once the half file was kept aside
        for (const char* kind : {"notes", "tasks"}) {
            QTest::addRow("%s, a short pause", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, a pause longer than the wait", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void aFileStillBeingWrittenIsMergedWhole() {
        QFETCH(QString, kind);
        QFETCH(bool, longPause);
        const bool notes = kind == u"notes";
        const QString path = notes ? notesPath() : TodoStore::defaultFilePath();
        QVERIFY(writeFile(path, notes ? notesBytes(kThree) : tasksBytes(kThree)));
        EitherStore store(notes, *m_env);
        const auto texts = [&] { return store.texts(); };
        const auto save = [&](const QString& text) { store.save(text); };
        QCOMPARE(texts().size(), 3);

        const QList<Record> there = kThree + QList<Record>{{4, "delta"}};
        const QByteArray bytes = notes ? notesBytes(there) : tasksBytes(there);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const qsizetype half = bytes.size() / 2;
        QCOMPARE(::write(fd, bytes.constData(), size_t(half)), ssize_t(half));
        std::thread rest([&] {
            if (longPause) {
                for (int waited = 0; keptBeside(path, "unreadable").isEmpty() && waited < 30000; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            [[maybe_unused]] const ssize_t written =
                ::write(fd, bytes.constData() + half, size_t(bytes.size() - half));
            ::close(fd);
        });
        save(QStringLiteral("typed in the pause"));
        rest.join();
        const QStringList expected = sorted({"alpha", "beta", "gamma", "delta", "typed in the pause"});
        if (!longPause) {
            QTRY_COMPARE(texts(), expected);
            QCOMPARE(keptBeside(path, "unreadable"), QStringList());
        } else {
            QCOMPARE(keptBeside(path, "unreadable").size(), 1);
            // The next look at the file (a save, another program's change) finds it finished.
            save(QStringLiteral("typed later"));
            QTRY_COMPARE(texts(), sorted(expected + QStringList{QStringLiteral("typed later")}));
            QCOMPARE(keptBeside(path, "unreadable").size(), 1);
        }
        QTRY_VERIFY((save(QStringLiteral("and more")), readFile(path).contains("delta")));
    }

    // A change another program makes while Brimwell writes nothing shows all the same, from launch
    // on: the file is watched, and once the changes settle its notes or tasks are merged into the
    // list. A version that only lacks some of them gets them written back; touching the file changes
    // nothing.
    void changesElsewhereShowWithoutASave_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("typedFirst"); // Brimwell wrote the file itself before
        QTest::newRow("notes, after a save here") << "notes" << true;
        QTest::newRow("tasks, after a change here") << "tasks" << true;
        QTest::newRow("notes, nothing saved here since the launch") << "notes" << false;
        QTest::newRow("tasks, nothing changed here since the launch") << "tasks" << false;
    }
    void changesElsewhereShowWithoutASave() {
        QFETCH(QString, kind);
        QFETCH(bool, typedFirst);
        const bool notes = kind == u"notes";
        const QString path = notes ? notesPath() : TodoStore::defaultFilePath();
        QVERIFY(writeFile(path, notes ? notesBytes(kThree) : tasksBytes(kThree)));
        EitherStore store(notes, *m_env);
        const auto texts = [&] { return store.texts(); };
        if (typedFirst)
            store.add(QStringLiteral("typed here"));
        store.waitUntilWritten();
        const QList<Record> added = kThree + QList<Record>{{4, "delta"}};
        writeAsAnotherProgram(path, notes ? notesBytes(added) : tasksBytes(added), false);
        QStringList expected = sorted({"alpha", "beta", "gamma", "delta"});
        if (typedFirst)
            expected = sorted(expected + QStringList{"typed here"});
        // The watch settles on the clock of the test.
        QTRY_COMPARE((m_env->clock().advance(600), texts()), expected);
        if (typedFirst)
            QTRY_VERIFY((m_env->clock().advance(600), readFile(path).contains("typed here")));
        QVERIFY(readFile(path).contains("delta"));

        // A version without some of them: they are written back.
        writeAsAnotherProgram(path, notes ? notesBytes(kThree) : tasksBytes(kThree), false);
        QTRY_VERIFY((m_env->clock().advance(600), readFile(path).contains("delta")));
        QCOMPARE(texts(), expected);

        // Touched only: nothing is written.
        const FileIdentity before = *FileIdentity::of(path);
        QVERIFY(setModifiedNow(path));
        for (int i = 0; i < 10; ++i) {
            m_env->clock().advance(600);
            QTest::qWait(20);
        }
        QCOMPARE(FileIdentity::of(path)->inode, before.inode);
        QCOMPARE(texts(), expected);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(OutsideChangesTest)
#include "tst_OutsideChanges.moc"

/*
 * Tests how NoteStore changes its notes folder, exports a dated backup and reveals the folder, all
 * driven through the fake seams of a fresh TestEnvironment. Each test starts a request with a
 * CompletionProbe callback, queues the fake picker's answer, and waits with QTRY until the store
 * calls the completion back on the main thread after its file work. finishStoreWork drains the
 * thread pool and posted events, so a test can count completions and be sure none comes late.
 * FailingStep and HeldStep hook single AtomicFileWrite steps at one destination path, showing that
 * a failed or stopped copy leaves the destination as it was.
 */
#include "TestEnvironment.h"
#include "WriteFaults.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFormat.h"
#include "Platform/AppPaths.h"
#include "Platform/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// notes.json in the documents directory from AppPaths; the tests expect its bytes to equal the
// notes file of whichever folder is current after a change.
QString mirrorPath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(QStringLiteral("notes.json"));
}

// Lets the store's file work and the completions it hands to the main thread run out, so that a
// completion called twice would have been called by now.
void finishStoreWork() {
    // waitForDone only covers work already queued, and delivering posted events can run
    // completions on the main thread, so the loop repeats until no pool thread is busy afterwards.
    do {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
}

QStringList entriesOf(const QString& folder, const QString& pattern) {
    // Hidden entries are listed so the dot-prefixed temporaries are found; the order follows
    // QDir's default name sorting, which the list comparisons below rely on.
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The hidden copies a copy builds beside the entries it replaces, and the entries it moves aside.
QStringList temporariesIn(const QString& folder) {
    // The hidden names are a dot, the entry's own name, then a suffix, for example
    // ".z.txt.copying-" followed by whatever the copy appends.
    QStringList found = entriesOf(folder, QStringLiteral(".*.copying-*"));
    found += entriesOf(folder, QStringLiteral(".*.aside-*"));
    return found;
}

// Records every call of a completion and the thread it ran on.
struct CompletionProbe {
    // One entry per call, in call order; a test compares the whole list to tell a single call from
    // a repeated one.
    QList<bool> results;
    // The names each call reported as skipped, relative to the copied folder.
    QList<QStringList> leftOut;
    // Starts true and stays false once any call runs on a thread other than the application's.
    bool allOnMainThread = true;

    // The lambda captures this, so the probe must outlive every call the store can still make;
    // each test keeps it alive until after finishStoreWork or the last QTRY.
    NoteStore::FolderCompletion callback() {
        return [this](bool ok, const QStringList& skipped) {
            allOnMainThread =
                allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            results.append(ok);
            leftOut.append(skipped);
        };
    }
};

// A socket bound at path (a relative name from inside its folder: a home's path may be longer
// than a socket address holds).
bool makeSocket(const QString& path) {
    // The working directory is process-wide, so it is saved here and restored after binding.
    const QString previous = QDir::currentPath();
    // Binding a bare file name from inside the folder keeps the address short no matter how deep
    // the folder is.
    if (!QDir::setCurrent(QFileInfo(path).absolutePath()))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // The zero-initialised address supplies the terminating zero, because only the name's bytes
    // are copied.
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // A successful bind leaves a socket entry on disk; closing the descriptor keeps that entry,
    // which is all the tests need.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    // Restored whether or not the bind worked, so later relative paths in the test resolve as
    // before.
    QDir::setCurrent(previous);
    return bound;
}

// Answers like the fake picker, then runs some work on the main thread right after the store has
// handed the file work to its worker thread.
class InterleavingPicker final : public FolderPicker {
public:
    // The answer is queued with a zero timer, so it arrives on a later turn of the event loop,
    // never inside pickFolder itself.
    void pickFolder(const Request&, Completion completion) override {
        QTimer::singleShot(0, QCoreApplication::instance(), [this, completion] {
            // afterAnswer runs only after completion returns within the same queued call, so its
            // work lands after the store has dispatched the copy but before that copy finishes.
            completion(answer);
            if (afterAnswer)
                afterAnswer();
        });
    }
    // The folder handed back as the user's choice; the store adds its own subfolder to it.
    QString answer;
    // Left empty, nothing runs after the answer.
    std::function<void()> afterAnswer;
};

} // namespace

class NoteStoreFoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function: a new environment and a store built from its seams, so the
    // picker, defaults, clock and file manager are the environment's fakes.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
    }
    void cleanup() {
        // The store goes before the environment whose seams it was built from.
        m_store.reset();
        m_env.reset();
    }

    void changeMovesTheNotesAndSwitches() {
        const QString oldFolder = m_store->notesDirectoryPath();
        m_store->save(QStringLiteral("first #a"));
        const auto second = m_store->save(QStringLiteral("second"));
        m_store->togglePin(*second);
        // The hidden file inside Attachments is expected to travel, while the top-level hidden
        // file is expected to stay behind.
        QVERIFY(writeFile(oldFolder + QStringLiteral("/Attachments/picture.png"), "png"));
        QVERIFY(writeFile(oldFolder + QStringLiteral("/Attachments/.hidden-inside"), "kept"));
        QVERIFY(writeFile(oldFolder + QStringLiteral("/readme.txt"), "mine"));
        QVERIFY(writeFile(oldFolder + QStringLiteral("/.hidden"), "secret"));
        const QList<Note> before = m_store->notes();
        // The notes must be on disk before their bytes are read, or oldBytes could hold an earlier
        // state.
        m_store->waitUntilWritten();
        const QByteArray oldBytes = readFile(oldFolder + QStringLiteral("/notes.json"));
        // Clears what was posted so far, so the emptiness check after the change covers only the
        // change.
        m_env->takePosted();

        const QString picked = m_env->path(QStringLiteral("Dropbox"));
        QVERIFY(QDir().mkpath(picked));
        // The fake picker hands out one queued answer per request.
        m_env->folderPicker().answers = {picked};
        QSignalSpy pathChanged(m_store.get(), &NoteStore::notesDirectoryPathChanged);
        CompletionProbe probe;
        m_store->changeNotesFolder(probe.callback());
        QVERIFY(probe.results.isEmpty()); // nothing happens before the next turn of the event loop
        QTRY_COMPARE(probe.results, QList<bool>{true});
        m_store->waitUntilWritten();

        // The store puts its notes in a subfolder of the picked folder, never in the picked folder
        // itself.
        const QString target = picked + QStringLiteral("/BrimwellNotes");
        QCOMPARE(m_env->folderPicker().requests.size(), 1);
        QCOMPARE(m_env->folderPicker().requests.at(0).prompt, QStringLiteral("Choose Folder"));
        QCOMPARE(m_env->folderPicker().requests.at(0).message,
                 QStringLiteral("Select a folder where Brimwell should store its notes."));
        QCOMPARE(m_store->notesDirectoryPath(), target);
        QCOMPARE(pathChanged.size(), 1);
        // The stored setting is what the reopened store reads further down to find the new folder.
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::notesStoragePath), target);
        QCOMPARE(m_store->notes(), before);
        QCOMPARE(NotesFormat::decode(readFile(target + QStringLiteral("/notes.json"))).notes, before);
        QCOMPARE(readFile(mirrorPath()), readFile(target + QStringLiteral("/notes.json")));
        QCOMPARE(readFile(target + QStringLiteral("/Attachments/picture.png")), QByteArray("png"));
        QCOMPARE(readFile(target + QStringLiteral("/Attachments/.hidden-inside")), QByteArray("kept"));
        QCOMPARE(readFile(target + QStringLiteral("/readme.txt")), QByteArray("mine"));
        // Top-level hidden entries are not carried over, though hidden entries inside Attachments
        // are.
        QVERIFY(!QFile::exists(target + QStringLiteral("/.hidden")));
        QVERIFY(m_env->takePosted().isEmpty());
        // The old folder keeps its files.
        QCOMPARE(readFile(oldFolder + QStringLiteral("/notes.json")), oldBytes);
        QVERIFY(QFile::exists(oldFolder + QStringLiteral("/Attachments/picture.png")));

        // Changes go to the new folder, and a restart uses it.
        m_store->save(QStringLiteral("third"));
        m_store->waitUntilWritten();
        QCOMPARE(NotesFormat::decode(readFile(target + QStringLiteral("/notes.json"))).notes,
                 m_store->notes());
        QCOMPARE(readFile(oldFolder + QStringLiteral("/notes.json")), oldBytes);
        const QList<Note> after = m_store->notes();
        // The first store is destroyed before a second opens on the same settings, so the reopened
        // store starts from the saved setting alone.
        m_store.reset();
        NoteStore reopened(m_env->noteStoreSeams());
        QCOMPARE(reopened.notesDirectoryPath(), target);
        QCOMPARE(reopened.notes(), after);
        // After all pending work has run, the count still being one shows the completion was not
        // called a second time.
        finishStoreWork();
        QCOMPARE(probe.results.size(), 1);
        QVERIFY(probe.allOnMainThread);
    }

    void changeCarriesEditsMadeWhileCopying() {
        m_store->save(QStringLiteral("before"));
        m_store->waitUntilWritten();
        InterleavingPicker picker;
        picker.answer = m_env->path(QStringLiteral("picked"));
        QVERIFY(QDir().mkpath(picker.answer));
        NoteStore::Dependencies dependencies = m_env->noteStoreSeams();
        // Same seams as the environment, except the picker, which saves a note in the middle of
        // the change.
        NoteStore store({dependencies.defaults, dependencies.center, dependencies.clock, picker,
                         dependencies.fileManager});
        // This save happens while the store's worker is copying, so it is written after the copy
        // began.
        picker.afterAnswer = [&store] { store.save(QStringLiteral("made while copying")); };

        CompletionProbe probe;
        store.changeNotesFolder(probe.callback());
        QTRY_COMPARE(probe.results, QList<bool>{true});
        // The note saved before the change plus the one made while copying.
        QCOMPARE(store.notes().size(), 2);
        store.waitUntilWritten();
        const QString target = picker.answer + QStringLiteral("/BrimwellNotes");
        // The new folder's file matches memory, so the mid-copy edit was not lost when the store
        // switched folders.
        QCOMPARE(NotesFormat::decode(readFile(target + QStringLiteral("/notes.json"))).notes, store.notes());
        QCOMPARE(readFile(mirrorPath()), readFile(target + QStringLiteral("/notes.json")));
    }

    void changeSetsAsideWhatTheTargetHeld() {
        m_store->save(QStringLiteral("current note"));
        QVERIFY(writeFile(m_store->notesDirectoryPath() + QStringLiteral("/Attachments/new.png"), "new"));
        const QString target = m_env->path(QStringLiteral("shared/BrimwellNotes"));
        // The picker answers the folder above this one; the store appends its subfolder and so
        // lands on the folder that already holds these files.
        QVERIFY(writeFile(target + QStringLiteral("/notes.json"), "[\"someone else's notes\"]"));
        QVERIFY(writeFile(target + QStringLiteral("/Attachments/old.png"), "old"));
        QVERIFY(writeFile(target + QStringLiteral("/other.txt"), "stays"));

        m_env->folderPicker().answers = {m_env->path(QStringLiteral("shared"))};
        CompletionProbe probe;
        m_store->changeNotesFolder(probe.callback());
        QTRY_COMPARE(probe.results, QList<bool>{true});
        m_store->waitUntilWritten();

        QCOMPARE(NotesFormat::decode(readFile(target + QStringLiteral("/notes.json"))).notes,
                 m_store->notes());
        // The notes file that was there is renamed with a ".previous-" suffix rather than
        // overwritten; exactly one such copy is expected.
        const QStringList keptNotes = entriesOf(target, QStringLiteral("notes.json.previous-*"));
        QCOMPARE(keptNotes.size(), 1);
        QCOMPARE(readFile(target + u'/' + keptNotes.first()), QByteArray("[\"someone else's notes\"]"));
        const QStringList keptAttachments = entriesOf(target, QStringLiteral("Attachments.previous-*"));
        QCOMPARE(keptAttachments.size(), 1);
        QCOMPARE(readFile(target + u'/' + keptAttachments.first() + QStringLiteral("/old.png")),
                 QByteArray("old"));
        // Attachments is replaced as a whole: the current attachment is there and the old one
        // survives only in the set-aside folder.
        QCOMPARE(readFile(target + QStringLiteral("/Attachments/new.png")), QByteArray("new"));
        QVERIFY(!QFile::exists(target + QStringLiteral("/Attachments/old.png")));
        // Entries the store does not copy are left where they were.
        QCOMPARE(readFile(target + QStringLiteral("/other.txt")), QByteArray("stays"));
    }

    // Each row names, in a different spelling, a folder whose subfolder would be the current notes
    // folder or would sit inside it.
    void changeRefusesTheCurrentFolderHoweverSpelled_data() {
        QTest::addColumn<QString>("picked"); // relative to the test's home; "@" is the folder above
        QTest::newRow("parent of the current folder") << QStringLiteral("@");
        QTest::newRow("with a trailing slash") << QStringLiteral("@/");
        // "@/BrimwellNotes/.." resolves to base, whose subfolder is the current folder itself.
        QTest::newRow("with a dot-dot") << QStringLiteral("@/BrimwellNotes/..");
        // alias is a link to base, so the picked folder is the parent reached through the link.
        QTest::newRow("through a symbolic link") << QStringLiteral("alias");
        // Picking the current folder would put the target inside it, at current plus the subfolder
        // name again.
        QTest::newRow("the current folder itself") << QStringLiteral("@/BrimwellNotes");
        QTest::newRow("inside the current folder") << QStringLiteral("@/BrimwellNotes/Attachments");
        QTest::newRow("inside, through a link") << QStringLiteral("alias/BrimwellNotes/Attachments");
    }
    void changeRefusesTheCurrentFolderHoweverSpelled() {
        QFETCH(QString, picked);
        const QString base = m_env->path(QStringLiteral("base"));
        const QString current = base + QStringLiteral("/BrimwellNotes");
        QVERIFY(QDir().mkpath(base)); // the drive of a chosen folder is there
        // Set before the store is built, so the store starts out using current.
        m_env->defaults().setValue(SettingsKey::notesStoragePath, current);
        QVERIFY(QFile::link(base, m_env->path(QStringLiteral("alias"))));
        NoteStore store(m_env->noteStoreSeams());
        store.save(QStringLiteral("note"));
        store.waitUntilWritten();
        const QByteArray bytes = readFile(current + QStringLiteral("/notes.json"));

        picked.replace(QStringLiteral("@"), base);
        // Rows that began with "@" are absolute after the replacement; the link rows are resolved
        // against the test's home.
        m_env->folderPicker().answers = {QDir::isAbsolutePath(picked) ? picked : m_env->path(picked)};
        CompletionProbe probe;
        store.changeNotesFolder(probe.callback());
        // Every spelling must be refused, with the folder, the setting and the notes file
        // unchanged.
        QTRY_COMPARE(probe.results, QList<bool>{false});
        QCOMPARE(store.notesDirectoryPath(), current);
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::notesStoragePath), current);
        QCOMPARE(readFile(current + QStringLiteral("/notes.json")), bytes);
        // No nested subfolder was created, either directly inside the current folder or inside its
        // Attachments.
        QVERIFY(!QFile::exists(current + QStringLiteral("/BrimwellNotes")));
        QVERIFY(!QFile::exists(current + QStringLiteral("/Attachments/BrimwellNotes")));
        // Nothing in the current folder was set aside.
        QVERIFY(entriesOf(current, QStringLiteral("*.previous-*")).isEmpty());
    }

    void changeFailureKeepsTheCurrentFolder() {
        const QString before = m_store->notesDirectoryPath();
        m_store->save(QStringLiteral("note"));
        const QString picked = m_env->path(QStringLiteral("picked"));
        // A regular file sits where the target folder would go, so the store cannot make the
        // folder there.
        QVERIFY(writeFile(picked + QStringLiteral("/BrimwellNotes"), "a file, not a folder"));
        m_env->folderPicker().answers = {picked};
        CompletionProbe probe;
        m_store->changeNotesFolder(probe.callback());
        QTRY_COMPARE(probe.results, QList<bool>{false});
        QCOMPARE(m_store->notesDirectoryPath(), before);
        // Checks that nothing was written at all, not merely that the value matches the default.
        QVERIFY(!m_env->defaults().containsStored(QString::fromLatin1(SettingsKey::notesStoragePath)));
    }

    void cancellingChangesNothing() {
        m_store->save(QStringLiteral("note"));
        const QString before = m_store->notesDirectoryPath();
        const QStringList homeBefore = entriesOf(m_env->home(), QStringLiteral("*"));
        // nullopt is a cancelled pick; one answer serves the change and one the export.
        m_env->folderPicker().answers = {std::nullopt, std::nullopt};
        CompletionProbe change;
        CompletionProbe backup;
        m_store->changeNotesFolder(change.callback());
        m_store->exportNotes(backup.callback());
        QTRY_COMPARE(change.results, QList<bool>{false});
        QTRY_COMPARE(backup.results, QList<bool>{false});
        QCOMPARE(m_store->notesDirectoryPath(), before);
        // The home listing being unchanged shows that neither request created a folder.
        QCOMPARE(entriesOf(m_env->home(), QStringLiteral("*")), homeBefore);
    }

    void completionRunsOnceWhenTheStoreIsGone() {
        CompletionProbe change;
        CompletionProbe backup;
        // Both requests would otherwise go ahead with the home folder.
        m_env->folderPicker().answers = {m_env->home(), m_env->home()};
        m_store->changeNotesFolder(change.callback());
        m_store->exportNotes(backup.callback());
        // The store is destroyed before the picker's answers arrive on the next turn of the event
        // loop.
        m_store.reset();
        // Each completion is still called, reporting failure.
        QTRY_COMPARE(change.results, QList<bool>{false});
        QTRY_COMPARE(backup.results, QList<bool>{false});
        finishStoreWork();
        QCOMPARE(change.results.size(), 1);
        QCOMPARE(backup.results.size(), 1);
    }

    void exportCopiesTheNotesFolderIntoADatedBackup() {
        const QString notesFolder = m_store->notesDirectoryPath();
        m_store->save(QStringLiteral("backed up"));
        QVERIFY(writeFile(notesFolder + QStringLiteral("/Attachments/a.png"), "a"));
        QVERIFY(writeFile(notesFolder + QStringLiteral("/.hidden"), "h"));
        const QString picked = m_env->path(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(picked));
        m_env->folderPicker().answers = {picked};
        CompletionProbe probe;
        m_store->exportNotes(probe.callback());
        QTRY_COMPARE(probe.results, QList<bool>{true});
        QVERIFY(probe.allOnMainThread);

        QCOMPARE(m_env->folderPicker().requests.at(0).prompt, QStringLiteral("Choose Location"));
        QCOMPARE(m_env->folderPicker().requests.at(0).message,
                 QStringLiteral("Pick a folder to store the notes backup."));
        // The backup folder's name is a fixed prefix followed by the clock's local time to the
        // second, matching the name the store gives its backup.
        const QString backup =
            picked + QStringLiteral("/Brimwell-Backup-") +
            m_env->clock().now().toLocalDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
        QCOMPARE(readFile(backup + QStringLiteral("/notes.json")),
                 readFile(notesFolder + QStringLiteral("/notes.json")));
        QCOMPARE(readFile(backup + QStringLiteral("/Attachments/a.png")), QByteArray("a"));
        // As with a folder change, top-level hidden entries are not copied.
        QVERIFY(!QFile::exists(backup + QStringLiteral("/.hidden")));
        QCOMPARE(m_store->notesDirectoryPath(), notesFolder);
        // Only the save posted something; the export itself posts nothing.
        QVERIFY(m_env->takePosted().size() == 1); // the save only

        // A second export in the same second replaces what the first copied.
        m_store->save(QStringLiteral("later"));
        // The environment's clock gives the same second, so the second export builds the same
        // backup name and replaces what the first one copied.
        m_env->folderPicker().answers = {picked};
        m_store->exportNotes(probe.callback());
        QTRY_COMPARE(probe.results.size(), 2);
        QVERIFY(probe.results.at(1));
        // The picked folder still holds a single backup, and it now has both notes.
        QCOMPARE(entriesOf(picked, QStringLiteral("*")).size(), 1);
        QCOMPARE(NotesFormat::decode(readFile(backup + QStringLiteral("/notes.json"))).notes.size(), 2);
    }

    void exportIntoTheNotesFolderDoesNotCopyItself() {
        const QString notesFolder = m_store->notesDirectoryPath();
        m_store->save(QStringLiteral("note"));
        // The backup lands inside the folder being copied.
        m_env->folderPicker().answers = {notesFolder + QStringLiteral("/Attachments")};
        CompletionProbe probe;
        m_store->exportNotes(probe.callback());
        QTRY_COMPARE(probe.results, QList<bool>{true});
        const QStringList backups =
            entriesOf(notesFolder + QStringLiteral("/Attachments"), QStringLiteral("Brimwell-Backup-*"));
        QCOMPARE(backups.size(), 1);
        const QString backup = notesFolder + QStringLiteral("/Attachments/") + backups.first();
        QVERIFY(QFile::exists(backup + QStringLiteral("/notes.json")));
        // The copy of Attachments exists, but it does not contain the backup being made, so the
        // copy did not recurse into itself.
        QVERIFY(QFileInfo(backup + QStringLiteral("/Attachments")).isDir());
        QVERIFY(entriesOf(backup + QStringLiteral("/Attachments"), QStringLiteral("Brimwell-Backup-*"))
                    .isEmpty());
    }

    // What is neither a regular file nor a folder is never opened (a FIFO would hold the copy for
    // good): it is left out and named; a link counts as what it leads to.
    void onlyFilesAndFoldersAreCopied_data() {
        // The row picks the operation; everything else in the test is the same for both.
        QTest::addColumn<bool>("change"); // else export
        QTest::newRow("export") << false;
        QTest::newRow("folder change") << true;
    }
    void onlyFilesAndFoldersAreCopied() {
        QFETCH(bool, change);
        const QString notesFolder = m_store->notesDirectoryPath();
        m_store->save(QStringLiteral("a note"));
        m_store->waitUntilWritten();
        const QString outside = m_env->path(QStringLiteral("outside"));
        QVERIFY(writeFile(outside + QStringLiteral("/file.txt"), "linked"));
        QVERIFY(writeFile(outside + QStringLiteral("/folder/inside.txt"), "inside"));
        QVERIFY(writeFile(notesFolder + QStringLiteral("/Attachments/picture.png"), "png"));
        // Encoded for the POSIX calls, which take native bytes.
        const auto at = [&](const char* name) {
            return QFile::encodeName(notesFolder + u'/' + QLatin1String(name));
        };
        QCOMPARE(::mkfifo(at("pipe").constData(), 0600), 0);
        QCOMPARE(::mkfifo(at("Attachments/inner-pipe").constData(), 0600), 0);
        QVERIFY(makeSocket(notesFolder + QStringLiteral("/socket")));
        // A link to a device file, which counts as the device it leads to.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), notesFolder + QStringLiteral("/device")));
        QVERIFY(
            QFile::link(m_env->path(QStringLiteral("nowhere")), notesFolder + QStringLiteral("/dangling")));
        // A link to the notes folder from inside it; following it would copy the folder into
        // itself.
        QVERIFY(QFile::link(notesFolder, notesFolder + QStringLiteral("/Attachments/loop")));
        QVERIFY(
            QFile::link(outside + QStringLiteral("/file.txt"), notesFolder + QStringLiteral("/linked.txt")));
        QVERIFY(
            QFile::link(outside + QStringLiteral("/folder"), notesFolder + QStringLiteral("/linked-folder")));

        const QString picked = m_env->path(QStringLiteral("picked"));
        QVERIFY(QDir().mkpath(picked));
        m_env->folderPicker().answers = {picked};
        CompletionProbe probe;
        if (change)
            m_store->changeNotesFolder(probe.callback());
        else
            m_store->exportNotes(probe.callback());
        QTRY_COMPARE(probe.results, QList<bool>{true});
        // All six unusable entries are reported through the completion, sorted and relative to the
        // copied folder; the copy still succeeds.
        QCOMPARE(probe.leftOut.first(), (QStringList{"Attachments/inner-pipe", "Attachments/loop", "dangling",
                                                     "device", "pipe", "socket"}));

        const QString copy =
            change ? QString(picked + QStringLiteral("/BrimwellNotes"))
                   : QString(picked + u'/' + entriesOf(picked, QStringLiteral("Brimwell-Backup-*")).value(0));
        QCOMPARE(readFile(copy + QStringLiteral("/Attachments/picture.png")), QByteArray("png"));
        QCOMPARE(readFile(copy + QStringLiteral("/linked.txt")), QByteArray("linked"));
        // The copy holds the file's bytes, not a link.
        QVERIFY(!QFileInfo(copy + QStringLiteral("/linked.txt")).isSymLink());
        QCOMPARE(readFile(copy + QStringLiteral("/linked-folder/inside.txt")), QByteArray("inside"));
        QVERIFY(NotesFormat::decode(readFile(copy + QStringLiteral("/notes.json"))).notes.size() == 1);
        for (const char* left :
             {"pipe", "Attachments/inner-pipe", "socket", "device", "dangling", "Attachments/loop"})
            QVERIFY2(!QFileInfo(copy + u'/' + QLatin1String(left)).exists() &&
                         !QFileInfo(copy + u'/' + QLatin1String(left)).isSymLink(),
                     left);
    }

    // A copy builds each entry beside its place and replaces what the destination holds only when
    // every entry is copied: one that fails anywhere leaves the destination's entries as they were.
    void aCopyThatFailsLeavesTheDestinationAsItWas_data() {
        // The row picks the operation; everything else in the test is the same for both.
        QTest::addColumn<bool>("change"); // else export
        // Stored as an int so it fits a QTest column, and turned back into a Step at 457.
        QTest::addColumn<int>("step");    // where the write fails
        QTest::addColumn<QString>("at");  // inside the destination; empty: nothing fails
        const auto row = [](const char* name, bool change, AtomicFileWrite::Step step, const char* at) {
            QTest::newRow(name) << change << int(step) << QString::fromLatin1(at);
        };
        using Step = AtomicFileWrite::Step;
        // The step is ignored when at is empty, because no fault is installed.
        row("export, nothing fails", false, Step::FirstWrite, "");
        row("export, the last file's bytes", false, Step::FirstWrite, "z.txt");
        row("export, a file's later bytes", false, Step::LaterWrite, "z.txt");
        row("export, a file reaching the disk", false, Step::Sync, "z.txt");
        row("export, a file inside a folder", false, Step::FirstWrite, "folder/inside.txt");
        // The folder's finished copy fails as it is moved into its place.
        row("export, a folder taking its place", false, Step::Replace, "folder");
        row("folder change, nothing fails", true, Step::FirstWrite, "");
        row("folder change, the last file's bytes", true, Step::FirstWrite, "z.txt");
        row("folder change, a folder taking its place", true, Step::Replace, "folder");
    }
    void aCopyThatFailsLeavesTheDestinationAsItWas() {
        QFETCH(bool, change);
        QFETCH(int, step);
        QFETCH(QString, at);
        const QString notesFolder = m_store->notesDirectoryPath();
        m_store->save(QStringLiteral("a note"));
        m_store->waitUntilWritten();
        QVERIFY(writeFile(notesFolder + QStringLiteral("/a.txt"), "new a"));
        QVERIFY(writeFile(notesFolder + QStringLiteral("/folder/inside.txt"), "new inside"));
        // More than one piece, so that later bytes can fail.
        QVERIFY(writeFile(notesFolder + QStringLiteral("/z.txt"), QByteArray(3 << 20, 'z')));
        const QString picked = m_env->path(QStringLiteral("picked"));
        // The same paths the store will choose: its subfolder for a change, or the backup name for
        // this second for an export.
        const QString destination = change ? QString(picked + QStringLiteral("/BrimwellNotes"))
                                           : QString(picked + QStringLiteral("/Brimwell-Backup-") +
                                                     m_env->clock().now().toLocalDateTime().toString(
                                                         QStringLiteral("yyyy-MM-dd-HHmmss")));
        QVERIFY(writeFile(destination + QStringLiteral("/a.txt"), "old a"));
        QVERIFY(writeFile(destination + QStringLiteral("/folder/inside.txt"), "old inside"));
        // An entry only the destination has; a successful copy removes it and a failed one keeps
        // it.
        QVERIFY(writeFile(destination + QStringLiteral("/folder/only-old.txt"), "old only"));

        m_env->folderPicker().answers = {picked};
        CompletionProbe probe;
        {
            // The fault lives only inside this block, so the checks below run with normal writes.
            std::optional<FailingStep> fault;
            if (!at.isEmpty())
                fault.emplace(AtomicFileWrite::Step(step), destination + u'/' + at);
            if (change)
                m_store->changeNotesFolder(probe.callback());
            else
                m_store->exportNotes(probe.callback());
            QTRY_COMPARE(probe.results.size(), 1);
            // Proves the fault was actually hit, so a failure row cannot pass without anything
            // failing.
            QCOMPARE(fault && fault->failures() > 0, !at.isEmpty());
        }
        QCOMPARE(probe.results.first(), at.isEmpty());
        // Whatever the outcome, no temporary or set-aside entry is left in the destination.
        QCOMPARE(temporariesIn(destination), QStringList());
        if (at.isEmpty()) {
            QCOMPARE(readFile(destination + QStringLiteral("/a.txt")), QByteArray("new a"));
            QCOMPARE(readFile(destination + QStringLiteral("/folder/inside.txt")), QByteArray("new inside"));
            // On success the destination's folder is replaced as a whole, so the entry only it had
            // is gone.
            QVERIFY(!QFile::exists(destination + QStringLiteral("/folder/only-old.txt")));
            QCOMPARE(QFileInfo(destination + QStringLiteral("/z.txt")).size(), qint64(3 << 20));
            QCOMPARE(temporariesIn(destination + QStringLiteral("/folder")), QStringList());
            return;
        }
        QCOMPARE(readFile(destination + QStringLiteral("/a.txt")), QByteArray("old a"));
        QCOMPARE(readFile(destination + QStringLiteral("/folder/inside.txt")), QByteArray("old inside"));
        QCOMPARE(readFile(destination + QStringLiteral("/folder/only-old.txt")), QByteArray("old only"));
        // z.txt existed only in the source, so a failed copy must not leave it behind.
        QVERIFY(!QFile::exists(destination + QStringLiteral("/z.txt")));
        // Only the old entries remain inside the folder, with no hidden copies.
        QCOMPARE(entriesOf(destination + QStringLiteral("/folder"), QStringLiteral("*")),
                 (QStringList{"inside.txt", "only-old.txt"}));
        if (change)
            QCOMPARE(m_store->notesDirectoryPath(), notesFolder);
    }

    // Stopped while it copies (the application quits): the same.
    void aStoppedCopyLeavesTheDestinationAsItWas() {
        const QString notesFolder = m_store->notesDirectoryPath();
        m_store->save(QStringLiteral("a note"));
        m_store->waitUntilWritten();
        QVERIFY(writeFile(notesFolder + QStringLiteral("/a.txt"), "new a"));
        QVERIFY(writeFile(notesFolder + QStringLiteral("/z.txt"), "new z"));
        const QString picked = m_env->path(QStringLiteral("backups"));
        const QString backup =
            picked + QStringLiteral("/Brimwell-Backup-") +
            m_env->clock().now().toLocalDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
        QVERIFY(writeFile(backup + QStringLiteral("/a.txt"), "old a"));
        QVERIFY(writeFile(backup + QStringLiteral("/z.txt"), "old z"));

        m_env->folderPicker().answers = {picked};
        CompletionProbe probe;
        {
            // Pauses the worker at the first write of z.txt in the backup until the block ends.
            HeldStep held(AtomicFileWrite::Step::FirstWrite, backup + QStringLiteral("/z.txt"));
            m_store->exportNotes(probe.callback());
            // The hidden copy of z.txt appearing shows the copy has got as far as that file.
            QTRY_VERIFY(!entriesOf(backup, QStringLiteral(".z.txt.copying-*")).isEmpty());
            QVERIFY(held.waitUntilHeld());
            // The store goes while its worker is held mid-write; leaving the block then lets the
            // worker go on and find the store gone.
            m_store.reset();
        }
        finishStoreWork();
        // The stopped export reports failure exactly once.
        QCOMPARE(probe.results, QList<bool>{false});
        QCOMPARE(readFile(backup + QStringLiteral("/a.txt")), QByteArray("old a"));
        // Both old files are intact, even a.txt, which the copy had already passed.
        QCOMPARE(readFile(backup + QStringLiteral("/z.txt")), QByteArray("old z"));
        QCOMPARE(temporariesIn(backup), QStringList());
    }

    // An export still copying when the store goes (the application quits) stops at its next piece,
    // and leaves no half-copied file behind.
    void anExportStopsWhenTheStoreGoes() {
        const QString big = m_store->notesDirectoryPath() + QStringLiteral("/big.bin");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 2 << 30 bytes is 2 GiB, large enough that the store is still copying when it is
        // destroyed.
        QVERIFY(file.resize(qint64(2) << 30)); // sparse: no room taken here
        file.close();
        const QString picked = m_env->path(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(picked));
        m_env->folderPicker().answers = {picked};
        CompletionProbe probe;
        m_store->exportNotes(probe.callback());
        QString backup;
        // The comma expression recomputes backup on each poll: value(0) gives an empty name until
        // the backup folder exists, so the wait goes on until big.bin's hidden copy appears.
        QTRY_VERIFY((backup = picked + u'/' + entriesOf(picked, QStringLiteral("Brimwell-Backup-*")).value(0),
                     !entriesOf(backup, QStringLiteral(".big.bin.copying-*")).isEmpty()));
        // Destroyed while big.bin is still being copied.
        m_store.reset();
        finishStoreWork();
        QCOMPARE(probe.results, QList<bool>{false});
        // Neither the finished file nor its hidden copy is left behind.
        QVERIFY(!QFileInfo::exists(backup + QStringLiteral("/big.bin")));
        QCOMPARE(temporariesIn(backup), QStringList());
    }

    void revealCreatesTheFolderAndShowsIt() {
        const QString folder = m_store->notesDirectoryPath();
        // The folder is gone before the call, so the call must create it.
        QVERIFY(QDir(folder).removeRecursively());
        m_store->openNotesFolderInFinder();
        // Checked right after the call, without waiting, so the folder and its Attachments are
        // made before the call returns.
        QVERIFY(QFileInfo(folder + QStringLiteral("/Attachments")).isDir());
        // The file manager is asked to show exactly the notes folder, once.
        QCOMPARE(m_env->fileManager().revealed, QStringList{folder});
        QVERIFY(m_env->takePosted().isEmpty());
    }

private:
    // Members are destroyed in reverse order, so m_store would also go before m_env if cleanup did
    // not reset them.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
};

// Runs the tests under a QCoreApplication with no GUI, which supplies the event loop that the zero
// timers, posted completions and QTRY waits need.
QTEST_GUILESS_MAIN(NoteStoreFoldersTest)
#include "tst_NoteStoreFolders.moc"

#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/AppPaths.h"
#include "Platform/SettingsKeys.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

namespace {

QString notesFolder() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes"));
}

QString mirrorPath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(QStringLiteral("notes.json"));
}

QByteArray noteJson(int n, const QByteArray& createdAt = "700000000") {
    return "{\"id\":\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() +
           "\",\"text\":\"note " + QByteArray::number(n) + "\",\"createdAt\":" + createdAt +
           ",\"pinned\":false}";
}

QByteArray notesArray(int count) {
    QByteArray bytes = "[";
    for (int n = 0; n < count; ++n)
        bytes += (n ? "," : "") + noteJson(n);
    return bytes + "]";
}

QStringList entriesOf(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files);
}

QSet<QString> textsIn(const QByteArray& bytes) {
    QSet<QString> texts;
    for (const QJsonValue& value : QJsonDocument::fromJson(bytes).array())
        texts.insert(value.toObject().value(QStringLiteral("text")).toString());
    return texts;
}

} // namespace

class StoredFilesSafetyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        StorageNotices::shared().takePending();
    }
    void cleanup() { m_env.reset(); }

    // A file in which some records do not decode shows every record that does; the original is
    // kept aside before the first write, and the user is told how many could not be read.
    void partialFiles_data() {
        QTest::addColumn<QString>("kind"); // notes or todos
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<QString>("told");
        QTest::newRow("one note's createdAt is text")
            << "notes"
            << QByteArray("[" + noteJson(1) + "," + noteJson(2, "\"yesterday\"") + "," + noteJson(3) + "]")
            << 2 << "1 note could not be read";
        QTest::newRow("two notes without an id")
            << "notes"
            << QByteArray(R"([{"text":"a","createdAt":1},)" + noteJson(1) + R"(,{"text":"b","createdAt":2}])")
            << 1 << "2 notes could not be read";
        QTest::newRow("a note that is a number")
            << "notes" << QByteArray("[5," + noteJson(1) + "]") << 1 << "1 note could not be read";
        QTest::newRow("one task's isChecked is text")
            << "todos"
            << QByteArray(
                   R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"a","isDone":false,"isChecked":true,"createdAt":1},)"
                   R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","text":"b","isDone":false,"isChecked":"yes","createdAt":2}])")
            << 2 << "Some tasks were read without their ticks";
        QTest::newRow("one task without text")
            << "todos"
            << QByteArray(
                   R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"a","isDone":false,"isChecked":true,"createdAt":1},)"
                   R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","isDone":false,"isChecked":false,"createdAt":2}])")
            << 1 << "1 task could not be read";
    }
    void partialFiles() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, contents);
        QFETCH(int, loaded);
        QFETCH(QString, told);
        const bool notes = kind == u"notes";
        const QString path =
            notes ? QDir(notesFolder()).filePath(QStringLiteral("notes.json")) : TodoStore::defaultFilePath();
        QVERIFY(writeFile(path, contents));

        if (notes) {
            NoteStore store(m_env->noteStoreSeams());
            QCOMPARE(store.notes().size(), loaded);
            QCOMPARE(readFile(path), contents);
            store.save(QStringLiteral("typed after the start"));
            store.waitUntilWritten();
            QCOMPARE(textsIn(readFile(path)).size(), loaded + 1);
        } else {
            TodoStore store(TodoStore::Dependencies{m_env->clock(), path});
            QCOMPARE(store.items().size(), loaded);
            if (kind == u"todos" && loaded == 2)
                QVERIFY(store.items().at(0).isChecked); // the good task keeps its tick
            QCOMPARE(readFile(path), contents);
            store.add(QStringLiteral("typed after the start"));
            store.waitUntilWritten();
            QCOMPARE(QJsonDocument::fromJson(readFile(path)).array().size(), loaded + 1);
        }
        const QString folder = QFileInfo(path).absolutePath();
        const QStringList kept =
            entriesOf(folder, QFileInfo(path).fileName() + QStringLiteral(".unreadable-*"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(QDir(folder).filePath(kept.first())), contents);
        // A notice from the loader's thread reaches the panel's thread a moment later.
        QStringList notices;
        QTRY_VERIFY2((notices += StorageNotices::shared().takePending()).join(u'|').contains(told),
                     qPrintable(notices.join(u'|')));
    }

    // With "notes.json" missing, the first save must not overwrite a mirror that holds notes.
    void aMirrorHoldingOtherNotesIsKeptBeforeTheFirstWrite() {
        const QByteArray mirror = notesArray(20);
        QVERIFY(writeFile(mirrorPath(), mirror));
        {
            NoteStore store(m_env->noteStoreSeams());
            QVERIFY(store.notes().isEmpty());
            store.save(QStringLiteral("one new note"));
            store.save(QStringLiteral("another"));
            store.waitUntilWritten();
        }
        const QStringList kept =
            entriesOf(QFileInfo(mirrorPath()).absolutePath(), QStringLiteral("notes.json.kept-*"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(QDir(QFileInfo(mirrorPath()).absolutePath()).filePath(kept.first())), mirror);
        QCOMPARE(textsIn(readFile(mirrorPath())), (QSet<QString>{"one new note", "another"}));
        // The mirror is compared on the writer's thread; the notice reaches the panel's thread next.
        QTRY_VERIFY(StorageNotices::shared().pending().join(u'|').contains(kept.first()));
        StorageNotices::shared().takePending();

        // A mirror that holds nothing the list lacks is simply refreshed.
        NoteStore again(m_env->noteStoreSeams());
        again.save(QStringLiteral("third"));
        again.waitUntilWritten();
        QCOMPARE(
            entriesOf(QFileInfo(mirrorPath()).absolutePath(), QStringLiteral("notes.json.kept-*")).size(), 1);
        QCOMPARE(textsIn(readFile(mirrorPath())).size(), 3);
    }

    // The mirror is kept aside before the first write whenever it holds a note that the loaded
    // list lacks, however many of the file's notes it holds besides; one that holds nothing more
    // is simply refreshed.
    void theMirrorIsKeptWhenItHoldsANoteTheFileLacks_data() {
        QTest::addColumn<int>("shared");   // notes of the file the mirror holds too
        QTest::addColumn<int>("ownNotes"); // notes only the mirror holds
        QTest::addColumn<bool>("kept");
        QTest::newRow("the file's notes and one more") << 5 << 1 << true;
        QTest::newRow("some of the file's notes and one more") << 2 << 1 << true;
        QTest::newRow("the file's notes, nothing more") << 5 << 0 << false;
        QTest::newRow("some of the file's notes") << 3 << 0 << false;
    }
    void theMirrorIsKeptWhenItHoldsANoteTheFileLacks() {
        QFETCH(int, shared);
        QFETCH(int, ownNotes);
        QFETCH(bool, kept);
        QList<QByteArray> fileNotes;
        for (int n = 0; n < 5; ++n)
            fileNotes.append(noteJson(n));
        QList<QByteArray> mirrorNotes = fileNotes.mid(0, shared);
        for (int n = 0; n < ownNotes; ++n)
            mirrorNotes.append(noteJson(100 + n));
        const auto array = [](const QList<QByteArray>& notes) -> QByteArray {
            return "[" + notes.join(',') + "]";
        };
        const QByteArray mirror = array(mirrorNotes);
        QVERIFY(writeFile(QDir(notesFolder()).filePath(QStringLiteral("notes.json")), array(fileNotes)));
        QVERIFY(writeFile(mirrorPath(), mirror));
        {
            NoteStore store(m_env->noteStoreSeams());
            QCOMPARE(store.notes().size(), 5);
            store.save(QStringLiteral("typed after the start"));
            store.waitUntilWritten();
        }
        const QString documents = QFileInfo(mirrorPath()).absolutePath();
        const QStringList keptFiles = entriesOf(documents, QStringLiteral("notes.json.kept-*"));
        QCOMPARE(keptFiles.size(), kept ? 1 : 0);
        if (kept)
            QCOMPARE(readFile(QDir(documents).filePath(keptFiles.first())), mirror);
        QCOMPARE(textsIn(readFile(mirrorPath())).size(), 6);
    }

    // A chosen notes folder on a drive that is not mounted is not made in its place: the notes go
    // to the mirror, and when the folder is back nothing from either side is lost.
    void aChosenFolderThatIsGoneIsNotCreated() {
        const QString drive = m_env->path(QStringLiteral("media/stick"));
        const QString chosen = drive + QStringLiteral("/BrimwellNotes");
        QVERIFY(writeFile(chosen + QStringLiteral("/notes.json"), notesArray(3)));
        m_env->defaults().setValue(SettingsKey::notesStoragePath, chosen);
        {
            NoteStore first(m_env->noteStoreSeams());
            first.save(QStringLiteral("while the stick is there"));
            first.waitUntilWritten();
        }
        QVERIFY(QDir(drive).rename(drive, drive + QStringLiteral("-unplugged")));

        {
            NoteStore store(m_env->noteStoreSeams());
            QVERIFY(store.notes().isEmpty());
            store.save(QStringLiteral("typed while away"));
            store.waitUntilWritten();
            QVERIFY(!QFileInfo::exists(drive)); // the mount point was not filled
            QVERIFY(textsIn(readFile(mirrorPath())).contains(QStringLiteral("typed while away")));
            QVERIFY(StorageNotices::shared().takePending().join(u'|').contains(chosen));
        }

        QVERIFY(QDir(drive).rename(drive + QStringLiteral("-unplugged"), drive));
        {
            NoteStore back(m_env->noteStoreSeams());
            QCOMPARE(back.notes().size(), 4);
            back.save(QStringLiteral("after it came back"));
            back.waitUntilWritten();
        }
        // Every note written anywhere is still on disk.
        QSet<QString> onDisk = textsIn(readFile(chosen + QStringLiteral("/notes.json")));
        const QString documents = QFileInfo(mirrorPath()).absolutePath();
        for (const QString& name : QDir(documents).entryList({QStringLiteral("notes.json*")}, QDir::Files))
            onDisk.unite(textsIn(readFile(QDir(documents).filePath(name))));
        for (const char* text : {"note 0", "note 1", "note 2", "while the stick is there", "typed while away",
                                 "after it came back"})
            QVERIFY2(onDisk.contains(QString::fromLatin1(text)), text);
    }

    // Saving stores the draft at once: the notes reach the disk on the writer a moment later, and a
    // crash meanwhile must find the words in the stored draft.
    void everyCommitStoresTheDraftAtOnce_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("Ctrl+Return") << "save";
        QTest::newRow("New Note") << "newNote";
        QTest::newRow("open a note") << "openNote";
    }
    void everyCommitStoresTheDraftAtOnce() {
        QFETCH(QString, path);
        NoteStore store(m_env->noteStoreSeams());
        DraftController draft(DraftController::Dependencies{store, m_env->defaults(), m_env->clock()});
        const auto other = store.save(QStringLiteral("another note"));
        store.setCurrentDraft(QStringLiteral("first"));
        store.setCurrentDraft(QStringLiteral("words that must survive"));
        QVERIFY(draft.isStorePending());
        if (path == u"save")
            QVERIFY(draft.save());
        else if (path == u"newNote")
            draft.startNewNote();
        else
            draft.openNote(*store.note(*other));
        QCOMPARE(store.storedDraft(), QStringLiteral("words that must survive"));
        // On its way to the disk already, without waiting for anything else.
        QTRY_COMPARE(readFile(NoteStore::draftFilePath()), QByteArray("words that must survive"));
    }

    // A notes folder that cannot be written never eats the note: the notes go to the mirror, which
    // is read back as the notes file and never set aside for holding them, the stored draft is
    // marked committed only once the mirror has the note, and the user is told where the notes are.
    void anUnwritableNotesFolderKeepsTheNotesInTheMirror_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only folder") << "readOnly";
        QTest::newRow("a file where the folder should be") << "notAFolder";
        QTest::newRow("a damaged path with control bytes") << "badPath";
    }
    void anUnwritableNotesFolderKeepsTheNotesInTheMirror() {
        QFETCH(QString, kind);
        QString folder = m_env->path(QStringLiteral("chosen/BrimwellNotes"));
        std::optional<QString> mounted;
        if (kind == u"readOnly") {
            QVERIFY(QDir().mkpath(folder));
            if (::geteuid() == 0) {
                // Permissions do not stop root: a read-only file system does.
                if (QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("ro,size=1m"), QStringLiteral("brimwell-test"),
                                       folder}) != 0)
                    QSKIP("this machine does not allow mounting a read-only file system");
                mounted = folder;
            } else {
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
        } else if (kind == u"notAFolder") {
            QVERIFY(writeFile(folder, "a file, not a folder"));
        } else {
            folder = QStringLiteral("\x01\x02"
                                    "damaged\x1b[0m/BrimwellNotes");
        }
        const auto unmount = qScopeGuard([&mounted] {
            if (mounted)
                QProcess::execute(QStringLiteral("umount"), {*mounted});
        });
        m_env->defaults().setValue(SettingsKey::notesStoragePath, folder);
        QVERIFY(writeFile(mirrorPath(), notesArray(3)));
        StorageNotices::shared().takePending();

        {
            NoteStore store(m_env->noteStoreSeams());
            DraftController draft(DraftController::Dependencies{store, m_env->defaults(), m_env->clock()});
            QCOMPARE(store.notes().size(), 3);
            store.setCurrentDraft(QStringLiteral("typed while the folder is unwritable"));
            QVERIFY(draft.save());
            store.waitUntilWritten();
            QTRY_COMPARE(m_env->defaults().boolValue(SettingsKey::currentDraftUncommitted, true), false);
            const QString told = StorageNotices::shared().takePending().join(u'|');
            QVERIFY2(told.contains(mirrorPath()), qPrintable(told));
        }
        const QString documents = QFileInfo(mirrorPath()).absolutePath();
        QCOMPARE(entriesOf(documents, QStringLiteral("notes.json.*")), QStringList());
        QVERIFY(
            textsIn(readFile(mirrorPath())).contains(QStringLiteral("typed while the folder is unwritable")));
        QCOMPARE(textsIn(readFile(mirrorPath())).size(), 4);
        if (kind == u"badPath")
            QVERIFY(!QFileInfo::exists(folder)); // nothing made where the damaged path points

        // The next launch shows them all.
        NoteStore again(m_env->noteStoreSeams());
        QCOMPARE(again.notes().size(), 4);
    }

    // The stored draft has a file of its own, read with the notes file's cap: a long draft is stored
    // and read back whole, and the settings stay small (a settings file over its cap would be set
    // aside with every setting in it).
    void aLongDraftIsStoredWholeAwayFromTheSettings() {
        QString text;
        while (text.size() < 5 * 1024 * 1024)
            text += QStringLiteral("line %1 of a long draft, caf\u00e9 \U0001F600 \"quoted\" = ; ,\n")
                        .arg(text.size());
        {
            NoteStore store(m_env->noteStoreSeams());
            DraftController draft(DraftController::Dependencies{store, m_env->defaults(), m_env->clock()});
            store.setCurrentDraft(text);
            draft.storeDraftNow();
            store.waitUntilWritten();
        }
        QVERIFY(m_env->defaults().sync());
        QVERIFY(QFileInfo(m_env->defaults().filePath()).size() < 64 * 1024);
        QCOMPARE(readFile(NoteStore::draftFilePath()).size(), text.toUtf8().size());
        const std::unique_ptr<Defaults> restarted = m_env->reopenDefaults();
        NoteStore again(NoteStoreDependencies{*restarted, m_env->center(), m_env->clock(),
                                              m_env->folderPicker(), m_env->fileManager()});
        QCOMPARE(again.currentDraft(), text);
        QCOMPARE(entriesOf(QFileInfo(m_env->defaults().filePath()).absolutePath(),
                           QStringLiteral("*.unreadable-*")),
                 QStringList());
    }

    // A draft an older version stored in the settings comes back, and moves into its own file.
    void aDraftStoredInTheSettingsByAnOlderVersionComesBack() {
        m_env->defaults().setValue(SettingsKey::currentDraft,
                                   QStringLiteral("  stored by an older version\n"));
        NoteStore store(m_env->noteStoreSeams());
        QCOMPARE(store.currentDraft(), QStringLiteral("  stored by an older version\n"));
        QCOMPARE(readFile(NoteStore::draftFilePath()), QByteArray("  stored by an older version\n"));
        QVERIFY(!m_env->defaults().containsStored(SettingsKey::currentDraft));
        store.clearDraft();
        store.waitUntilWritten();
        NoteStore again(m_env->noteStoreSeams());
        QCOMPARE(again.currentDraft(), QString());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(StoredFilesSafetyTest)
#include "tst_StoredFilesSafety.moc"

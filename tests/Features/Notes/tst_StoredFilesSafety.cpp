#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/AppPaths.h"
#include "Platform/AtomicFileWrite.h"
#include "Platform/SettingsKeys.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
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

// A note of the file with an id of its own number, so that two copies of the file can hold it.
QByteArray numberedNote(int n, const QByteArray& text, double edited = 0, bool binned = false) {
    QByteArray note = "{\"id\":\"00000000-0000-4000-8000-" + QByteArray::number(n).rightJustified(12, '0') +
                      "\",\"text\":\"" + text + "\",\"createdAt\":700000000,\"pinned\":false";
    if (edited > 0)
        note += ",\"updatedAt\":" + QByteArray::number(edited, 'f', 0);
    if (binned)
        note += ",\"deletedAt\":" + QByteArray::number(edited > 0 ? edited : 700000001, 'f', 0);
    return note + "}";
}

QByteArray arrayOf(const QList<QByteArray>& notes) {
    return "[" + notes.join(',') + "]";
}

QStringList noteTexts(const QList<Note>& notes) {
    QStringList texts;
    for (const Note& note : notes)
        texts.append(note.text);
    return texts;
}

// When a file's contents last changed, seconds from now.
bool setModified(const QString& path, int secondsFromNow) {
    const timespec now = {std::time(nullptr) + secondsFromNow, 0};
    const timespec times[2] = {now, now};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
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

// Makes a folder read-only while it lives: a read-only bind mount of it when running as root (whom
// permissions do not stop), its permissions otherwise. Nothing when neither can be done here.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder) {
        if (::geteuid() != 0) {
            m_made = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        m_made = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}) == 0;
        m_mounted = m_made;
        m_made = m_made &&
                 QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder}) == 0;
    }
    ~ReadOnlyFolder() { release(); }
    bool isMade() const { return m_made; }
    void release() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
        else if (m_made)
            QFile::setPermissions(m_folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_made = m_mounted = false;
    }

private:
    QString m_folder;
    bool m_made = false;
    bool m_mounted = false;
};

QStringList taskTexts(const QList<TodoItem>& items) {
    QStringList texts;
    for (const TodoItem& item : items)
        texts.append(item.text);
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

    // With "notes.json" missing, the notes are taken from the mirror, and the first save keeps them.
    void aMissingFileStartsFromTheMirror() {
        const QByteArray mirror = notesArray(20);
        QVERIFY(writeFile(mirrorPath(), mirror));
        {
            NoteStore store(m_env->noteStoreSeams());
            QCOMPARE(store.notes().size(), 20);
            store.save(QStringLiteral("one new note"));
            store.save(QStringLiteral("another"));
            store.waitUntilWritten();
        }
        const QString documents = QFileInfo(mirrorPath()).absolutePath();
        QCOMPARE(entriesOf(documents, QStringLiteral("notes.json.kept-*")), QStringList());
        const QSet<QString> written =
            textsIn(readFile(QDir(notesFolder()).filePath(QStringLiteral("notes.json"))));
        QCOMPARE(written.size(), 22);
        QVERIFY(written.contains(QStringLiteral("note 19")) && written.contains(QStringLiteral("another")));
        QCOMPARE(textsIn(readFile(mirrorPath())), written);
        QTRY_VERIFY(StorageNotices::shared().pending().join(u'|').contains(mirrorPath()));
        StorageNotices::shared().takePending();

        NoteStore again(m_env->noteStoreSeams());
        QCOMPARE(again.notes().size(), 22);
    }

    // What the mirror holds that "notes.json" lacks: a mirror written after the file (the file could
    // not be written since) gives back the notes only it holds and its later versions; an older one
    // was left behind by the file's later writes (a note emptied from the recycle bin since), so its
    // notes are not taken, and it is kept aside before the first write when it holds a note the file
    // lacks. A file read only in part takes what it lost from either.
    void theMirrorGivesBackWhatOnlyItHolds_data() {
        QTest::addColumn<QList<QByteArray>>("fileNotes");
        QTest::addColumn<QList<QByteArray>>("mirrorNotes");
        QTest::addColumn<bool>("mirrorNewer");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<bool>("mirrorKept");
        const QList<QByteArray> file = {numberedNote(1, "one"), numberedNote(2, "two"),
                                        numberedNote(3, "three")};
        const QStringList texts = {"one", "two", "three"};
        QTest::newRow("a note saved while the file could not be written")
            << file << (file + QList<QByteArray>{numberedNote(4, "four")}) << true
            << (texts + QStringList{"four"}) << false;
        QTest::newRow("a note emptied from the recycle bin since")
            << file << (file + QList<QByteArray>{numberedNote(4, "binned", 0, true)}) << false << texts
            << true;
        QTest::newRow("an older mirror's note the file lacks")
            << file << (file + QList<QByteArray>{numberedNote(4, "four")}) << false << texts << true;
        QTest::newRow("a later version of a note")
            << file
            << QList<QByteArray>{numberedNote(1, "one"), numberedNote(2, "two, edited", 800000000),
                                 numberedNote(3, "three")}
            << true << QStringList{"one", "two, edited", "three"} << false;
        QTest::newRow("an earlier version of a note")
            << QList<QByteArray>{numberedNote(1, "one"), numberedNote(2, "two, edited", 800000000),
                                 numberedNote(3, "three")}
            << file << false << QStringList{"one", "two, edited", "three"} << false;
        QTest::newRow("a newer mirror without one of the file's notes")
            << file << file.mid(0, 2) << true << texts << false;
        QTest::newRow("the same notes") << file << file << true << texts << false;
        QTest::newRow("a note the file lost to damage")
            << QList<
                   QByteArray>{numberedNote(1, "one"),
                               QByteArray(
                                   R"({"id":"00000000-0000-4000-8000-000000000002","text":"two","createdAt":"x"})"),
                               numberedNote(3, "three")}
            << file << false << QStringList{"one", "three", "two"} << false;
    }
    void theMirrorGivesBackWhatOnlyItHolds() {
        QFETCH(QList<QByteArray>, fileNotes);
        QFETCH(QList<QByteArray>, mirrorNotes);
        QFETCH(bool, mirrorNewer);
        QFETCH(QStringList, loaded);
        QFETCH(bool, mirrorKept);
        const QString filePath = QDir(notesFolder()).filePath(QStringLiteral("notes.json"));
        QVERIFY(writeFile(filePath, arrayOf(fileNotes)));
        QVERIFY(writeFile(mirrorPath(), arrayOf(mirrorNotes)));
        QVERIFY(setModified(filePath, -100));
        QVERIFY(setModified(mirrorPath(), mirrorNewer ? -50 : -150));
        {
            NoteStore store(m_env->noteStoreSeams());
            QCOMPARE(noteTexts(store.notes()), loaded);
            store.save(QStringLiteral("typed after the start"));
            store.waitUntilWritten();
        }
        const QString documents = QFileInfo(mirrorPath()).absolutePath();
        const QStringList kept = entriesOf(documents, QStringLiteral("notes.json.kept-*"));
        QCOMPARE(kept.size(), mirrorKept ? 1 : 0);
        if (mirrorKept)
            QCOMPARE(readFile(QDir(documents).filePath(kept.first())), arrayOf(mirrorNotes));
        QCOMPARE(textsIn(readFile(mirrorPath())).size(), loaded.size() + 1);
        QCOMPARE(readFile(mirrorPath()), readFile(filePath));
    }

    // Whatever stands in place of "notes.json" that gives no notes, an intact mirror gives them: the
    // list starts from it (and says so), the bad file is kept aside, and the mirror is not.
    void anUnreadableFileStartsFromTheMirror_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"FIFO", "folder", "link to a device", "unreadable file", "invalid UTF-8",
                                 "half-written JSON", "empty file", "file over the cap"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void anUnreadableFileStartsFromTheMirror() {
        QFETCH(QString, kind);
        const QString filePath = QDir(notesFolder()).filePath(QStringLiteral("notes.json"));
        QVERIFY(QDir().mkpath(notesFolder()));
        const QByteArray good = notesArray(3);
        if (kind == u"FIFO") {
            QCOMPARE(::mkfifo(QFile::encodeName(filePath).constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(filePath));
        } else if (kind == u"link to a device") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), filePath));
        } else if (kind == u"unreadable file") {
            if (::geteuid() == 0)
                QSKIP("permissions do not stop root from reading (the end-to-end test covers it)");
            QVERIFY(writeFile(filePath, good));
            QVERIFY(QFile::setPermissions(filePath, QFileDevice::Permissions()));
        } else if (kind == u"invalid UTF-8") {
            QVERIFY(writeFile(filePath, "[" + noteJson(1).replace("note 1", "note \xff\xfe 1") + "]"));
        } else if (kind == u"half-written JSON") {
            QVERIFY(writeFile(filePath, good.left(good.size() * 2 / 3)));
        } else if (kind == u"empty file") {
            QVERIFY(writeFile(filePath, QByteArray()));
        } else {
            QVERIFY(writeFile(filePath, good));
            QCOMPARE(::truncate(QFile::encodeName(filePath).constData(), NotesFile::maximumSize + 1), 0);
        }
        QVERIFY(writeFile(mirrorPath(), good));
        const QSet<QString> mirrored = textsIn(good);
        {
            NoteStore store(m_env->noteStoreSeams());
            const QStringList loaded = noteTexts(store.notes());
            QCOMPARE(QSet<QString>(loaded.cbegin(), loaded.cend()), mirrored);
            store.save(QStringLiteral("typed after the start"));
            store.waitUntilWritten();
            QStringList told;
            QTRY_VERIFY2((told += StorageNotices::shared().takePending()).join(u'|').contains(mirrorPath()),
                         qPrintable(told.join(u'|')));
        }
        const QSet<QString> expected = mirrored + QSet<QString>{QStringLiteral("typed after the start")};
        QCOMPARE(textsIn(readFile(filePath)), expected);
        QCOMPARE(textsIn(readFile(mirrorPath())), expected);
        QCOMPARE(entriesOf(QFileInfo(mirrorPath()).absolutePath(), QStringLiteral("notes.json.*")),
                 QStringList());
        QCOMPARE(QDir(notesFolder())
                     .entryList({QStringLiteral("notes.json.unreadable-*")}, QDir::AllEntries | QDir::System)
                     .size(),
                 1);
    }

    // Notes saved while the notes folder could not be written (read-only from the start, made
    // read-only meanwhile, or on a drive that went away) are in the mirror, and the next start that
    // finds the folder writable shows them and writes them there at once. When the mirror's folder
    // cannot be written either, they are kept in Brimwell's data folder and come back from there.
    // A note emptied from the recycle bin meanwhile, which the folder's file still holds, stays gone.
    void notesSavedWhileTheFolderWasUnwritableComeBack_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("mirrorToo");
        QTest::newRow("read-only from the start") << "start" << false;
        QTest::newRow("made read-only while running") << "running" << false;
        QTest::newRow("on a drive that went away") << "drive" << false;
        QTest::newRow("read-only from the start, the mirror's folder too") << "start" << true;
        QTest::newRow("made read-only while running, the mirror's folder too") << "running" << true;
        QTest::newRow("on a drive that went away, the mirror's folder read-only") << "drive" << true;
    }
    void notesSavedWhileTheFolderWasUnwritableComeBack() {
        QFETCH(QString, when);
        QFETCH(bool, mirrorToo);
        const QString drive = m_env->path(QStringLiteral("media/stick"));
        const QString folder = drive + QStringLiteral("/BrimwellNotes");
        QVERIFY(QDir().mkpath(drive));
        m_env->defaults().setValue(SettingsKey::notesStoragePath, folder);
        {
            NoteStore first(m_env->noteStoreSeams());
            first.save(QStringLiteral("written before"));
            first.softDelete(*first.save(QStringLiteral("binned before")));
            first.waitUntilWritten();
        }
        const QByteArray before = readFile(folder + QStringLiteral("/notes.json"));
        const QByteArray mirrorBefore = readFile(mirrorPath());
        const QString fallback =
            QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("notes.json"));
        std::unique_ptr<ReadOnlyFolder> readOnly;
        std::unique_ptr<ReadOnlyFolder> mirrorReadOnly;
        const auto makeReadOnly = [&] {
            if (when != u"drive")
                readOnly = std::make_unique<ReadOnlyFolder>(folder);
            if (mirrorToo)
                mirrorReadOnly = std::make_unique<ReadOnlyFolder>(QFileInfo(mirrorPath()).absolutePath());
            return (!readOnly || readOnly->isMade()) && (!mirrorReadOnly || mirrorReadOnly->isMade());
        };
        if (when == u"start" || (when == u"drive" && mirrorToo)) {
            if (!makeReadOnly())
                QSKIP("this machine cannot make a folder read-only for this test");
        }
        if (when == u"drive") {
            QVERIFY(QDir(drive).rename(drive, drive + QStringLiteral("-unplugged")));
        }
        {
            NoteStore store(m_env->noteStoreSeams());
            QCOMPARE(noteTexts(store.notes()),
                     (QStringList{QStringLiteral("written before"), QStringLiteral("binned before")}));
            if (when == u"running") {
                if (!makeReadOnly())
                    QSKIP("this machine cannot make a folder read-only for this test");
            }
            store.save(QStringLiteral("saved while unwritable"));
            store.emptyRecycleBin();
            store.waitUntilWritten();
            QCOMPARE(store.writtenChange(), store.lastChange()); // on disk, in the mirror or the fallback
        }
        if (mirrorToo) {
            QCOMPARE(readFile(mirrorPath()), mirrorBefore);
            QVERIFY(textsIn(readFile(fallback)).contains(QStringLiteral("saved while unwritable")));
        }
        // Another start while nothing can be written still shows them.
        if (when != u"running" || !mirrorToo) {
            NoteStore meanwhile(m_env->noteStoreSeams());
            QVERIFY(noteTexts(meanwhile.notes()).contains(QStringLiteral("saved while unwritable")));
        }
        if (readOnly)
            readOnly->release();
        if (mirrorReadOnly)
            mirrorReadOnly->release();
        if (when == u"drive")
            QVERIFY(QDir(drive).rename(drive + QStringLiteral("-unplugged"), drive));
        QCOMPARE(readFile(folder + QStringLiteral("/notes.json")), before);

        NoteStore back(m_env->noteStoreSeams());
        QCOMPARE(noteTexts(back.notes()),
                 (QStringList{QStringLiteral("written before"), QStringLiteral("saved while unwritable")}));
        // Written where it belongs at once, without waiting for another change: the copy it came
        // from may be gone by the next start.
        QTRY_COMPARE(
            textsIn(readFile(folder + QStringLiteral("/notes.json"))),
            (QSet<QString>{QStringLiteral("written before"), QStringLiteral("saved while unwritable")}));
        back.waitUntilWritten();
        QVERIFY(!QFileInfo::exists(fallback));
        back.save(QStringLiteral("after"));
        back.waitUntilWritten();
        QCOMPARE(textsIn(readFile(folder + QStringLiteral("/notes.json"))),
                 (QSet<QString>{QStringLiteral("written before"), QStringLiteral("saved while unwritable"),
                                QStringLiteral("after")}));
        QCOMPARE(entriesOf(QFileInfo(mirrorPath()).absolutePath(), QStringLiteral("notes.json.*")),
                 QStringList());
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
            // The mirror holds the notes meanwhile.
            NoteStore store(m_env->noteStoreSeams());
            QCOMPARE(store.notes().size(), 4);
            store.save(QStringLiteral("typed while away"));
            store.waitUntilWritten();
            QVERIFY(!QFileInfo::exists(drive)); // the mount point was not filled
            QVERIFY(textsIn(readFile(mirrorPath())).contains(QStringLiteral("typed while away")));
            QVERIFY(StorageNotices::shared().takePending().join(u'|').contains(chosen));
        }

        QVERIFY(QDir(drive).rename(drive + QStringLiteral("-unplugged"), drive));
        {
            NoteStore back(m_env->noteStoreSeams());
            QCOMPARE(back.notes().size(), 5);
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

    // A file linked into place from another folder (a synced one) is written through: the link
    // stays a link, and the file it leads to gets each change, replaced whole in its own folder.
    // Links are followed as the system follows them: a relative link in a folder reached through a
    // link counts from the real folder. A link whose file the synced folder has not brought yet
    // gets it made there.
    void linkedFilesAreWrittenThrough_data() {
        QTest::addColumn<QString>("file"); // notes, mirror or todos
        QTest::addColumn<QString>("link");
        for (const char* file : {"notes", "mirror", "todos"}) {
            for (const char* link :
                 {"absolute", "relative", "chain", "relative, in a linked folder", "to a file not made yet"})
                QTest::addRow("%s, %s link", file, link)
                    << QString::fromLatin1(file) << QString::fromLatin1(link);
        }
    }
    void linkedFilesAreWrittenThrough() {
        QFETCH(QString, file);
        QFETCH(QString, link);
        const QString path = file == u"notes"    ? QDir(notesFolder()).filePath(QStringLiteral("notes.json"))
                             : file == u"mirror" ? mirrorPath()
                                                 : TodoStore::defaultFilePath();
        const bool notMadeYet = link == u"to a file not made yet";
        const bool linkedFolder = link == u"relative, in a linked folder";
        const QString synced = m_env->path(QStringLiteral("Sync/brimwell/") + QFileInfo(path).fileName());
        const QByteArray before =
            file == u"todos"
                ? QByteArray(
                      R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"synced task","isDone":false,"isChecked":false,"createdAt":1}])")
                : notesArray(2);
        QVERIFY(notMadeYet ? QDir().mkpath(QFileInfo(synced).absolutePath()) : writeFile(synced, before));
        if (file == u"mirror")
            QVERIFY(writeFile(QDir(notesFolder()).filePath(QStringLiteral("notes.json")), before));
        QString linkedTo = synced;
        QString linkAt = path;
        if (linkedFolder) {
            // The file's folder is a link to "Sync/brimwell/in", which holds a link "../<name>".
            QVERIFY(QDir().mkpath(QFileInfo(QFileInfo(path).absolutePath()).absolutePath()));
            QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("Sync/brimwell/in"))));
            QVERIFY(
                QFile::link(m_env->path(QStringLiteral("Sync/brimwell/in")), QFileInfo(path).absolutePath()));
            linkAt = m_env->path(QStringLiteral("Sync/brimwell/in/")) + QFileInfo(path).fileName();
            linkedTo = QStringLiteral("../") + QFileInfo(path).fileName();
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        }
        if (link == u"relative") {
            linkedTo = QFileInfo(path).absoluteDir().relativeFilePath(synced);
        } else if (link == u"chain") {
            linkedTo = m_env->path(QStringLiteral("Sync/current.json"));
            QVERIFY(QFile::link(QStringLiteral("brimwell/") + QFileInfo(path).fileName(), linkedTo));
        }
        QVERIFY(QFile::link(linkedTo, linkAt));
        if (linkedFolder)
            QCOMPARE(readFile(path), before); // what the system reads there

        if (file == u"todos") {
            TodoStore store(TodoStore::Dependencies{m_env->clock(), path});
            QCOMPARE(store.items().size(), notMadeYet ? 0 : 1);
            store.add(QStringLiteral("typed here"));
            store.waitUntilWritten();
        } else {
            NoteStore store(m_env->noteStoreSeams());
            QCOMPARE(store.notes().size(), notMadeYet && file == u"notes" ? 0 : 2);
            store.save(QStringLiteral("typed here"));
            store.waitUntilWritten();
        }
        QVERIFY(QFileInfo(linkAt).isSymLink());
        QCOMPARE(QFile::symLinkTarget(linkAt), link == u"relative" || linkedFolder ? synced : linkedTo);
        const QByteArray after = readFile(synced);
        QVERIFY2(after.contains("typed here"), after.constData());
        if (!notMadeYet || file == u"mirror")
            QVERIFY(after.contains(file == u"todos" ? "synced task" : "note 1"));
        // Nothing was written where the link's spelling alone would lead.
        if (linkedFolder)
            QVERIFY(!QFileInfo::exists(QDir::cleanPath(QFileInfo(path).absolutePath() +
                                                       QStringLiteral("/../") + QFileInfo(path).fileName())));
        // Nothing half written was left beside either.
        for (const QString& folder : {QFileInfo(synced).absolutePath(), QFileInfo(path).absolutePath()}) {
            QVERIFY2(
                QDir(folder).entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden).isEmpty(),
                qPrintable(folder));
        }
    }

    // "notes.json" linked into a synced folder on a drive that is not mounted stays a link: it is
    // neither kept aside nor replaced by a plain file. The notes go to the mirror meanwhile, and the
    // user is told where they are; when the drive is back, the next start reads the synced file
    // through the link and writes what the mirror gained there at once.
    void aLinkIntoADriveNotMountedStaysALink() {
        const QString path = QDir(notesFolder()).filePath(QStringLiteral("notes.json"));
        const QString drive = m_env->path(QStringLiteral("media/stick"));
        const QString synced = drive + QStringLiteral("/notes.json");
        QVERIFY(writeFile(synced, arrayOf({numberedNote(1, "synced note")})));
        QVERIFY(QDir().mkpath(notesFolder()));
        QVERIFY(QFile::link(synced, path));
        {
            NoteStore store(m_env->noteStoreSeams());
            store.save(QStringLiteral("while the stick is there"));
            store.waitUntilWritten();
        }
        QVERIFY(QDir(drive).rename(drive, drive + QStringLiteral("-unplugged")));
        StorageNotices::shared().takePending();
        {
            NoteStore store(m_env->noteStoreSeams());
            QCOMPARE(noteTexts(store.notes()), (QStringList{QStringLiteral("synced note"),
                                                            QStringLiteral("while the stick is there")}));
            store.save(QStringLiteral("typed while away"));
            store.waitUntilWritten();
            QVERIFY(textsIn(readFile(mirrorPath())).contains(QStringLiteral("typed while away")));
            QStringList told;
            QTRY_VERIFY2((told += StorageNotices::shared().takePending()).join(u'|').contains(mirrorPath()),
                         qPrintable(told.join(u'|')));
        }
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFile::symLinkTarget(path), synced);
        QCOMPARE(entriesOf(notesFolder(), QStringLiteral("notes.json.*")), QStringList());
        QVERIFY(!QFileInfo::exists(drive)); // the mount point was not filled

        QVERIFY(QDir(drive).rename(drive + QStringLiteral("-unplugged"), drive));
        NoteStore back(m_env->noteStoreSeams());
        QCOMPARE(back.notes().size(), 3);
        QTRY_VERIFY(textsIn(readFile(synced)).contains(QStringLiteral("typed while away")));
        QVERIFY(QFileInfo(path).isSymLink());
    }

    // A task added while "todos.json" cannot be written is kept at once in Brimwell's data folder,
    // so quitting loses nothing, and comes back at the next start; once the file can be written
    // again it holds every task and that copy goes.
    void aToDoListThatCannotBeWrittenComesBack_data() {
        QTest::addColumn<QString>("unwritable"); // the folder made read-only
        QTest::newRow("the to-do folder is read-only") << "Documents/Brimwell";
        QTest::newRow("Documents is read-only, no to-do folder yet") << "Documents";
    }
    void aToDoListThatCannotBeWrittenComesBack() {
        QFETCH(QString, unwritable);
        const QString path = TodoStore::defaultFilePath();
        const QString fallback = TodoStore::defaultFallbackPath();
        const bool hadFile = unwritable != u"Documents";
        QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("Documents"))));
        if (hadFile) {
            TodoStore before(TodoStore::Dependencies{m_env->clock(), {}});
            before.add(QStringLiteral("written before"));
            before.waitUntilWritten();
        }
        const QByteArray good = readFile(path);
        ReadOnlyFolder readOnly(m_env->path(unwritable));
        if (!readOnly.isMade())
            QSKIP("this machine cannot make a folder read-only for this test");
        {
            TodoStore store(TodoStore::Dependencies{m_env->clock(), {}});
            store.add(QStringLiteral("added while read-only"));
            store.waitUntilWritten();
            QCOMPARE(readFile(path), good);
            QStringList told;
            QTRY_VERIFY2((told += StorageNotices::shared().takePending()).join(u'|').contains(fallback),
                         qPrintable(told.join(u'|')));
        } // quits
        QStringList expected{QStringLiteral("added while read-only")};
        if (hadFile)
            expected.prepend(QStringLiteral("written before"));
        {
            TodoStore again(TodoStore::Dependencies{m_env->clock(), {}});
            QCOMPARE(taskTexts(again.items()), expected);
        }
        readOnly.release();
        const auto onDisk = [&path] {
            QStringList texts;
            for (const QJsonValue& value : QJsonDocument::fromJson(readFile(path)).array())
                texts.append(value.toObject().value(QStringLiteral("text")).toString());
            return texts;
        };
        TodoStore writable(TodoStore::Dependencies{m_env->clock(), {}});
        QCOMPARE(taskTexts(writable.items()), expected);
        // Written where it belongs at once, before any other change.
        writable.waitUntilWritten();
        QCOMPARE(onDisk(), expected);
        QVERIFY(!QFileInfo::exists(fallback));
        writable.add(QStringLiteral("once writable"));
        writable.waitUntilWritten();
        expected.append(QStringLiteral("once writable"));
        QCOMPARE(onDisk(), expected);
        QVERIFY(!QFileInfo::exists(fallback));
    }

    // An older copy in the data folder (the file was written after it) never brings back a task the
    // file no longer holds: it is kept aside as a record instead.
    void anOlderCopyOfTheToDoListIsOnlyKept() {
        const QString path = TodoStore::defaultFilePath();
        const QString fallback = TodoStore::defaultFallbackPath();
        QVERIFY(writeFile(
            fallback,
            R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"deleted since","isDone":false,"isChecked":false,"createdAt":1}])"));
        QVERIFY(setModified(fallback, -60));
        QVERIFY(writeFile(
            path,
            R"([{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","text":"current","isDone":false,"isChecked":false,"createdAt":2}])"));
        TodoStore store(TodoStore::Dependencies{m_env->clock(), {}});
        QCOMPARE(taskTexts(store.items()), QStringList{QStringLiteral("current")});
        QVERIFY(!QFileInfo::exists(fallback));
        const QStringList kept =
            entriesOf(QFileInfo(fallback).absolutePath(), QStringLiteral("todos.json.kept-*"));
        QCOMPARE(kept.size(), 1);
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

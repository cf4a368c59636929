#include "TestEnvironment.h"

#include "Platform/AtomicFileWrite.h"
#include "Platform/JsonFile.h"
#include "Platform/StorageNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

// A group other than this process's own that it may give its files: any, for root; else one of
// its other groups. Nothing when there is none.
std::optional<gid_t> anotherGroup() {
    if (::geteuid() == 0)
        return gid_t(4242);
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != ::getegid())
            return groups[i];
    }
    return std::nullopt;
}

struct stat statOf(const QString& path) {
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

class JsonFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void encodesCompactlyWithEscapedSlashes() {
        QJsonObject object{{QStringLiteral("text"), QStringLiteral("a/b https://x.y/z")},
                           {QStringLiteral("createdAt"), 702345678.123456789}};
        const QByteArray bytes = JsonFile::encodeCompact(QJsonArray{object});
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(bytes.contains(R"(a\/b https:\/\/x.y\/z)"));
        const QJsonValue back =
            QJsonDocument::fromJson(bytes).array().at(0).toObject().value(QStringLiteral("createdAt"));
        QCOMPARE(back.toDouble(), 702345678.123456789);
        QCOMPARE(JsonFile::encodeCompact({}), QByteArray("[]"));
    }

    void parsesUuids_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << QJsonValue(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")) << true;
        QTest::newRow("lower") << QJsonValue(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")) << true;
        QTest::newRow("braces") << QJsonValue(QStringLiteral("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"))
                                << false;
        QTest::newRow("garbage") << QJsonValue(QStringLiteral("not-a-uuid-at-all-not-a-uuid-at-all"))
                                 << false;
        QTest::newRow("number") << QJsonValue(5) << false;
    }
    void parsesUuids() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, valid);
        const auto id = JsonFile::parseUuid(value);
        QCOMPARE(id.has_value(), valid);
        if (valid)
            QCOMPARE(JsonFile::uuidString(*id), value.toString().toUpper());
    }

    void keepsAnUndecodableFileAsideBeforeWriting() {
        const QString path = m_env->path(QStringLiteral("data/items.json"));
        QVERIFY(writeFile(path, "{broken"));
        JsonFile file(path);
        QByteArray bytes;
        QCOMPARE(file.read(&bytes), JsonFile::ReadStatus::Read);
        file.markUndecodable();
        QVERIFY(file.write("[]", m_env->clock()));
        QCOMPARE(readFile(path), QByteArray("[]"));
        const QStringList kept = QDir(m_env->path(QStringLiteral("data")))
                                     .entryList({QStringLiteral("items.json.unreadable-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(m_env->path(QStringLiteral("data/") + kept.first())), QByteArray("{broken"));

        // Only the first write after the failed read sets anything aside.
        QVERIFY(file.write("[1]", m_env->clock()));
        QCOMPARE(QDir(m_env->path(QStringLiteral("data"))).entryList(QDir::Files).size(), 2);
    }

    void writeFailureLeavesTheOldFile() {
        const QString folder = m_env->path(QStringLiteral("readonly"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/items.json");
        QVERIFY(writeFile(path, "[\"old\"]"));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(folder).isWritable())
            QSKIP("running with permissions that ignore a read-only folder");
        QVERIFY(!JsonFile::writeAtomically(path, "[]"));
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(readFile(path), QByteArray("[\"old\"]"));
    }

    // Whatever stands in the file's place that is not a regular file within the cap is never
    // opened for reading: it is renamed with the date, reads as no file, and the user is told.
    // A link whose target's folder is not there (a drive not mounted) is not written, and that
    // folder is not made; a loop of links is not written either. The link stays as it was.
    void aLinkThatLeadsNowhereUsableIsNotWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("into a missing folder") << "missing";
        QTest::newRow("a loop") << "loop";
    }
    void aLinkThatLeadsNowhereUsableIsNotWritten() {
        QFETCH(QString, kind);
        const QString path = m_env->path(QStringLiteral("data/items.json"));
        QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("data"))));
        const QString target = kind == u"missing" ? m_env->path(QStringLiteral("media/stick/items.json"))
                                                  : m_env->path(QStringLiteral("data/other.json"));
        QVERIFY(QFile::link(target, path));
        if (kind == u"loop")
            QVERIFY(QFile::link(path, target));
        StorageNotices::shared().takePending();
        QVERIFY(!JsonFile::writeAtomically(path, "[]"));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFile::symLinkTarget(path), target);
        QVERIFY(!QFileInfo::exists(m_env->path(QStringLiteral("media"))));
        QTRY_VERIFY(StorageNotices::shared().pending().join(u'|').contains(path));
    }

    void keepsAsideWhatIsNoRegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("file over the cap") << "large";
        QTest::newRow("link to a file over the cap") << "link-large";
    }
    void keepsAsideWhatIsNoRegularFile() {
        QFETCH(QString, kind);
        const QString folder = m_env->path(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/items.json");
        const QByteArray native = QFile::encodeName(path);
        const QByteArray large(2048, ' ');
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == u"zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == u"folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == u"large")
            QVERIFY(writeFile(path, large));
        else if (kind == u"link-large")
            QVERIFY(writeFile(m_env->path(QStringLiteral("big.json")), large) &&
                    QFile::link(m_env->path(QStringLiteral("big.json")), path));

        StorageNotices& notices = StorageNotices::shared();
        notices.takePending();
        JsonFile file(path, 1024);
        QByteArray bytes = "untouched";
        QCOMPARE(file.read(&bytes), JsonFile::ReadStatus::Missing);
        QCOMPARE(bytes, QByteArray("untouched"));
        const QStringList kept = QDir(folder).entryList({QStringLiteral("items.json.unreadable-*")},
                                                        QDir::AllEntries | QDir::System);
        QCOMPARE(kept.size(), 1);
        const QStringList told = notices.takePending();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(kept.first()), qPrintable(told.first()));

        // Brimwell goes on as with no file: the next write makes a regular, private one.
        QVERIFY(file.write("[]", m_env->clock()));
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QCOMPARE(readFile(path), QByteArray("[]"));
        if (kind == u"link-large")
            QCOMPARE(readFile(m_env->path(QStringLiteral("big.json"))), large);
    }

    // Files are the user's alone: 0600 in folders made 0700; a mode the user chose is kept, and
    // the usual default of older files is tightened. A file shared with a group keeps that group:
    // only group and other bits are ever taken away, never an owner bit added.
    void writesPrivateFiles_data() {
        QTest::addColumn<int>("before");  // -1: no file yet
        QTest::addColumn<bool>("shared"); // the file belongs to another group of the user's
        QTest::addColumn<int>("after");
        QTest::newRow("new file") << -1 << false << 0600;
        QTest::newRow("older file with the usual 0644") << 0644 << false << 0600;
        QTest::newRow("mode the user chose: 0640") << 0640 << false << 0640;
        QTest::newRow("mode the user chose: 0400") << 0400 << false << 0400;
        QTest::newRow("shared with a group: 0660") << 0660 << true << 0660;
        QTest::newRow("shared with a group: 0640") << 0640 << true << 0640;
        QTest::newRow("the usual 0664, with a group") << 0664 << true << 0600;
    }
    void writesPrivateFiles() {
        QFETCH(int, before);
        QFETCH(bool, shared);
        QFETCH(int, after);
        const QString path = m_env->path(QStringLiteral("fresh/nested/items.json"));
        const std::optional<gid_t> group = shared ? anotherGroup() : std::nullopt;
        if (shared && !group)
            QSKIP("this user has no other group to share a file with");
        if (before >= 0) {
            QVERIFY(writeFile(path, "[]"));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
            if (group)
                QCOMPARE(::chown(QFile::encodeName(path).constData(), uid_t(-1), *group), 0);
        }
        QVERIFY(JsonFile::writeAtomically(path, "[1]"));
        QCOMPARE(readFile(path), QByteArray("[1]"));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), after);
        QCOMPARE(info.st_gid, group.value_or(::getegid()));
        if (before < 0) {
            for (const char* folder : {"fresh", "fresh/nested"}) {
                QCOMPARE(
                    ::stat(QFile::encodeName(m_env->path(QString::fromLatin1(folder))).constData(), &info),
                    0);
                QCOMPARE(int(info.st_mode & 07777), 0700);
            }
        }
    }

    void aFailedWriteIsToldOncePerFile() {
        QVERIFY(writeFile(m_env->path(QStringLiteral("blocked")), "a file where a folder should be"));
        StorageNotices& notices = StorageNotices::shared();
        notices.takePending();
        const QString path = m_env->path(QStringLiteral("blocked/items.json"));
        QVERIFY(!JsonFile::writeAtomically(path, "[]"));
        QVERIFY(!JsonFile::writeAtomically(path, "[]"));
        const QStringList told = notices.takePending();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(path), qPrintable(told.first()));
    }

    // What the next read would refuse is never written: the file keeps its last good content.
    void nothingIsWrittenOverTheCap_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("written");
        QTest::newRow("at the cap") << 64 << true;
        QTest::newRow("one byte over") << 65 << false;
    }
    void nothingIsWrittenOverTheCap() {
        QFETCH(int, size);
        QFETCH(bool, written);
        StorageNotices::shared().takePending();
        const QString path = m_env->path(QStringLiteral("items.json"));
        QVERIFY(writeFile(path, "[\"old\"]"));
        JsonFile file(path, 64);
        const QByteArray bytes = '"' + QByteArray(size - 2, 'x') + '"';
        QCOMPARE(file.write(bytes, m_env->clock()), written);
        QCOMPARE(readFile(path), written ? bytes : QByteArray("[\"old\"]"));
        QByteArray readBack;
        QCOMPARE(file.read(&readBack), JsonFile::ReadStatus::Read);
        QCOMPARE(StorageNotices::shared().takePending().size(), written ? 0 : 1);
    }

    // A file kept aside holds what the file held: it is the user's alone, whatever mode an older
    // version left on the original.
    void keptAsideFilesAreOwnerOnly_data() {
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("before");
        QTest::newRow("undecodable, 0644") << "undecodable" << 0644;
        QTest::newRow("undecodable, 0664") << "undecodable" << 0664;
        QTest::newRow("over the cap, 0644") << "tooLarge" << 0644;
    }
    void keptAsideFilesAreOwnerOnly() {
        QFETCH(QString, why);
        QFETCH(int, before);
        const QString folder = m_env->path(QStringLiteral("data"));
        const QString path = folder + QStringLiteral("/items.json");
        QVERIFY(writeFile(path, why == u"tooLarge" ? QByteArray(64, ' ') : QByteArray("{broken")));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
        JsonFile file(path, 32);
        QByteArray bytes;
        if (why == u"undecodable") {
            QCOMPARE(file.read(&bytes), JsonFile::ReadStatus::Read);
            file.markUndecodable();
            QVERIFY(file.write("[]", m_env->clock()));
        } else {
            QCOMPARE(file.read(&bytes), JsonFile::ReadStatus::Missing);
        }
        const QStringList kept =
            QDir(folder).entryList({QStringLiteral("items.json.unreadable-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(folder + u'/' + kept.first()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);
    }

    // Brimwell's own folders that an older version made open are closed when they next get a
    // file; a folder that is not Brimwell's own keeps its mode.
    void ownFoldersAreTightenedWhenWritten_data() {
        QTest::addColumn<QString>("folder");     // where the file is written, in HOME
        QTest::addColumn<QStringList>("closed"); // folders made 0700, in HOME
        QTest::addColumn<QStringList>("left");   // folders left 0755, in HOME
        QTest::newRow("Documents") << "Documents/Brimwell" << QStringList{"Documents/Brimwell"}
                                   << QStringList{"Documents"};
        QTest::newRow("notes folder in the data folder")
            << ".local/share/Brimwell/Notes"
            << QStringList{".local/share/Brimwell/Notes", ".local/share/Brimwell"}
            << QStringList{".local/share"};
        QTest::newRow("a chosen folder elsewhere")
            << "chosen/BrimwellNotes" << QStringList{} << QStringList{"chosen/BrimwellNotes", "chosen"};
    }
    void ownFoldersAreTightenedWhenWritten() {
        QFETCH(QString, folder);
        QFETCH(QStringList, closed);
        QFETCH(QStringList, left);
        QVERIFY(writeFile(m_env->path(folder + QStringLiteral("/other.json")), "[]"));
        for (const QString& each : closed + left)
            QCOMPARE(::chmod(QFile::encodeName(m_env->path(each)).constData(), 0755), 0);
        QVERIFY(JsonFile::writeAtomically(m_env->path(folder + QStringLiteral("/items.json")), "[1]"));
        const auto modeOf = [this](const QString& each) {
            struct stat info = {};
            ::stat(QFile::encodeName(m_env->path(each)).constData(), &info);
            return int(info.st_mode & 07777);
        };
        for (const QString& each : closed)
            QCOMPARE(modeOf(each), 0700);
        for (const QString& each : left)
            QCOMPARE(modeOf(each), 0755);
    }

    // A folder of Brimwell's own that the user made read-only is never opened again: it loses its
    // group and other bits as any such folder does, but gains no owner bit, so a write into it
    // fails for the user as they asked.
    void aFolderMadeReadOnlyStaysReadOnly() {
        const QString folder = m_env->path(QStringLiteral("Documents/Brimwell"));
        QVERIFY(writeFile(folder + QStringLiteral("/other.json"), "[]"));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const bool written = JsonFile::writeAtomically(folder + QStringLiteral("/items.json"), "[1]");
        QCOMPARE(int(statOf(folder).st_mode & 07777), 0500);
        if (::geteuid() != 0)
            QVERIFY(!written); // root writes into it all the same
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }

    // A link whose file is not made yet (a synced folder that has not brought it) reads as no
    // file and stays a link: nothing is kept aside and no one is told; the first write makes its
    // file, in the folder it leads to.
    void aLinkToAFileNotMadeYetStaysALink() {
        const QString path = m_env->path(QStringLiteral("data/items.json"));
        const QString target = m_env->path(QStringLiteral("Sync/items.json"));
        QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("Sync"))));
        QVERIFY(QFile::link(target, path));
        StorageNotices::shared().takePending();
        JsonFile file(path);
        QByteArray bytes = "untouched";
        QCOMPARE(file.read(&bytes), JsonFile::ReadStatus::Missing);
        QCOMPARE(bytes, QByteArray("untouched"));
        QCOMPARE(QDir(m_env->path(QStringLiteral("data")))
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("items.json")});
        QVERIFY(file.write("[1]", m_env->clock()));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(readFile(target), QByteArray("[1]"));
        QCoreApplication::processEvents();
        QCOMPARE(StorageNotices::shared().takePending(), QStringList());
    }

    // A relative link is followed as the system follows it: from the real folder it sits in, also
    // when that folder was reached through a link. The file the system reads is the one replaced.
    void aRelativeLinkThroughALinkedFolderIsFollowedAsTheSystemDoes() {
        const QString real = m_env->path(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real + QStringLiteral("/a")));
        QVERIFY(writeFile(real + QStringLiteral("/shared.json"), "[0]"));
        QVERIFY(QFile::link(real + QStringLiteral("/a"), m_env->path(QStringLiteral("Notes"))));
        QVERIFY(QFile::link(QStringLiteral("../shared.json"), real + QStringLiteral("/a/items.json")));
        const QString path = m_env->path(QStringLiteral("Notes/items.json"));
        QCOMPARE(readFile(path), QByteArray("[0]")); // what the system reads there
        QCOMPARE(AtomicFileWrite::resolveLinks(path),
                 std::optional<QString>(real + QStringLiteral("/shared.json")));
        QVERIFY(JsonFile::writeAtomically(path, "[1]"));
        QCOMPARE(readFile(real + QStringLiteral("/shared.json")), QByteArray("[1]"));
        QCOMPARE(readFile(path), QByteArray("[1]"));
        QVERIFY(!QFileInfo::exists(m_env->path(QStringLiteral("shared.json"))));
        QVERIFY(QFileInfo(real + QStringLiteral("/a/items.json")).isSymLink());
    }

    // The rename lasts only once the folder holding it is on disk: every write syncs the folder, and
    // a folder that cannot be synced is a failed write, told to the user and tried again.
    void theFolderIsSyncedAfterTheRename() {
        const QString path = m_env->path(QStringLiteral("data/items.json"));
        std::atomic<int> synced{0};
        std::atomic<int> failWith{0};
        AtomicFileWrite::setFault([&](AtomicFileWrite::Step step, const QString& written) {
            if (step != AtomicFileWrite::Step::SyncFolder || written != path)
                return 0;
            ++synced;
            return failWith.load();
        });
        const auto removeFault = qScopeGuard([] { AtomicFileWrite::setFault({}); });
        QVERIFY(JsonFile::writeAtomically(path, "[1]"));
        QCOMPARE(synced.load(), 1);
        StorageNotices::shared().takePending();
        failWith = EIO;
        QVERIFY(!JsonFile::writeAtomically(path, "[2]"));
        QTRY_VERIFY(StorageNotices::shared().pending().join(u'|').contains(path));
        // A file system that cannot sync a folder at all keeps its renames its own way.
        failWith = EINVAL;
        QVERIFY(JsonFile::writeAtomically(path, "[3]"));
        QCOMPARE(readFile(path), QByteArray("[3]"));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(JsonFileTest)
#include "tst_JsonFile.moc"

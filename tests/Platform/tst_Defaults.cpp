/*
 * Tests the Defaults settings store: registered fallbacks, stored values that win and survive a
 * reopen, background writes that keep the last change of each key, file bytes matching QSettings,
 * and the handling of odd files, permissions and failed saves. Each test gets a fresh
 * TestEnvironment from init, and cleanup destroys it, so no test sees another's files.
 * StorageNotices is one shared queue. Tests drain it with takePending before acting, so only their
 * own notices are counted.
 */
#include "TestEnvironment.h"

#include "Platform/SettingsFile.h"
#include "Platform/SettingsKeys.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

class DefaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // Registered values answer reads and contains(), but containsStored stays false. A second
    // store opened on the same file does not see them, so registering never writes to the file.
    void registeredValuesAreReadButNeverWritten() {
        Defaults& defaults = m_env->defaults();
        defaults.registerDefaults(SettingsKey::registeredDefaults());
        QCOMPARE(defaults.boolValue(SettingsKey::feedbackEnabled), true);
        QCOMPARE(defaults.stringValue(SettingsKey::appearanceMode), QStringLiteral("dark"));
        QCOMPARE(defaults.intValue(SettingsKey::wrapWidth), 80);
        QVERIFY(defaults.contains(SettingsKey::toolbarLocked));
        QVERIFY(!defaults.containsStored(SettingsKey::toolbarLocked));

        auto reopened = m_env->reopenDefaults();
        QVERIFY(!reopened->contains(SettingsKey::feedbackEnabled));
    }

    void storedValuesWinAndSurviveARestart() {
        Defaults& defaults = m_env->defaults();
        defaults.registerDefaults(SettingsKey::registeredDefaults());
        // The spy counts every changed signal from here on; the key name is the signal's first
        // argument.
        QSignalSpy changed(&defaults, &Defaults::changed);
        defaults.setValue(SettingsKey::toolbarLocked, false);
        defaults.setValue(SettingsKey::glassOpacity, 0.35);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("toolbarLocked"));

        auto reopened = m_env->reopenDefaults();
        // The fallback true is passed explicitly, so a false here can only come from the file.
        QCOMPARE(reopened->boolValue(SettingsKey::toolbarLocked, true), false);
        QCOMPARE(reopened->doubleValue(SettingsKey::glassOpacity), 0.35);

        // Removing a stored key emits a third change and lets the registered value (true) answer
        // again.
        defaults.remove(SettingsKey::toolbarLocked);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(defaults.boolValue(SettingsKey::toolbarLocked), true);
    }

    // Reads see a change at once; the file gets the last change of every key, in the background,
    // and whatever is still pending when the settings close.
    void changesReachTheFileInTheBackground() {
        Defaults& defaults = m_env->defaults();
        // Reads the file straight through QSettings, bypassing Defaults' in-memory view, so only
        // what has reached disk is seen.
        const auto fileHolds = [&defaults](const char* key) {
            return QSettings(defaults.filePath(), QSettings::IniFormat).value(QLatin1String(key));
        };
        // Five changes on two keys: wrapWidth ends at 72 and toolbarLocked ends removed. The file
        // must show only those final states, not the 60 or the brief true.
        defaults.setValue(SettingsKey::wrapWidth, 60);
        defaults.remove(SettingsKey::wrapWidth);
        defaults.setValue(SettingsKey::wrapWidth, 72);
        defaults.setValue(SettingsKey::toolbarLocked, true);
        defaults.remove(SettingsKey::toolbarLocked);
        QCOMPARE(defaults.intValue(SettingsKey::wrapWidth), 72);
        QVERIFY(!defaults.containsStored(SettingsKey::toolbarLocked));
        // QTRY_COMPARE polls because the write happens in the background, not inside setValue.
        QTRY_COMPARE(fileHolds(SettingsKey::wrapWidth).toInt(), 72);
        QVERIFY(!fileHolds(SettingsKey::toolbarLocked).isValid());

        defaults.setValue(SettingsKey::glassOpacity, 0.25);
        // Polling is still needed after flush, since the test only relies on the value arriving
        // eventually.
        defaults.flush();
        QTRY_COMPARE(fileHolds(SettingsKey::glassOpacity).toDouble(), 0.25);

        {
            // The scoped store is destroyed at the closing brace. The plain QCOMPARE after it,
            // with no polling, shows the pending value was written during destruction.
            Defaults closing(defaults.filePath());
            closing.setValue(SettingsKey::currentDraft, QStringLiteral("last words"));
        }
        QCOMPARE(fileHolds(SettingsKey::currentDraft).toString(), QStringLiteral("last words"));
        {
            // A flush followed at once by destruction must still leave the value, so a write in
            // flight and the close must not lose it.
            Defaults closing(defaults.filePath());
            closing.setValue(SettingsKey::currentDraft, QStringLiteral("handed over"));
            closing.flush();
        }
        QCOMPARE(fileHolds(SettingsKey::currentDraft).toString(), QStringLiteral("handed over"));
    }

    // Rows cover edge whitespace, mixed line endings, characters that mean something in INI
    // syntax, characters outside the BMP plus U+2028, and a null QString.
    void stringsComeBackExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("surrounding spaces") << QStringLiteral("  padded  ");
        QTest::newRow("line breaks") << QStringLiteral("first\nsecond\r\nthird\n\n");
        QTest::newRow("ini syntax") << QStringLiteral("a=b;c\\d [group] \"quoted\" #x");
        QTest::newRow("unicode") << QStringLiteral("caf\u00e9 \U0001F600 \u2028 end");
        QTest::newRow("empty") << QString();
    }
    void stringsComeBackExactly() {
        QFETCH(QString, text);
        m_env->defaults().setValue(SettingsKey::currentDraft, text);
        auto reopened = m_env->reopenDefaults();
        // Even the null-string row must be stored, not treated as absent.
        QVERIFY(reopened->containsStored(SettingsKey::currentDraft));
        QCOMPARE(reopened->stringValue(SettingsKey::currentDraft), text);
    }

    // Brimwell writes the settings file itself, in QSettings' own form: the bytes QSettings writes
    // for the same values, which it reads back as they were.
    void theFileIsWrittenAsQSettingsWritesIt_data() {
        // Rows cover the program's value types (bool, double, int, QRect, strings), texts that
        // need escaping, keys with slashes, a General group, non-ASCII and percent signs, and
        // lists, raw bytes and an invalid QVariant.
        QTest::addColumn<QVariantMap>("values");
        QTest::newRow("Brimwell's kinds of value") << QVariantMap{
            {QStringLiteral("hasSeenWelcome"), true},
            {QStringLiteral("glassOpacity"), 0.35},
            {QStringLiteral("wrapWidth"), 80},
            {QStringLiteral("overlay.frame"), QRect(10, -20, 640, 480)},
            {QStringLiteral("editingNoteId"), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")},
            {QStringLiteral("shortcuts/newNote"), QStringLiteral("Ctrl+Alt+N")},
            {QStringLiteral("shortcuts/todo"), QString()}};
        QTest::newRow("texts that need escapes")
            << QVariantMap{{QStringLiteral("padded"), QStringLiteral("  padded  ")},
                           {QStringLiteral("lines"), QStringLiteral("first\nsecond\r\nthird\n\t")},
                           {QStringLiteral("syntax"), QStringLiteral("a=b;c\\d [group] \"quoted\" #x, y")},
                           {QStringLiteral("unicode"), QStringLiteral("caf\u00e9 \U0001F600 \u2028 end")},
                           {QStringLiteral("control"), QStringLiteral("\x01\x1f"
                                                                      "a\x7f"
                                                                      "b")},
                           {QStringLiteral("at"), QStringLiteral("@Rect(1 2 3 4)")},
                           {QStringLiteral("nul"), QString(QString(QChar(0)) + QStringLiteral("1f"))}};
        QTest::newRow("keys and groups")
            << QVariantMap{{QStringLiteral("a key with spaces/and slashes/deep"), 1},
                           {QStringLiteral("General/x"), 2},
                           {QStringLiteral("caf\u00e9/\u4e2d"), 3},
                           {QStringLiteral("top%"), 4}};
        QTest::newRow("lists and bytes")
            << QVariantMap{{QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")}},
                           {QStringLiteral("one"), QStringList{QStringLiteral("single")}},
                           {QStringLiteral("none"), QStringList()},
                           {QStringLiteral("bytes"), QByteArray("\x00\x01\xff raw", 7)},
                           {QStringLiteral("invalid"), QVariant()}};
    }
    void theFileIsWrittenAsQSettingsWritesIt() {
        QFETCH(QVariantMap, values);
        const QString path = m_env->path(QStringLiteral("qsettings.conf"));
        {
            // The QSettings object writes its file when it goes out of scope, so the reference
            // bytes are on disk before the comparison.
            QSettings settings(path, QSettings::IniFormat);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                settings.setValue(it.key(), it.value());
        }
        const QByteArray ours = SettingsFile::encode(values);
        // Comparing as text first gives a readable diff on failure; the byte comparison then
        // catches differences that UTF-8 decoding could hide.
        QCOMPARE(QString::fromUtf8(ours), QString::fromUtf8(readFile(path)));
        QCOMPARE(ours, readFile(path));
    }

    // The settings file is checked before QSettings opens it: a FIFO would block for good, a link
    // to /dev/zero would be read until memory runs out.
    void aSettingsFileThatIsNoRegularFileIsKeptAside_data() {
        // Each kind puts something that is not a usable regular file where the settings file
        // belongs.
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("over the cap") << "large";
    }
    void aSettingsFileThatIsNoRegularFileIsKeptAside() {
        QFETCH(QString, kind);
        const QString path = m_env->path(QStringLiteral("other/Brimwell.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // mkfifo takes the path in the native file-system encoding.
        const QByteArray native = QFile::encodeName(path);
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == u"zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == u"folder")
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(writeFile(path, "[General]\nx=" + QByteArray(Defaults::maximumFileSize, 'a')));
        // Drains earlier notices so the check below sees only this open's notice.
        StorageNotices::shared().takePending();

        // Opening must return, not block on the FIFO or read the link forever, and must start with
        // nothing stored.
        Defaults defaults(path);
        QVERIFY(!defaults.containsStored(SettingsKey::hasSeenWelcome));
        defaults.setValue(SettingsKey::hasSeenWelcome, true);
        // After a write, the path is a plain file, not the old link or folder.
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        // Exactly one moved-aside entry must exist. QDir::System lets FIFOs and links to devices
        // show up in the listing.
        QCOMPARE(
            QDir(QFileInfo(path).absolutePath())
                .entryList({QStringLiteral("Brimwell.conf.unreadable-*")}, QDir::AllEntries | QDir::System)
                .size(),
            1);
        QVERIFY(!StorageNotices::shared().takePending().isEmpty());
        QVERIFY(defaults.sync());
        // A separate store on the same path reads the value back from the new file.
        QCOMPARE(Defaults(path).boolValue(SettingsKey::hasSeenWelcome), true);
    }

    void theSettingsFileIsPrivate() {
        // Both folders are created by Defaults itself, so their modes are its own.
        const QString path = m_env->path(QStringLiteral("fresh/Brimwell/Brimwell.conf"));
        Defaults defaults(path);
        defaults.setValue(SettingsKey::hasSeenWelcome, true);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Masking with 07777 keeps only permission bits and drops the file-type bits: 0600 for the
        // file, 0700 for its folder.
        QCOMPARE(int(info.st_mode & 07777), 0600);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0700);
    }

    // A save that fails is not only on stderr: sync() says so, and the user is told once.
    void aFailedSaveIsReported() {
        // A regular file named blocked stops the folder from being created, so every save under it
        // fails.
        QVERIFY(writeFile(m_env->path(QStringLiteral("blocked")), "a file where a folder should be"));
        StorageNotices::shared().takePending();
        Defaults defaults(m_env->path(QStringLiteral("blocked/Brimwell.conf")));
        defaults.setValue(SettingsKey::hasSeenWelcome, true);
        QVERIFY(!defaults.sync());
        // A second failing change must not add a second notice; the count below stays at one.
        defaults.setValue(SettingsKey::toolbarLocked, false);
        const QStringList told = StorageNotices::shared().takePending();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("settings")), qPrintable(told.first()));

        // Written in the background, a failure is told all the same.
        QVERIFY(writeFile(m_env->path(QStringLiteral("blocked too")), "a file where a folder should be"));
        Defaults background(m_env->path(QStringLiteral("blocked too/Brimwell.conf")));
        // No sync here: the failure comes from the background write, so pending() is polled until
        // its notice arrives.
        background.setValue(SettingsKey::wrapWidth, 60);
        QTRY_COMPARE(StorageNotices::shared().pending().size(), 1);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(DefaultsTest)
#include "tst_Defaults.moc"

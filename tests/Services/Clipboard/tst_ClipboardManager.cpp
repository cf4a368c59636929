/*
 * Tests ClipboardManager with a FakePasteboard, a PasteboardWatch, and the TestEnvironment clock
 * and defaults, against the history file at ClipboardManager::defaultFilePath. start rebuilds the
 * watch and the manager as a launch would, so the file is read at that moment. tick advances one
 * poll interval, runs queued events and waits for the manager's writer, so checks after it see
 * both the history and the file. writeHistory seeds the file through ClipboardFile::encode, and
 * describe and fileForm turn entry lists into comparable strings. The tests cover where captures
 * land, pin grouping, idle polling, retention, the file format and permissions, and unreadable
 * files.
 */
#include "FakePasteboard.h"
#include "TestEnvironment.h"

#include "Platform/JsonFile.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Services/Clipboard/ClipboardManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {
// Seconds in a day, used to build entry ages and retention boundaries.
constexpr double day = 86400.0;
}

class tst_ClipboardManager : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakePasteboard> m_pasteboard;
    std::unique_ptr<PasteboardWatch> m_watch;
    std::unique_ptr<ClipboardManager> m_manager;

    QString file() const { return ClipboardManager::defaultFilePath(); }

    ClipboardManager& start() {
        // The manager is freed before its watch is replaced, because it was built on the watch
        // that the next assignment destroys.
        m_manager.reset();
        // As at a launch: the beat counts from now.
        m_watch = std::make_unique<PasteboardWatch>(*m_pasteboard, m_env->clock());
        m_manager = std::make_unique<ClipboardManager>(*m_watch, m_env->defaults(), m_env->clock(), file());
        return *m_manager;
    }

    // One poll tick and the read it starts.
    void tick() {
        // Without processEvents the read that the poll starts would not complete, and without
        // waitUntilSaved the file could lag behind the history.
        m_env->clock().advance(ClipboardManager::pollIntervalMs);
        QCoreApplication::processEvents();
        if (m_manager)
            m_manager->waitUntilSaved();
    }

    // The file as the manager's writer left it.
    QByteArray fileBytes() const {
        // Waits first, so the bytes returned are the finished save and not a write still in
        // progress.
        if (m_manager)
            m_manager->waitUntilSaved();
        return readFile(file());
    }

    void copy(const QString& text) {
        m_pasteboard->copyText(text);
        tick();
    }

    // "a, b*, c": texts in stored order, "*" marking pinned entries; copied `age` seconds ago.
    void writeHistory(const QString& spec, double age = 60.0) {
        QList<ClipboardEntry> entries;
        for (QString item : spec.split(u',', Qt::SkipEmptyParts)) {
            item = item.trimmed();
            const bool pinned = item.endsWith(u'*');
            if (pinned)
                item.chop(1);
            entries.append({QUuid::createUuid(), item, pinned, m_env->clock().now().addSeconds(-age)});
        }
        QVERIFY(writeFile(file(), ClipboardFile::encode(entries)));
    }

    static QString describe(const QList<ClipboardEntry>& entries) {
        QStringList items;
        for (const ClipboardEntry& entry : entries)
            items.append(entry.text + (entry.pinned ? QStringLiteral("*") : QString()));
        return items.join(QStringLiteral(", "));
    }

    // What survives a trip through the file: whole seconds.
    static QStringList fileForm(const QList<ClipboardEntry>& entries) {
        QStringList items;
        for (const ClipboardEntry& entry : entries)
            items.append(QStringList{entry.id.toString(), entry.text, entry.pinned ? "pinned" : "-",
                                     ClipboardFile::formatDate(entry.copiedAt)}
                             .join(u'|'));
        return items;
    }

    QList<ClipboardEntry> stored() const {
        // An undecodable file yields an empty list here instead of failing.
        return ClipboardFile::decode(fileBytes()).value_or(QList<ClipboardEntry>{});
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_pasteboard = std::make_unique<FakePasteboard>();
    }

    void cleanup() {
        m_manager.reset();
        m_watch.reset();
        m_pasteboard.reset();
        m_env.reset();
    }

    void placement_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("stampedIndex"); // -1: nothing captured
        QTest::addColumn<bool>("written");

        // New text goes to the head of the unpinned entries, below every pinned one.
        QTest::newRow("new text heads the unpinned") << "p*, a, b"
                                                     << "c"
                                                     << "p*, c, a, b" << 1 << true;
        QTest::newRow("new text, nothing pinned") << "a, b"
                                                  << "c"
                                                  << "c, a, b" << 0 << true;
        QTest::newRow("older text moves up") << "p*, a, b"
                                             << "b"
                                             << "p*, b, a" << 1 << true;
        // Copying the text already at the head of the unpinned keeps the order but still restamps
        // it and rewrites the file.
        QTest::newRow("head of the unpinned is stamped in place") << "p*, a, b"
                                                                  << "a"
                                                                  << "p*, a, b" << 1 << true;
        // A pinned text that is copied again moves to the top of the pinned group.
        QTest::newRow("pinned text moves to the very top") << "p*, q*, a"
                                                           << "q"
                                                           << "q*, p*, a" << 0 << true;
        QTest::newRow("whitespace is kept as it is") << "a"
                                                     << "  \n"
                                                     << "  \n, a" << 0 << true;
        // Empty text is not captured and writes nothing, but text made only of whitespace is
        // captured unchanged.
        QTest::newRow("empty text is no copy") << "a"
                                               << ""
                                               << "a" << -1 << false;
        QTest::newRow("first copy ever") << ""
                                         << "hello"
                                         << "hello" << 0 << true;
    }

    void placement() {
        QFETCH(QString, before);
        QFETCH(QString, copied);
        QFETCH(QString, after);
        QFETCH(int, stampedIndex);
        QFETCH(bool, written);

        writeHistory(before);
        ClipboardManager& manager = start();
        // A snapshot taken before the copy, so the identity check below can compare ids. The file
        // is then removed so that written reflects only this copy's save.
        const QList<ClipboardEntry> initial = manager.history();
        QFile::remove(file());

        copy(copied);

        QCOMPARE(describe(manager.history()), after);
        QCOMPARE(QFileInfo::exists(file()), written);
        if (written)
            QCOMPARE(fileForm(stored()), fileForm(manager.history()));
        if (stampedIndex >= 0) {
            const ClipboardEntry& stamped = manager.history().at(stampedIndex);
            // The copied entry carries the clock's time at the capture.
            QCOMPARE(stamped.copiedAt, m_env->clock().now());
            // A text copied again keeps its identity.
            for (const ClipboardEntry& old : initial)
                if (old.text == stamped.text)
                    QCOMPARE(old.id, stamped.id);
        }
    }

    void canonicallyEqualTextsAreOneEntry() {
        ClipboardManager& manager = start();
        const QString composed = QStringLiteral("caf\u00e9");
        const QString decomposed = QStringLiteral("cafe\u0301");
        copy(composed);
        copy(QStringLiteral("other"));
        // The decomposed form is normalized-equal to the composed text copied first, so it joins
        // that entry instead of adding a third one. Only the NFC form of the head is checked,
        // since its stored form is not fixed by this test.
        copy(decomposed);
        QCOMPARE(manager.history().size(), 2);
        QCOMPARE(manager.history().first().text.normalized(QString::NormalizationForm_C), composed);
    }

    void launchBaseline() {
        m_pasteboard->copyText(QStringLiteral("there before launch"));
        ClipboardManager& manager = start();
        tick();
        tick();
        QVERIFY(manager.history().isEmpty());
        // Text already on the pasteboard at launch is taken as the baseline and is never read.
        QCOMPARE(m_pasteboard->readCount(), 0); // no change: nothing was read
        copy(QStringLiteral("after launch"));
        QCOMPARE(describe(manager.history()), QStringLiteral("after launch"));
    }

    // Idle, the poll's timer sleeps; a copy wakes it for the next beat of a 0.5 s poll from launch,
    // so copies within one beat still merge into one read.
    void anIdleClipboardWakesNothing() {
        ClipboardManager& manager = start();
        const int idleTimers = m_env->clock().activeTimerCount(); // the retention sweep
        // With a 0.5 s poll, this advances 1700 ms with nothing copied, and no poll timer wakes.
        m_env->clock().advance(3 * ClipboardManager::pollIntervalMs + 200);
        QCOMPARE(m_env->clock().activeTimerCount(), idleTimers);

        m_pasteboard->copyText(QStringLiteral("first"));
        m_pasteboard->copyText(QStringLiteral("second"));
        QCOMPARE(m_env->clock().activeTimerCount(), idleTimers + 1);
        // 1700 + 299 = 1999 ms is still before the beat at 2000 ms, so both copies wait unread.
        // The single read at 2000 ms then sees only "second".
        m_env->clock().advance(ClipboardManager::pollIntervalMs - 201);
        QCOMPARE(m_pasteboard->readCount(), 0);
        m_env->clock().advance(1); // the beat at 2.0 s
        QCoreApplication::processEvents();
        manager.waitUntilSaved();
        QCOMPARE(m_pasteboard->readCount(), 1);
        QCOMPARE(describe(manager.history()), QStringLiteral("second"));
        QCOMPARE(m_env->clock().activeTimerCount(), idleTimers);
    }

    void changesAreReadOnce() {
        start();
        copy(QStringLiteral("one"));
        tick();
        tick();
        // The two ticks after the capture see no new change, so the pasteboard is read only once.
        QCOMPARE(m_pasteboard->readCount(), 1);
    }

    void imageOnlyChangeThenText() {
        ClipboardManager& manager = start();
        // A change with no text adds no entry and writes no file, yet a later text copy is still
        // captured.
        m_pasteboard->copyImage(QImage(4, 4, QImage::Format_RGB32));
        tick();
        QVERIFY(manager.history().isEmpty());
        QVERIFY(!QFileInfo::exists(file()));
        copy(QStringLiteral("words"));
        QCOMPARE(describe(manager.history()), QStringLiteral("words"));
    }

    void secretCopyIsNotKept() {
        ClipboardManager& manager = start();
        // A copy marked as secret is neither kept in the history nor written, even after a later
        // plain copy rewrites the file.
        m_pasteboard->copySecret(QStringLiteral("hunter2"));
        tick();
        QVERIFY(manager.history().isEmpty());
        QVERIFY(!QFileInfo::exists(file()));
        copy(QStringLiteral("plain"));
        QVERIFY(!fileBytes().contains("hunter2"));
    }

    void hungOwnerIsSkippedWithoutBlocking() {
        ClipboardManager& manager = start();
        // holdReads keeps reads pending, as a pasteboard owner that does not answer would.
        m_pasteboard->holdReads = true;
        m_pasteboard->copyText(QStringLiteral("slow"));
        tick();
        m_pasteboard->copyText(QStringLiteral("slower"));
        tick();
        tick();
        // One read at a time while the owner keeps us waiting.
        QCOMPARE(m_pasteboard->pendingReadCount(), 1);
        // The pending read is delivered without an answer, and that leaves the history untouched.
        m_pasteboard->answering = false;
        m_pasteboard->deliverReads();
        QVERIFY(manager.history().isEmpty());
        // The next tick reads the latest change, now answered.
        m_pasteboard->answering = true;
        m_pasteboard->holdReads = false;
        tick();
        QCOMPARE(describe(manager.history()), QStringLiteral("slower"));
    }

    void retention_data() {
        // An invalid QVariant means the key is never set, so the default applies.
        QTest::addColumn<QVariant>("setting"); // invalid: the key is absent
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("kept");

        // Age exactly equal to the retention is kept and one second more is dropped, with 30 days
        // as the default. Zero, negative values, more than 36500 days, values beyond 32 bits and
        // int max all keep entries for ever, as these rows expect.
        QTest::newRow("7 days, exactly 7 days old") << QVariant(7) << 7 * day << true;
        QTest::newRow("7 days, one second more") << QVariant(7) << 7 * day + 1 << false;
        QTest::newRow("absent key: 30 days") << QVariant() << 30 * day << true;
        QTest::newRow("absent key: 30 days and a second") << QVariant() << 30 * day + 1 << false;
        QTest::newRow("0 keeps for ever") << QVariant(0) << 5000 * day << true;
        QTest::newRow("negative keeps for ever") << QVariant(-3) << 5000 * day << true;
        QTest::newRow("a century") << QVariant(36500) << 36500 * day + 1 << false;
        QTest::newRow("more than a century keeps for ever") << QVariant(36501) << 40000 * day << true;
        QTest::newRow("beyond 32 bits keeps for ever") << QVariant(qlonglong(1) << 40) << 40000 * day << true;
        QTest::newRow("int max seconds would overflow")
            << QVariant(std::numeric_limits<int>::max()) << 40000 * day << true;
    }

    void retention() {
        QFETCH(QVariant, setting);
        QFETCH(double, age);
        QFETCH(bool, kept);
        if (setting.isValid())
            m_env->defaults().setValue(QString::fromLatin1(SettingsKey::clipboardRetentionDays), setting);

        // At start.
        writeHistory(QStringLiteral("old, pinned*"), age);
        // The pinned entry survives every row, so expiry leaves exactly one entry.
        QCOMPARE(start().history().size(), kept ? 2 : 1);

        // At the hourly sweep, which also rewrites the file.
        writeHistory(QStringLiteral("old, pinned*"), age - 3600);
        ClipboardManager& manager = start();
        QCOMPARE(manager.history().size(), 2);
        m_env->clock().advance(ClipboardManager::sweepIntervalMs);
        QCOMPARE(manager.history().size(), kept ? 2 : 1);
        QCOMPARE(stored().size(), kept ? 2 : 1);
        QVERIFY(manager.history().last().pinned || kept);
    }

    void expiryAtTheNextNewCapture() {
        m_env->defaults().setValue(QString::fromLatin1(SettingsKey::clipboardRetentionDays), 7);
        // The entry is one second short of 7 days at start, so it is loaded. Two seconds later it
        // is past 7 days but stays until the next capture prunes it.
        writeHistory(QStringLiteral("old"), 7 * day - 1);
        ClipboardManager& manager = start();
        m_env->clock().advanceSeconds(2);
        QCOMPARE(manager.history().size(), 1); // not before anything happens
        copy(QStringLiteral("new"));
        QCOMPARE(describe(manager.history()), QStringLiteral("new"));
    }

    void shorterRetentionWaitsForTheNextCapture() {
        writeHistory(QStringLiteral("a, b"), 3 * day);
        ClipboardManager& manager = start();
        manager.setRetentionDays(1);
        QCOMPARE(manager.history().size(), 2);
        // The new setting is saved to the defaults at once, yet the entries only expire at the
        // capture below.
        QCOMPARE(m_env->reopenDefaults()->intValue(QString::fromLatin1(SettingsKey::clipboardRetentionDays)),
                 1);
        copy(QStringLiteral("c"));
        QCOMPARE(describe(manager.history()), QStringLiteral("c"));
    }

    void freshStampSurvivesRestart() {
        m_env->defaults().setValue(QString::fromLatin1(SettingsKey::clipboardRetentionDays), 7);
        writeHistory(QStringLiteral("keep me, newer"), 6 * day);
        start();
        // After the restamp, "keep me" is 2 days old at the restart while "newer" is 8 days old,
        // so only "newer" is dropped.
        copy(QStringLiteral("keep me")); // heads the unpinned group: stamped in place
        m_env->clock().advanceSeconds(2 * day);
        ClipboardManager& restarted = start();
        QCOMPARE(describe(restarted.history()), QStringLiteral("keep me"));
    }

    void pinRegroups() {
        writeHistory(QStringLiteral("p*, q*, a, b"));
        ClipboardManager& manager = start();
        // Pinning the last unpinned entry puts it at the end of the pinned group, and unpinning
        // the first pinned entry puts it at the head of the unpinned ones.
        manager.togglePin(manager.history().at(3).id); // the last unpinned
        QCOMPARE(describe(manager.history()), QStringLiteral("p*, q*, b*, a"));
        manager.togglePin(manager.history().at(0).id); // the first pinned
        QCOMPARE(describe(manager.history()), QStringLiteral("q*, b*, p, a"));
        QCOMPARE(describe(stored()), QStringLiteral("q*, b*, p, a"));
        QCOMPARE(describe(manager.sortedHistory()), QStringLiteral("q*, b*, p, a"));
        const QByteArray before = fileBytes();
        // An unknown id changes nothing, and the file bytes stay the same.
        manager.togglePin(QUuid::createUuid());
        QCOMPARE(fileBytes(), before);
    }

    void clearRemovesPinnedToo() {
        writeHistory(QStringLiteral("p*, a"));
        ClipboardManager& manager = start();
        manager.clearHistory();
        QVERIFY(manager.history().isEmpty());
        // Pinned entries are cleared too, and the file holds an empty JSON list.
        QCOMPARE(fileBytes(), QByteArray("[]"));
        // The text still on the pasteboard is not taken in again.
        tick();
        QVERIFY(manager.history().isEmpty());
    }

    void fileFormat() {
        // Half a poll before a whole second, so the capture happens at .890.
        m_env->clock().setNow(
            Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 390), Qt::UTC)));
        // The capture at .890 is written as second 07, so the file drops fractions instead of
        // rounding them.
        ClipboardManager& manager = start();
        copy(QStringLiteral("a/b \"q\"\n"));
        const QByteArray bytes = fileBytes();
        const QString id = JsonFile::uuidString(manager.history().first().id);
        QCOMPARE(id, id.toUpper());
        // The id is written in upper case, and the text's slash, quotes and newline are escaped as
        // shown.
        QCOMPARE(bytes, QByteArray("[{\"id\":\"") + id.toLatin1() +
                            "\",\"text\":\"a\\/b "
                            "\\\"q\\\"\\n\",\"pinned\":false,\"copiedAt\":\"2026-03-04T05:06:07Z\"}]");
        // The 0x7777 mask keeps only the permission bits, and the file must be readable and
        // writable by its owner alone.
        QCOMPARE(QFileInfo(file()).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadUser |
                                                               QFileDevice::WriteUser);
    }

    void fileStaysPrivate() {
        writeHistory(QStringLiteral("a"));
        // A history file that group and others can read loses those bits when the manager rewrites
        // it.
        QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
        start();
        copy(QStringLiteral("b"));
        QVERIFY(!(QFileInfo(file()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    }

    void unreadableFile_data() {
        QTest::addColumn<QByteArray>("content");
        // A file that is not JSON, an element without pinned, a date with fractional seconds, or
        // an object in place of a list all count as unreadable.
        QTest::newRow("not JSON") << QByteArray("{not json");
        QTest::newRow("an element without pinned") << QByteArray(
            R"([{"id":"A3C4E4D2-6E0B-4B9B-9C1E-1D2E3F405060","text":"x","copiedAt":"2026-01-01T00:00:00Z"}])");
        QTest::newRow("fractional seconds") << QByteArray(
            R"([{"id":"A3C4E4D2-6E0B-4B9B-9C1E-1D2E3F405060","text":"x","pinned":false,"copiedAt":"2026-01-01T00:00:00.5Z"}])");
        QTest::newRow("an object, not a list") << QByteArray("{}");
    }

    void unreadableFile() {
        QFETCH(QByteArray, content);
        QVERIFY(writeFile(file(), content));
        ClipboardManager& manager = start();
        QVERIFY(manager.history().isEmpty());
        // An unreadable file is left as it is at start. At the first save its bytes are set aside
        // unchanged in exactly one clipboard.json.unreadable- file.
        QCOMPARE(fileBytes(), content); // nothing written at start
        copy(QStringLiteral("new"));
        QCOMPARE(describe(stored()), QStringLiteral("new"));
        const QStringList kept = QDir(QFileInfo(file()).absolutePath())
                                     .entryList({QStringLiteral("clipboard.json.unreadable-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(QFileInfo(file()).absolutePath() + u'/' + kept.first()), content);
    }

    void readsItsOwnFileBack() {
        writeHistory(QStringLiteral("p*, a, b"));
        const QByteArray bytes = fileBytes();
        start();
        m_env->clock().advance(ClipboardManager::sweepIntervalMs);
        // A file written by encode loads without loss. Its bytes are unchanged after the sweep,
        // since nothing in it has expired.
        QCOMPARE(fileBytes(), bytes);
    }

    void otherKeysAreIgnoredAndOffsetsRead() {
        // A lower-case id is accepted and the extra key is ignored. The +02:00 offset is read as
        // the same instant, which the Z form shows two hours earlier.
        QVERIFY(writeFile(
            file(),
            R"([{"id":"a3c4e4d2-6e0b-4b9b-9c1e-1d2e3f405060","text":"x","pinned":true,"copiedAt":"2026-01-01T02:00:00+02:00","extra":1}])"));
        // A retention of 0 keeps for ever, so the old date does not remove the entry.
        m_env->defaults().setValue(QString::fromLatin1(SettingsKey::clipboardRetentionDays), 0);
        ClipboardManager& manager = start();
        QCOMPARE(manager.history().size(), 1);
        QCOMPARE(ClipboardFile::formatDate(manager.history().first().copiedAt),
                 QStringLiteral("2026-01-01T00:00:00Z"));
    }

    void memoryOnlyWithoutAFile() {
        PasteboardWatch watch(*m_pasteboard, m_env->clock());
        // An empty path keeps the history in memory only, and capture still works.
        ClipboardManager manager(watch, m_env->defaults(), m_env->clock(), QString());
        m_pasteboard->copyText(QStringLiteral("kept in memory"));
        m_env->clock().advance(ClipboardManager::pollIntervalMs);
        QCoreApplication::processEvents();
        QCOMPARE(manager.history().size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_ClipboardManager)
#include "tst_ClipboardManager.moc"

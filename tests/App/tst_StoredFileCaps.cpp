/*
 * Drives the real clipboard manager, to-do store and settings to their largest content, destroys
 * each one and reopens it on the same file, then checks that the re-encoded content matches byte
 * for byte. Clipboard rows feed copies through a FakePasteboard and the environment's clock, so
 * each copy needs the clock advanced by a poll interval and pending events processed before the
 * manager sees it. Each row then checks that the file is not empty, that nothing was set aside as
 * unreadable and, for copies too large to keep, that a storage notice names the size.
 */
#include "FakePasteboard.h"
#include "TestEnvironment.h"

#include "Features/Todo/TodoStore.h"
#include "Platform/JsonFile.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Platform/StorageNotices.h"
#include "Services/Clipboard/ClipboardManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

// Every file is read back only up to its size cap, so nothing Brimwell writes may pass it: each
// row fills one file with the largest content Brimwell writes there and reads it back as the next
// launch would.
namespace {

// Picks the file a row fills and how; the switch in the test maps each value to one store.
enum class Content {
    clipboardAtEntryLimit,
    clipboardWithTextTooLarge,
    clipboardWithTextCostlyInTheFile,
    clipboardMostlyPinned,
    todosAtTextLimit,
    todosCutInsideASurrogatePair,
    settingsAtLongestValues,
};

// n characters of the costliest kind for the file: each is written as a six-byte JSON escape.
QString costliestText(qsizetype n, int variant) {
    // Every character after the first 16 is 0x01; the first 16 hold the variant zero-padded, so
    // variant 3 gives "0000000000000003" and each call's text differs.
    QString text(n, QChar(0x01));
    text.replace(0, 16, QStringLiteral("%1").arg(variant, 16, 10, QChar(u'0')));
    return text;
}

QString largestPath() {
    // PATH_MAX, the longest path the system accepts, made of names of 255 bytes.
    QString path;
    // Each pass adds 256 characters; after 15 names the path is 3840 long and 3840 + 256 is not
    // below 4095, so the loop stops there.
    while (path.size() + 256 < 4095)
        path += u'/' + QString(255, QChar(u'n'));
    return path;
}

} // namespace

// Needed so Content can be a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Content)

class tst_StoredFileCaps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gets a fresh environment, so files from one row never reach the next.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void largestContentReadsBackWhole_data() {
        QTest::addColumn<Content>("content");
        QTest::addColumn<QString>("notice");
        QTest::newRow("clipboard.json: copies at the entry limit, past the history's budget")
            << Content::clipboardAtEntryLimit << QString();
        QTest::newRow("clipboard.json: a copied text too large to keep")
            << Content::clipboardWithTextTooLarge
            << QStringLiteral("The copied text (3 MB) is still on the clipboard, but too large for the "
                              "clipboard history");
        // Under the limit in characters, past it in the file: each is written as \u0001.
        QTest::newRow("clipboard.json: 400,000 characters of 2.4 MB in the file")
            << Content::clipboardWithTextCostlyInTheFile
            << QStringLiteral("The copied text (400 kB) is still on the clipboard, but too large for the "
                              "clipboard history");
        QTest::newRow("clipboard.json: more than 22 MB of pinned copies")
            << Content::clipboardMostlyPinned << QString();
        QTest::newRow("todos.json: tasks with more than the longest text")
            << Content::todosAtTextLimit << QString();
        QTest::newRow("todos.json: a task cut inside a surrogate pair")
            << Content::todosCutInsideASurrogatePair << QString();
        QTest::newRow("Brimwell.conf: every setting at its longest")
            << Content::settingsAtLongestValues << QString();
    }

    void largestContentReadsBackWhole() {
        QFETCH(Content, content);
        QFETCH(QString, notice);
        StorageNotices& notices = StorageNotices::shared();
        // Drains notices left by earlier rows, so the check at the end sees only this row's.
        notices.takePending();
        QString path;
        QByteArray written;
        QByteArray readBack;
        switch (content) {
        case Content::clipboardAtEntryLimit:
        case Content::clipboardWithTextTooLarge:
        case Content::clipboardWithTextCostlyInTheFile:
        case Content::clipboardMostlyPinned: {
            path = ClipboardManager::defaultFilePath();
            FakePasteboard pasteboard;
            PasteboardWatch watch(pasteboard, m_env->clock());
            auto manager = std::make_unique<ClipboardManager>(watch, m_env->defaults(), m_env->clock(), path);
            const auto copy = [&](const QString& text) {
                pasteboard.copyText(text);
                m_env->clock().advance(ClipboardManager::pollIntervalMs);
                QCoreApplication::processEvents();
            };
            // The most characters whose entry stays within the limit.
            const qsizetype longest = (ClipboardManager::largestEntrySize - 128) / 6;
            // 12 pinned copies of 2 MB each take 24 MB, past the history's budget.
            const int pins = content == Content::clipboardMostlyPinned ? 12 : 2;
            for (int i = 0; i < pins; ++i) {
                copy(costliestText(longest, i));
                manager->togglePin(manager->history().at(i).id); // the newest, after those pinned
            }
            // Sixteen unpinned copies on top of the pins push the history to its entry limit; the
            // other rows need only one.
            const int copies =
                content == Content::clipboardAtEntryLimit || content == Content::clipboardMostlyPinned ? 16
                                                                                                       : 1;
            for (int i = 0; i < copies; ++i)
                copy(costliestText(longest, pins + i));
            // Taken before the oversized copy, so the size check below shows that copy was refused
            // rather than kept.
            const QList<ClipboardEntry> kept = manager->history();
            if (content == Content::clipboardWithTextTooLarge)
                copy(QString(3'000'000, QChar(u'x')));
            if (content == Content::clipboardWithTextCostlyInTheFile)
                copy(QString(400'000, QChar(0x01)));
            QCOMPARE(manager->history().size(), kept.size());
            // The file must hold the last change before the manager is destroyed and reopened.
            manager->waitUntilSaved();
            written = ClipboardFile::encode(manager->history());
            QCOMPARE(
                std::count_if(kept.cbegin(), kept.cend(), [](const ClipboardEntry& e) { return e.pinned; }),
                pins);
            // The first manager is gone before the second reads the file, as at a new launch.
            manager.reset();
            ClipboardManager reopened(watch, m_env->defaults(), m_env->clock(), path);
            readBack = ClipboardFile::encode(reopened.history());
            // An empty history on both sides would compare equal, so a file that read back as
            // nothing still fails here.
            QVERIFY(!reopened.history().isEmpty());
            break;
        }
        case Content::todosAtTextLimit:
        case Content::todosCutInsideASurrogatePair: {
            path = m_env->path(QStringLiteral("todos.json"));
            auto store = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), path});
            const bool surrogates = content == Content::todosCutInsideASurrogatePair;
            // 160 tasks each longer than the limit make the to-do file as large as tasks can make
            // it.
            for (int i = 0; i < 160; ++i) {
                QString text = costliestText(TodoStore::longestText + 1000, i);
                // The character of two code units begins at the last unit kept.
                if (surrogates)
                    text.replace(TodoStore::longestText - 1, 2, QStringLiteral("\U0001F600"));
                store->add(text);
            }
            QVERIFY(store->save());
            const QString first = store->items().first().text;
            // A cut at longestText would leave a lone high surrogate at the end, so the store
            // drops that unit too and keeps longestText - 1 characters.
            QCOMPARE(first.size(), surrogates ? TodoStore::longestText - 1 : TodoStore::longestText);
            QVERIFY(!first.back().isSurrogate());
            written = TodoStore::encode(store->items());
            store.reset();
            TodoStore reopened(TodoStore::Dependencies{m_env->clock(), path});
            readBack = TodoStore::encode(reopened.items());
            QCOMPARE(reopened.items().size(), 160);
            break;
        }
        case Content::settingsAtLongestValues: {
            Defaults& defaults = m_env->defaults();
            path = defaults.filePath();
            const QStringList keys = {
                QString::fromLatin1(SettingsKey::notesStoragePath),
                QString::fromLatin1(SettingsKey::editingNoteId),
                QString::fromLatin1(SettingsKey::overlayFrame),
                QString::fromLatin1(SettingsKey::shortcutNewNote),
                QString::fromLatin1(SettingsKey::shortcutClipboardHistory),
                QString::fromLatin1(SettingsKey::shortcutTodo),
                QString::fromLatin1(SettingsKey::shortcutVoiceNote),
                QString::fromLatin1(SettingsKey::shortcutScreenshots),
            };
            for (const QString& key : keys)
                defaults.setValue(key, key == keys.first() ? largestPath() : QString(256, QChar(0x01)));
            for (const char* key : {SettingsKey::clipboardRetentionDays, SettingsKey::screenshotMaxCount})
                defaults.setValue(QString::fromLatin1(key), std::numeric_limits<int>::min());
            QVERIFY(defaults.sync());
            // A second Defaults on the same file reads what sync() wrote, while the first keeps
            // its values in memory for comparison.
            const std::unique_ptr<Defaults> reopened = m_env->reopenDefaults();
            for (const QString& key : keys) {
                written += defaults.stringValue(key).toUtf8();
                readBack += reopened->stringValue(key).toUtf8();
            }
            break;
        }
        }
        QVERIFY(QFileInfo(path).size() > 0);
        // Comparing sizes first gives a readable failure when the read-back is cut short.
        QCOMPARE(readBack.size(), written.size());
        QVERIFY(readBack == written);
        // Nothing was kept aside as unreadable.
        QCOMPARE(QDir(QFileInfo(path).absolutePath())
                     .entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")}, QDir::Files),
                 QStringList());
        // Rows without an expected notice skip this check; on failure the message lists every
        // pending notice.
        if (!notice.isEmpty())
            QVERIFY2(notices.pending().contains(notice), qPrintable(notices.pending().join(u'\n')));
    }

private:
    // Reset for each row by init() and cleanup().
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(tst_StoredFileCaps)
#include "tst_StoredFileCaps.moc"

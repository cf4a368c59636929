#include "FakePasteboard.h"
#include "TestEnvironment.h"

#include "Features/Todo/TodoStore.h"
#include "Platform/JsonFile.h"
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

enum class Content {
    clipboardAtEntryLimit,
    clipboardWithTextTooLarge,
    todosAtTextLimit,
    settingsAtLongestValues,
};

// n characters of the costliest kind for the file: each is written as a six-byte JSON escape.
QString costliestText(qsizetype n, int variant) {
    QString text(n, QChar(0x01));
    text.replace(0, 16, QStringLiteral("%1").arg(variant, 16, 10, QChar(u'0')));
    return text;
}

QString largestPath() {
    // PATH_MAX, the longest path the system accepts, made of names of 255 bytes.
    QString path;
    while (path.size() + 256 < 4095)
        path += u'/' + QString(255, QChar(u'n'));
    return path;
}

} // namespace

Q_DECLARE_METATYPE(Content)

class tst_StoredFileCaps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void largestContentReadsBackWhole_data() {
        QTest::addColumn<Content>("content");
        QTest::addColumn<QString>("notice");
        QTest::newRow("clipboard.json: copies at the entry limit, past the history's budget")
            << Content::clipboardAtEntryLimit << QString();
        QTest::newRow("clipboard.json: a copied text too large to keep")
            << Content::clipboardWithTextTooLarge << QStringLiteral("Too large to keep: 3 MB");
        QTest::newRow("todos.json: tasks with more than the longest text")
            << Content::todosAtTextLimit << QString();
        QTest::newRow("Brimwell.conf: every setting at its longest")
            << Content::settingsAtLongestValues << QString();
    }

    void largestContentReadsBackWhole() {
        QFETCH(Content, content);
        QFETCH(QString, notice);
        StorageNotices& notices = StorageNotices::shared();
        notices.takePending();
        QString path;
        QByteArray written;
        QByteArray readBack;
        switch (content) {
        case Content::clipboardAtEntryLimit:
        case Content::clipboardWithTextTooLarge: {
            path = ClipboardManager::defaultFilePath();
            FakePasteboard pasteboard;
            auto manager =
                std::make_unique<ClipboardManager>(pasteboard, m_env->defaults(), m_env->clock(), path);
            const auto copy = [&](const QString& text) {
                pasteboard.copyText(text);
                m_env->clock().advance(ClipboardManager::pollIntervalMs);
                QCoreApplication::processEvents();
            };
            // The most characters whose entry stays within the limit.
            const qsizetype longest = (ClipboardManager::largestEntrySize - 128) / 6;
            copy(costliestText(longest, 0));
            copy(costliestText(longest, 1));
            manager->togglePin(manager->history().at(0).id);
            manager->togglePin(manager->history().at(1).id);
            const int copies = content == Content::clipboardAtEntryLimit ? 16 : 1;
            for (int i = 0; i < copies; ++i)
                copy(costliestText(longest, 2 + i));
            const QList<ClipboardEntry> kept = manager->history();
            if (content == Content::clipboardWithTextTooLarge)
                copy(QString(3'000'000, QChar(u'x')));
            QCOMPARE(manager->history().size(), kept.size());
            manager->waitUntilSaved();
            written = ClipboardFile::encode(manager->history());
            QCOMPARE(
                std::count_if(kept.cbegin(), kept.cend(), [](const ClipboardEntry& e) { return e.pinned; }),
                2);
            manager.reset();
            ClipboardManager reopened(pasteboard, m_env->defaults(), m_env->clock(), path);
            readBack = ClipboardFile::encode(reopened.history());
            QVERIFY(!reopened.history().isEmpty());
            break;
        }
        case Content::todosAtTextLimit: {
            path = m_env->path(QStringLiteral("todos.json"));
            auto store = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), path});
            for (int i = 0; i < 160; ++i)
                store->add(costliestText(TodoStore::longestText + 1000, i));
            QVERIFY(store->save());
            QCOMPARE(store->items().first().text.size(), TodoStore::longestText);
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
            const std::unique_ptr<Defaults> reopened = m_env->reopenDefaults();
            for (const QString& key : keys) {
                written += defaults.stringValue(key).toUtf8();
                readBack += reopened->stringValue(key).toUtf8();
            }
            break;
        }
        }
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(readBack.size(), written.size());
        QVERIFY(readBack == written);
        // Nothing was kept aside as unreadable.
        QCOMPARE(QDir(QFileInfo(path).absolutePath())
                     .entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")}, QDir::Files),
                 QStringList());
        if (!notice.isEmpty())
            QVERIFY2(notices.pending().contains(notice), qPrintable(notices.pending().join(u'\n')));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(tst_StoredFileCaps)
#include "tst_StoredFileCaps.moc"

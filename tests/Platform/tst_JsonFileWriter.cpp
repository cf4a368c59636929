/*
 * Tests JsonFileWriter, which takes a JsonFile and writes the bytes that each queued callback
 * produces, with waitUntilWritten reporting whether the writes succeeded. The first test queues
 * many writes, checks that the last one is on disk, and checks that destroying the writer
 * completes a write still pending. The second checks that a file marked undecodable is kept aside
 * before being overwritten, and that a failed replacement makes waitUntilWritten return false.
 */
#include "TestEnvironment.h"

#include "Platform/JsonFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTest>

class JsonFileWriterTest : public QObject {
    Q_OBJECT

private:
    // Each test function gets a fresh environment through init and cleanup.
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void theLastWriteAskedForIsOnDisk() {
        const QString path = m_env->path(QStringLiteral("Documents/Brimwell/list.json"));
        {
            JsonFileWriter writer{JsonFile(path)};
            for (int i = 0; i < 200; ++i) {
                writer.write([i] { return QByteArray::number(i); }, m_env->clock().now());
            }
            // After 200 queued writes, the content "199" shows that the last request wins.
            QVERIFY(writer.waitUntilWritten());
            QCOMPARE(readFile(path), QByteArray("199"));

            writer.write([] { return QByteArray("[]"); }, m_env->clock().now());
        } // going, the writer finishes what waits
        QCOMPARE(readFile(path), QByteArray("[]"));
    }

    void anUnreadableOriginalIsKeptAsideAndFailuresAreReported() {
        const QString folder = m_env->path(QStringLiteral("Documents/Brimwell"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/list.json");
        QVERIFY(writeFile(path, "not json"));
        JsonFile file(path);
        file.markUndecodable();
        JsonFileWriter writer(std::move(file));
        writer.write([] { return QByteArray("[1]"); }, m_env->clock().now());
        QVERIFY(writer.waitUntilWritten());
        QCOMPARE(readFile(path), QByteArray("[1]"));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("list.json.unreadable-*")}, QDir::Files).size(), 1);

        // A folder in the file's place cannot be replaced: the write says so.
        const QString blocked = folder + QStringLiteral("/blocked.json");
        // A folder holding a child at the file's path cannot be replaced by a file.
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
        JsonFileWriter failing{JsonFile(blocked)};
        failing.write([] { return QByteArray("[]"); }, m_env->clock().now());
        QVERIFY(!failing.waitUntilWritten());
    }
};

QTEST_MAIN(JsonFileWriterTest)
#include "tst_JsonFileWriter.moc"

#include "TestEnvironment.h"

#include "Platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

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

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(JsonFileTest)
#include "tst_JsonFile.moc"

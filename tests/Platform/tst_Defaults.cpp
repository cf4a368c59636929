#include "TestEnvironment.h"

#include "Platform/SettingsKeys.h"

#include <QSignalSpy>
#include <QTest>

class DefaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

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
        QSignalSpy changed(&defaults, &Defaults::changed);
        defaults.setValue(SettingsKey::toolbarLocked, false);
        defaults.setValue(SettingsKey::glassOpacity, 0.35);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("toolbarLocked"));

        auto reopened = m_env->reopenDefaults();
        QCOMPARE(reopened->boolValue(SettingsKey::toolbarLocked, true), false);
        QCOMPARE(reopened->doubleValue(SettingsKey::glassOpacity), 0.35);

        defaults.remove(SettingsKey::toolbarLocked);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(defaults.boolValue(SettingsKey::toolbarLocked), true);
    }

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
        QVERIFY(reopened->containsStored(SettingsKey::currentDraft));
        QCOMPARE(reopened->stringValue(SettingsKey::currentDraft), text);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(DefaultsTest)
#include "tst_Defaults.moc"

/*
 * Tests ColorScheme, which takes the appearance mode from the settings defaults and asks a desktop
 * callback whether the desktop is dark. The data test crosses stored values with both desktop
 * schemes. The second test checks when the callback is called and when changed() fires. Each test
 * gets a fresh TestEnvironment, so values stored by one row never reach the next.
 */
#include "TestEnvironment.h"

#include "Platform/SettingsKeys.h"
#include "Views/Style/ColorScheme.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(AppearanceMode)

// Dark or light for the whole overlay: the stored mode, and the desktop's scheme for system.
class ColorSchemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new environment before every row, and a reset after it, keeps one row's stored mode out of
    // the next row's reading.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // Nine rows, each run with the desktop dark and light, make eighteen cases.
    void answersTheStoredModeAndTheDesktop_data() {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<AppearanceMode>("mode");
        QTest::addColumn<bool>("dark");

        struct Row {
            const char* name;
            bool registered;
            QVariant stored;
            AppearanceMode mode;
        };
        // Only the exact lowercase names pick their mode; "sepia", "Dark", an empty string and a
        // number all read as system. With nothing stored the mode is dark, whether or not the
        // registered defaults were loaded.
        const QList<Row> rows{
            {"light", true, QStringLiteral("light"), AppearanceMode::light},
            {"dark", true, QStringLiteral("dark"), AppearanceMode::dark},
            {"system", true, QStringLiteral("system"), AppearanceMode::system},
            {"unknown", true, QStringLiteral("sepia"), AppearanceMode::system},
            {"another case", true, QStringLiteral("Dark"), AppearanceMode::system},
            {"empty", true, QString(), AppearanceMode::system},
            {"a number", true, 1, AppearanceMode::system},
            {"nothing stored", true, QVariant(), AppearanceMode::dark},
            {"nothing stored or registered", false, QVariant(), AppearanceMode::dark},
        };
        for (const Row& row : rows) {
            for (const bool desktopDark : {true, false}) {
                // System follows the desktop; any other mode is dark only when it is dark. For
                // example, "sepia" with a dark desktop expects true, and "light" with a dark
                // desktop expects false.
                const bool dark =
                    row.mode == AppearanceMode::system ? desktopDark : row.mode == AppearanceMode::dark;
                // Names such as "unknown, desktop dark" keep the two rows from one Row apart.
                QTest::addRow("%s, desktop %s", row.name, desktopDark ? "dark" : "light")
                    << row.registered << row.stored << desktopDark << row.mode << dark;
            }
        }
    }
    void answersTheStoredModeAndTheDesktop() {
        QFETCH(bool, registered);
        QFETCH(QVariant, stored);
        QFETCH(bool, desktopDark);
        QFETCH(AppearanceMode, mode);
        QFETCH(bool, dark);
        // The defaults are registered before any value is stored, so the last row reads a store
        // with neither.
        if (registered)
            m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        if (stored.isValid())
            m_env->defaults().setValue(SettingsKey::appearanceMode, stored);
        // The callback captures desktopDark by value, so this scheme sees one fixed desktop.
        const ColorScheme scheme(m_env->defaults(), [desktopDark] { return desktopDark; });
        QCOMPARE(scheme.mode(), mode);
        QCOMPARE(scheme.isDark(), dark);
        // forcedDark() must agree with AppearanceModes::forcedDarkMode for the expected mode.
        QCOMPARE(scheme.forcedDark(), AppearanceModes::forcedDarkMode(mode));
    }

    // The desktop is asked once for each showing, so every page of one showing agrees; a mode the
    // settings page stores is answered at once and announced.
    void aNewModeIsAnsweredAtOnceTheDesktopAtTheNextShowing() {
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_env->defaults().setValue(SettingsKey::appearanceMode, QStringLiteral("system"));
        bool desktopDark = false;
        int asked = 0;
        // The callback counts its calls; building the scheme calls it once, as the check below
        // shows.
        ColorScheme scheme(m_env->defaults(), [&] {
            ++asked;
            return desktopDark;
        });
        QSignalSpy changed(&scheme, &ColorScheme::changed);
        QCOMPARE(asked, 1);
        QVERIFY(!scheme.isDark());

        // A desktop change alone is not seen until resolve(), which asks again and raises the
        // count to 2.
        desktopDark = true;
        QVERIFY(!scheme.isDark());
        QCOMPARE(asked, 1);
        scheme.resolve();
        QVERIFY(scheme.isDark());
        QCOMPARE(asked, 2);

        // A stored mode takes effect at once and emits changed() once, without asking the desktop.
        m_env->defaults().setValue(SettingsKey::appearanceMode, QStringLiteral("light"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!scheme.isDark());
        // A write to another key does not emit changed().
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.5);
        QCOMPARE(changed.size(), 1);
        // Removing the key emits changed() and falls back to dark, as in the nothing-stored rows;
        // the desktop count stays at 2.
        m_env->defaults().remove(SettingsKey::appearanceMode);
        QCOMPARE(changed.size(), 2);
        QVERIFY(scheme.isDark());
        QCOMPARE(asked, 2);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(ColorSchemeTest)
#include "tst_ColorScheme.moc"

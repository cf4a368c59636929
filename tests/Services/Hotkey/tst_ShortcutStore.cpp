/*
 * Exercises ShortcutStore over a fresh TestEnvironment for each test function and data row. Every
 * known name starts unset and has a Ctrl+Alt fallback. Shortcuts set through the store are written
 * to the settings as text and read back by a new store over reopened defaults. Values written
 * straight into the settings are announced through shortcutChanged just like the store's own
 * writes. Unreadable stored values read as no shortcut and are left as stored, and unknown names
 * are refused without a signal.
 */
#include "TestEnvironment.h"

#include "Platform/SettingsKeys.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QSignalSpy>
#include <QTest>

class ShortcutStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new environment per test keeps settings written by one test out of the next.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void namesStartEmptyAndHaveCtrlAltFallbacks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("newNote") << "newNote"
                                 << "Ctrl+Alt+N";
        QTest::newRow("clipboardHistory") << "clipboardHistory"
                                          << "Ctrl+Alt+C";
        QTest::newRow("todo") << "todo"
                              << "Ctrl+Alt+T";
        QTest::newRow("voiceNote") << "voiceNote"
                                   << "Ctrl+Alt+V";
        QTest::newRow("screenshots") << "screenshots"
                                     << "Ctrl+Alt+S";
    }
    void namesStartEmptyAndHaveCtrlAltFallbacks() {
        QFETCH(QString, name);
        QFETCH(QString, fallback);
        ShortcutStore store(m_env->defaults());
        QVERIFY(ShortcutStore::isKnownName(name));
        // The fallback is not applied to the stored value: shortcut() stays nullopt and only the
        // static fallback() gives the Ctrl+Alt chord.
        QCOMPARE(store.shortcut(name), std::nullopt);
        QCOMPARE(ShortcutStore::toText(ShortcutStore::fallback(name)), fallback);
    }

    void storedShortcutsSurviveARestartAsText() {
        ShortcutStore store(m_env->defaults());
        QSignalSpy changed(&store, &ShortcutStore::shortcutChanged);
        const QKeyCombination chord(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F5);
        store.setShortcut(ShortcutName::todo, chord);
        // One set gives exactly one signal, whose first argument is the name as a string.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("todo"));

        // A second settings object over the same stored data, as after a restart; the chord must
        // be stored as its portable text, Ctrl+Shift+F5.
        auto reopened = m_env->reopenDefaults();
        QCOMPARE(reopened->stringValue(SettingsKey::shortcutTodo), QStringLiteral("Ctrl+Shift+F5"));
        ShortcutStore again(*reopened);
        QCOMPARE(again.shortcut(ShortcutName::todo), chord);
        // Setting one name leaves every other name unset.
        QCOMPARE(again.shortcut(ShortcutName::newNote), std::nullopt);

        // Removal is announced too, as the second signal on the spy.
        store.removeShortcut(ShortcutName::todo);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(store.shortcut(ShortcutName::todo), std::nullopt);
    }

    void announcesChangesMadeThroughTheSettingsToo() {
        ShortcutStore store(m_env->defaults());
        QSignalSpy changed(&store, &ShortcutStore::shortcutChanged);
        // Only the shortcut key must signal; the unrelated glassOpacity write that follows must
        // not, so the count stays at one.
        m_env->defaults().setValue(SettingsKey::shortcutVoiceNote, QStringLiteral("Meta+Space"));
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("voiceNote"));
        QCOMPARE(store.shortcut(ShortcutName::voiceNote), QKeyCombination(Qt::MetaModifier, Qt::Key_Space));
    }

    void unreadableValuesReadAsNone_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("garbage") << "not a shortcut at all";
        // The store holds a single key combination, so a two-chord sequence reads as no shortcut.
        QTest::newRow("two chords") << "Ctrl+Alt+N, Ctrl+X";
        // Modifiers without a key are not a combination either.
        QTest::newRow("modifiers only") << "Ctrl+Alt";
        QTest::newRow("empty") << "";
    }
    void unreadableValuesReadAsNone() {
        QFETCH(QString, stored);
        // The bad value is stored before the store is built, so it is read at construction.
        m_env->defaults().setValue(SettingsKey::shortcutNewNote, stored);
        ShortcutStore store(m_env->defaults());
        QCOMPARE(store.shortcut(ShortcutName::newNote), std::nullopt);
        // Reading never rewrites what the user has.
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::shortcutNewNote), stored);
    }

    void unknownNamesAreIgnored() {
        ShortcutStore store(m_env->defaults());
        QSignalSpy changed(&store, &ShortcutStore::shortcutChanged);
        // An unknown name is refused even with a valid chord: nothing is stored and nothing is
        // announced.
        store.setShortcut(QStringLiteral("launchRockets"), ShortcutStore::fallback(ShortcutName::todo));
        QCOMPARE(store.shortcut(QStringLiteral("launchRockets")), std::nullopt);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!ShortcutStore::isKnownName(QStringLiteral("launchRockets")));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(ShortcutStoreTest)
#include "tst_ShortcutStore.moc"

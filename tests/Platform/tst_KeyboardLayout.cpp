/*
 * Checks how a keyboard layout, built from group names and optional per-group variants, maps
 * between Qt keys and physical keys named by their XKB names. Each test builds a layout with
 * fromNames and queries it. keyCodes finds the keys that carry a Qt key for an active group,
 * keyCode finds a key by its name, latinKey gives the Latin key a physical key stands for on a
 * group, and isLatinGroup tells whether a group has Latin letters. Keycodes are turned back into
 * XKB names through keyName, so expectations read as key names. Every test needs the system's XKB
 * data to have the us, de, fr, ru, gr and il layouts.
 */
#include "Platform/X11/KeyboardLayout.h"

#include <QtTest>

// Which physical keys a shortcut's key is on, for layouts compiled from the system's XKB data as an
// X server compiles them: keys named by their XKB names (AB06 is where a US keyboard has N).
class KeyboardLayoutTest : public QObject {
    Q_OBJECT

private:
    // Keeps the order of the codes; an empty code list gives an empty list, which is how a row
    // that expects no key compares equal to {}.
    static QStringList names(const KeyboardLayout& layout, const QList<quint32>& codes) {
        QStringList result;
        for (quint32 code : codes)
            result.append(layout.keyName(code));
        return result;
    }

private Q_SLOTS:
    // If the system data lacks a layout, this test fails by name, while an unknown name must give
    // an empty layout rather than a fallback.
    void theDataHasTheLayouts() {
        for (const char* name : {"us", "de", "fr", "ru", "gr", "il"})
            QVERIFY2(!KeyboardLayout::fromNames(QLatin1String(name)).isEmpty(), name);
        QVERIFY(KeyboardLayout::fromNames(QStringLiteral("no-such-layout")).isEmpty());
    }

    void latinGroups() {
        // Groups are indexed in the order named: 0 is us, 1 ru, 2 gr, 3 de; index 4, past the last
        // group, reads as not Latin instead of failing.
        const KeyboardLayout layout = KeyboardLayout::fromNames(QStringLiteral("us,ru,gr,de"));
        QCOMPARE(layout.groupCount(), 4);
        QVERIFY(layout.isLatinGroup(0));
        QVERIFY(!layout.isLatinGroup(1));
        QVERIFY(!layout.isLatinGroup(2));
        QVERIFY(layout.isLatinGroup(3));
        QVERIFY(!layout.isLatinGroup(4));
    }

    // A key is found in the active group, else in the first group that has it, else where a US
    // keyboard has it; a key none has has no key.
    void keysOfAShortcutsKey_data() {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<QString>("variants");
        QTest::addColumn<int>("activeGroup");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("keys");

        // Variants are comma-separated per group like the layouts, so ",dvorak" leaves the first
        // group plain and puts the variant on the second.
        const auto row = [](const char* name, const char* layouts, const char* variants, int group, int key,
                            QStringList keys) {
            QTest::newRow(name) << QString::fromLatin1(layouts) << QString::fromLatin1(variants) << group
                                << key << keys;
        };
        row("us N", "us", "", 0, Qt::Key_N, {"AB06"});
        row("us Return", "us", "", 0, Qt::Key_Return, {"RTRN"});
        row("us /", "us", "", 0, Qt::Key_Slash, {"AB10"});
        row("de N", "de", "", 0, Qt::Key_N, {"AB06"});
        row("de Y is where US has Z", "de", "", 0, Qt::Key_Y, {"AB01"});
        row("de / on Shift+7", "de", "", 0, Qt::Key_Slash, {"AE07"});
        row("de Ü", "de", "", 0, Qt::Key_Udiaeresis, {"AD11"});
        row("fr A is where US has Q", "fr", "", 0, Qt::Key_A, {"AD01"});
        row("fr N", "fr", "", 0, Qt::Key_N, {"AB06"});
        row("dvorak N", "us", "dvorak", 0, Qt::Key_N, {"AC09"});
        row("dvorak /", "us", "dvorak", 0, Qt::Key_Slash, {"AD11"});
        row("ru N where US has it", "ru", "", 0, Qt::Key_N, {"AB06"});
        row("ru C where US has it", "ru", "", 0, Qt::Key_C, {"AB03"});
        row("ru Return", "ru", "", 0, Qt::Key_Return, {"RTRN"});
        row("ru F5", "ru", "", 0, Qt::Key_F5, {"FK05"});
        row("ru Te", "ru", "", 0, 0x0422, {"AB06"});
        row("gr N where US has it", "gr", "", 0, Qt::Key_N, {"AB06"});
        row("il N where US has it", "il", "", 0, Qt::Key_N, {"AB06"});
        row("us,ru on us: N", "us,ru", "", 0, Qt::Key_N, {"AB06"});
        // The active ru group has no N, so the first group that has it, us, answers.
        row("us,ru on ru: N of the us group", "us,ru", "", 1, Qt::Key_N, {"AB06"});
        row("ru,us on ru: N of the us group", "ru,us", "", 0, Qt::Key_N, {"AB06"});
        // The second group is us with the dvorak variant, so N comes from Dvorak's AC09, not the
        // US fallback AB06.
        row("ru,dvorak on ru: N of the dvorak group", "ru,us", ",dvorak", 0, Qt::Key_N, {"AC09"});
        // Both groups have Y; the active group wins, giving AD06 on us and AB01 on de in the next
        // row.
        row("us,de on us: Y", "us,de", "", 0, Qt::Key_Y, {"AD06"});
        row("us,de on de: Y", "us,de", "", 1, Qt::Key_Y, {"AB01"});
        // No group and no US fallback carries this key, so the list is empty.
        row("us: Te nowhere", "us", "", 0, 0x0422, {});
        row("us: Ü nowhere", "us", "", 0, Qt::Key_Udiaeresis, {});
    }
    void keysOfAShortcutsKey() {
        QFETCH(QString, layouts);
        QFETCH(QString, variants);
        QFETCH(int, activeGroup);
        QFETCH(int, key);
        QFETCH(QStringList, keys);

        const KeyboardLayout layout = KeyboardLayout::fromNames(layouts, variants);
        QVERIFY(!layout.isEmpty());
        // The Qt key is turned into a keysym first, and the codes found are compared as XKB names.
        QCOMPARE(names(layout, layout.keyCodes(KeyboardLayout::keysymForQtKey(Qt::Key(key)), activeGroup)),
                 keys);
    }

    // A chord typed on a group without Latin letters means its physical key's Latin key.
    void latinKeyOfAPhysicalKey_data() {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<int>("latin"); // 0: none

        const auto row = [](const char* name, const char* layouts, int group, const char* key, int latin) {
            QTest::newRow(name) << QString::fromLatin1(layouts) << group << QString::fromLatin1(key) << latin;
        };
        row("ru: the . key is /", "ru", 0, "AB10", Qt::Key_Slash);
        row("ru: Es is C", "ru", 0, "AB03", Qt::Key_C);
        row("ru: Be is ,", "ru", 0, "AB08", Qt::Key_Comma);
        row("ru: Return stays", "ru", 0, "RTRN", 0);
        row("ru: F5 stays", "ru", 0, "FK05", 0);
        row("us,ru on ru: the . key is / of us", "us,ru", 1, "AB10", Qt::Key_Slash);
        row("us,ru on ru: Es is C of us", "us,ru", 1, "AB03", Qt::Key_C);
        // The us group already has Latin letters, so latinKey gives nothing and the chord stays as
        // typed.
        row("us,ru on us: as typed", "us,ru", 0, "AB10", 0);
        // With a Latin group other than us present, the Latin key comes from that group: AB01
        // gives Y and AB10 gives minus from de.
        row("ru,de on ru: Ya is Y of de", "ru,de", 0, "AB01", Qt::Key_Y);
        row("ru,de on ru: the . key is - of de", "ru,de", 0, "AB10", Qt::Key_Minus);
        row("gr: Nu is N", "gr", 0, "AB06", Qt::Key_N);
        row("il: Bet is C", "il", 0, "AB03", Qt::Key_C);
        row("de: as typed", "de", 0, "AB01", 0);
        row("fr: as typed", "fr", 0, "AD01", 0);
    }
    void latinKeyOfAPhysicalKey() {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(QString, keyName);
        QFETCH(int, latin);

        const KeyboardLayout layout = KeyboardLayout::fromNames(layouts);
        // A name the layout lacks gives code 0, which would make the latinKey check meaningless.
        const quint32 code = layout.keyCode(keyName);
        QVERIFY(code != 0);
        const std::optional<Qt::Key> key = layout.latinKey(code, group);
        // An empty result becomes key 0, matching the rows' 0 for none.
        QCOMPARE(key.value_or(Qt::Key(0)), Qt::Key(latin));
    }
};

QTEST_GUILESS_MAIN(KeyboardLayoutTest)
#include "tst_KeyboardLayout.moc"

/*
 * Table-drives the PushToTalk state machine alone, with no manager or backend. Each row's steps
 * are parsed into HotkeyEvent values and fed to handle in order, and each outcome is turned back
 * into a word and compared with the expected one. After every step, isActive must be true exactly
 * when that step started or swallowed. A rebuild step repeats setKey and then calls reset, whose
 * true result counts as a stop.
 */
#include "Services/Hotkey/PushToTalk.h"

#include <QTest>

// Each row is a sequence of key events for the voice shortcut Ctrl+Alt+V and what each must do.
// An event reads "<press|repeat|release> <key> <modifiers held before it> [caps] [num]"; "rebuild"
// sets the key up again as HotkeyManager does. Outcomes: start, stop (both swallowed), swallow
// (nothing happens, kept from the application) and pass (left alone).
class PushToTalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheVoiceKey_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("exact press and release")
            << QStringList{"press V Ctrl+Alt", "release V Ctrl+Alt"} << QStringList{"start", "stop"};
        QTest::newRow("extra Shift does not start")
            << QStringList{"press V Ctrl+Alt+Shift", "release V Ctrl+Alt+Shift"}
            << QStringList{"pass", "pass"};
        QTest::newRow("Caps Lock blocks a start")
            << QStringList{"press V Ctrl+Alt caps", "release V Ctrl+Alt caps"} << QStringList{"pass", "pass"};
        QTest::newRow("NumLock is ignored")
            << QStringList{"press V Ctrl+Alt num", "release V Ctrl+Alt num"} << QStringList{"start", "stop"};
        // AltGr parses to GroupSwitchModifier, an extra modifier that blocks a start just as Shift
        // does.
        QTest::newRow("AltGr held does not start")
            << QStringList{"press V Ctrl+Alt+AltGr"} << QStringList{"pass"};
        // "-" matches no modifier name, so it parses to no modifiers at all.
        QTest::newRow("a missing modifier does not start")
            << QStringList{"press V Ctrl", "press V -", "release V -"} << QStringList{"pass", "pass", "pass"};
        QTest::newRow("auto-repeat is one press")
            << QStringList{"press V Ctrl+Alt", "repeat V Ctrl+Alt", "repeat V Ctrl+Alt", "release V Ctrl+Alt"}
            << QStringList{"start", "swallow", "swallow", "stop"};
        // Once V is down, every other key, modifier presses and releases included, is swallowed
        // until the V release stops; X afterwards passes again.
        QTest::newRow("other keys") << QStringList{"press X Ctrl+Alt",
                                                   "release X Ctrl+Alt",
                                                   "press V Ctrl+Alt",
                                                   "press X Ctrl+Alt",
                                                   "release X Ctrl+Alt",
                                                   "press Shift Ctrl+Alt",
                                                   "release Shift Ctrl+Alt+Shift",
                                                   "release V Ctrl+Alt",
                                                   "press X -"}
                                    << QStringList{"pass",    "pass",    "start", "swallow", "swallow",
                                                   "swallow", "swallow", "stop",  "pass"};
        // Releasing either chord modifier stops at once; the later releases of V and the remaining
        // modifier pass because the press is already over.
        QTest::newRow("Alt released first")
            << QStringList{"press V Ctrl+Alt", "release Alt Ctrl+Alt", "release V Ctrl", "release Ctrl Ctrl"}
            << QStringList{"start", "stop", "pass", "pass"};
        QTest::newRow("Ctrl released first")
            << QStringList{"press V Ctrl+Alt", "release Ctrl Ctrl+Alt", "release Alt Alt", "release V -"}
            << QStringList{"start", "stop", "pass", "pass"};
        QTest::newRow("release with no modifiers held")
            << QStringList{"press V Ctrl+Alt", "release V -"} << QStringList{"start", "stop"};
        QTest::newRow("press again after a release")
            << QStringList{"press V Ctrl+Alt", "release V Ctrl+Alt", "press V Ctrl+Alt", "release V Ctrl+Alt"}
            << QStringList{"start", "stop", "start", "stop"};
        // The rebuild ends the press, so the stale release passes and the next press starts fresh.
        QTest::newRow("rebuild during a press")
            << QStringList{"press V Ctrl+Alt", "rebuild", "release V Ctrl+Alt", "press V Ctrl+Alt"}
            << QStringList{"start", "stop", "pass", "start"};
        QTest::newRow("rebuild while idle")
            << QStringList{"rebuild", "press V Ctrl+Alt"} << QStringList{"pass", "start"};
    }

    void followsTheVoiceKey() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QCOMPARE(steps.size(), expected.size());

        PushToTalk machine;
        // setKey takes a list of key codes and the exact modifiers; here the list holds only V.
        machine.setKey({Qt::Key_V}, Qt::ControlModifier | Qt::AltModifier);
        for (int i = 0; i < steps.size(); ++i) {
            QString outcome;
            if (steps[i] == u"rebuild") {
                machine.setKey({Qt::Key_V}, Qt::ControlModifier | Qt::AltModifier);
                outcome = machine.reset() ? QStringLiteral("stop") : QStringLiteral("pass");
            } else {
                outcome = describe(machine.handle(parse(steps[i])));
            }
            QVERIFY2(outcome == expected[i], qPrintable(QStringLiteral("step %1 \"%2\": %3, expected %4")
                                                            .arg(i)
                                                            .arg(steps[i], outcome, expected[i])));
            QCOMPARE(machine.isActive(), outcome == u"start" || (outcome == u"swallow"));
        }
    }

    // With an empty key-code list no event can match, so the press passes and reset has nothing to
    // stop.
    void noKeyCodesNeverStart() {
        PushToTalk machine;
        machine.setKey({}, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(describe(machine.handle(parse(QStringLiteral("press V Ctrl+Alt")))), QStringLiteral("pass"));
        QVERIFY(!machine.reset());
    }

private:
    static quint32 keyCode(const QString& name) {
        if (name == u"V")
            return Qt::Key_V;
        if (name == u"X")
            return Qt::Key_X;
        if (name == u"Alt")
            return Qt::Key_Alt;
        if (name == u"Ctrl")
            return Qt::Key_Control;
        if (name == u"Shift")
            return Qt::Key_Shift;
        // A name outside this table aborts the run, so a typo in a row fails loudly instead of
        // parsing as some key.
        qFatal("unknown key in table");
    }

    static Qt::KeyboardModifiers modifiers(const QString& text) {
        Qt::KeyboardModifiers result;
        // Known names are ORed in and anything else, such as "-", adds nothing; "Ctrl+Alt" gives
        // ControlModifier|AltModifier.
        for (const QString& part : text.split(QLatin1Char('+'))) {
            if (part == u"Ctrl")
                result |= Qt::ControlModifier;
            else if (part == u"Alt")
                result |= Qt::AltModifier;
            else if (part == u"Shift")
                result |= Qt::ShiftModifier;
            else if (part == u"AltGr")
                result |= Qt::GroupSwitchModifier;
        }
        return result;
    }

    // Words are kind, key, held modifiers, then optional caps and num; "repeat" parses as a press
    // with autoRepeat set.
    static HotkeyEvent parse(const QString& step) {
        const QStringList parts = step.split(QLatin1Char(' '));
        HotkeyEvent event;
        event.kind = parts[0] == u"release" ? HotkeyEvent::Kind::release : HotkeyEvent::Kind::press;
        event.autoRepeat = parts[0] == u"repeat";
        event.keyCode = keyCode(parts[1]);
        event.modifiers = modifiers(parts[2]);
        event.capsLock = parts.contains(QStringLiteral("caps"));
        event.numLock = parts.contains(QStringLiteral("num"));
        // A step whose key is a modifier name also sets keyModifier to that modifier's flag, e.g.
        // Alt gives AltModifier; the plain keys V and X leave it at its default.
        if (parts[1] != u"V" && parts[1] != u"X")
            event.keyModifier = modifiers(parts[1]);
        return event;
    }

    static QString describe(PushToTalk::Outcome outcome) {
        // A start or stop that is not swallowed gets a "(passed)" suffix that no row expects, so
        // such an outcome fails its row; none falls through to swallow or pass.
        switch (outcome.action) {
        case PushToTalk::Action::start:
            return outcome.swallow ? QStringLiteral("start") : QStringLiteral("start (passed)");
        case PushToTalk::Action::stop:
            return outcome.swallow ? QStringLiteral("stop") : QStringLiteral("stop (passed)");
        case PushToTalk::Action::none:
            break;
        }
        return outcome.swallow ? QStringLiteral("swallow") : QStringLiteral("pass");
    }
};

QTEST_GUILESS_MAIN(PushToTalkTest)
#include "tst_PushToTalk.moc"

/*
 * Checks that ShortcutFormatter names a key combination in three forms: plain text joined with
 * '+', split text with spaces around each '+', and badge text, which equals the split text when a
 * shortcut is present and is a dash when none is. Each data row goes through all three formatters
 * and is also compared with QKeySequence's native text.
 */
#include "Services/Hotkey/ShortcutFormatter.h"

#include <QKeySequence>
#include <QTest>

class ShortcutFormatterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesEveryKey_data() {
        QTest::addColumn<QKeyCombination>("shortcut");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("split");
        const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        QTest::newRow("fallback") << QKeyCombination(ctrlAlt, Qt::Key_N) << "Ctrl+Alt+N"
                                  << "Ctrl + Alt + N";
        QTest::newRow("named key") << QKeyCombination(Qt::ControlModifier, Qt::Key_Return) << "Ctrl+Return"
                                   << "Ctrl + Return";
        // The modifiers are OR-ed in an arbitrary order, so this row pins the printed order to
        // Meta, Ctrl, Alt, Shift.
        QTest::newRow("all modifiers")
            << QKeyCombination(Qt::MetaModifier | ctrlAlt | Qt::ShiftModifier, Qt::Key_F5)
            << "Meta+Ctrl+Alt+Shift+F5"
            << "Meta + Ctrl + Alt + Shift + F5";
        // The plus key shows as a bare '+' after the last separator, so the text ends in '++' and
        // the split text in '+ +'.
        QTest::newRow("plus key") << QKeyCombination(ctrlAlt, Qt::Key_Plus) << "Ctrl+Alt++"
                                  << "Ctrl + Alt + +";
        QTest::newRow("space") << QKeyCombination(Qt::MetaModifier, Qt::Key_Space) << "Meta+Space"
                               << "Meta + Space";
    }
    void namesEveryKey() {
        QFETCH(QKeyCombination, shortcut);
        QFETCH(QString, text);
        QFETCH(QString, split);
        QCOMPARE(ShortcutFormatter::text(shortcut), text);
        QCOMPARE(ShortcutFormatter::splitText(shortcut), split);
        // For a present shortcut the badge is the split text unchanged.
        QCOMPARE(ShortcutFormatter::badgeText(shortcut), split);
        // Reads exactly as Qt's own widgets (QKeySequenceEdit, menus) show it.
        QCOMPARE(ShortcutFormatter::text(shortcut),
                 QKeySequence(shortcut).toString(QKeySequence::NativeText));
    }

    void aMissingShortcutIsADash() {
        // Only badgeText takes an optional; nullopt gives the single dash character instead of an
        // empty string.
        QCOMPARE(ShortcutFormatter::badgeText(std::nullopt), QStringLiteral("\u2014"));
    }
};

QTEST_GUILESS_MAIN(ShortcutFormatterTest)
#include "tst_ShortcutFormatter.moc"

/*
 * Checks CaretBlink, which sets the style hints' caret flash time to 0 once its timeout has
 * passed. It restores the desktop's value on the next key press or focus change, and gives that
 * value back when it is destroyed. init sets the flash time to 1000 before each test, so a
 * comparison with 1000 means the desktop's value has come back. A desktop already set to 0 stays
 * at 0.
 */
#include "Views/Editor/CaretBlink.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class CaretBlinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QGuiApplication::styleHints()->setCursorFlashTime(1000); }

    void stopsAfterTheTimeoutAndWakesOnTheNextCaretMove() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* editor = new QTextEdit(&window);
        auto* field = new QLineEdit(&window);
        layout->addWidget(editor);
        layout->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Blinking is on as soon as the object exists; the 2000 wait leaves ample room beyond the
        // timeout of 150.
        CaretBlink blink(150);
        QVERIFY(blink.isBlinking());
        QTRY_VERIFY_WITH_TIMEOUT(!blink.isBlinking(), 2000);
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);

        // A key press that moves the caret brings back 1000 at once, checked straight after the
        // click.
        QTest::keyClick(editor, Qt::Key_A);
        QVERIFY(blink.isBlinking());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!blink.isBlinking(), 2000);

        // Moving the focus into another widget wakes the blinking just as a caret move does.
        field->setFocus();
        QVERIFY(blink.isBlinking());
    }

    void givesBackTheDesktopsFlashTimeWhenGone() {
        {
            CaretBlink blink(50);
            QTRY_VERIFY_WITH_TIMEOUT(!blink.isBlinking(), 2000);
        }
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 1000);
    }

    void aDesktopThatDoesNotBlinkIsLeftAlone() {
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        CaretBlink blink(50);
        QTextEdit editor;
        editor.show();
        editor.setFocus();
        QTest::keyClick(&editor, Qt::Key_C);
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    }
};

// main is written out instead of QTEST_MAIN so the TestEnvironment is made before the QApplication
// and destroyed after it.
int main(int argc, char** argv) {
    TestEnvironment environment;
    QApplication app(argc, argv);
    CaretBlinkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CaretBlink.moc"

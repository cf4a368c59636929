/*
 * Checks the two note text views. OptimizedTextView writes a burst of typing back once, a delay
 * after the last edit, measured on a manual clock. It holds off text set from outside while the
 * user types, and restores the caret from a per-note key clamped to the text. It also hands over a
 * pending edit when it is destroyed, and leaves an appearance change off the undo stack.
 * FocusableTextView and OptimizedTextView both take the keyboard when their window becomes active
 * again, and FocusableTextView follows the appearance setting in the environment's defaults.
 */
#include "Views/Editor/PlainNoteTextViews.h"

#include "ManualClock.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

class PlainNoteTextViewsTest : public QObject {
    Q_OBJECT

private:
    // Shows window, makes another window active, puts the focus on other, and makes window active
    // again: the change of activation the views answer.
    static void activateAfterAnotherWindow(QWidget& window, QWidget& other) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget elsewhere;
        elsewhere.show();
        // Another window is made truly active first, so that the later activation of window is a
        // real change.
        QApplication::setActiveWindow(&elsewhere);
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QCoreApplication::processEvents();
        other.setFocus();
        QVERIFY(!window.isActiveWindow());
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void caretKeys_data() {
        QTest::addColumn<bool>("hasId");
        QTest::addColumn<QString>("key");
        QTest::newRow("draft") << false << QStringLiteral("note.cursor.draft");
        QTest::newRow("note") << true << QStringLiteral("note.cursor.0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    }
    void caretKeys() {
        QFETCH(bool, hasId);
        QFETCH(QString, key);
        const std::optional<QUuid> id =
            hasId ? std::optional(QUuid(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")))
                  : std::nullopt;
        // The key is "note.cursor." followed by the id in capitals without braces, or by "draft"
        // when there is no id.
        QCOMPARE(OptimizedTextView::cursorPositionKey(id), key);
    }

    void aBurstOfEditsIsWrittenBackOnceAfterItsLastEdit() {
        ManualClock clock;
        OptimizedTextView view(m_env->defaults(), m_env->scheme(), clock, QString(), std::nullopt, false);
        QSignalSpy written(&view, &OptimizedTextView::textChanged);
        QStringList changes;
        view.setOnTextChange([&changes](const QString& text) { changes.append(text); });

        // Three letters 100 ms apart: every edit restarts the wait, so nothing is written while
        // they keep coming.
        for (const char* letter : {"a", "b", "c"}) {
            view.insertPlainText(QString::fromLatin1(letter));
            QVERIFY(view.isTyping());
            clock.advance(100);
        }
        QCOMPARE(written.count(), 0);
        // The last letter came at 200 and the loop added 100 more, so with 49 the clock stands 149
        // after that letter; the next millisecond, 150 after the last edit, triggers the write.
        clock.advance(49);
        QCOMPARE(written.count(), 0);
        clock.advance(1);
        QCOMPARE(written.count(), 1);
        QCOMPARE(written.first().first().toString(), QStringLiteral("abc"));
        QCOMPARE(changes, QStringList{QStringLiteral("abc")});
        QVERIFY(!view.isTyping());
        // The caret, at 3 after the three letters, is stored under the draft key.
        QCOMPARE(m_env->defaults().intValue(QStringLiteral("note.cursor.draft")), 3);
    }

    void textFromOutsideWaitsWhileTheUserTypes() {
        ManualClock clock;
        OptimizedTextView view(m_env->defaults(), m_env->scheme(), clock, QStringLiteral("old"), std::nullopt,
                               false);
        view.moveCursor(QTextCursor::End);
        view.insertPlainText(QStringLiteral("!"));
        // While the user types, setText leaves the typed text in place; once the write-back delay
        // has passed, the same call takes effect.
        view.setText(QStringLiteral("replaced"));
        QCOMPARE(view.toPlainText(), QStringLiteral("old!"));
        clock.advance(OptimizedTextView::writeBackDelayMs);
        view.setText(QStringLiteral("replaced"));
        QCOMPARE(view.toPlainText(), QStringLiteral("replaced"));
    }

    void theRememberedCaretComesBackClampedToTheText_data() {
        QTest::addColumn<int>("remembered");
        QTest::addColumn<int>("caret");
        QTest::newRow("inside") << 3 << 3;
        // "hello world" has 11 characters, so a remembered 500 is clamped to 11.
        QTest::newRow("beyond the end") << 500 << 11;
        QTest::newRow("none remembered") << 0 << 0;
    }
    void theRememberedCaretComesBackClampedToTheText() {
        QFETCH(int, remembered);
        QFETCH(int, caret);
        const QUuid id = QUuid::createUuid();
        // 0 stands for nothing stored: no value is written, and the caret stays at the start.
        if (remembered > 0)
            m_env->defaults().setValue(OptimizedTextView::cursorPositionKey(id), remembered);
        ManualClock clock;
        OptimizedTextView view(m_env->defaults(), m_env->scheme(), clock, QStringLiteral("hello world"), id,
                               false);
        QTRY_COMPARE(view.textCursor().position(), caret);
    }

    void takesTheKeyboardWhenItsWindowBecomesActive() {
        QWidget window;
        auto* other = new QTextEdit(&window);
        auto* view = new FocusableTextView(m_env->scheme(), QStringLiteral("note"), true, &window);
        view->move(0, 200);
        activateAfterAnotherWindow(window, *other);
        QTRY_VERIFY(view->hasFocus());

        QSignalSpy changed(view, &FocusableTextView::textChanged);
        view->insertPlainText(QStringLiteral("s"));
        // One insert gives one textChanged, and the "s" goes before "note" because the caret is at
        // the start.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view->text(), QStringLiteral("snote"));
    }

    void anEditStillWaitingIsWrittenBackWhenTheViewGoes() {
        ManualClock clock;
        QStringList changes;
        {
            OptimizedTextView view(m_env->defaults(), m_env->scheme(), clock, QString(), std::nullopt, false);
            view.setOnTextChange([&changes](const QString& text) { changes.append(text); });
            view.insertPlainText(QStringLiteral("last words"));
            // The typed text is still waiting on one active timer; the destructor hands it to the
            // callback without the clock moving.
            QCOMPARE(clock.activeTimerCount(), 1);
        }
        QCOMPARE(changes, QStringList{QStringLiteral("last words")});
    }

    void anAppearanceChangeIsNoEditAndNoUndoStep() {
        ManualClock clock;
        // Dark is set before the view is made and light after it, so updateTextColor has a change
        // to apply.
        m_env->defaults().setValue(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
        OptimizedTextView view(m_env->defaults(), m_env->scheme(), clock, QStringLiteral("note"),
                               std::nullopt, false);
        QVERIFY(!view.document()->isUndoAvailable());
        m_env->defaults().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
        view.updateTextColor();
        QVERIFY(!view.isDarkAppearance());
        QVERIFY(!view.isTyping());
        // Recolouring must add no undo step, enter no typing state and start no write-back timer.
        QVERIFY(!view.document()->isUndoAvailable());
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void theOptimizedViewTakesTheKeyboardWhenItsWindowBecomesActive() {
        ManualClock clock;
        QWidget window;
        auto* other = new QTextEdit(&window);
        auto* view = new OptimizedTextView(m_env->defaults(), m_env->scheme(), clock, QStringLiteral("note"),
                                           std::nullopt, true, &window);
        view->move(0, 200);
        activateAfterAnotherWindow(window, *other);
        QTRY_VERIFY(view->hasFocus());
    }

    void followsTheAppearanceSetting() {
        m_env->defaults().setValue(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
        FocusableTextView view(m_env->scheme(), QStringLiteral("note"), false);
        QVERIFY(view.isDarkAppearance());
        m_env->defaults().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
        // The view follows the setting with no call made on it.
        QVERIFY(!view.isDarkAppearance());
        // The letters are drawn in the light appearance's label colour, the caret in mint.
        const QList<QTextLayout::FormatRange> drawn = view.document()->firstBlock().layout()->formats();
        QCOMPARE(drawn.size(), 1);
        // Black with alpha 217 is laid on as one format range over the block, and the palette's
        // text colour differs from it.
        QCOMPARE(drawn.first().format.foreground().color(), QColor(0, 0, 0, 217));
        QVERIFY(view.palette().color(QPalette::Text) != QColor(0, 0, 0, 217));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(PlainNoteTextViewsTest)
#include "tst_PlainNoteTextViews.moc"

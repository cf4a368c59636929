/*
 * Drives a full OverlayView, built by the fixture, to check how the editor, the recent-notes list,
 * the notes explorer and the draft interact under typing, list keys and clicks. Each test calls
 * show() first and creates notes through typeNote(). typeNote() commits with Ctrl+Return, starts a
 * fresh note and moves the test clock on, so successive notes are saved at different times. init
 * and cleanup rebuild and tear down the overlay around every test, so no state carries over
 * between them.
 */
#include "OverlayViewFixture.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Chrome/ToastLayer.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/ExplorerModel.h"
#include "Features/Overlay/Notes/NotesExplorerView.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/Notes/RecentNoteRow.h"
#include "Features/Overlay/Notes/RecentNotesModel.h"
#include "Features/Overlay/Notes/RecentNotesView.h"
#include "Features/Overlay/Notes/TagFilterBar.h"
#include "Features/Overlay/OverlayView.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/SettingsKeys.h"
#include "Services/Overlay/OverlayWindowController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

// The note lists inside a real overlay: what typing, the list keys, clicks and the explorer do
// together with the draft.
class NoteBrowsingTest : public QObject, protected OverlayViewFixture {
    Q_OBJECT

private:
    // Gives the editor focus so later key clicks land in it, then processes pending events so
    // focus and layout have settled before the test inspects anything.
    OverlayView& show(const OverlayStart& start = {}) {
        makeView(start);
        if (auto* edit = editor())
            edit->setFocus();
        QCoreApplication::processEvents();
        return *m_view;
    }
    // findChild returns null when the view holds no RecentNotesView, which is why the first test
    // verifies it before use.
    RecentNotesView* recentView() const { return m_view->findChild<RecentNotesView*>(); }
    RecentNotesModel* recent() const { return recentView()->model(); }
    // Collects the texts in the model's visible order, so comparisons also check the newest-first
    // order.
    QStringList recentTexts() const {
        QStringList texts;
        for (const Note& note : recent()->visibleNotes())
            texts.append(note.text);
        return texts;
    }
    // Ctrl+Return commits the typed text and startNewNote() empties the editor for the next one.
    // Advancing the clock by one second keeps two consecutive notes from sharing a save time.
    void typeNote(const QString& text) {
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
        m_view->controller().startNewNote();
        m_env->clock().advanceSeconds(1);
    }

private Q_SLOTS:
    void init() { setUpOverlay(); }
    void cleanup() { tearDownOverlay(); }

    void typedNotesAppearNewestFirst() {
        show();
        QVERIFY(recentView());
        QCOMPARE(recentView()->height(), RecentNotesView::listHeight);
        QTest::keyClicks(editor(), QStringLiteral("first thought"));
        // No Ctrl+Return here: the note is committed only by letting two seconds of the test clock
        // pass, and QTRY waits until its row appears.
        m_env->clock().advanceSeconds(2.0); // the automatic commit
        QTRY_COMPARE(recentView()->rows().size(), 1);
        m_view->controller().startNewNote();
        m_env->clock().advanceSeconds(1);
        typeNote(QStringLiteral("second thought"));
        QCOMPARE(recentTexts(), (QStringList{"second thought", "first thought"}));
    }

    void ctrlDownThenCtrlBackspaceBinsTheTopNote() {
        show();
        typeNote(QStringLiteral("older"));
        typeNote(QStringLiteral("newer"));
        QTest::keyClick(editor(), Qt::Key_Down, Qt::ControlModifier);
        // The store lists notes oldest first, so last() is "newer", the top row of the
        // newest-first recent list.
        QCOMPARE(recent()->selectedNoteId(), m_store->notes().last().id);
        QTest::keyClick(editor(), Qt::Key_Backspace, Qt::ControlModifier);
        QVERIFY(m_store->notes().last().deletedAt.has_value());
        QVERIFY(m_view->toastLayer()->toastWidget(ToastModel::Toast::deleted)->isVisible());
        // The selection moves to the remaining note only after the deletion is processed, so this
        // waits instead of comparing at once.
        QTRY_COMPARE(recent()->selectedNoteId(), m_store->notes().first().id);
        QCOMPARE(recentTexts(), QStringList{"older"});

        // Return opens the selected note; the editor then holds its text.
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(m_store->currentDraft(), QStringLiteral("older"));
        QCOMPARE(m_draft->editingNoteId(), m_store->notes().first().id);
    }

    // The three ways of opening the selected note that each test row exercises.
    void returnTypesALineBreakOnceANoteIsOpen_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Return on the recent list") << QStringLiteral("return");
        QTest::newRow("a click on a recent row") << QStringLiteral("click");
        QTest::newRow("Return in the explorer") << QStringLiteral("explorer");
    }
    void returnTypesALineBreakOnceANoteIsOpen() {
        QFETCH(QString, how);
        show();
        typeNote(QStringLiteral("older"));
        typeNote(QStringLiteral("newer"));
        // Captured before the note is opened, so the later comparison names the note that was
        // selected.
        const QUuid newer = m_store->notes().last().id;
        QTest::keyClick(editor(), Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(recent()->hasSelection());
        if (how == QLatin1String("return")) {
            QTest::keyClick(editor(), Qt::Key_Return);
        } else if (how == QLatin1String("click")) {
            recent()->tapNote(newer);
        } else {
            m_view->controller().openExplorer();
            auto* explorer = m_view->findChild<NotesExplorerView*>();
            QVERIFY(explorer);
            QTest::keyClick(explorer->searchField(), Qt::Key_Down, Qt::ControlModifier);
            QTest::keyClick(explorer->searchField(), Qt::Key_Return);
            // Opening a note from the explorer also closes the explorer.
            QVERIFY(!m_view->controller().showExplorer());
        }
        QCOMPARE(m_draft->editingNoteId(), newer);
        // Opening clears the list selection, so the next Return goes to the editor instead of
        // opening a note again.
        QVERIFY(!recent()->hasSelection());

        // Focus returns to the editor and the cursor moves past "newer", so Return inserts a line
        // break at the end of the opened text.
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), QStringLiteral("more"));
        QCOMPARE(m_store->currentDraft(), QStringLiteral("newer\nmore"));
    }

    void aClickInTheEditorGivesReturnBackToIt() {
        show();
        typeNote(QStringLiteral("only"));
        QTest::keyClick(editor(), Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(recent()->hasSelection());
        // A click inside the editor clears the list selection, so the following Return only edits
        // text.
        QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!recent()->hasSelection());
        QTest::keyClick(editor(), Qt::Key_Return);
        QVERIFY(!m_draft->editingNoteId().has_value()); // nothing was opened
    }

    void openingANoteKeepsTheTypedTextFirst() {
        show();
        typeNote(QStringLiteral("stored note"));
        const QUuid stored = m_store->notes().first().id;
        QTest::keyClicks(editor(), QStringLiteral("typed but not committed"));
        // The uncommitted text still has no row of its own; only the stored note is listed.
        QTRY_COMPARE(recentView()->rows().size(), 1);
        recent()->tapNote(stored);
        QCOMPARE(m_store->currentDraft(), QStringLiteral("stored note"));
        // Tapping the stored note first saves the typed text as a second note, then loads the
        // stored note into the editor.
        QCOMPARE(m_store->notes().size(), 2);
        QCOMPARE(m_store->notes().last().text, QStringLiteral("typed but not committed"));
    }

    void explorerOpensNotesAndSharesTheTagFilter() {
        show();
        typeNote(QStringLiteral("plan #work"));
        typeNote(QStringLiteral("walk #home"));
        m_view->controller().openExplorer();
        // Flushes widgets queued with deleteLater before findChild searches for the explorer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* explorer = m_view->findChild<NotesExplorerView*>();
        QVERIFY(explorer);
        QCOMPARE(explorer->model()->rowCount(), 2);
        QTRY_VERIFY(explorer->searchField()->hasFocus());

        // Narrows the explorer from two notes to the one tagged "work". The filter is shared with
        // the recent list, which the end of the test checks.
        explorer->model()->filterByTag(QStringLiteral("work"));
        QCOMPARE(explorer->model()->rowCount(), 1);
        QTest::keyClick(explorer->searchField(), Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(explorer->model()->hasSelection());
        QTest::keyClick(explorer->searchField(), Qt::Key_Return);
        QVERIFY(!m_view->controller().showExplorer());
        QCOMPARE(m_store->currentDraft(), QStringLiteral("plan #work"));

        // The filter set in the explorer narrows the recent notes too, until "Clear".
        QCOMPARE(recentTexts(), QStringList{"plan #work"});
        // The filter bar on the notes surface is shown while a tag is set; its Clear button brings
        // both notes back.
        auto* bar = m_view->notesSurface()->findChild<TagFilterBar*>();
        QVERIFY(bar && !bar->isHidden());
        bar->clearButton()->click();
        QCOMPARE(recentTexts().size(), 2);
    }

    void recentKeysWaitWhileTheExplorerIsShown() {
        show();
        typeNote(QStringLiteral("only"));
        m_view->controller().openExplorer();
        // While the explorer is open, stepping the recent model selects nothing.
        recent()->selectNextNote(1);
        QVERIFY(recent()->selectedNoteId().isNull());
    }
};

QTEST_MAIN(NoteBrowsingTest)
#include "tst_NoteBrowsing.moc"

/*
 * Exercises ClipboardHistoryOverlayView with a history manager and a note store over a fake
 * pasteboard and the environment's manual clock. Texts enter the history through copyAll, which
 * copies each one and advances one poll interval so the watch picks it up. showPage then builds
 * the page, so in most tests the copying must come first. Pointer input goes straight to the
 * list's viewport as synthetic mouse and wheel events. The close callback only counts its calls,
 * so each test can check whether an action closed the page.
 */
#include "FakeOverlayPanel.h"
#include "FakePasteboard.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Clipboard/ClipboardHistoryOverlayView.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Services/Clipboard/ClipboardManager.h"
#include "Views/Controls/PageCloseButton.h"
#include "Views/Controls/PageHeader.h"
#include "Views/Gestures/RowSwipe.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

// The page's widgets over a fake pasteboard and a manual clock: the empty state, a click that
// copies back and closes, a hold that opens the whole text, swipes that pin and save, the keys.
class tst_ClipboardHistoryOverlayView : public QObject {
    Q_OBJECT

private:
    // Destroyed last in cleanup, since the other objects are built from its clock, settings and
    // seams.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakePasteboard> m_pasteboard;
    // m_watch is built on m_pasteboard, and m_manager on m_watch; cleanup tears them down in the
    // reverse order.
    std::unique_ptr<PasteboardWatch> m_watch;
    std::unique_ptr<ClipboardManager> m_manager;
    std::unique_ptr<NoteStore> m_notes;
    // Passed to the page by reference and kept for the whole test object, unlike the pieces
    // rebuilt in init.
    FakeOverlayPanel m_panel;
    // Reset first in cleanup, before the stores and clock it was built with.
    std::unique_ptr<ClipboardHistoryOverlayView> m_page;
    // Counts the page's close callback calls; zeroed in init.
    int m_closed = 0;

    void copyAll(const QStringList& texts) {
        for (const QString& text : texts) {
            m_pasteboard->copyText(text);
            // One poll interval, then processing events, lets the manager record each copy before
            // the next copy replaces it on the pasteboard.
            m_env->clock().advance(ClipboardManager::pollIntervalMs);
            QCoreApplication::processEvents();
        }
    }

    void showPage(bool dark = true) {
        // Written before the page is built, so the page starts in the chosen appearance.
        m_env->defaults().setValue(SettingsKey::appearanceMode,
                                   dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // The close callback only counts, so a test can assert whether an action closed the page.
        m_page = std::make_unique<ClipboardHistoryOverlayView>(
            ClipboardHistoryOverlayView::Dependencies{*m_manager, *m_pasteboard, *m_notes, m_env->clock(),
                                                      m_panel, m_env->scheme()},
            [this] { ++m_closed; });
        m_page->resize(560, 520);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QCoreApplication::processEvents();
    }

    QWidget* viewport() const { return m_page->list()->viewport(); }

    // Height of a row's visual rect, used to see a held card grow and then shrink back.
    int rowHeight(int row) const { return m_page->list()->visualRect(m_page->model().index(row)).height(); }

    // Presses the first row and holds it still until it opens; returns where it was pressed.
    QPoint holdFirstRow() {
        const QPoint at = rowCentre(0);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        // 400 ms held still with no release opens the card. clickCopiesBackAndCloses shows that a
        // release at 390 ms still counts as a click.
        m_env->clock().advance(400);
        return at;
    }

    QPoint rowCentre(int row) const {
        return m_page->list()->visualRect(m_page->model().index(row)).center();
    }

    void send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The event always names the left button as the one that changed, while buttons gives what
        // is held after it: LeftButton for a press or move, NoButton for a release.
        QMouseEvent event(type, QPointF(at), viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        // Sent directly to the viewport, so the page has handled the event before send returns.
        QApplication::sendEvent(viewport(), &event);
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_pasteboard = std::make_unique<FakePasteboard>();
        m_watch = std::make_unique<PasteboardWatch>(*m_pasteboard, m_env->clock());
        m_manager = std::make_unique<ClipboardManager>(*m_watch, m_env->defaults(), m_env->clock(),
                                                       ClipboardManager::defaultFilePath());
        m_notes = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_closed = 0;
    }

    void cleanup() {
        m_page.reset();
        m_notes.reset();
        m_manager.reset();
        m_watch.reset();
        m_pasteboard.reset();
        m_env.reset();
    }

    void emptyStateHasNoFooter() {
        showPage();
        // With no entries, the stack holding the list shows the empty state instead.
        QCOMPARE(qobject_cast<QStackedWidget*>(m_page->list()->parentWidget())->currentWidget(),
                 m_page->emptyState());
        QVERIFY(!m_page->footer()->isVisible());
        QTest::keyClick(m_page.get(), Qt::Key_Down);
        QTest::keyClick(m_page.get(), Qt::Key_Return);
        // Down and Return with nothing listed neither copy nor close.
        QCOMPARE(m_closed, 0);
        copyAll({QStringLiteral("first")});
        // A copy made while the page is open switches it to the list and brings the footer back.
        QVERIFY(m_page->list()->isVisible());
        QVERIFY(m_page->footer()->isVisible());
    }

    // The cards stand 12 px in from the page's sides, as the list's padding asks, not against the
    // glass's edges.
    void cardsStandInFromThePageSides() {
        copyAll({QStringLiteral("first")});
        showPage();
        const QRect card = m_page->list()->visualRect(m_page->model().index(0));
        // The card rect is mapped from viewport to page coordinates so that it can be compared
        // with the page's width.
        const QRect onPage(viewport()->mapTo(m_page.get(), card.topLeft()), card.size());
        QVERIFY2(onPage.left() >= 12 && onPage.right() <= m_page->width() - 12,
                 qPrintable(QStringLiteral("%1 to %2 of %3")
                                .arg(onPage.left())
                                .arg(onPage.right())
                                .arg(m_page->width())));
    }

    void clickCopiesBackAndCloses() {
        copyAll({QStringLiteral("older"), QStringLiteral("newer")});
        showPage();
        // The newest copy is listed first, so row 1 holds "older".
        const QPoint at = rowCentre(1);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        // 390 ms is short of the 400 ms hold, so the release counts as a click.
        m_env->clock().advance(390);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCOMPARE(m_pasteboard->text(), QStringLiteral("older"));
        QCOMPARE(m_closed, 1);
    }

    void holdOpensTheWholeTextAndReleaseCopiesNothing() {
        // A title and 12 lines, taller than the compact card, so the growth is visible.
        const QString longText =
            QStringLiteral("title\n") + QStringList(12, QStringLiteral("a line of text")).join(u'\n');
        copyAll({longText});
        showPage();
        const int compact = rowHeight(0);
        const QPoint at = holdFirstRow();
        QVERIFY(m_page->gesture().isExpanded());
        // QTRY because the card grows over time, not at once.
        QTRY_VERIFY(rowHeight(0) > compact);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCOMPARE(m_closed, 0);
        // Ending a hold writes nothing to the pasteboard.
        QCOMPARE(m_pasteboard->writeCount(), 0);
        QTRY_COMPARE(rowHeight(0), compact);
    }

    // Held open, the card shows the whole text wrapped at its width (each line of the text on a
    // line of its own, a long line never cut with "…"), as tall as the text up to the list's
    // height; a longer text scrolls inside the card with the wheel, to its end and no further.
    void heldViewShowsTheWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("moreLines"); // at least this many lines more than the compact card
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("four short lines") << QStringLiteral("alpha\nbeta\ngamma\ndelta") << 2 << false;
        QTest::newRow("one long line") << QStringList(60, QStringLiteral("word")).join(u' ') << 2 << false;
        // 300 lines cannot fit in the list, so only this row scrolls; its 10 extra lines are a
        // loose lower bound.
        QTest::newRow("longer than the list")
            << QStringList(300, QStringLiteral("a line of text")).join(u'\n') << 10 << true;
    }
    void heldViewShowsTheWholeText() {
        QFETCH(QString, text);
        QFETCH(int, moreLines);
        QFETCH(bool, scrolls);
        copyAll({text});
        showPage();
        const int compact = rowHeight(0);
        const QPoint at = holdFirstRow();
        QVERIFY(m_page->gesture().isExpanded());
        // One line's height in the list's font, the unit for moreLines and for the scroll bound.
        const int line = QFontMetrics(m_page->list()->font()).height();
        QTRY_VERIFY2(rowHeight(0) >= compact + moreLines * line,
                     qPrintable(QStringLiteral("held %1, compact %2").arg(rowHeight(0)).arg(compact)));
        // A held card is never taller than the viewport.
        QVERIFY(rowHeight(0) <= viewport()->height());
        // The whole card in view.
        QTRY_VERIFY(viewport()->rect().contains(m_page->list()->visualRect(m_page->model().index(0))));

        const auto turnWheel = [this, at](int notches) {
            // Each notch is a delta of -120, which turns the wheel downward, so positive notches
            // scroll down and negative ones back up.
            QWheelEvent wheel(QPointF(at), viewport()->mapToGlobal(QPointF(at)), QPoint(),
                              QPoint(0, -120 * notches), Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(viewport(), &wheel);
        };
        turnWheel(1);
        // One notch moves the text only when it overflows the card.
        QCOMPARE(m_page->heldScroll() > 0, scrolls);
        turnWheel(1000);
        const qreal end = m_page->heldScroll();
        turnWheel(5);
        // 1000 notches reach the end, and five more do not pass it.
        QCOMPARE(m_page->heldScroll(), end);
        if (scrolls)
            QVERIFY(end > 200 * line);
        turnWheel(-2000);
        // Scrolling back further than needed stops at 0, never below.
        QCOMPARE(m_page->heldScroll(), 0.0);

        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCOMPARE(m_closed, 0);
        QCOMPARE(m_pasteboard->writeCount(), 0);
    }

    void swipes_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<QString>("shown"); // the list afterwards
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("closed");
        // 48 px is too short for either action, while 49 px acts. Left pins row 1, "a", which
        // moves to the top marked with "*"; right saves a note and closes, leaving the list as it
        // was.
        QTest::newRow("48 left: nothing") << -48 << "b, a" << 0 << 0;
        QTest::newRow("49 left pins") << -49 << "a*, b" << 0 << 0;
        QTest::newRow("49 right saves and closes") << 49 << "b, a" << 1 << 1;
    }

    void swipes() {
        QFETCH(int, dx);
        QFETCH(QString, shown);
        QFETCH(int, notes);
        QFETCH(int, closed);
        copyAll({QStringLiteral("a"), QStringLiteral("b")});
        showPage();
        const QPoint start = rowCentre(1);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // A move halfway and then the full distance, so the drag progresses before the release.
        send(QEvent::MouseMove, start + QPoint(dx / 2, 0), Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        // The row follows the pointer one for one.
        QCOMPARE(m_page->activeOffset(), double(dx));
        send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::NoButton);
        QStringList texts;
        for (const ClipboardEntry& entry : m_page->model().entries())
            texts.append(entry.text + (entry.pinned ? QStringLiteral("*") : QString()));
        QCOMPARE(texts.join(QStringLiteral(", ")), shown);
        QCOMPARE(int(m_notes->notes().size()), notes);
        QCOMPARE(m_closed, closed);
        // Neither a pin nor a save writes the pasteboard.
        QCOMPARE(m_pasteboard->writeCount(), 0);
        // After release, the row's offset settles back to 0 over time.
        QTRY_COMPARE(m_page->activeOffset(), 0.0);
    }

    void keysCopyTheSelectedEntry() {
        copyAll({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        showPage();
        QTest::keyClick(m_page.get(), Qt::Key_Down);
        QTest::keyClick(m_page.get(), Qt::Key_Down);
        // Two Downs land on row 1, the middle of three entries, and Return copies that text and
        // closes.
        QCOMPARE(m_page->model().selectedIndex(), 1);
        QTest::keyClick(m_page.get(), Qt::Key_Return);
        QCOMPARE(m_pasteboard->text(), QStringLiteral("two"));
        QCOMPARE(m_closed, 1);
    }

    void selectionScrollsIntoView() {
        QStringList many;
        for (int i = 0; i < 60; ++i)
            many.append(QStringLiteral("entry %1").arg(i));
        copyAll(many);
        showPage();
        QTest::keyClick(m_page.get(), Qt::Key_Up); // the last, far below
        const QModelIndex last = m_page->model().index(59);
        // QTRY waits until scrolling brings row 59 wholly inside the viewport.
        QTRY_VERIFY(m_page->list()->viewport()->rect().contains(m_page->list()->visualRect(last)));
    }

    void closeButtonCloses() {
        showPage();
        QTest::mouseClick(m_page->closeButton(), Qt::LeftButton);
        QCOMPARE(m_closed, 1);
    }

    void legibleInBothAppearances_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("title");
        // The title is pure white on dark and pure black on light.
        QTest::newRow("dark") << "dark" << QColor(Qt::white);
        QTest::newRow("light") << "light" << QColor(Qt::black);
    }

    void legibleInBothAppearances() {
        QFETCH(QString, mode);
        QFETCH(QColor, title);
        showPage(mode == u"dark");
        const auto* header = m_page->findChild<PageHeader*>();
        QVERIFY(header);
        QCOMPARE(header->titleLabel()->palette().color(QPalette::WindowText), title);
    }
};

QTEST_MAIN(tst_ClipboardHistoryOverlayView)
#include "tst_ClipboardHistoryOverlayView.moc"

/*
 * Exercises the screenshot history page against a fake pasteboard. init wires the fake board into
 * a pasteboard watch and a screenshot manager that saves under a test Desktop folder, and makeView
 * builds and shows the page with a close callback that only counts calls. capture copies a PNG to
 * the board, moves the fake clock one pasteboard beat and waits until the manager has no pending
 * work, so each step adds one screenshot. The tests then check the page's stacked states, the card
 * grid, keyboard focus, accessibility and the click and hold gestures.
 */
#include "PictureFixtures.h"
#include "TestEnvironment.h"

#include "Features/Overlay/Screenshots/ScreenshotCard.h"
#include "Features/Overlay/Screenshots/ScreenshotHistoryView.h"
#include "Features/Overlay/Screenshots/ScreenshotPreview.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Services/Screenshot/ScreenshotManager.h"
#include "Views/Controls/EmptyState.h"
#include "Views/Controls/FocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QTest>

class tst_ScreenshotHistoryView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakePasteboard> board;
    std::unique_ptr<PasteboardWatch> watch;
    std::unique_ptr<ScreenshotManager> manager;
    std::unique_ptr<ScreenshotHistoryView> view;
    // Counts calls of the page's close callback; reset in init so each test starts at 0.
    int closes = 0;

    // Some tests enable the manager before making the view and others after, to see the page
    // follow the manager's state.
    void makeView() {
        view = std::make_unique<ScreenshotHistoryView>(
            ScreenshotHistoryView::Dependencies{*manager, env->clock(), env->center(), env->scheme()},
            [this] { ++closes; });
        view->resize(720, 560);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    void capture(int count) {
        for (int i = 0; i < count; ++i) {
            // A different red channel per index, 0, 30, 60 and so on, gives each copy different
            // pixels.
            copyPng(*board, encodedPicture(1920, 1080, QColor(30 * i, 120, 160)));
            // One beat of the fake clock lets the watch notice the copy, and the wait then covers
            // the manager's pending work.
            env->clock().advance(ScreenshotManager::pasteboardBeatMs);
            QTRY_COMPARE(manager->pendingWork(), 0);
        }
    }

private Q_SLOTS:
    void init() {
        env = std::make_unique<TestEnvironment>();
        board = std::make_unique<FakePasteboard>();
        watch = std::make_unique<PasteboardWatch>(*board, env->clock());
        manager = std::make_unique<ScreenshotManager>(
            ScreenshotManager::Dependencies{env->defaults(),
                                            env->clock(),
                                            *watch,
                                            env->folderPicker(),
                                            {env->path(QStringLiteral("Desktop"))}});
        closes = 0;
    }
    void cleanup() {
        // The view is reset first since it holds a reference to the manager.
        view.reset();
        manager.reset();
        watch.reset();
        board.reset();
        env.reset();
    }

    void statesAndTheirTexts() {
        makeView();
        // Page 0 of the body shows the state texts and page 1 the cards.
        QCOMPARE(view->body()->currentIndex(), 0);
        QCOMPARE(view->stateTitle()->text(), QStringLiteral("Screenshot History is disabled"));
        QCOMPARE(view->stateLine()->text(), QStringLiteral("Please turn it on in Settings"));
        // The gesture hints show in every state, each arrow once: the one that starts the words,
        // with no arrow symbol drawn beside them.
        QVERIFY(view->footer()->isVisible());
        QStringList hints;
        int symbols = 0;
        // Labels with text are the hints; empty ones are counted as the drawn symbols.
        for (const QLabel* label : view->footer()->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                hints.append(label->text());
            else
                ++symbols;
        }
        QCOMPARE(hints,
                 (QStringList{"Hold to preview", "Click to copy", "← Swipe to pin", "→ Swipe to delete"}));
        QCOMPARE(symbols, 2); // the eye and the copy symbol
        // Enabling changes the texts at once, with no polling.
        manager->enable();
        QCOMPARE(view->stateTitle()->text(), QStringLiteral("No screenshots yet"));
        QCOMPARE(view->stateLine()->text(), QStringLiteral("Take a screenshot and it will appear here"));
        QVERIFY(view->footer()->isVisible());
        capture(1);
        QCOMPARE(view->body()->currentIndex(), 1);
        QVERIFY(view->footer()->isVisible());
        manager->disable();
        // Disabling goes back to the state page, and enabling again shows the same card.
        QCOMPARE(view->body()->currentIndex(), 0);
        manager->enable();
        QCOMPARE(view->body()->currentIndex(), 1);
        QCOMPARE(view->cards().size(), 1);
    }

    // Switched off, the page leads to the settings: a click anywhere on it opens them.
    void theSwitchedOffPageOpensTheSettings() {
        int settings = 0;
        // This time the dependencies also carry a callback that counts requests to open the
        // settings.
        view = std::make_unique<ScreenshotHistoryView>(
            ScreenshotHistoryView::Dependencies{*manager, env->clock(), env->center(), env->scheme(),
                                                [&settings] { ++settings; }},
            [this] { ++closes; });
        view->resize(720, 560);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(view->state()->isClickable());
        QTest::mouseClick(view->state(), Qt::LeftButton, {}, view->state()->rect().center());
        QCOMPARE(settings, 1);
        // Opening the settings does not close the page.
        QCOMPARE(closes, 0);
        // Once on, an empty page has nothing to open.
        manager->enable();
        QVERIFY(!view->state()->isClickable());
        QTest::mouseClick(view->state(), Qt::LeftButton, {}, view->state()->rect().center());
        QCOMPARE(settings, 1);
    }

    void fiveItemsMakeThreeRows() {
        manager->enable();
        makeView();
        capture(5);
        const QList<ScreenshotCard*> cards = view->cards();
        QCOMPARE(cards.size(), 5);
        // Two columns: cards 0 and 1 sit side by side, and 2 and 4 start new rows at column 0,
        // giving rows of 2, 2 and 1; polled since layout may come later.
        QTRY_VERIFY(cards.at(1)->x() > cards.at(0)->x());
        QCOMPARE(cards.at(2)->x(), cards.at(0)->x());
        QCOMPARE(cards.at(4)->x(), cards.at(0)->x());
        QVERIFY(cards.at(4)->y() > cards.at(2)->y());
        QVERIFY(cards.at(2)->y() > cards.at(0)->y());
        QCOMPARE(cards.at(0)->width(), cards.at(1)->width());
        // Thumbnails are small copies, never the full 1920 x 1080 picture.
        QVERIFY(manager->screenshots().first().thumbnail.width() <= ScreenshotItem::thumbnailBounds.width());
    }

    // Shown, the page gives the keyboard to its first card, and the arrows walk the two columns
    // (Tab too); a reader hears each card as the focused item, ringed. Without a card the page
    // takes the keyboard itself, heard by its name and the words of its state.
    void theKeysReachTheCards() {
        makeView();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // With no card the page itself holds the keyboard, and its description includes the
        // state's title.
        QTRY_VERIFY(view->hasFocus());
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(view.get());
        QCOMPARE(page->role(), QAccessible::Pane);
        QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Screenshots"));
        QVERIFY(
            page->text(QAccessible::Description).contains(QStringLiteral("Screenshot History is disabled")));

        manager->enable();
        capture(1);
        QTRY_VERIFY(view->cards().first()->hasFocus()); // the first card came: it takes the keyboard
        capture(2);
        QVERIFY(view->cards().last()->hasFocus()); // and keeps it as newer ones come

        // A new page over the three stored cards gives the keyboard to the first.
        view.reset();
        makeView();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        const QList<ScreenshotCard*> cards = view->cards();
        QCOMPARE(cards.size(), 3);
        QTRY_VERIFY(cards.at(0)->hasFocus());
        const auto focusedCard = [&cards] {
            return cards.indexOf(qobject_cast<ScreenshotCard*>(QApplication::focusWidget()));
        };
        // With cards 0 1 in the first row and 2 below: Right goes 0 to 1 and 1 on to 2, Up from 2
        // reaches 0, Down from 0 reaches 2 and stays there, and Left walks back 1, 0 and stays at
        // 0.
        const struct {
            Qt::Key key;
            int card;
        } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 0},   {Qt::Key_Down, 2},
                     {Qt::Key_Down, 2},  {Qt::Key_Left, 1},  {Qt::Key_Left, 0}, {Qt::Key_Left, 0}};
        for (const auto& step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            QCOMPARE(focusedCard(), step.card);
        }
        // Tab from card 0 moves to card 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedCard(), 1);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(cards.at(1));
        QCOMPARE(item->role(), QAccessible::ListItem);
        QVERIFY(item->state().focused);
        const auto rings = view->findChildren<FocusRing*>();
        // Exactly the shown ring is looked for, and it must ring the focused card.
        const auto shownRing =
            std::find_if(rings.begin(), rings.end(), [](FocusRing* ring) { return ring->isVisible(); });
        QVERIFY(shownRing != rings.end());
        QCOMPARE((*shownRing)->target(), cards.at(1));
        QCOMPARE(closes, 0); // walking the cards copies nothing
    }

    // A screen reader hears the grid as a named list whose items are the cards, each named by the
    // picture's size and when it was taken, as the card shows it.
    void aReaderHearsTheCardsAsNamedListItems() {
        manager->enable();
        makeView();
        capture(2);
        const QList<ScreenshotCard*> cards = view->cards();
        QCOMPARE(cards.size(), 2);
        // The cards' parent widget is the accessible list.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(cards.first()->parentWidget());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Screenshots"));
        QCOMPARE(list->childCount(), 2);
        for (int i = 0; i < cards.size(); ++i) {
            QAccessibleInterface* item = list->child(i);
            QVERIFY(item);
            QCOMPARE(item->object(), cards.at(i));
            QCOMPARE(item->role(), QAccessible::ListItem);
            const ScreenshotItem shot = *manager->item(cards.at(i)->id());
            // The name is "Screenshot, ", the picture's size and the model's time text for that
            // shot.
            QCOMPARE(item->text(QAccessible::Name),
                     QStringLiteral("Screenshot, 1920 × 1080, ") + view->model().timeText(shot));
            QVERIFY(!item->state().selected);
            QCOMPARE(item->state().focused, cards.at(i)->hasFocus()); // the card with the keyboard alone
        }
        // The page's only button is named.
        QAccessibleInterface* close = QAccessible::queryAccessibleInterface(view->closeButton());
        QVERIFY(close && !close->text(QAccessible::Name).isEmpty());
    }

    void clickingACardCopiesAndCloses() {
        manager->enable();
        makeView();
        capture(2);
        ScreenshotCard* card = view->cards().at(1);
        const QByteArray expected = manager->item(card->id())->png;
        // Clicks inside the second card, which copies that card's PNG bytes to the board.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(board->mimeData()->data(QStringLiteral("image/png")), expected);
        // The copy closes the page once.
        QCOMPARE(closes, 1);
    }

    void holdingShowsThePreview() {
        manager->enable();
        makeView();
        capture(1);
        ScreenshotCard* card = view->cards().first();
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, 40));
        // The fake clock moves 400 ms while the button is held, so the preview shows without a
        // real wait.
        env->clock().advance(400);
        QVERIFY(view->preview()->isVisible());
        QCOMPARE(view->preview()->itemId(), card->id());
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(40, 40));
        // Polled because the preview may take a moment to hide after release; the hold never
        // closes the page.
        QTRY_VERIFY(!view->preview()->isVisible());
        QCOMPARE(closes, 0);
    }
};

QTEST_MAIN(tst_ScreenshotHistoryView)
#include "tst_ScreenshotHistoryView.moc"

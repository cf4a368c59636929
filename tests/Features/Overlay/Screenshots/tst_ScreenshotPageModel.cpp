/*
 * Tests ScreenshotPageModel, the model behind the screenshot page, against a real
 * ScreenshotManager fed by a fake pasteboard and a fake clock. Each test builds the model with
 * makeModel, fills the history with capture, then drives the model's pointer, key and drag calls.
 * It then checks what reached the pasteboard, the manager, the preview and the close callback.
 * Time moves only when a test advances env->clock(), so hold thresholds and timers are stepped to
 * the millisecond. init builds the environment, pasteboard, watch and manager in that order, and
 * cleanup tears them down in reverse, starting with the model.
 */
#include "PictureFixtures.h"
#include "TestEnvironment.h"

#include "Features/Overlay/Screenshots/RelativeTime.h"
#include "Features/Overlay/Screenshots/ScreenshotPageModel.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Services/Screenshot/ScreenshotManager.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

class tst_ScreenshotPageModel : public QObject {
    Q_OBJECT

private:
    // Owns the fake clock, the settings defaults, the folder picker and the posted-notification
    // log that the other members are built from, so it is reset last.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakePasteboard> board;
    std::unique_ptr<PasteboardWatch> watch;
    std::unique_ptr<ScreenshotManager> manager;
    std::unique_ptr<ScreenshotPageModel> model;
    // How often the model's close callback has run; zeroed in init and expected to be 1 only after
    // a copy.
    int closes = 0;

    // Built per test rather than in init, so a test can look at the manager before any model
    // exists; the lambda counts the model's close requests in closes.
    void makeModel() {
        model = std::make_unique<ScreenshotPageModel>(
            ScreenshotPageModel::Dependencies{*manager, env->clock(), env->center()}, [this] { ++closes; });
    }

    // Captures count pictures from the pasteboard; the newest comes first.
    void capture(int count) {
        for (int i = 0; i < count; ++i) {
            // Each round's picture differs in size and colour from the ones before it, so every
            // round puts a distinct PNG on the pasteboard.
            copyPng(*board, encodedPicture(120 + i, 120 + i, QColor(20 * i, 90, 200)));
            // Advancing by one pasteboard beat lets the watch see the new content on the fake
            // clock; QTRY_COMPARE then spins the event loop until the manager has no work left.
            env->clock().advance(ScreenshotManager::pasteboardBeatMs);
            QTRY_COMPARE(manager->pendingWork(), 0);
        }
    }

    // Id of the newest screenshot; needs at least one capture, since QList::first on an empty list
    // is undefined.
    QUuid first() const { return manager->screenshots().first().id; }

private Q_SLOTS:
    void init() {
        env = std::make_unique<TestEnvironment>();
        board = std::make_unique<FakePasteboard>();
        watch = std::make_unique<PasteboardWatch>(*board, env->clock());
        // Set before the manager is built; the tests below expect history on unless they call
        // disable().
        env->defaults().setValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true);
        manager = std::make_unique<ScreenshotManager>(
            ScreenshotManager::Dependencies{env->defaults(),
                                            env->clock(),
                                            *watch,
                                            env->folderPicker(),
                                            {env->path(QStringLiteral("Desktop"))}});
        closes = 0;
    }
    // Destroys in reverse order of building: the model holds a reference to the manager, the
    // manager to the watch, the watch to the pasteboard, and all of them to env's clock, so
    // nothing may outlive what it refers to.
    void cleanup() {
        model.reset();
        manager.reset();
        watch.reset();
        board.reset();
        env.reset();
    }

    // Capture runs before the page is first shown; showing it asks for nothing.
    void captureRunsBeforeThePageIsShown() {
        // Before any model exists the manager already reports permission but is not active;
        // constructing the model activates it, and does so without a folder picker request.
        QVERIFY(manager->hasPermission());
        QVERIFY(!manager->isActivated());
        makeModel();
        QVERIFY(manager->isActivated());
        QVERIFY(manager->hasPermission());
        QCOMPARE(env->folderPicker().requests.size(), 0);
    }

    void body_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("count");
        QTest::addColumn<ScreenshotPageModel::Body>("body");
        QTest::newRow("off, empty") << false << 0 << ScreenshotPageModel::Body::Disabled;
        // Disabled wins over the item count, and disabling keeps the captured items: the size
        // check still expects 2.
        QTest::newRow("off, holding items") << false << 2 << ScreenshotPageModel::Body::Disabled;
        QTest::newRow("on, empty") << true << 0 << ScreenshotPageModel::Body::Empty;
        QTest::newRow("on, holding items") << true << 2 << ScreenshotPageModel::Body::Grid;
    }
    void body() {
        QFETCH(bool, enabled);
        QFETCH(int, count);
        QFETCH(ScreenshotPageModel::Body, body);
        makeModel();
        // Capturing before disabling lets the disabled rows hold items.
        capture(count);
        if (!enabled)
            manager->disable();
        QCOMPARE(model->body(), body);
        QCOMPARE(model->screenshots().size(), count);
    }

    void bodyFollowsTheManager() {
        makeModel();
        // The spy starts before the first capture, so the three changes are Empty to Grid, Grid to
        // Disabled and Disabled to Grid.
        QSignalSpy changed(model.get(), &ScreenshotPageModel::bodyChanged);
        capture(1);
        QCOMPARE(model->body(), ScreenshotPageModel::Body::Grid);
        manager->disable();
        QCOMPARE(model->body(), ScreenshotPageModel::Body::Disabled);
        manager->enable();
        QCOMPARE(model->body(), ScreenshotPageModel::Body::Grid);
        QCOMPARE(changed.count(), 3);
    }

    // Press and release within 0.4 s, moving at most 5 pt: copy, toast notice, close.
    void cardActions_data() {
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<QString>("outcome");
        using Moves = QList<QPointF>;
        QTest::newRow("click") << Moves{} << 100 << "copy";
        // (5, -5) is about 7.07 pt in a straight line yet still a click, so the 5 pt bound is not
        // on the straight-line distance.
        QTest::newRow("click moving 5 pt") << Moves{{5, -5}} << 300 << "copy";
        // Exactly 400 ms is already a hold: the preview opens and the release closes it again,
        // giving two previewChanged signals.
        QTest::newRow("held 0.4 s") << Moves{} << 400 << "preview";
        QTest::newRow("right 30") << Moves{{30, 2}} << 100 << "none";
        // 48 pt to the right is not yet a swipe and 49 is, so the delete threshold lies between
        // them; 49 to the left pins instead.
        QTest::newRow("right 48") << Moves{{48, 0}} << 100 << "none";
        QTest::newRow("right 49") << Moves{{49, 0}} << 100 << "delete";
        QTest::newRow("left 49") << Moves{{-49, 3}} << 100 << "pin";
        QTest::newRow("mostly vertical") << Moves{{10, 40}} << 100 << "none";
        // Only the translation at release decides: the card went 20 pt out but came back to (2,
        // 1), inside the click bound.
        QTest::newRow("out and back within 5 pt") << Moves{{20, 0}, {2, 1}} << 100 << "copy";
    }
    void cardActions() {
        QFETCH(QList<QPointF>, moves);
        QFETCH(int, heldMs);
        QFETCH(QString, outcome);
        makeModel();
        // Two captures, so a delete leaves a different newest item, other, to check against.
        capture(2);
        const QUuid id = first();
        const QUuid other = manager->screenshots().last().id;
        QSignalSpy preview(model.get(), &ScreenshotPageModel::previewChanged);
        // Drains what capture posted, so the checks below see only notices caused by the card.
        env->takePosted();

        model->press(id);
        for (const QPointF& step : moves)
            model->move(id, step);
        // The hold timer fires while the clock advances, so previewed records whether a preview
        // was open just before the release.
        env->clock().advance(heldMs);
        const bool previewed = model->previewId() == id;
        // The release point is the last move, or no movement for a plain press.
        model->release(id, moves.isEmpty() ? QPointF() : moves.last());

        const QStringList posted = env->takePosted();
        QCOMPARE(board->writeCount(), outcome == "copy" ? 1 : 0);
        QCOMPARE(closes, outcome == "copy" ? 1 : 0);
        QCOMPARE(posted.contains(QLatin1String(NotificationName::overlayShowCopiedToast)), outcome == "copy");
        QCOMPARE(previewed, outcome == "preview");
        QCOMPARE(preview.count(), outcome == "preview" ? 2 : 0);
        // After a delete the item is gone and the older one is first; after a pin the same id
        // stays first with isPinned set.
        QCOMPARE(bool(manager->item(id)), outcome != "delete");
        QCOMPARE(manager->screenshots().first().id, outcome == "delete" ? other : id);
        QCOMPARE(manager->screenshots().first().isPinned, outcome == "pin");
        // Whatever the gesture, after release the card's offset is back to zero and no preview
        // stays open.
        QCOMPARE(model->offset(id), 0.0);
        QVERIFY(!model->previewId());
        // A copy puts the item's exact PNG bytes on the pasteboard under image/png.
        if (outcome == "copy")
            QCOMPARE(board->mimeData()->data(QStringLiteral("image/png")),
                     manager->screenshots().first().png);
    }

    // The keys on a card do what the pointer does: Return or Space is the click, and the
    // context-menu key (or Shift+F10) offers the hold and the swipes.
    void cardKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("chosen"); // the menu's entry run, if the key opened the menu
        QTest::addColumn<QString>("outcome");
        // A default-constructed KeyboardModifiers is NoModifier.
        const Qt::KeyboardModifiers none;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << ""
                                << "copy";
        // Keypad Enter arrives with KeypadModifier set and still counts as the click.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << ""
                                      << "copy";
        QTest::newRow("Space") << int(Qt::Key_Space) << none << ""
                               << "copy";
        QTest::newRow("menu: Preview") << int(Qt::Key_Menu) << none << "Preview"
                                       << "preview";
        QTest::newRow("menu: Pin") << int(Qt::Key_Menu) << none << "Pin"
                                   << "pin";
        QTest::newRow("Shift+F10: Delete")
            << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "Delete"
            << "delete";
        // Control turns Return into an unhandled key, so handleCardKey returns false.
        QTest::newRow("Ctrl+Return is not a click")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << ""
            << "none";
    }
    void cardKeys() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, chosen);
        QFETCH(QString, outcome);
        makeModel();
        capture(2);
        const QUuid id = first();
        const QUuid other = manager->screenshots().last().id;
        QSignalSpy asked(model.get(), &ScreenshotPageModel::actionsRequested);
        env->takePosted();

        // handleCardKey returns true in each row that acts, the menu rows included, and false only
        // in the Ctrl+Return row.
        QCOMPARE(model->handleCardKey(id, key, modifiers), outcome != "none");
        QCOMPARE(asked.count(), chosen.isEmpty() ? 0 : 1);
        // No menu is shown here: the test runs the matching entry from cardActions, which lists
        // Preview, Pin and Delete in that order.
        if (!chosen.isEmpty()) {
            // actionsRequested carries the card's id as its first argument.
            QCOMPARE(asked.at(0).at(0).value<QUuid>(), id);
            QStringList texts;
            for (const RowAction& action : model->cardActions(id)) {
                texts.append(action.text);
                if (action.text == chosen)
                    action.run();
            }
            QCOMPARE(texts, (QStringList{"Preview", "Pin", "Delete"}));
        }
        QCOMPARE(board->writeCount(), outcome == "copy" ? 1 : 0);
        QCOMPARE(closes, outcome == "copy" ? 1 : 0);
        QCOMPARE(model->previewId() == id, outcome == "preview");
        // isPreviewFromKeys is expected to be set only in the preview row.
        QCOMPARE(model->isPreviewFromKeys(), outcome == "preview");
        QCOMPARE(bool(manager->item(id)), outcome != "delete");
        QCOMPARE(manager->screenshots().first().id, outcome == "delete" ? other : id);
        QCOMPARE(manager->screenshots().first().isPinned, outcome == "pin");
        // Once the item is pinned, the second entry reads Unpin.
        if (outcome == "pin")
            QCOMPARE(model->cardActions(id).at(1).text, QStringLiteral("Unpin"));
        if (outcome == "preview") {
            // As letting go of a held card: the next key closes the preview and does nothing more.
            QVERIFY(model->handleCardKey(id, Qt::Key_Shift, Qt::ShiftModifier));
            QCOMPARE(model->previewId(), id);
            QVERIFY(model->handleCardKey(id, Qt::Key_Return, Qt::NoModifier));
            QVERIFY(!model->previewId());
            QCOMPARE(board->writeCount(), 0);
            QCOMPARE(closes, 0);
        }
    }

    void revealOpacity_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("deleteOpacity");
        QTest::addColumn<double>("pinOpacity");
        // The expected opacities equal the horizontal distance over 48, capped at 1: 30 / 48 =
        // 0.625, 96 / 48 capped to 1.0, 12 / 48 = 0.25. Moving right reveals delete, moving left
        // reveals pin.
        QTest::newRow("right 30") << 30.0 << 0.625 << 0.0;
        QTest::newRow("right 96") << 96.0 << 1.0 << 0.0;
        QTest::newRow("left 12") << -12.0 << 0.0 << 0.25;
        // 3 pt is inside the click bound, so the card does not move and neither opacity rises.
        QTest::newRow("left 3 does not move") << -3.0 << 0.0 << 0.0;
    }
    void revealOpacity() {
        QFETCH(double, dx);
        QFETCH(double, deleteOpacity);
        QFETCH(double, pinOpacity);
        makeModel();
        capture(1);
        model->press(first());
        model->move(first(), QPointF(dx, 1));
        QCOMPARE(model->deleteRevealOpacity(first()), deleteOpacity);
        QCOMPARE(model->pinRevealOpacity(first()), pinOpacity);
        // The release is clamped to 40 pt, below the 49 pt that triggers delete or pin in
        // cardActions, so the item survives and the card springs back.
        model->release(first(), QPointF(std::clamp(dx, -40.0, 40.0), 1));
        // A card that moved springs back from where it was; one that did not is at rest.
        QCOMPARE(model->drawnOffset(first()) != 0.0, deleteOpacity + pinOpacity > 0);
        // The reveal is zero right at release, even while the drawn offset is still returning.
        QCOMPARE(model->deleteRevealOpacity(first()), 0.0);
        // QTRY_COMPARE lets the spring-back run on the event loop until it settles at 0.
        QTRY_COMPARE(model->drawnOffset(first()), 0.0);
    }

    void holdOpensThePreviewAndAMoveClosesIt() {
        makeModel();
        capture(1);
        model->press(first());
        // 399 ms is one short of the hold; the next millisecond opens the preview.
        env->clock().advance(399);
        QVERIFY(!model->previewId());
        env->clock().advance(1);
        QCOMPARE(model->previewId(), first());
        // An 8 pt move after the preview opened closes it, and the release that follows does not
        // copy.
        model->move(first(), QPointF(0, 8));
        QVERIFY(!model->previewId());
        model->release(first(), QPointF(0, 8));
        QCOMPARE(board->writeCount(), 0);
    }

    void backdropClickClosesThePreview() {
        makeModel();
        capture(1);
        model->press(first());
        env->clock().advance(500);
        QVERIFY(model->previewId());
        // closePreview closes a hold preview directly, with no release.
        model->closePreview();
        QVERIFY(!model->previewId());
    }

    // An item trimmed away while its card is held: the hold timer stops and no preview opens.
    void trimmedWhileHeld() {
        makeModel();
        capture(3);
        // A maximum of 3 keeps all three captures; lowering it to 2 later drops the oldest, which
        // is the card being held.
        manager->setMaxCount(3);
        const QUuid oldest = manager->screenshots().last().id;
        model->press(oldest);
        // The press is 100 ms old when its item goes, well short of the 400 ms hold.
        env->clock().advance(100);
        manager->setMaxCount(2);
        QVERIFY(!manager->item(oldest));
        env->clock().advance(1000);
        QVERIFY(!model->previewId());
        QCOMPARE(env->clock().activeTimerCount(), 0); // and capture, at rest, runs none
    }

    void leavingStopsHoldTimers() {
        makeModel();
        capture(2);
        model->press(first());
        // leave() cancels the pending hold, so advancing past 400 ms opens nothing and leaves no
        // timer running.
        model->leave();
        env->clock().advance(1000);
        QVERIFY(!model->previewId());
        QCOMPARE(env->clock().activeTimerCount(), 0);
    }

    void dragData() {
        makeModel();
        capture(1);
        // The test takes the returned object and deletes it through unique_ptr.
        std::unique_ptr<QMimeData> data(model->dragData(first()));
        QVERIFY(data);
        QCOMPARE(data->data(QStringLiteral("image/png")), manager->screenshots().first().png);
        QCOMPARE(data->urls().size(), 1);
        const QUrl url = data->urls().first();
        // Besides the raw bytes, the data names one local .png file whose contents equal the same
        // PNG.
        QVERIFY(url.isLocalFile());
        QVERIFY(url.toLocalFile().endsWith(QLatin1String(".png")));
        QCOMPARE(readFile(url.toLocalFile()), manager->screenshots().first().png);
        // An id the manager does not hold gives null.
        QVERIFY(!model->dragData(QUuid::createUuid()));
    }

    void dragOutDirection_data() {
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<bool>("dragOut");
        // Mostly vertical translations, down or up, start a drag out; (30, 12) is mostly sideways
        // and (2, 3) too short.
        QTest::newRow("down 40, side 10") << QPointF(10, 40) << true;
        QTest::newRow("up 12") << QPointF(0, -12) << true;
        QTest::newRow("still") << QPointF(2, 3) << false;
        QTest::newRow("sideways") << QPointF(30, 12) << false;
    }
    void dragOutDirection() {
        QFETCH(QPointF, translation);
        QFETCH(bool, dragOut);
        // startsDragOut is static, so this test needs no model.
        QCOMPARE(ScreenshotPageModel::startsDragOut(translation), dragOut);
    }

    void relativeTime_data() {
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<QString>("text");
        // Values are cut to the whole part, not rounded: 12.7 s gives 12, 185 s is 3.08 min, 7300
        // s is 2.03 hr, 90000 s is 1.04 days and 15 days is 2.14 weeks.
        QTest::newRow("just now") << 0.2 << "0 sec. ago";
        QTest::newRow("seconds") << 12.7 << "12 sec. ago";
        QTest::newRow("minutes") << 185.0 << "3 min. ago";
        QTest::newRow("hours") << 7300.0 << "2 hr. ago";
        QTest::newRow("a day") << 90000.0 << "1 day ago";
        QTest::newRow("days") << 3 * 86400.0 << "3 days ago";
        QTest::newRow("weeks") << 15 * 86400.0 << "2 wk. ago";
        // A time after now reads as in, not ago.
        QTest::newRow("future") << -4.0 << "in 4 sec.";
    }
    void relativeTime() {
        QFETCH(double, secondsAgo);
        QFETCH(QString, text);
        // A fixed now keeps the text independent of the real clock.
        const Timestamp now(800000000.0);
        QCOMPARE(RelativeTime::abbreviated(now.addSeconds(-secondsAgo), now), text);
    }
};

QTEST_MAIN(tst_ScreenshotPageModel)
#include "tst_ScreenshotPageModel.moc"

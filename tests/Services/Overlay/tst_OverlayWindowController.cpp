/*
 * Tests OverlayWindowController against a FakeWindowSystem and a TestEnvironment that supplies
 * settings, a colour scheme and a hand-driven clock. Each slot gets a fresh environment,
 * appearance and controller from init, and cleanup destroys them in reverse order. Tests show root
 * widgets built by pageWithEditor, then check the panel, the calls the FakeWindowSystem recorded
 * (keep-above, activation, mouse watching, blur) and the stored settings. The controller's
 * draft-store callback only counts calls into m_draftStores. Timed steps, such as the focus retry
 * and the saving of a settled frame, run only when a test advances the clock.
 */
#include "FakeWindowSystem.h"
#include "TestEnvironment.h"

#include "Platform/SettingsKeys.h"
#include "Services/Overlay/OverlayFrame.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Views/Editor/NoteTypography.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Glass/OverlayAppearance.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A root view like a page: a label, a read-only text view, then the editor.
std::unique_ptr<QWidget> pageWithEditor(QPlainTextEdit** editor = nullptr, const QString& text = {}) {
    // The root owns every child through Qt parenting, so the caller's unique_ptr frees the whole
    // page. The read-only QTextEdit comes before the editor in layout order, and the editor sits
    // one level deeper inside an extra box, so a focus search must skip the viewer and look inside
    // the box.
    auto root = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(root.get());
    layout->addWidget(new QLabel(QStringLiteral("title"), root.get()));
    auto* viewer = new QTextEdit(root.get());
    viewer->setReadOnly(true);
    layout->addWidget(viewer);
    auto* box = new QWidget(root.get());
    auto* inner = new QVBoxLayout(box);
    auto* edit = new QPlainTextEdit(text, box);
    inner->addWidget(edit);
    layout->addWidget(box);
    // The out-parameter is optional; callers that pass null simply don't get the editor back.
    if (editor)
        *editor = edit;
    return root;
}

// The same rectangle but for a pixel at an edge, as a polygon's region may be.
bool nearly(const QRect& a, const QRect& b) {
    // Each edge may be off by one pixel. For example, QRect(0, 0, 300, 200) has right() 299, and a
    // region whose bounding right is 300 still matches.
    return qAbs(a.left() - b.left()) <= 1 && qAbs(a.top() - b.top()) <= 1 &&
           qAbs(a.right() - b.right()) <= 1 && qAbs(a.bottom() - b.bottom()) <= 1;
}

} // namespace

class OverlayWindowControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Defaults are registered before the appearance and controller are built, so their first reads
    // already see registered values, such as the locked toolbar that the "locked (registered
    // default)" row relies on.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_draftStores = 0;
        m_appearance = std::make_unique<OverlayAppearance>(m_env->defaults(), m_env->scheme());
        // The lambda captures this, which outlives the controller because cleanup resets the
        // controller before the test object goes.
        m_controller = std::make_unique<OverlayWindowController>(OverlayWindowControllerDependencies{
            m_env->defaults(), m_env->clock(), m_windowSystem, *m_appearance, [this] { ++m_draftStores; }});
    }
    // The controller is reset first because it was built with references into the appearance and
    // the environment, and the appearance holds references into the environment.
    void cleanup() {
        m_controller.reset();
        m_appearance.reset();
        m_env.reset();
    }

    // With no panel yet, requestFocus and hide do nothing, and panel() stays null until the first
    // show creates it.
    void visibilityFollowsShowAndHide() {
        QSignalSpy visible(m_controller.get(), &OverlayWindowController::overlayVisibleChanged);
        QVERIFY(!m_controller->isOverlayVisible());
        m_controller->requestFocus(); // no panel yet: nothing happens
        m_controller->hide();
        QVERIFY(!m_controller->panel());

        // show takes ownership of the root through the unique_ptr.
        m_controller->show(pageWithEditor());
        QVERIFY(m_controller->isOverlayVisible());
        QVERIFY(m_windowSystem.isWatchingMousePresses());
        // The window manager is asked for the states before the panel maps and again after.
        QCOMPARE(m_windowSystem.keptAbove.size(), 2);
        QCOMPARE(m_windowSystem.activated.last(), m_controller->panel());

        m_controller->hide();
        QVERIFY(!m_controller->isOverlayVisible());
        QVERIFY(!m_windowSystem.isWatchingMousePresses());
        // Only the real show and hide emitted, so the hide before any panel existed sent no
        // signal.
        QCOMPARE(visible.count(), 2);
    }

    // A second show keeps the same KeyPanel, swaps in the new root and raises showCount to 2.
    void everyShowReplacesTheContentOfTheOnePanel() {
        m_controller->show(pageWithEditor());
        KeyPanel* panel = m_controller->panel();
        QPointer<QWidget> first = m_controller->rootView();
        m_controller->show(pageWithEditor());
        QCOMPARE(m_controller->panel(), panel);
        QVERIFY(m_controller->rootView() != first);
        QCOMPARE(m_controller->showCount(), 2);
        // The old root goes on a later turn, so a root that opened the overlay is not deleted under itself.
        QVERIFY(first);
        QTRY_VERIFY(!first);
    }

    // After hide, the smallest allowed panel saves a frame exactly minimumSavedHeight tall, which
    // is low enough to be kept and restored, unlike the frame in aLowSavedFrameIsDiscarded.
    void theSmallestPanelIsOneWhoseFrameIsKept() {
        m_controller->show(pageWithEditor());
        KeyPanel* panel = m_controller->panel();
        // The glass can be made no lower than a saved frame may be; the window adds its rim.
        QCOMPARE(panel->minimumSize(),
                 QSize(380, OverlayFrame::minimumSavedHeight).grownBy(panel->rimMargins()));
        // Resizing to the minimum window size gives a content frame of 380 by minimumSavedHeight
        // once the rim margins are taken off.
        panel->resize(panel->minimumSize());
        m_controller->hide();
        const QRect saved =
            OverlayFrame::fromString(m_env->defaults().stringValue(SettingsKey::overlayFrame));
        QCOMPARE(saved.height(), OverlayFrame::minimumSavedHeight);
        m_controller->show(pageWithEditor());
        QCOMPARE(panel->contentGeometry(), saved);
    }

    // On show, the editor gets focus even though the read-only viewer comes first. Drops are
    // turned off on both the editor and its viewport, and every block takes a fixed line height of
    // NoteTypography::editorLineSpacing.
    void theFirstEditableTextViewGetsTheKeyboardNowAndAgainShortlyAfter() {
        QPlainTextEdit* editor = nullptr;
        m_controller->show(pageWithEditor(&editor, QStringLiteral("one\ntwo")));
        QCOMPARE(m_controller->panel()->focusWidget(), editor);
        QVERIFY(!editor->acceptDrops());
        QVERIFY(!editor->viewport()->acceptDrops());
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
            QCOMPARE(block.blockFormat().lineHeight(), NoteTypography::editorLineSpacing);
        }
        // The spacing is not something the user can undo.
        QVERIFY(!editor->document()->isUndoAvailable());

        // The focus is moved away by hand to show that the retry, not the first focus call, takes
        // it back.
        auto* other = m_controller->rootView()->findChild<QTextEdit*>();
        other->setFocus();
        QCOMPARE(m_controller->panel()->focusWidget(), other);
        // The retry fires exactly focusRetryMs after the show: one millisecond early, the hand-set
        // focus still holds.
        m_env->clock().advance(OverlayWindowController::focusRetryMs - 1);
        QCOMPARE(m_controller->panel()->focusWidget(), other);
        m_env->clock().advance(1);
        QCOMPARE(m_controller->panel()->focusWidget(), editor);
    }

    // A plain QLabel root has no text view to focus, yet requestFocus still asks the window system
    // to activate the panel.
    void aPageWithoutTextViewStillBecomesActive() {
        m_controller->show(std::make_unique<QLabel>(QStringLiteral("no editor")));
        QVERIFY(m_controller->isOverlayVisible());
        // The count is relative because m_windowSystem is a plain member that init never
        // recreates, so its records carry over from earlier tests.
        const int activations = m_windowSystem.activated.size();
        m_controller->requestFocus();
        QCOMPARE(m_windowSystem.activated.size(), activations + 1);
    }

    void aClickElsewhereHidesThePanelOnlyWhenUnlocked_data() {
        // An invalid QVariant means nothing is written, so the registered default decides, and
        // that default locks the toolbar.
        QTest::addColumn<QVariant>("locked"); // invalid: the stored value is removed
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("locked (registered default)") << QVariant() << false << false;
        QTest::newRow("unlocked, outside") << QVariant(false) << false << true;
        QTest::newRow("unlocked, inside") << QVariant(false) << true << false;
        QTest::newRow("locked explicitly, outside") << QVariant(true) << false << false;
    }
    void aClickElsewhereHidesThePanelOnlyWhenUnlocked() {
        QFETCH(QVariant, locked);
        QFETCH(bool, inside);
        QFETCH(bool, hidden);
        if (locked.isValid())
            m_env->defaults().setValue(SettingsKey::toolbarLocked, locked);
        m_controller->show(pageWithEditor());
        const QRect frame = m_controller->panel()->frameGeometry();
        // The outside point lies 30 pixels above and to the left of the frame's top-left corner;
        // the inside point is the frame's centre.
        m_windowSystem.press(inside ? frame.center() : frame.topLeft() - QPoint(30, 30));
        QCOMPARE(m_controller->isOverlayVisible(), !hidden);
    }

    // Removing the monitor twice is accepted, and presses reach the controller again only after it
    // is reinstalled.
    void clicksAreNotWatchedWhileTheMonitorIsRemoved() {
        m_env->defaults().setValue(SettingsKey::toolbarLocked, false);
        m_controller->show(pageWithEditor());
        m_controller->removeOutsideClickMonitor();
        m_controller->removeOutsideClickMonitor();
        m_windowSystem.press(QPoint(1, 1));
        QVERIFY(m_controller->isOverlayVisible());
        m_controller->installOutsideClickMonitor();
        m_windowSystem.press(QPoint(1, 1));
        QVERIFY(!m_controller->isOverlayVisible());
    }

    void theDraftIsStoredWhenThePanelLosesActivation() {
        m_controller->show(pageWithEditor());
        // Activation goes through the real window system, so the QTRY macros wait for it to
        // settle.
        QTRY_VERIFY(m_controller->panel()->isActiveWindow());
        QCOMPARE(m_draftStores, 0);
        // Activating another top-level window makes the panel lose activation, and that alone
        // triggers the single draft store; showing the panel did not.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!m_controller->panel()->isActiveWindow());
        QTRY_COMPARE(m_draftStores, 1);
    }

    void theFrameIsPlacedByDefaultThenRestored() {
        m_controller->show(pageWithEditor());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The margins and the stored frame are the visible glass's; the window holds a resize rim
        // around it.
        KeyPanel* panel = m_controller->panel();
        // The first show places the content frame at OverlayFrame::defaultFrame of the primary
        // screen's available area, and the window is that frame grown by resizeRim on every side.
        QCOMPARE(panel->contentGeometry(), OverlayFrame::defaultFrame(available));
        QCOMPARE(panel->geometry(),
                 panel->contentGeometry().adjusted(-KeyPanel::resizeRim, -KeyPanel::resizeRim,
                                                   KeyPanel::resizeRim, KeyPanel::resizeRim));

        // The window geometry includes the rim. From the saved string, window (35, 25, 470, 570)
        // becomes content {{40, 30}, {460, 560}}, so the rim is 5 on each side, and the string
        // gives the content's position, then its size.
        panel->setGeometry(35, 25, 470, 570);
        m_controller->hide();
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::overlayFrame),
                 QStringLiteral("{{40, 30}, {460, 560}}"));

        m_controller->show(pageWithEditor());
        QCOMPARE(panel->geometry(), QRect(35, 25, 470, 570));
    }

    // A show that comes before the moved frame has settled into the settings takes the panel's
    // current frame and writes it at once instead of restoring the older stored frame.
    void aShowRightAfterAMoveKeepsTheMovedFrame() {
        m_controller->show(pageWithEditor());
        const QRect moved(60, 40, 470, 600);
        m_controller->panel()->setContentGeometry(moved);
        QCoreApplication::processEvents();
        // The move has not settled into the settings yet when the panel is shown again.
        m_controller->show(pageWithEditor());
        QCOMPARE(m_controller->panel()->contentGeometry(), moved);
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::overlayFrame),
                 QStringLiteral("{{60, 40}, {470, 600}}"));

        // A settled move is saved on its own.
        const QRect settled(80, 50, 480, 610);
        m_controller->panel()->setContentGeometry(settled);
        QCoreApplication::processEvents();
        // Without any hide or show, advancing the clock by 1000 ms lets the settled frame reach
        // the settings.
        m_env->clock().advance(1000);
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::overlayFrame),
                 QStringLiteral("{{80, 50}, {480, 610}}"));
    }

    void aLowSavedFrameIsDiscarded() {
        // A stored height of 519 is lower than the kept minimum, so show removes the stored frame
        // and uses the default frame's height.
        m_env->defaults().setValue(SettingsKey::overlayFrame, QStringLiteral("{{40, 30}, {460, 519}}"));
        m_controller->show(pageWithEditor());
        QVERIFY(!m_env->defaults().containsStored(SettingsKey::overlayFrame));
        QCOMPARE(m_controller->panel()->contentGeometry().height(),
                 OverlayFrame::defaultFrame(QGuiApplication::primaryScreen()->availableGeometry()).height());
    }

    void theWindowManagerBlursBehindTheGlassWhereItCan_data() {
        QTest::addColumn<bool>("offered");
        QTest::newRow("blur offered") << true;
        QTest::newRow("no blur") << false;
    }
    // blurOffered sets whether the FakeWindowSystem reports blur support. The glass is lowered
    // under the page's other widgets and sized to 300 by 200 inside the root.
    void theWindowManagerBlursBehindTheGlassWhereItCan() {
        QFETCH(bool, offered);
        m_windowSystem.blurOffered = offered;
        auto root = pageWithEditor();
        auto* glass = new GlassBackgroundView(16, 0.0, true, m_appearance.get(), root.get());
        glass->lower();
        glass->setGeometry(0, 0, 300, 200);
        m_controller->show(std::move(root));
        QCOMPARE(glass->isBlurredBehind(), offered);
        const double material = glass->appearance().materialColor.alphaF();
        // Without blur, no window is registered for blur, and the glass material stays at least
        // 0.8 opaque to make up for it.
        if (!offered) {
            QVERIFY(!m_windowSystem.blurWindow);
            QVERIFY(material >= 0.8);
            return;
        }
        // Over the glass's rounded shape only, and the tint stays translucent.
        QCOMPARE(m_windowSystem.blurWindow, m_controller->panel());
        const QRegion region = m_windowSystem.blurRegion;
        const QPoint origin = glass->mapTo(m_controller->panel(), QPoint());
        // The glass centre (150, 100) is blurred, but the point one pixel in from the corner is
        // not, because the region follows the rounded corners; its bounding box still matches the
        // glass within a pixel.
        QVERIFY(region.contains(origin + QPoint(150, 100)));
        QVERIFY(!region.contains(origin + QPoint(1, 1)));
        QVERIFY(nearly(region.boundingRect(), QRect(origin, glass->size())));
        QVERIFY(material < 0.8);

        // The glass's new size reaches the window manager.
        glass->resize(320, 220);
        QVERIFY(nearly(m_windowSystem.blurRegion.boundingRect(), QRect(origin, QSize(320, 220))));

        // A compositor that stops blurring gets the request withdrawn on the next show.
        m_windowSystem.blurOffered = false;
        m_controller->show(pageWithEditor());
        QVERIFY(m_windowSystem.blurRegion.isEmpty());
    }

    // The popup appearance follows appearanceMode as soon as the setting changes, without another
    // show.
    void menusTooltipsAndDialogsFollowThePanelsAppearance() {
        m_controller->show(pageWithEditor());
        PanelPopupAppearance* popups = m_controller->popupAppearance();
        QVERIFY(popups);
        m_env->defaults().setValue(SettingsKey::appearanceMode, QStringLiteral("light"));
        QVERIFY(!popups->isDark());
        m_env->defaults().setValue(SettingsKey::appearanceMode, QStringLiteral("dark"));
        QVERIFY(popups->isDark());
    }

    void theGlassFollowsTheSettings() {
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.4);
        // A separately built OverlayAppearance reads the stored opacity, 0.4, as its pending user
        // opacity.
        OverlayAppearance appearance(m_env->defaults(), m_env->scheme());
        QCOMPARE(appearance.pendingUserOpacity(), 0.4);

        // A glass built with m_appearance becomes its current background view and carries the
        // overlay layer. Its tint alpha is 0.4 × 0.95 + 0.05 = 0.43.
        GlassBackgroundView glass(16, 0.4, true, m_appearance.get());
        QCOMPARE(m_appearance->currentBackgroundView(), &glass);
        QVERIFY(glass.overlayLayer());
        QCOMPARE(glass.overlayLayer()->opacity, 0.4);
        QCOMPARE(glass.appearance().tint, QColor::fromRgbF(0, 0, 0, float(0.4 * 0.95 + 0.05)));

        // At user opacity 0 the overlay layer keeps a floor of 0.18, while the glass reports 0.0.
        m_appearance->updateUserOpacity(0.0);
        QCOMPARE(glass.overlayLayer()->opacity, 0.18);
        QCOMPARE(glass.currentOpacity(), 0.0);

        // Every stored change reaches the glass at once, 0 included, and is read as a valid value.
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.7);
        QCOMPARE(glass.currentOpacity(), 0.7);
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.0);
        QCOMPARE(glass.currentOpacity(), 0.0);
        QCOMPARE(m_appearance->pendingUserOpacity(), 0.0);
        // Out-of-range values are clamped, so 3.5 reads as 1.0, and a value that isn't a number
        // reads as 0.0, which puts the layer back at its 0.18 floor.
        m_env->defaults().setValue(SettingsKey::glassOpacity, 3.5);
        QCOMPARE(glass.currentOpacity(), 1.0);
        m_env->defaults().setValue(SettingsKey::glassOpacity, QStringLiteral("nan"));
        QCOMPARE(glass.currentOpacity(), 0.0);
        QCOMPARE(glass.overlayLayer()->opacity, 0.18);
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.7);

        // In light mode the overlay layer becomes black at alpha 0.08, and panelDarkMode reports
        // false rather than no value.
        m_env->defaults().setValue(SettingsKey::appearanceMode, QStringLiteral("light"));
        QVERIFY(!glass.appearance().dark);
        QCOMPARE(glass.overlayLayer()->color, QColor::fromRgbF(0, 0, 0, 0.08f));
        QCOMPARE(m_appearance->panelDarkMode(), std::optional<bool>(false));

        // One overlay layer: the glass registered last carries it.
        GlassBackgroundView second(12, 0.7, false, m_appearance.get());
        QVERIFY(!glass.overlayLayer());
        QVERIFY(second.overlayLayer());
        QCOMPARE(second.overlayLayer()->cornerRadius, 12.0);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    // Unlike the other members, this one is never reset by init or cleanup, so tests compare its
    // records by last entry or relative count.
    FakeWindowSystem m_windowSystem;
    std::unique_ptr<OverlayAppearance> m_appearance;
    std::unique_ptr<OverlayWindowController> m_controller;
    int m_draftStores = 0;
};

QTEST_MAIN(OverlayWindowControllerTest)
#include "tst_OverlayWindowController.moc"

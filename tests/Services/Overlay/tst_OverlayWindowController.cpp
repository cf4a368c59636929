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
    if (editor)
        *editor = edit;
    return root;
}

} // namespace

class OverlayWindowControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_draftStores = 0;
        m_appearance = std::make_unique<OverlayAppearance>(m_env->defaults());
        m_controller = std::make_unique<OverlayWindowController>(OverlayWindowControllerDependencies{
            m_env->defaults(), m_env->clock(), m_windowSystem, *m_appearance, [this] { ++m_draftStores; }});
    }
    void cleanup() {
        m_controller.reset();
        m_appearance.reset();
        m_env.reset();
    }

    void visibilityFollowsShowAndHide() {
        QSignalSpy visible(m_controller.get(), &OverlayWindowController::overlayVisibleChanged);
        QVERIFY(!m_controller->isOverlayVisible());
        m_controller->requestFocus(); // no panel yet: nothing happens
        m_controller->hide();
        QVERIFY(!m_controller->panel());

        m_controller->show(pageWithEditor());
        QVERIFY(m_controller->isOverlayVisible());
        QVERIFY(m_windowSystem.isWatchingMousePresses());
        // The window manager is asked for the states before the panel maps and again after.
        QCOMPARE(m_windowSystem.keptAbove.size(), 2);
        QCOMPARE(m_windowSystem.activated.last(), m_controller->panel());

        m_controller->hide();
        QVERIFY(!m_controller->isOverlayVisible());
        QVERIFY(!m_windowSystem.isWatchingMousePresses());
        QCOMPARE(visible.count(), 2);
    }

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
        QVERIFY(panel->minimumSize() == QSize(380, 280));
    }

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

        auto* other = m_controller->rootView()->findChild<QTextEdit*>();
        other->setFocus();
        QCOMPARE(m_controller->panel()->focusWidget(), other);
        m_env->clock().advance(OverlayWindowController::focusRetryMs - 1);
        QCOMPARE(m_controller->panel()->focusWidget(), other);
        m_env->clock().advance(1);
        QCOMPARE(m_controller->panel()->focusWidget(), editor);
    }

    void aPageWithoutTextViewStillBecomesActive() {
        m_controller->show(std::make_unique<QLabel>(QStringLiteral("no editor")));
        QVERIFY(m_controller->isOverlayVisible());
        const int activations = m_windowSystem.activated.size();
        m_controller->requestFocus();
        QCOMPARE(m_windowSystem.activated.size(), activations + 1);
    }

    void aClickElsewhereHidesThePanelOnlyWhenUnlocked_data() {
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
        m_windowSystem.press(inside ? frame.center() : frame.topLeft() - QPoint(30, 30));
        QCOMPARE(m_controller->isOverlayVisible(), !hidden);
    }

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
        QTRY_VERIFY(m_controller->panel()->isActiveWindow());
        QCOMPARE(m_draftStores, 0);
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!m_controller->panel()->isActiveWindow());
        QTRY_COMPARE(m_draftStores, 1);
    }

    void theFrameIsPlacedByDefaultThenRestored() {
        m_controller->show(pageWithEditor());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(m_controller->panel()->geometry(), OverlayFrame::defaultFrame(available));

        const QRect moved(40, 30, 460, 560);
        m_controller->panel()->setGeometry(moved);
        m_controller->hide();
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::overlayFrame),
                 QStringLiteral("{{40, 30}, {460, 560}}"));

        m_controller->show(pageWithEditor());
        QCOMPARE(m_controller->panel()->geometry(), moved);
    }

    void aShowRightAfterAMoveKeepsTheMovedFrame() {
        m_controller->show(pageWithEditor());
        const QRect moved(60, 40, 470, 600);
        m_controller->panel()->setGeometry(moved);
        QCoreApplication::processEvents();
        // The move has not settled into the settings yet when the panel is shown again.
        m_controller->show(pageWithEditor());
        QCOMPARE(m_controller->panel()->geometry(), moved);
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::overlayFrame),
                 QStringLiteral("{{60, 40}, {470, 600}}"));

        // A settled move is saved on its own.
        const QRect settled(80, 50, 480, 610);
        m_controller->panel()->setGeometry(settled);
        QCoreApplication::processEvents();
        m_env->clock().advance(1000);
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::overlayFrame),
                 QStringLiteral("{{80, 50}, {480, 610}}"));
    }

    void aLowSavedFrameIsDiscarded() {
        m_env->defaults().setValue(SettingsKey::overlayFrame, QStringLiteral("{{40, 30}, {460, 519}}"));
        m_controller->show(pageWithEditor());
        QVERIFY(!m_env->defaults().containsStored(SettingsKey::overlayFrame));
        QCOMPARE(m_controller->panel()->height(),
                 OverlayFrame::defaultFrame(QGuiApplication::primaryScreen()->availableGeometry()).height());
    }

    void theGlassFollowsTheSettings() {
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.4);
        OverlayAppearance appearance(m_env->defaults());
        QCOMPARE(appearance.pendingUserOpacity(), 0.4);

        GlassBackgroundView glass(16, 0.4, AppearanceMode::dark, m_appearance.get());
        QCOMPARE(m_appearance->currentBackgroundView(), &glass);
        QVERIFY(glass.overlayLayer());
        QCOMPARE(glass.overlayLayer()->opacity, 0.4);
        QCOMPARE(glass.appearance().tint, QColor::fromRgbF(0, 0, 0, float(0.4 * 0.95 + 0.05)));

        m_appearance->updateUserOpacity(0.0);
        QCOMPARE(glass.overlayLayer()->opacity, 0.18);
        QCOMPARE(glass.currentOpacity(), 0.0);

        // Every stored change reaches the glass at once, 0 included, and is read as a valid value.
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.7);
        QCOMPARE(glass.currentOpacity(), 0.7);
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.0);
        QCOMPARE(glass.currentOpacity(), 0.0);
        QCOMPARE(m_appearance->pendingUserOpacity(), 0.0);
        m_env->defaults().setValue(SettingsKey::glassOpacity, 3.5);
        QCOMPARE(glass.currentOpacity(), 1.0);
        m_env->defaults().setValue(SettingsKey::glassOpacity, QStringLiteral("nan"));
        QCOMPARE(glass.currentOpacity(), 0.0);
        QCOMPARE(glass.overlayLayer()->opacity, 0.18);
        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.7);

        m_env->defaults().setValue(SettingsKey::appearanceMode, QStringLiteral("light"));
        QVERIFY(!glass.appearance().dark);
        QCOMPARE(glass.overlayLayer()->color, QColor::fromRgbF(0, 0, 0, 0.08f));
        QCOMPARE(m_appearance->panelDarkMode(), std::optional<bool>(false));

        // One overlay layer: the glass registered last carries it.
        GlassBackgroundView second(12, 0.7, AppearanceMode::light, m_appearance.get());
        QVERIFY(!glass.overlayLayer());
        QVERIFY(second.overlayLayer());
        QCOMPARE(second.overlayLayer()->cornerRadius, 12.0);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    FakeWindowSystem m_windowSystem;
    std::unique_ptr<OverlayAppearance> m_appearance;
    std::unique_ptr<OverlayWindowController> m_controller;
    int m_draftStores = 0;
};

QTEST_MAIN(OverlayWindowControllerTest)
#include "tst_OverlayWindowController.moc"

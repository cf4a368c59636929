/*
 * Tests SettingsOverlayView, the overlay's settings page, through the SettingsPanel it contains
 * and the stored defaults it writes to. init registers the app's default settings and builds a
 * NoteStore, a fake overlay panel and an OverlayAppearance. It then builds the page with a close
 * callback that counts into m_closes. The page takes references to these objects, so cleanup drops
 * it before the appearance and the store. Most tests click or key the panel's controls and check
 * the stored value, the glass, or where widgets sit in the scroll area, with the fake clock
 * driving timed status lines. The clipboard and screenshot sections appear only on pages built
 * with those managers, so their tests build a second page of their own.
 */
#include "FakeOverlayPanel.h"
#include "FakePasteboard.h"
#include "FakeWindowSystem.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Settings/ClipboardSettingsSection.h"
#include "Features/Overlay/Settings/ScreenshotSettingsSection.h"
#include "Features/Overlay/Settings/SettingsOverlayView.h"
#include "Features/Overlay/Settings/SettingsPageModel.h"
#include "Features/Overlay/Settings/SettingsPanel.h"
#include "Features/Overlay/Settings/StorageSettingsSection.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Services/Clipboard/ClipboardManager.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Services/Screenshot/ScreenshotManager.h"
#include "Views/Controls/PageCloseButton.h"
#include "Views/Controls/PageHeader.h"
#include "Views/Glass/OverlayAppearance.h"
#include "Views/Style/ThinScrollBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "Views/Glass/GlassBackgroundView.h"

class SettingsOverlayViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    // Held by value and replaced with a fresh one in init, so each test starts with a new fake and
    // its focus request count.
    FakeOverlayPanel m_panel;
    std::unique_ptr<OverlayAppearance> m_appearance;
    // Counts runs of the page's close callback.
    int m_closes = 0;
    std::unique_ptr<SettingsOverlayView> m_page;

    // Valid only between init and cleanup, while m_page exists.
    SettingsPanel& panel() { return *m_page->panel(); }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // The registered defaults give the starting values the controls are expected to show:
        // feedback and hints on, dark appearance, zero opacity.
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_closes = 0;
        m_panel = FakeOverlayPanel();
        // Keeps the page's glass in step, as the app's does.
        m_appearance = std::make_unique<OverlayAppearance>(m_env->defaults(), m_env->scheme());
        // The first brace group is the page's seams; no clipboard or screenshot manager is passed,
        // and this page has no clipboard or screenshot section.
        m_page = std::make_unique<SettingsOverlayView>(
            SettingsOverlayView::Dependencies{
                {m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(), m_env->home()},
                m_panel,
                *m_appearance},
            [this] { ++m_closes; });
        // A size that holds the column without scrolling; tests that need the column to scroll
        // shrink the page to 420 high.
        m_page->resize(640, 560);
    }

    void cleanup() {
        m_page.reset();
        m_appearance.reset();
        m_store.reset();
        m_env.reset();
    }

    void showingAsksForTheKeyboard() {
        m_page->show();
        // QTRY_COMPARE allows the request to come on a later event loop turn; it must come exactly
        // once.
        QTRY_COMPARE(m_panel.focusRequests, 1);
    }

    void escapeAndTheCloseButtonClose() {
        m_page->show();
        // Each path runs the close callback once: the count goes to 1, then 2.
        QTest::keyClick(m_page.get(), Qt::Key_Escape);
        QCOMPARE(m_closes, 1);
        m_page->closeButton()->click();
        QCOMPARE(m_closes, 2);
    }

    void controlsShowTheStoredSettings() {
        QVERIFY(panel().feedbackToggle()->isChecked());
        QVERIFY(panel().hintsToggle()->isChecked());
        QVERIFY(panel().appearanceButton(AppearanceMode::dark)->property("selected").toBool());
        QCOMPARE(panel().opacityLabel()->text(), QStringLiteral("0%"));
        QCOMPARE(panel().binCountLabel()->text(), QStringLiteral("Items in bin: 0"));
        // The notes folder is shown with the home directory shortened to ~.
        QCOMPARE(panel().storageSection()->locationLabel()->text(),
                 QStringLiteral("~/.local/share/Brimwell/Notes"));
        // With nothing to report, the status row starts hidden.
        QVERIFY(!panel().storageSection()->statusRow()->isVisibleTo(m_page.get()));

        m_env->defaults().setValue(SettingsKey::glassOpacity, 0.29);
        // 0.29 * 100 in double precision is just under 29, so the label, which drops the fraction,
        // reads 28% while the slider's rounded value is 29. The label follows a change made
        // straight to the defaults, not only one made through the slider.
        QCOMPARE(panel().opacityLabel()->text(), QStringLiteral("28%"));
        QCOMPARE(panel().opacitySlider()->value(), 29);
    }

    void togglesStoreAtOnce() {
        // Each toggle writes its setting on the click itself, with no apply step.
        panel().feedbackToggle()->click();
        QCOMPARE(m_env->defaults().value(SettingsKey::feedbackEnabled), QVariant(false));
        panel().hintsToggle()->click();
        QCOMPARE(m_env->defaults().value(SettingsKey::showToolbarHints), QVariant(false));
    }

    void choosingLightRestylesThePageAtOnce() {
        QLabel* title = nullptr;
        // Finds the title label by its role property.
        for (QLabel* label : m_page->findChildren<QLabel*>()) {
            if (label->property("role").toString() == u"title")
                title = label;
        }
        QVERIFY(title);
        // The colour the title's text is drawn in.
        const auto titleColour = [title] {
            // ensurePolished makes the style apply its palette before the colour is read.
            title->ensurePolished();
            return title->palette().color(title->foregroundRole());
        };
        QVERIFY(m_page->isDark());
        QVERIFY(titleColour().lightness() > 200);
        panel().appearanceButton(AppearanceMode::dark)->click(); // clicking the chosen one keeps it
        QVERIFY(panel().appearanceButton(AppearanceMode::dark)->property("selected").toBool());
        panel().appearanceButton(AppearanceMode::light)->click();
        QVERIFY(!panel().appearanceButton(AppearanceMode::dark)->property("selected").toBool());
        QVERIFY(panel().appearanceButton(AppearanceMode::light)->property("selected").toBool());
        // The choice is stored as a string, and the page restyles on the click: the title turns
        // from light text to black.
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::appearanceMode), QStringLiteral("light"));
        QVERIFY(!m_page->isDark());
        QCOMPARE(titleColour(), QColor(Qt::black));
    }

    // The page's glass is the one the window controller keeps in step while the page is shown.
    void theGlassFollowsTheSettingsAtOnce() {
        // The appearance already tracks this page's glass before the page is shown.
        QCOMPARE(m_appearance->currentBackgroundView(), m_page->glass());
        // Slider value 45 becomes opacity 0.45 at once, on the glass and as the appearance's
        // pending user opacity.
        panel().opacitySlider()->setValue(45);
        QCOMPARE(m_page->glass()->currentOpacity(), 0.45);
        QCOMPARE(m_appearance->pendingUserOpacity(), 0.45);
        // Reset sends both to 0 at once, though the slider itself glides.
        panel().resetButton()->click();
        QCOMPARE(m_page->glass()->currentOpacity(), 0.0);
        QCOMPARE(m_appearance->pendingUserOpacity(), 0.0);
        panel().appearanceButton(AppearanceMode::light)->click();
        // Choosing light restyles the glass too, and the appearance still tracks the same glass
        // afterwards.
        QVERIFY(!m_page->glass()->appearance().dark);
        QCOMPARE(m_appearance->currentBackgroundView(), m_page->glass());
    }

    // Reset stores the default at once, and the slider glides there from where it stands rather
    // than jumping: right after the click, halfway, and when Reset comes again halfway.
    void sliderStoresAndResetGlidesToZero() {
        QSlider* slider = panel().opacitySlider();
        // The slider stores value / 100, so 60 becomes 0.6.
        slider->setValue(60);
        QCOMPARE(m_env->defaults().doubleValue(SettingsKey::glassOpacity), 0.6);
        QCOMPARE(panel().opacityLabel()->text(), QStringLiteral("60%"));

        panel().resetButton()->click();
        // The -1 fallback tells a stored 0 apart from a missing value.
        QCOMPARE(m_env->defaults().doubleValue(SettingsKey::glassOpacity, -1), 0.0);
        QCOMPARE(panel().opacityLabel()->text(), QStringLiteral("0%"));
        // Right after the click the stored value and the label are already 0, but the slider still
        // stands at 60 until the glide moves it.
        QCOMPARE(slider->value(), 60);
        // QPointer becomes null if the animation object is deleted, so the checks below can tell
        // whether it still exists.
        QPointer<QVariantAnimation> glide = panel().resetAnimation();
        QVERIFY(glide);
        // Pausing and seeking to half the duration holds the slider at an in-between value without
        // waiting.
        glide->pause();
        glide->setCurrentTime(glide->duration() / 2);
        const int halfway = slider->value();
        QVERIFY2(halfway > 0 && halfway < 60, qPrintable(QString::number(halfway)));

        // A second Reset mid-glide starts from where the slider stands, so it does not jump; an
        // animation is running again afterwards.
        panel().resetButton()->click();
        QCOMPARE(slider->value(), halfway);
        QVERIFY(panel().resetAnimation());
        // QTRY_COMPARE lets the glide run to its end at 0.
        QTRY_COMPARE(slider->value(), 0);
        // The glide never stores the values it passes through.
        QCOMPARE(m_env->defaults().doubleValue(SettingsKey::glassOpacity, -1), 0.0);
        QCOMPARE(panel().opacityLabel()->text(), QStringLiteral("0%"));
    }

    // A click on the slider gives it the keyboard: the arrows go on from where the click put it.
    void theSliderAnswersTheArrowsAfterAClick() {
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // QApplication::focusWidget reports focus only within the active window, so the page is
        // made active first.
        QApplication::setActiveWindow(m_page.get());
        QSlider* slider = panel().opacitySlider();
        // A click at the slider's centre sets some value there; the test reads that value rather
        // than assuming one.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
        QCOMPARE(QApplication::focusWidget(), slider);
        const int clicked = slider->value();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // Each arrow moves the slider by 1 and stores value / 100 at once, so after Right, Left,
        // Left the stored value is (clicked - 1) / 100.
        QCOMPARE(slider->value(), clicked + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(slider->value(), clicked - 1);
        QCOMPARE(m_env->defaults().doubleValue(SettingsKey::glassOpacity), (clicked - 1) / 100.0);
    }

    // The status line comes under the Storage section's buttons, the last of the column: with the
    // buttons in view (scrolled to the end, or to just show them), the line and the version line
    // under it are in view once it shows; scrolled far above, the view stays where it is.
    void theStatusLineAndTheVersionComeIntoView_data() {
        QTest::addColumn<QString>("scrolled");
        QTest::newRow("to the end") << QStringLiteral("end");
        QTest::newRow("to the buttons") << QStringLiteral("buttons");
        QTest::newRow("to the top") << QStringLiteral("top");
    }
    void theStatusLineAndTheVersionComeIntoView() {
        QFETCH(QString, scrolled);
        // At 420 high the column is longer than the view, so the scroll bar gets a range.
        m_page->resize(640, 420);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QScrollArea* scroll = m_page->scrollArea();
        QScrollBar* bar = scroll->verticalScrollBar();
        // The layout settles after show, so the test waits until the range exists.
        QTRY_VERIFY(bar->maximum() > 0);
        StorageSettingsSection* storage = panel().storageSection();
        // Three starting points: at the bottom, just far enough to show the export button with
        // margins 8 and 24, or left at the top.
        if (scrolled == u"end")
            bar->setValue(bar->maximum());
        else if (scrolled == u"buttons")
            scroll->ensureWidgetVisible(storage->exportButton(), 8, 24);
        QLabel* version = nullptr;
        // The version line is found by its text among the panel's labels.
        for (QLabel* label : panel().findChildren<QLabel*>()) {
            if (label->text() == u"V1.5")
                version = label;
        }
        QVERIFY(version);
        // A widget counts as in view only when its whole rectangle, mapped into the viewport, lies
        // inside the viewport.
        const auto inView = [scroll](const QWidget* widget) {
            const QRect shown(widget->mapTo(scroll->viewport(), QPoint()), widget->size());
            return scroll->viewport()->rect().contains(shown);
        };
        const int before = bar->value();
        // The picker answers with no folder, and the Export click is still expected to show the
        // status row.
        m_env->folderPicker().answers.append(std::nullopt);
        storage->exportButton()->click();
        QTRY_VERIFY(storage->statusRow()->isVisible());
        if (scrolled == u"top") {
            // Scrolled far above, the view must not move; the short wait gives a scroll the chance
            // to happen before checking that none did.
            QTest::qWait(50);
            QCOMPARE(bar->value(), before);
            return;
        }
        // The view scrolls so that the status line and the version line under it are wholly in
        // view, with the export button still in view too.
        QTRY_VERIFY(inView(storage->statusRow()) && inView(version));
        QVERIFY(inView(storage->exportButton()));
        // The status line hides after 3 s on the fake clock, and the version line must still end
        // up in view.
        m_env->clock().advanceSeconds(3.0);
        QVERIFY(!storage->statusRow()->isVisible());
        QTRY_VERIFY(inView(version));
    }

    // The column is longer than the panel: a thin bar shows it, and the page keys scroll it from
    // the page or from a control that leaves them (a check box), down to Storage and Export.
    void theKeysScrollThePageToStorageAndExport_data() {
        QTest::addColumn<bool>("fromACheckBox");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("where"); // top, end, a screen down
        QTest::newRow("Page Down") << false << QList<int>{Qt::Key_PageDown}
                                   << QStringLiteral("a screen down");
        QTest::newRow("End") << false << QList<int>{Qt::Key_End} << QStringLiteral("end");
        QTest::newRow("End, then Home")
            << false << QList<int>{Qt::Key_End, Qt::Key_Home} << QStringLiteral("top");
        QTest::newRow("Page Down, then Page Up")
            << false << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << QStringLiteral("top");
        QTest::newRow("Page Down from a check box")
            << true << QList<int>{Qt::Key_PageDown} << QStringLiteral("a screen down");
        QTest::newRow("End from a check box") << true << QList<int>{Qt::Key_End} << QStringLiteral("end");
    }
    void theKeysScrollThePageToStorageAndExport() {
        QFETCH(bool, fromACheckBox);
        QFETCH(QList<int>, keys);
        QFETCH(QString, where);
        // Shrunk to 420 high so the column overflows and the thin bar shows.
        m_page->resize(640, 420);
        m_page->show();
        m_page->activateWindow();
        // Waits for activation so the focus set below takes effect.
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        QScrollBar* bar = m_page->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QVERIFY(bar->isVisible());
        // The bar is no wider than ThinScrollBar::width.
        QVERIFY(bar->width() <= ThinScrollBar::width);
        QWidget* target = m_page.get();
        if (fromACheckBox) {
            target = panel().feedbackToggle();
            // Focus goes to the check box as Tab would put it there.
            target->setFocus(Qt::TabFocusReason);
        } else {
            m_page->setFocus(Qt::OtherFocusReason);
        }
        QCOMPARE(bar->value(), 0);
        for (const int key : keys)
            QTest::keyClick(target, Qt::Key(key));
        // Page Down moves by one page step, or to the end if the range is shorter; Home and Page
        // Up both return to 0.
        if (where == u"top")
            QCOMPARE(bar->value(), 0);
        else if (where == u"end")
            QCOMPARE(bar->value(), bar->maximum());
        else
            QCOMPARE(bar->value(), std::min(bar->pageStep(), bar->maximum()));
        // At the end, the export button lies wholly inside the viewport.
        if (where == u"end") {
            QScrollArea* scroll = m_page->scrollArea();
            const QWidget* exportButton = panel().storageSection()->exportButton();
            const QRect shown(exportButton->mapTo(scroll->viewport(), QPoint()), exportButton->size());
            QVERIFY(scroll->viewport()->rect().contains(shown));
        }
        // Scrolling leaves keyboard focus on the check box.
        if (fromACheckBox)
            QCOMPARE(QApplication::focusWidget(), target);
    }

    void binButtons() {
        const QUuid id = *m_store->save(QStringLiteral("binned"));
        m_store->softDelete(id);
        // The bin count label follows the store: one soft-deleted note reads 1.
        QCOMPARE(panel().binCountLabel()->text(), QStringLiteral("Items in bin: 1"));
        panel().restoreAllButton()->click();
        // Restore All brings the note back live and the count back to 0.
        QVERIFY(m_store->note(id)->isLive());
        QCOMPARE(panel().binCountLabel()->text(), QStringLiteral("Items in bin: 0"));

        m_store->softDelete(id);
        // Empty Bin removes the binned note for good, so note(id) finds nothing.
        panel().emptyBinButton()->click();
        QVERIFY(!m_store->note(id));
    }

    void changeShowsTheNewFolderAndTheStatus() {
        const QString picked = m_env->path(QStringLiteral("Synced"));
        // The picked folder is created first, and the picker's answer is queued before the click
        // asks for it.
        QDir().mkpath(picked);
        m_env->folderPicker().answers.append(picked);
        m_page->show();
        panel().storageSection()->changeButton()->click();
        // The status may arrive on a later event loop turn, so the test waits for it.
        QTRY_COMPARE(panel().storageSection()->statusLabel()->text(),
                     QStringLiteral("Storage location updated"));
        QVERIFY(panel().storageSection()->statusRow()->isVisible());
        // The notes go into a subfolder inside the picked folder, shown with ~ for the home
        // directory.
        QCOMPARE(panel().storageSection()->locationLabel()->text(), QStringLiteral("~/Synced/BrimwellNotes"));

        // The status row hides once 3 s pass on the fake clock.
        m_env->clock().advanceSeconds(3.0);
        QVERIFY(!panel().storageSection()->statusRow()->isVisible());
    }

    void aLongPathLosesItsMiddle() {
        MiddleElidedLabel* label = panel().storageSection()->locationLabel();
        // A path far wider than the 200 px the label is given.
        label->setText(QStringLiteral("/media/backup/") + QString(200, u'x') +
                       QStringLiteral("/BrimwellNotes"));
        label->resize(200, label->height());
        // shownText gives the shortened form: the start and the last component stay, with an
        // ellipsis between them.
        const QString shown = label->shownText();
        QVERIFY(shown.startsWith(QStringLiteral("/media")));
        QVERIFY(shown.endsWith(QStringLiteral("BrimwellNotes")));
        QVERIFY(shown.contains(QStringLiteral("…")));
    }

    // The keyboard reaches every control, in the order the page shows them.
    void tabWalksTheControlsInOrder() {
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QApplication::setActiveWindow(m_page.get());
        // The page itself holds focus once shown, so the first Tab goes to the first control.
        QTRY_VERIFY(m_page->hasFocus());
        // Storage's Change and Export come after the bin buttons and are checked going backwards
        // below.
        const QList<QWidget*> expected{panel().feedbackToggle(),
                                       panel().appearanceButton(AppearanceMode::system),
                                       panel().appearanceButton(AppearanceMode::light),
                                       panel().appearanceButton(AppearanceMode::dark),
                                       panel().opacitySlider(),
                                       panel().resetButton(),
                                       panel().hintsToggle(),
                                       panel().restoreAllButton(),
                                       panel().emptyBinButton()};
        for (QWidget* control : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), control);
        }
        // Backwards from the first control, round to the last two: Export and Change.
        panel().feedbackToggle()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), panel().storageSection()->exportButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), panel().storageSection()->changeButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(m_env->folderPicker().requests.size(), 0); // the picker is asked on the next turn
        QTRY_COMPARE(m_env->folderPicker().requests.size(), 1);
    }

    void clipboardSectionWithAHistory() {
        // The page from init has no clipboard manager, so it has no clipboard section.
        QVERIFY(!panel().clipboardSection());
        FakePasteboard pasteboard;
        PasteboardWatch watch(pasteboard, m_env->clock());
        ClipboardManager clipboard(watch, m_env->defaults(), m_env->clock(), QString());
        // The sixth seam is the clipboard manager; passing it adds the clipboard section.
        SettingsOverlayView page(
            {{m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(), m_env->home(), &clipboard},
             m_panel,
             *m_appearance},
            [] {});
        ClipboardSettingsSection* section = page.panel()->clipboardSection();
        QVERIFY(section);
        // Five retention choices, starting at 30 days.
        QCOMPARE(section->retentionPicker()->count(), 5);
        QCOMPARE(section->retentionPicker()->currentText(), QStringLiteral("30 days"));
        const int forever = section->retentionPicker()->findText(QStringLiteral("Forever"));
        // QComboBox emits activated only on a user's choice, not on setCurrentIndex, so the test
        // emits it by hand to reach the section's handler.
        section->retentionPicker()->setCurrentIndex(forever);
        Q_EMIT section->retentionPicker()->activated(forever);
        // Forever is stored as 0 retention days, and the description changes to match.
        QCOMPARE(clipboard.retentionDays(), 0);
        QCOMPARE(section->description()->text(),
                 QStringLiteral("Items are kept indefinitely. Pinned items are never deleted."));
        // Clearing reports through the storage section's status line.
        section->clearButton()->click();
        QCOMPARE(page.panel()->storageSection()->statusLabel()->text(),
                 QStringLiteral("Clipboard history cleared"));
    }

    // The switch shows and hides the hint and the limit row at once; the picker stores its choice.
    void screenshotSectionWithAHistory() {
        QVERIFY(!panel().screenshotSection());
        FakePasteboard pasteboard;
        PasteboardWatch watch(pasteboard, m_env->clock());
        ScreenshotManager screenshots({m_env->defaults(),
                                       m_env->clock(),
                                       watch,
                                       m_env->folderPicker(),
                                       {m_env->path(QStringLiteral("Desktop"))}});
        // The clipboard seam is left as nullptr and the screenshot manager is passed as the
        // seventh, so only the screenshot section is added.
        SettingsOverlayView page({{m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(),
                                   m_env->home(), nullptr, &screenshots},
                                  m_panel,
                                  *m_appearance},
                                 [] {});
        // Tall enough for the section's rows, and shown because a child of an unshown window never
        // reports isVisible.
        page.resize(640, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ScreenshotSettingsSection* section = page.panel()->screenshotSection();
        QVERIFY(section);
        // The switch starts off for this manager, with the hint and the limit row hidden.
        QVERIFY(!section->enabledSwitch()->isChecked());
        QVERIFY(!section->hint()->isVisible());
        QVERIFY(!section->limitRow()->isVisible());
        // The switch names what it does, in words the user can read beside it.
        QCheckBox* enabled = section->enabledSwitch();
        QCOMPARE(enabled->text(), QStringLiteral("Keep screenshot history"));
        // Its width is at least its size hint, so the label text is not cut short.
        QVERIFY(enabled->width() >= enabled->sizeHint().width());

        // One click enables the manager and shows the hint and the limit row at once.
        section->enabledSwitch()->click();
        QVERIFY(screenshots.isEnabled());
        QVERIFY(section->hint()->isVisible());
        QCOMPARE(section->hintText()->text(), QStringLiteral("Print Screen to capture and copy"));
        QVERIFY(section->limitRow()->isVisible());
        // Three limit choices, with 20 selected at first.
        QCOMPARE(section->maxPicker()->count(), 3);
        QCOMPARE(section->maxPicker()->currentText(), QStringLiteral("20"));

        const int ten = section->maxPicker()->findText(QStringLiteral("10"));
        section->maxPicker()->setCurrentIndex(ten);
        // As with the retention picker, activated is emitted by hand; the choice becomes the
        // manager's maxCount.
        Q_EMIT section->maxPicker()->activated(ten);
        QCOMPARE(screenshots.maxCount(), 10);
        QCOMPARE(section->maxPicker()->currentText(), QStringLiteral("10"));

        // Switched off elsewhere (the screenshot page's own switch): the section follows.
        screenshots.disable();
        QVERIFY(!section->enabledSwitch()->isChecked());
        QVERIFY(!section->hint()->isVisible());
        QVERIFY(!section->limitRow()->isVisible());
    }

    // At the panel's smallest width every section, with all its rows shown, fits across: nothing
    // runs past the right edge, and Tab to a control never slides the column sideways.
    void everythingFitsTheNarrowestPanel() {
        FakePasteboard pasteboard;
        PasteboardWatch watch(pasteboard, m_env->clock());
        ClipboardManager clipboard(watch, m_env->defaults(), m_env->clock(), QString());
        ScreenshotManager screenshots({m_env->defaults(),
                                       m_env->clock(),
                                       watch,
                                       m_env->folderPicker(),
                                       {m_env->path(QStringLiteral("Desktop"))}});
        // Enabled first, so the screenshot section shows all its rows, hint included.
        screenshots.enable();
        SettingsOverlayView page({{m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(),
                                   m_env->home(), &clipboard, &screenshots},
                                  m_panel,
                                  *m_appearance},
                                 [] {});
        // The smallest size the overlay window controller allows.
        page.resize(OverlayWindowController::minimumPanelSize);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ScreenshotSettingsSection* section = page.panel()->screenshotSection();
        QVERIFY(section->hint()->isVisible());
        QScrollArea* scroll = page.scrollArea();
        // The column must fit the viewport's width, leaving the horizontal bar with no range.
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        // Every widget visible within the page must end left of the viewport's right edge by more
        // than half the header's side margin; the failure message names the widget's class and
        // object name.
        for (QWidget* widget : page.panel()->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&page))
                continue;
            const QRect shown(widget->mapTo(scroll->widget(), QPoint()), widget->size());
            QVERIFY2(
                shown.right() < scroll->viewport()->width() - PageHeader::sideMargin / 2,
                qPrintable(widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName()));
        }
        // The hint is read whole, on two lines if need be.
        QLabel* hint = section->hintText();
        // A height of at least heightForWidth means the wrapped hint is not clipped.
        QVERIFY(hint->height() >= hint->heightForWidth(hint->width()));
    }

    // An outcome that names what a copy left out stays within the panel's width however many
    // entries it names and however long their names: it goes on more lines, names the first few,
    // and gives the whole list on hover.
    void aLongOutcomeKeepsThePanelsWidth_data() {
        QTest::addColumn<QStringList>("leftOut");
        QTest::addColumn<QString>("ending"); // how the line ends
        QTest::newRow("five entries") << QStringList{"Attachments/camera-pipe", "Attachments/printer.sock",
                                                     "dev-null-link", "Old Notes/loop", "scanner-fifo"}
                                      << QStringLiteral(", …");
        // A name with no spaces, far too long for one line at the panel's narrowest width.
        const QString longName =
            QStringLiteral("a-very-") + QString(286, u'x') + QStringLiteral("-long.fifo");
        QTest::newRow("one 300-character name") << QStringList{longName} << QStringLiteral("-long.fifo");
        QTest::newRow("300-character names") << QStringList{longName, longName + u'2'} << QStringLiteral("2");
    }
    void aLongOutcomeKeepsThePanelsWidth() {
        QFETCH(QStringList, leftOut);
        QFETCH(QString, ending);
        // Width, minimum width hint and content width are read before the outcome shows, and none
        // may change after it.
        m_page->resize(OverlayWindowController::minimumPanelSize);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QScrollArea* scroll = m_page->scrollArea();
        const int width = m_page->width();
        const int minimumWidth = m_page->minimumSizeHint().width();
        const int contentWidth = scroll->widget()->width();

        // Shows the status directly through the page model, with the given left-out names.
        m_page->model().showCopyStatus(QStringLiteral("Backup exported"), leftOut);
        StorageSettingsSection* storage = panel().storageSection();
        QLabel* line = storage->statusLabel();
        QTRY_VERIFY(storage->statusRow()->isVisible());
        // Flushes pending layout requests so the sizes below are read after the long line has been
        // laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(m_page->width(), width);
        QCOMPARE(m_page->minimumSizeHint().width(), minimumWidth);
        QCOMPARE(scroll->widget()->width(), contentWidth);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        const QRect shown(line->mapTo(scroll->viewport(), QPoint()), line->size());
        QVERIFY2(shown.right() < scroll->viewport()->width(), qPrintable(line->text()));
        // On as many lines as it needs, each one within the line's width.
        QVERIFY(line->height() >= line->heightForWidth(line->width()));
        // Each space-separated word must fit the line's width, so no single name can push the
        // label wider.
        for (const QString& word : line->text().split(u' '))
            QVERIFY2(line->fontMetrics().horizontalAdvance(word) <= line->width(), qPrintable(word));
        // With five names the line ends in ', …' because only the first few are named; one long
        // name, or the last of two, still shows its end.
        QVERIFY2(line->text().endsWith(ending), qPrintable(line->text()));
        // The whole list, on hover.
        for (const QString& name : leftOut)
            QVERIFY2(QString(line->toolTip()).remove(u'\n').contains(name), qPrintable(name));
        // After leftOutMessageMs on the fake clock the row hides and the tooltip is cleared.
        m_env->clock().advance(SettingsPageModel::leftOutMessageMs);
        QVERIFY(!storage->statusRow()->isVisible());
        QVERIFY(line->toolTip().isEmpty());
    }

    void theColumnIsAtMost540Wide() {
        m_page->resize(900, 600);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // With the page 900 wide, the panel stops at SettingsPanel::maximumWidth and sits at the
        // left offset the test expects.
        QCOMPARE(panel().width(), SettingsPanel::maximumWidth);
        QCOMPARE(panel().mapTo(m_page.get(), QPoint()).x(), 28);
    }
};

QTEST_MAIN(SettingsOverlayViewTest)
#include "tst_SettingsOverlayView.moc"

/*
 * Builds a ToolbarView in a shown 520 by 120 window over the environment's settings and manual
 * clock, then drives it with synthetic mouse, enter and leave events. The toolbar tests check that
 * the buttons emit their requests and that the lock button and a double click on empty toolbar
 * space flip the stored lock. They also check that hint labels appear after a rest and are placed
 * within the toolbar. The footer tests check FooterView's fixed texts and palette, its toggle hint
 * following a ShortcutStore, and its layout after a change made while hidden. The last test checks
 * that AutosaveToastView lets a click position reach the widget beneath it.
 */
#include "TestEnvironment.h"

#include "Features/Overlay/Chrome/AutosaveToastView.h"
#include "Features/Overlay/Chrome/FooterView.h"
#include "Features/Overlay/Chrome/ToolIconButton.h"
#include "Features/Overlay/Chrome/ToolbarHintLabel.h"
#include "Features/Overlay/Chrome/ToolbarModel.h"
#include "Features/Overlay/Chrome/ToolbarView.h"
#include "Platform/SettingsKeys.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Views/Style/OverlayPalette.h"

#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

void enter(QWidget* widget) {
    // The local point (2, 2) is mapped to global for both the window and the screen positions. The
    // event is sent synchronously, so the button's hover handling runs before the test advances
    // the clock.
    QEnterEvent event(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
    // A bare Leave, sent directly, ends the hover without moving the real pointer.
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class ToolbarViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_window = std::make_unique<QWidget>();
        m_window->resize(520, 120);
        // The window is the parent, so it deletes the toolbar; m_toolbar only borrows it.
        m_toolbar = new ToolbarView(m_env->defaults(), m_env->clock(), true, m_window.get());
        m_toolbar->setGeometry(12, 20, 496, 36);
        m_window->show();
        // Waiting for exposure ensures that geometry, mapping and clicks below act on laid-out
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        // The window goes first, so the toolbar is deleted before the settings and clock passed to
        // it.
        m_window.reset();
        m_env.reset();
    }

    void buttonsRequestTheirActions() {
        QSignalSpy openNotes(m_toolbar, &ToolbarView::openNotesRequested);
        QSignalSpy search(m_toolbar, &ToolbarView::searchRequested);
        QSignalSpy newNote(m_toolbar, &ToolbarView::newNoteRequested);
        QSignalSpy settings(m_toolbar, &ToolbarView::settingsRequested);
        QTest::mouseClick(m_toolbar->openNotesButton(), Qt::LeftButton);
        QTest::mouseClick(m_toolbar->searchButton(), Qt::LeftButton);
        QTest::mouseClick(m_toolbar->newNoteButton(), Qt::LeftButton);
        QTest::mouseClick(m_toolbar->settingsButton(), Qt::LeftButton);
        QCOMPARE(openNotes.count(), 1);
        QCOMPARE(search.count(), 1);
        QCOMPARE(newNote.count(), 1);
        QCOMPARE(settings.count(), 1);
        // Reached from the keyboard, but a click never takes the keyboard from the editor.
        QCOMPARE(m_toolbar->openNotesButton()->focusPolicy(), Qt::TabFocus);
    }

    void lockControlTogglesTheSetting() {
        // Highlighted at the start because the registered default keeps the toolbar locked.
        QVERIFY(m_toolbar->lockButton()->isHighlighted());
        QTest::mouseClick(m_toolbar->lockButton(), Qt::LeftButton);
        // Each read uses the fallback opposite to the expected value (true here, false below), so
        // the check cannot pass unless the key was written.
        QCOMPARE(m_env->defaults().boolValue(SettingsKey::toolbarLocked, true), false);
        QVERIFY(!m_toolbar->lockButton()->isHighlighted());
        QVERIFY(m_toolbar->accessibleDescription().startsWith(QStringLiteral("Not pinned")));
        QTest::mouseClick(m_toolbar->lockButton(), Qt::LeftButton);
        QCOMPARE(m_env->defaults().boolValue(SettingsKey::toolbarLocked, false), true);
        QVERIFY(m_toolbar->accessibleDescription().startsWith(QStringLiteral("Pinned")));
    }

    void doubleClickOnTheRowTogglesTheLock() {
        const QPoint empty(m_toolbar->width() / 2, m_toolbar->height() / 2);
        // The middle of the toolbar has no child, so clicks there reach the toolbar itself and
        // count toward a double click instead of pressing a button.
        QCOMPARE(m_toolbar->childAt(empty), nullptr);
        QTest::mouseClick(m_toolbar, Qt::LeftButton, {}, empty);
        m_env->clock().advance(320);
        // The second click comes 320 ms later and 10 px off on each axis, still completing the
        // pair and unlocking.
        QTest::mouseClick(m_toolbar, Qt::LeftButton, {}, empty + QPoint(10, -10));
        QCOMPARE(m_env->defaults().boolValue(SettingsKey::toolbarLocked, true), false);
        m_env->clock().advance(330);
        QTest::mouseClick(m_toolbar, Qt::LeftButton, {}, empty);
        m_env->clock().advance(330);
        QTest::mouseClick(m_toolbar, Qt::LeftButton, {}, empty);
        // Clicks 330 ms apart never pair, so the lock is not flipped back.
        QCOMPARE(m_env->defaults().boolValue(SettingsKey::toolbarLocked, true), false);
    }

    void hintLabelShowsAfterRestingAndSitsUnderItsControl() {
        ToolIconButton* first = m_toolbar->openNotesButton();
        enter(first);
        m_env->clock().advance(199);
        QCOMPARE(first->visibleHint(), nullptr);
        // The label appears at exactly 200 ms of rest, the same time the model test finds.
        m_env->clock().advance(1);
        ToolbarHintLabel* label = first->visibleHint();
        QVERIFY(label);
        // The label joins the action's name and its shortcut with a bullet.
        QCOMPARE(label->text(), QStringLiteral("Open notes • Ctrl+O"));
        // Under its control, but kept inside the panel's content at the edges.
        const QRect content = m_toolbar->geometry();
        const QRect control(first->mapTo(m_window.get(), QPoint(0, 0)), first->size());
        // The first button's hint is pushed to 4 px inside the toolbar's left edge instead of
        // being centred past it, yet it still spans the whole control.
        QCOMPARE(label->geometry().left(), content.left() + 4);
        QVERIFY(label->geometry().left() <= control.left() && label->geometry().right() >= control.right());
        // The label's top lies less than 10 px above the control's bottom, in window coordinates.
        QVERIFY(label->geometry().top() > first->mapTo(m_window.get(), QPoint(0, first->height())).y() - 10);
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        leave(first);
        // Leaving removes the label at once, with no wait.
        QCOMPARE(first->visibleHint(), nullptr);

        ToolIconButton* last = m_toolbar->settingsButton();
        enter(last);
        m_env->clock().advance(200);
        QVERIFY(last->visibleHint());
        QCOMPARE(last->visibleHint()->text(), QStringLiteral("Settings • Ctrl+,"));
        // At the right end the label is pulled in to 4 px inside the toolbar's right edge.
        QCOMPARE(last->visibleHint()->geometry().right(), content.right() - 4);
        leave(last);

        // Where there is room, the label is centred under its control, shifted by its offset.
        ToolIconButton* lock = m_toolbar->lockButton();
        enter(lock);
        m_env->clock().advance(200);
        QVERIFY(lock->visibleHint());
        const int centre = lock->mapTo(m_window.get(), lock->rect().center()).x();
        // Allows one pixel of rounding when centring.
        QVERIFY(qAbs(lock->visibleHint()->geometry().center().x() - centre) <= 1);
    }

    void hintsCanBeSwitchedOff() {
        // The hint setting is switched off after the toolbar is built, so the view follows the
        // setting as it changes.
        m_env->defaults().setValue(SettingsKey::showToolbarHints, false);
        ToolIconButton* lock = m_toolbar->lockButton();
        enter(lock);
        m_env->clock().advance(1000);
        QCOMPARE(lock->visibleHint(), nullptr);
        // Nothing else changes: the lock still works.
        QTest::mouseClick(lock, Qt::LeftButton);
        QCOMPARE(m_env->defaults().boolValue(SettingsKey::toolbarLocked, true), false);
    }

    void footerShowsFixedHints() {
        // With no shortcut store attached, the footer names Ctrl+Alt+N, and the bullets are
        // separate entries between the hints.
        FooterView footer(false);
        QCOMPARE(footer.texts(), (QStringList{QStringLiteral("Ctrl+Alt+N toggle"), QStringLiteral("•"),
                                              QStringLiteral("Ctrl+Return save"), QStringLiteral("•"),
                                              QStringLiteral("Ctrl+/ shortcuts"), QStringLiteral("•"),
                                              QStringLiteral("Esc close")}));
        const auto* label = footer.findChild<QLabel*>();
        // Plain text, so a shortcut name such as "Ctrl+/" is never read as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Secondary text, whose contrast with the glass is measured with the glass.
        QCOMPARE(label->palette().color(QPalette::WindowText), OverlayPalette::secondaryText(false));
        // Switching the scheme recolours the existing label; no new footer is needed.
        footer.setDarkScheme(true);
        QCOMPARE(label->palette().color(QPalette::WindowText), OverlayPalette::secondaryText(true));
    }

    // The first hint names the toggle's keys as recorded now, and follows a change at once; a
    // change of another shortcut leaves it alone.
    void footerNamesTheToggleInUse_data() {
        // An empty value writes nothing before the footer exists, so the footer must fall back to
        // Ctrl+Alt+N.
        QTest::addColumn<QString>("stored");   // before the footer is made; empty: nothing
        QTest::addColumn<QString>("recorded"); // while it shows; empty: nothing
        QTest::addColumn<QString>("hint");
        QTest::newRow("nothing stored") << QString() << QString() << QStringLiteral("Ctrl+Alt+N toggle");
        QTest::newRow("the fallback") << QStringLiteral("Ctrl+Alt+N") << QString()
                                      << QStringLiteral("Ctrl+Alt+N toggle");
        QTest::newRow("stored before") << QStringLiteral("Ctrl+Alt+J") << QString()
                                       << QStringLiteral("Ctrl+Alt+J toggle");
        QTest::newRow("recorded while shown")
            << QStringLiteral("Ctrl+Alt+N") << QStringLiteral("Ctrl+Alt+J") << QStringLiteral("Ctrl+Alt+J toggle");
        QTest::newRow("recorded with Meta and Shift")
            << QString() << QStringLiteral("Meta+Shift+F2") << QStringLiteral("Meta+Shift+F2 toggle");
    }
    void footerNamesTheToggleInUse() {
        QFETCH(QString, stored);
        QFETCH(QString, recorded);
        QFETCH(QString, hint);
        ShortcutStore shortcuts(m_env->defaults());
        const QString toggle = QLatin1String(ShortcutName::newNote);
        // fromText's result is dereferenced without a check, so every text in the table must
        // parse.
        if (!stored.isEmpty())
            shortcuts.setShortcut(toggle, *ShortcutStore::fromText(stored));
        FooterView footer(true);
        // Attached after the stored value was set, so the footer must read the current toggle when
        // attached, and then follow the recording below.
        footer.setShortcuts(&shortcuts);
        if (!recorded.isEmpty())
            shortcuts.setShortcut(toggle, *ShortcutStore::fromText(recorded));
        // Another shortcut changes last, and the footer must not react to it.
        shortcuts.setShortcut(QLatin1String(ShortcutName::todo), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K));
        QCOMPARE(footer.texts().first(), hint);
        // Only the first hint may change; the rest stay fixed.
        QCOMPARE(footer.texts().mid(1), (QStringList{QStringLiteral("•"), QStringLiteral("Ctrl+Return save"),
                                                     QStringLiteral("•"), QStringLiteral("Ctrl+/ shortcuts"),
                                                     QStringLiteral("•"), QStringLiteral("Esc close")}));
    }

    // A toggle recorded while the notes page is hidden (on the shortcuts page) is laid out whole
    // when the page shows again: a longer hint is never cut, nor drawn under the next one.
    void aLongerToggleRecordedWhileHiddenIsNotCut() {
        ShortcutStore shortcuts(m_env->defaults());
        QWidget page;
        page.resize(520, 40);
        auto* footer = new FooterView(true, &page);
        footer->setGeometry(0, 0, 520, 40);
        footer->setShortcuts(&shortcuts);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The change arrives while the page is hidden, so the longer hint comes in when the labels
        // are not being shown.
        page.hide();
        shortcuts.setShortcut(QLatin1String(ShortcutName::newNote),
                              *ShortcutStore::fromText(QStringLiteral("Ctrl+Alt+Shift+J")));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QList<QLabel*> labels = footer->labels();
        // QTRY_COMPARE waits for the relayout until the first label has its full size-hint width.
        QTRY_COMPARE(labels.first()->width(), labels.first()->sizeHint().width());
        // The next label either is hidden for lack of room or starts at or after the first label's
        // right edge.
        QVERIFY(labels.at(1)->isHidden() || labels.at(1)->x() >= labels.first()->geometry().right());
    }

    void autosaveNoticeLetsClicksThrough() {
        QWidget host;
        host.resize(400, 200);
        auto* under = new QWidget(&host);
        under->setGeometry(host.rect());
        auto* notice = new AutosaveToastView(true, &host);
        notice->setGeometry(host.rect());
        notice->raise();
        // The notice covers the whole host and is raised, yet hit-testing at (200, 180) finds the
        // widget beneath it.
        QCOMPARE(host.childAt(QPoint(200, 180)), under);
        // The notice still asks for more than 200 px of width, so it is not an empty widget.
        QVERIFY(notice->sizeHint().width() > 200);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window and deleted when the window is reset.
    ToolbarView* m_toolbar = nullptr;
};

QTEST_MAIN(ToolbarViewTest)
#include "tst_ToolbarView.moc"

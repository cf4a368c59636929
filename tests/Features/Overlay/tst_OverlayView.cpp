#include "FakePasteboard.h"
#include "Fakes.h"
#include "OverlayViewFixture.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Chrome/FooterView.h"
#include "Features/Overlay/Chrome/ToastLayer.h"
#include "Features/Overlay/Chrome/ToolIconButton.h"
#include "Features/Overlay/Chrome/ToolbarView.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/OverlayView.h"
#include "Features/Overlay/Todo/TodoOverlayView.h"
#include "Features/Overlay/Todo/TodoRow.h"
#include "Features/Overlay/Todo/TodoRowList.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/SettingsKeys.h"
#include "Platform/StorageNotices.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Services/Text/OCRHandler.h"
#include "Views/Animation/TransitionEffect.h"
#include "Views/Animation/WidgetTransition.h"
#include "Views/Editor/RichTextEditor.h"
#include "Views/Glass/GlassBackgroundView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// Counts the events of one type that reach the widgets it watches.
class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type type, int* count) : m_type(type), m_count(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

// An engine that finds no text in any picture.
class BlindRecognizer final : public TextRecognizer {
public:
    RecognitionResult recognize(const QImage&, int, const StopRequested&) override { return {}; }
};

// An engine that reads the words a test wrote into the picture's text, once the test lets it.
class GatedRecognizer final : public TextRecognizer {
public:
    explicit GatedRecognizer(QSemaphore& gate) : m_gate(gate) {}
    RecognitionResult recognize(const QImage& picture, int, const StopRequested&) override {
        m_gate.acquire();
        return {picture.text(QStringLiteral("words")).split(QLatin1Char('\n'), Qt::SkipEmptyParts), {}};
    }

private:
    QSemaphore& m_gate;
};
} // namespace

class OverlayViewTest : public QObject, protected OverlayViewFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typingFillsTheDraftAndCommits();
    void ctrlVReadsTheClipboardOffTheInterfaceThread_data();
    void ctrlVReadsTheClipboardOffTheInterfaceThread();
    void placeholderShowsOnceWhileTheDraftIsEmpty();
    void ctrlReturnSavesAndShowsSavedToast();
    void returnIsANewLineWithoutSelection();
    void escapeFadesStoresAndHides();
    void theWindowFadesAndNothingIsDrawnOffScreenForIt();
    void draftFromOutsideReachesTheEditor();
    void pagesAreBuiltWithTheirCloseActions_data();
    void pagesAreBuiltWithTheirCloseActions();
    void toastsShowOnlyOnTheNotesPage();
    void theNotesPageFollowsASchemeChosenInTheSettings();
    void autosaveNoticeShowsOnceAfterTypingStarts();
    void toolbarDrivesTheNotesPage();
    void copyButtonCopiesTheDraft();
    void pageChangeIsImmediateAndEases();
    void pageChangeDuringAChangeEndsOnTheLastPage();
    void explorerSwitchIsImmediateAndSlides();
    void toastsFadeInAndOutOverTheirTimeOnScreen();
    void footerHintsStandInFromTheGlassEdge();
    void onlyASettingOfTheGlassRepaintsIt();
    void aPictureBeingReadShowsWhereItsTextWillGo_data();
    void aPictureBeingReadShowsWhereItsTextWillGo();
    void thePictureNoticeStandsAboveTheAutosaveNotice();
    void aStorageNoticeTakesItsRoomUnderThePage();

private:
    OverlayView& show(const OverlayStart& start = {});
    // Shown, with its appearing fade over, so changes animate.
    OverlayView& showSettled();
    // Snapshots of pages and toasts on their way out.
    QList<QLabel*> snapshots() const;
    QString editorText() const { return m_view->notesSurface()->editorHost()->editor()->text(); }
    // Opens the widget's context menu as a right click would and chooses Paste in it.
    void choosePaste(QWidget* widget);
};

void OverlayViewTest::init() {
    setUpOverlay();
}

void OverlayViewTest::cleanup() {
    tearDownOverlay();
}

OverlayView& OverlayViewTest::show(const OverlayStart& start) {
    makeView(start);
    if (auto* edit = editor())
        edit->setFocus();
    QCoreApplication::processEvents();
    return *m_view;
}

void OverlayViewTest::typingFillsTheDraftAndCommits() {
    show();
    QTest::keyClicks(editor(), QStringLiteral("buy milk #errand"));
    QCOMPARE(m_store->currentDraft(), QStringLiteral("buy milk #errand"));
    m_env->clock().advanceSeconds(2.0);
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(m_store->notes().first().tags, QStringList{QStringLiteral("errand")});
}

void OverlayViewTest::placeholderShowsOnceWhileTheDraftIsEmpty() {
    show();
    const QString hint = QStringLiteral("Type your thought…");
    auto visibleHints = [&] {
        int count = 0;
        for (QLabel* label : m_view->findChildren<QLabel*>())
            count += label->isVisible() && label->text() == hint;
        return count;
    };
    // The host draws the hint; the text view must not draw a second one under it.
    QCOMPARE(visibleHints(), 1);
    for (QTextEdit* view : m_view->findChildren<QTextEdit*>())
        QVERIFY(view->placeholderText().isEmpty());
    QTest::keyClicks(editor(), QStringLiteral("a"));
    QCOMPARE(visibleHints(), 0);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QCOMPARE(visibleHints(), 1);

    // An input method's composition is drawn where the hint lies: the hint goes while it is
    // shown, comes back when it is cancelled, and stays away once it is committed.
    const auto inputMethod = [this](const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(editor(), &event);
    };
    inputMethod(QStringLiteral("ni"), {});
    QCOMPARE(visibleHints(), 0);
    inputMethod({}, {});
    QCOMPARE(visibleHints(), 1);
    QVERIFY(m_store->currentDraft().isEmpty());
    inputMethod(QStringLiteral("ni hao"), {});
    QCOMPARE(visibleHints(), 0);
    inputMethod({}, QStringLiteral("你好"));
    QCOMPARE(m_store->currentDraft(), QStringLiteral("你好"));
    QCOMPARE(visibleHints(), 0);
}

void OverlayViewTest::ctrlReturnSavesAndShowsSavedToast() {
    show();
    QTest::keyClicks(editor(), QStringLiteral("quick"));
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_store->notes().size(), 1);
    QCOMPARE(editorText(), QStringLiteral("quick")); // no line added
    QVERIFY(m_view->toastLayer()->toastWidget(ToastModel::Toast::saved)->isVisible());
    m_env->clock().advance(ToastModel::savedDurationMs);
    QVERIFY(!m_view->toastLayer()->toastWidget(ToastModel::Toast::saved)->isVisible());
}

void OverlayViewTest::returnIsANewLineWithoutSelection() {
    show();
    QTest::keyClicks(editor(), QStringLiteral("one"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClicks(editor(), QStringLiteral("two"));
    QCOMPARE(m_store->currentDraft(), QStringLiteral("one\ntwo"));
}

void OverlayViewTest::escapeFadesStoresAndHides() {
    show();
    QTest::keyClicks(editor(), QStringLiteral("keep"));
    QTest::keyClick(editor(), Qt::Key_Escape);
    QVERIFY(!m_view->controller().isVisible());
    m_env->clock().advance(OverlayController::dismissDelayMs);
    QCOMPARE(m_panel.hides, 1);
    QCOMPARE(m_store->storedDraft(), QStringLiteral("keep"));
}

// The fades are the window's, left to the compositor: the panel is never drawn through an effect for
// them, so a key typed while the panel appears repaints only what it changed.
void OverlayViewTest::theWindowFadesAndNothingIsDrawnOffScreenForIt() {
    OverlayView& view = show();
    QWidget* window = view.window();
    QVERIFY(window->windowOpacity() < 1.0);
    const auto* glass = view.findChild<GlassBackgroundView*>();
    QVERIFY(glass);
    const auto drawnThroughAnEffect = [&view, glass] {
        return view.graphicsEffect() || glass->graphicsEffect();
    };
    QVERIFY(!drawnThroughAnEffect());
    QTest::keyClicks(editor(), QStringLiteral("early"));
    QCOMPARE(editorText(), QStringLiteral("early"));
    QTRY_COMPARE(window->windowOpacity(), 1.0);

    QTest::keyClick(editor(), Qt::Key_Escape);
    QVERIFY(!drawnThroughAnEffect());
    QTRY_COMPARE(window->windowOpacity(), 0.0);
    QCOMPARE(m_panel.hides, 0); // hidden by the controller's own delay, not by the fade
}

void OverlayViewTest::draftFromOutsideReachesTheEditor() {
    m_store->setCurrentDraft(QStringLiteral("restored draft"));
    show();
    QCOMPARE(editorText(), QStringLiteral("restored draft"));
    m_store->setCurrentDraft(QStringLiteral("restored draft\nand dictation"));
    QCOMPARE(editorText(), QStringLiteral("restored draft\nand dictation"));
}

void OverlayViewTest::pagesAreBuiltWithTheirCloseActions_data() {
    QTest::addColumn<OverlayMode>("mode");
    QTest::addColumn<bool>("closeHides");
    QTest::newRow("settings") << OverlayMode::settings << false;
    QTest::newRow("shortcuts") << OverlayMode::shortcuts << false;
    QTest::newRow("clipboardHistory") << OverlayMode::clipboardHistory << true;
    QTest::newRow("todo") << OverlayMode::todo << true;
    QTest::newRow("screenshots") << OverlayMode::screenshots << true;
}

void OverlayViewTest::pagesAreBuiltWithTheirCloseActions() {
    QFETCH(OverlayMode, mode);
    QFETCH(bool, closeHides);
    OverlayView& view = show({mode});
    QWidget* page = view.currentPage();
    QVERIFY(page != view.notesSurface());
    QAbstractButton* close = nullptr;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QLatin1String("Close") || button->toolTip() == QLatin1String("Close"))
            close = button;
    }
    QVERIFY(close);
    close->click();
    m_env->clock().advance(OverlayController::dismissDelayMs);
    QCOMPARE(m_panel.hides, closeHides ? 1 : 0);
    QCOMPARE(view.controller().mode(), closeHides ? mode : OverlayMode::notes);
}

void OverlayViewTest::toastsShowOnlyOnTheNotesPage() {
    OverlayView& view = show();
    QVERIFY(view.toastLayer()->isVisible());
    view.controller().switchTo(OverlayMode::todo);
    QVERIFY(!view.toastLayer()->isVisible());
    view.controller().switchToNotes();
    QVERIFY(view.toastLayer()->isVisible());
}

void OverlayViewTest::theNotesPageFollowsASchemeChosenInTheSettings() {
    OverlayView& view = show();
    m_store->setCurrentDraft(QStringLiteral("words in the draft"));
    NotesSurface* darkSurface = view.notesSurface();
    QCOMPARE(view.palette().color(QPalette::Text), QColor(Qt::white));

    view.controller().switchTo(OverlayMode::settings);
    m_env->defaults().setValue(SettingsKey::appearanceMode, QStringLiteral("light"));
    view.controller().switchToNotes();

    QVERIFY(view.notesSurface() != darkSurface);
    QCOMPARE(view.currentPage(), view.notesSurface());
    QCOMPARE(view.palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("words in the draft"));
    QVERIFY(view.toastLayer()->isVisible());

    // Unchanged scheme: the page stays as it is.
    NotesSurface* lightSurface = view.notesSurface();
    view.controller().switchTo(OverlayMode::settings);
    view.controller().switchToNotes();
    QCOMPARE(view.notesSurface(), lightSurface);
}

void OverlayViewTest::copyButtonCopiesTheDraft() {
    OverlayView& view = show();
    QToolButton* copy = nullptr;
    for (QToolButton* button : view.notesSurface()->editorHost()->findChildren<QToolButton*>()) {
        if (button->accessibleName() == QLatin1String("Copy note"))
            copy = button;
    }
    QVERIFY(copy);
    QVERIFY(!copy->isEnabled());
    m_store->setCurrentDraft(QStringLiteral("with trailing space ![image](/tmp/a.png) "));
    QVERIFY(copy->isEnabled());
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("with trailing space ![image](/tmp/a.png) "));
    QVERIFY(view.toastLayer()->toastWidget(ToastModel::Toast::copied)->isVisible());
    m_env->clock().advance(ToastModel::copiedByButtonDurationMs);
    QVERIFY(!view.toastLayer()->toastWidget(ToastModel::Toast::copied)->isVisible());
}

void OverlayViewTest::autosaveNoticeShowsOnceAfterTypingStarts() {
    OverlayView& view = show();
    QWidget* notice = view.toastLayer()->toastWidget(ToastModel::Toast::autosaveNotice);
    QTest::keyClicks(editor(), QStringLiteral("a"));
    QVERIFY(!notice->isVisible()); // the first change only starts tracking
    QTest::keyClicks(editor(), QStringLiteral("b"));
    QVERIFY(notice->isVisible());
    m_env->clock().advance(ToastModel::autosaveNoticeDurationMs);
    QVERIFY(!notice->isVisible());
    QTest::keyClicks(editor(), QStringLiteral("c"));
    QVERIFY(!notice->isVisible());
}

void OverlayViewTest::toolbarDrivesTheNotesPage() {
    OverlayView& view = show();
    auto* toolbar = view.findChild<ToolbarView*>();
    QVERIFY(toolbar);
    Q_EMIT toolbar->openNotesRequested();
    QVERIFY(view.controller().showExplorer());
    Q_EMIT toolbar->openNotesRequested();
    QVERIFY(!view.controller().showExplorer());
    Q_EMIT toolbar->searchRequested();
    QVERIFY(view.controller().showExplorer());
    m_store->setCurrentDraft(QStringLiteral("typed"));
    Q_EMIT toolbar->newNoteRequested();
    QVERIFY(!view.controller().showExplorer());
    QCOMPARE(m_store->currentDraft(), QString());
    QCOMPARE(m_store->notes().size(), 1); // the typed words were committed first
    Q_EMIT toolbar->settingsRequested();
    QCOMPARE(view.controller().mode(), OverlayMode::settings);
}

// The footer's first hint starts no nearer the glass's edge than the toolbar's first button.
void OverlayViewTest::footerHintsStandInFromTheGlassEdge() {
    OverlayView& view = show();
    view.layout()->activate();
    auto* footer = view.findChild<FooterView*>();
    auto* toolbar = view.findChild<ToolbarView*>();
    QVERIFY(footer && toolbar);
    footer->layout()->activate();
    toolbar->layout()->activate();
    const int hint = footer->findChild<QLabel*>()->mapTo(&view, QPoint()).x();
    const int button = toolbar->openNotesButton()->mapTo(&view, QPoint()).x();
    QVERIFY2(hint >= button, qPrintable(QStringLiteral("hint at %1, button at %2").arg(hint).arg(button)));
    // On a narrow panel hints are left out whole and the room before them stays: the footer asks
    // for no more width than that room.
    QVERIFY(footer->minimumSizeHint().width() <= NotesSurface::footerInset + 4);
}

// Typing stores the draft and its note in the settings; the glass under the whole panel is not
// painted again for that, only for a setting that changes its look.
void OverlayViewTest::onlyASettingOfTheGlassRepaintsIt() {
    OverlayView& view = showSettled();
    auto* glass = view.findChild<GlassBackgroundView*>();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int paints = 0;
    EventCounter counter(QEvent::Paint, &paints);
    glass->installEventFilter(&counter);
    QCoreApplication::processEvents();
    paints = 0;

    m_env->defaults().setValue(SettingsKey::currentDraft, QStringLiteral("typed words"));
    m_env->defaults().setValue(SettingsKey::editingNoteId, QUuid::createUuid().toString());
    QCoreApplication::processEvents();
    QCOMPARE(paints, 0);

    m_env->defaults().setValue(SettingsKey::glassOpacity, 0.4);
    QTRY_VERIFY(paints > 0);
}

OverlayView& OverlayViewTest::showSettled() {
    OverlayView& view = show();
    if (!QTest::qWaitFor([&view] { return view.window()->windowOpacity() == 1.0; }))
        QTest::qFail("the panel never faded in fully", __FILE__, __LINE__);
    return view;
}

QList<QLabel*> OverlayViewTest::snapshots() const {
    QList<QLabel*> found;
    for (QLabel* label : m_view->findChildren<QLabel*>()) {
        if (label->graphicsEffect() && qobject_cast<TransitionEffect*>(label->graphicsEffect()))
            found.append(label);
    }
    return found;
}

void OverlayViewTest::pageChangeIsImmediateAndEases() {
    OverlayView& view = showSettled();
    NotesSurface* notes = view.notesSurface();
    const QRect rest = notes->geometry();
    view.controller().switchTo(OverlayMode::todo);
    QWidget* todo = view.currentPage();
    QVERIFY(todo != notes);
    QVERIFY(todo->isVisible());
    QVERIFY(!notes->isVisible());
    QVERIFY(view.pageTransition()->isRunning());
    auto* effect = qobject_cast<TransitionEffect*>(todo->graphicsEffect());
    QVERIFY(effect);
    QVERIFY(effect->opacity() < 1.0);
    QCOMPARE(snapshots().size(), 1); // the notes page fading away
    QTRY_VERIFY(!view.pageTransition()->isRunning());
    QCOMPARE(todo->graphicsEffect(), nullptr);
    QCOMPARE(todo->geometry(), rest);
    QTRY_VERIFY(snapshots().isEmpty());

    view.controller().switchToNotes();
    QCOMPARE(view.currentPage(), notes);
    QVERIFY(notes->isVisible());
    QVERIFY(notes->graphicsEffect());
    QTRY_VERIFY(!view.pageTransition()->isRunning());
    QCOMPARE(notes->graphicsEffect(), nullptr);
    QCOMPARE(notes->geometry(), rest);
}

void OverlayViewTest::pageChangeDuringAChangeEndsOnTheLastPage() {
    OverlayView& view = showSettled();
    NotesSurface* notes = view.notesSurface();
    view.controller().switchTo(OverlayMode::todo);
    view.controller().switchToNotes();
    view.controller().switchTo(OverlayMode::shortcuts);
    view.controller().switchToNotes();
    QCOMPARE(view.controller().mode(), OverlayMode::notes);
    QCOMPARE(view.currentPage(), notes);
    // Keys reach the editor at once.
    editor()->setFocus();
    QTest::keyClicks(editor(), QStringLiteral("quick"));
    QCOMPARE(editorText(), QStringLiteral("quick"));
    QTRY_VERIFY(!view.pageTransition()->isRunning());
    QTRY_VERIFY(snapshots().isEmpty());
    QCOMPARE(notes->graphicsEffect(), nullptr);
    QVERIFY(notes->isVisible());

    // Dismissing ends a change in flight; the panel fades as one.
    view.controller().switchTo(OverlayMode::todo);
    QVERIFY(view.pageTransition()->isRunning());
    view.controller().dismissAnimated();
    QVERIFY(!view.pageTransition()->isRunning());
    QCOMPARE(view.currentPage()->graphicsEffect(), nullptr);
}

void OverlayViewTest::explorerSwitchIsImmediateAndSlides() {
    OverlayView& view = showSettled();
    NotesSurface* surface = view.notesSurface();
    WidgetTransition* transition = surface->transition();
    // At rest, each fills the main area.
    QWidget* mainArea = surface->editorPage()->parentWidget();

    view.controller().toggleExplorer();
    QVERIFY(view.controller().showExplorer());
    QVERIFY(surface->explorerHost()->isVisible());
    QVERIFY(!surface->editorPage()->isVisible());
    QVERIFY(transition->isRunning());
    QVERIFY(qobject_cast<TransitionEffect*>(surface->explorerHost()->graphicsEffect()));
    QTRY_VERIFY(!transition->isRunning());
    QCOMPARE(surface->explorerHost()->graphicsEffect(), nullptr);
    QCOMPARE(surface->explorerHost()->geometry(), mainArea->rect());

    // Open and closed again before the slide ends: the editor page, at rest.
    view.controller().toggleExplorer();
    view.controller().toggleExplorer();
    view.controller().toggleExplorer();
    QVERIFY(!view.controller().showExplorer());
    QVERIFY(surface->editorPage()->isVisible());
    QVERIFY(!surface->explorerHost()->isVisible());
    QTRY_VERIFY(!transition->isRunning());
    QTRY_VERIFY(snapshots().isEmpty());
    QCOMPARE(surface->editorPage()->graphicsEffect(), nullptr);
    QCOMPARE(surface->editorPage()->geometry(), mainArea->rect());

    // A renewed explorer slides in over the old one going the same way.
    view.controller().toggleExplorer();
    QTRY_VERIFY(!transition->isRunning());
    view.controller().openExplorer();
    QVERIFY(view.controller().showExplorer());
    QVERIFY(transition->isRunning());
    QCOMPARE(snapshots().size(), 1);
    QTRY_VERIFY(!transition->isRunning());
    QTRY_VERIFY(snapshots().isEmpty());
    for (QWidget* child : surface->explorerHost()->findChildren<QWidget*>())
        QVERIFY(!qobject_cast<TransitionEffect*>(child->graphicsEffect()));
    view.controller().toggleExplorer();
    QTRY_VERIFY(!transition->isRunning());

    // Leaving the notes page mid-slide ends the slide: the page goes as a whole.
    view.controller().toggleExplorer();
    QVERIFY(transition->isRunning());
    view.controller().switchTo(OverlayMode::todo);
    QVERIFY(!transition->isRunning());
    QCOMPARE(surface->explorerHost()->graphicsEffect(), nullptr);
    QTRY_VERIFY(!view.pageTransition()->isRunning());
}

void OverlayViewTest::toastsFadeInAndOutOverTheirTimeOnScreen() {
    OverlayView& view = showSettled();
    ToastLayer* layer = view.toastLayer();
    QWidget* deleted = layer->toastWidget(ToastModel::Toast::deleted);
    view.controller().toasts().show(ToastModel::Toast::deleted, ToastModel::deletedDurationMs);
    QVERIFY(deleted->isVisible());
    auto* effect = qobject_cast<TransitionEffect*>(deleted->graphicsEffect());
    QVERIFY(effect);
    QVERIFY(effect->opacity() < 1.0);
    QTRY_VERIFY(!layer->transition()->isRunning());
    QCOMPARE(deleted->graphicsEffect(), nullptr);
    QVERIFY(deleted->isVisible()); // it stays for its time on screen

    m_env->clock().advance(ToastModel::deletedDurationMs - 1);
    QVERIFY(deleted->isVisible());
    m_env->clock().advance(1);
    QVERIFY(!deleted->isVisible());
    QVERIFY(layer->transition()->isRunning());
    QCOMPARE(snapshots().size(), 1); // its picture fades away
    QCOMPARE(snapshots().constFirst()->geometry(), deleted->geometry());
    QTRY_VERIFY(!layer->transition()->isRunning());
    QTRY_VERIFY(snapshots().isEmpty());
}

// Ctrl+V on the notes page answers at once: the clipboard is read on the pasteboard's thread, never
// through the toolkit on the interface thread (another program may take seconds to hand its copy
// over, or never answer), and what the read brings back decides: a picture goes to text
// recognition, text into the note.
void OverlayViewTest::ctrlVReadsTheClipboardOffTheInterfaceThread_data() {
    QTest::addColumn<QString>("path");   // how the paste is asked for, and where
    QTest::addColumn<QString>("copied"); // what another program holds on the clipboard
    QTest::addColumn<QString>("pasted"); // the note's or the field's text once the read has come
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Ctrl+V, another program's text") << "Ctrl+V"
                                                    << "text"
                                                    << "draft text pasted" << false << false;
    QTest::newRow("Ctrl+V, another program's picture") << "Ctrl+V"
                                                       << "picture"
                                                       << "draft text" << true << false;
    QTest::newRow("Ctrl+V, an owner that never answers") << "Ctrl+V"
                                                         << "unanswered"
                                                         << "draft text" << false << true;
    QTest::newRow("the note's menu, text") << "note menu"
                                           << "text"
                                           << "draft text pasted" << false << false;
    QTest::newRow("the note's menu, a picture alone") << "note menu"
                                                      << "picture"
                                                      << "draft text" << true << false;
    QTest::newRow("the note's menu, a picture and text") << "note menu"
                                                         << "picture and text"
                                                         << "draft text pasted" << false << false;
    QTest::newRow("Ctrl+V in the new task field") << "task field"
                                                  << "text"
                                                  << " pasted" << false << false;
    QTest::newRow("Ctrl+V in the new task field, a picture alone") << "task field"
                                                                   << "picture"
                                                                   << "" << false << false;
    QTest::newRow("Shift+Insert in a task being edited") << "task row"
                                                         << "text"
                                                         << "task pasted" << false << false;
    QTest::newRow("the new task field's menu") << "task field menu"
                                               << "text"
                                               << " pasted" << false << false;
    QTest::newRow("the explorer's search field's menu") << "search field menu"
                                                        << "text"
                                                        << " pasted" << false << false;
    // A middle-click pastes the selected text (another program's, not its copy) where it clicked.
    QTest::newRow("middle-click in the note") << "middle note"
                                              << "text"
                                              << "draft pasted text" << false << false;
    QTest::newRow("middle-click in the new task field") << "middle task field"
                                                        << "text"
                                                        << " pasted" << false << false;
    QTest::newRow("middle-click in a task being edited") << "middle task row"
                                                         << "text"
                                                         << "ta pastedsk" << false << false;
    QTest::newRow("middle-click in the explorer's search field") << "middle search field"
                                                                 << "text"
                                                                 << " pasted" << false << false;
    QTest::newRow("middle-click in a read-only note") << "middle read-only note"
                                                      << "text"
                                                      << "draft text" << false << false;
}

// Every paste of the panel, by key or by a context menu, asks the clipboard's owner nothing on the
// interface thread: the key or the menu is done with at once, and the text lands at the caret of
// the widget it was asked for once the pasteboard's thread has read it.
void OverlayViewTest::ctrlVReadsTheClipboardOffTheInterfaceThread() {
    QFETCH(QString, path);
    QFETCH(QString, copied);
    QFETCH(QString, pasted);
    QFETCH(bool, recognised);
    QFETCH(bool, refused);
    const bool middle = path.startsWith(QLatin1String("middle "));
    const bool readOnly = path.contains(QLatin1String("read-only"));
    if (middle)
        path = path.mid(7);

    FakePasteboard pasteboard;
    FakeFocusedTextField field;
    FakeNotifier notifier;
    OCRHandler recognition({*m_store, pasteboard, field, notifier, m_env->clock(), [] { return true; },
                            [] { return std::make_unique<BlindRecognizer>(); }});
    OverlayContext withPasteboard = context();
    withPasteboard.pasteboard = &pasteboard;
    withPasteboard.textRecognition = &recognition;
    m_store->setCurrentDraft(QStringLiteral("draft text"));
    if (path == QLatin1String("task row"))
        m_todos->add(QStringLiteral("task"));
    m_view = std::make_unique<OverlayView>(OverlayStart{}, withPasteboard);
    m_view->resize(520, 640);
    m_view->show();
    m_view->activateWindow();
    QTextEdit* note = editor();
    QWidget* target = note;
    if (path.startsWith(QLatin1String("task"))) {
        m_view->controller().switchTo(OverlayMode::todo);
        auto* page = qobject_cast<TodoOverlayView*>(m_view->currentPage());
        QVERIFY(page);
        target = page->inputField();
        if (path == QLatin1String("task row")) {
            QTRY_VERIFY(!page->openList()->rows().isEmpty());
            TodoRow* row = page->openList()->rows().first();
            row->startEditing();
            target = row->editor();
        }
    } else if (path.startsWith(QLatin1String("search"))) {
        // The explorer, made anew as it opens, gives its search field the keyboard.
        m_view->controller().openExplorer();
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        target = QApplication::focusWidget();
    } else {
        note->moveCursor(QTextCursor::End);
        note->setReadOnly(readOnly);
    }
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const auto text = [&] {
        auto* line = qobject_cast<QLineEdit*>(target);
        return line ? line->text() : m_store->currentDraft();
    };
    const QString before = text();
    QSignalSpy refusals(note, SIGNAL(pasteRefused(qint64)));
    QWidget* notice = m_view->toastLayer()->toastWidget(ToastModel::Toast::recognitionNotice);

    QImage picture(200, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    auto* data = new QMimeData;
    if (copied.startsWith(QLatin1String("picture")))
        data->setImageData(picture);
    if (middle)
        data->setText(QStringLiteral(" copied"));
    else if (!copied.startsWith(QLatin1String("picture")) || copied.endsWith(QLatin1String("text")))
        data->setText(QStringLiteral(" pasted"));
    pasteboard.copyMimeData(data);
    pasteboard.answering = copied != QLatin1String("unanswered");
    if (recognised)
        QTest::ignoreMessage(QtCriticalMsg, "OCR failed with error: No text detected in image.");
    // The toolkit's clipboard holds something else: a field reading it on the interface thread
    // would paste its text at once, the note's menu would take it for another kind of copy.
    if (middle) {
        pasteboard.selectText(QStringLiteral(" pasted"));
        QGuiApplication::clipboard()->setText(QStringLiteral(" the toolkit's selection"),
                                              QClipboard::Selection);
    } else if (target == note && data->hasText()) {
        QGuiApplication::clipboard()->setImage(picture);
    } else {
        QGuiApplication::clipboard()->setText(QStringLiteral(" the toolkit's copy"));
    }
    pasteboard.holdReads = true;

    // A middle-click lands away from the caret: in the note after "draft", in a task being edited
    // after "ta".
    auto* line = qobject_cast<QLineEdit*>(target);
    QWidget* clicked = line ? target : note->viewport();
    QPoint point(2, clicked->height() / 2);
    int clickedPosition = 0;
    if (line) {
        clickedPosition = std::min<int>(2, int(line->text().size()));
        while (point.x() < line->width() && line->cursorPositionAt(point) < clickedPosition)
            point.rx()++;
    } else {
        QTextCursor at(note->document());
        clickedPosition = 5;
        at.setPosition(clickedPosition);
        point = note->cursorRect(at).center();
    }

    const auto paste = [&] {
        if (middle)
            QTest::mouseClick(clicked, Qt::MiddleButton, Qt::NoModifier, point);
        else if (path.endsWith(QLatin1String("menu")))
            choosePaste(target);
        else if (path == QLatin1String("task row"))
            QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        else
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    };
    paste();
    if (QTest::currentTestFailed())
        return;
    // The key or the menu is done with while the owner still has the copy; a read-only widget
    // asks for nothing.
    QCOMPARE(pasteboard.pendingReadCount(), readOnly ? 0 : 1);
    QCOMPARE(text(), before);
    // The caret went to the click, as the toolkit's own middle-click puts it.
    if (middle && !readOnly)
        QCOMPARE(line ? line->cursorPosition() : note->textCursor().position(), clickedPosition);
    // A second paste meanwhile asks for nothing more.
    paste();
    QCOMPARE(pasteboard.pendingReadCount(), readOnly ? 0 : 1);

    QCOMPARE(pasteboard.deliverReads(), readOnly ? 0 : 1);
    QCoreApplication::processEvents();
    if (recognised)
        QTRY_VERIFY(notice->isVisible());
    else
        QVERIFY(!notice->isVisible());
    QCOMPARE(text(), pasted);
    QCOMPARE(refusals.size(), refused ? 1 : 0);
    QCOMPARE(pasteboard.immediateReadCount(), 0);
    if (auto* page = qobject_cast<TodoOverlayView*>(m_view->currentPage());
        page && target == page->inputField())
        QCOMPARE(page->model().newItemText(), pasted);
    m_view.reset();
}

void OverlayViewTest::choosePaste(QWidget* widget) {
    // A right click on a text view reaches its viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* receiver = area ? area->viewport() : widget;
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), receiver->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(receiver, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().startsWith(QLatin1String("&Paste")))
            paste = action;
    }
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    paste->trigger();
    menu->close();
}

QTEST_MAIN(OverlayViewTest)
void OverlayViewTest::aPictureBeingReadShowsWhereItsTextWillGo_data() {
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("draftAfter");
    QTest::addColumn<QString>("notice");
    QTest::newRow("text into an empty note") << ""
                                             << "Read from the picture"
                                             << "Read from the picture"
                                             << "";
    QTest::newRow("text after the note's lines") << "First line\nSecond line"
                                                 << "Read from the picture"
                                                 << "First line\nSecond line\nRead from the picture"
                                                 << "";
    // A pasted picture in which nothing is read leaves the note as it was; the panel says why, for
    // a moment, instead of nothing happening at all.
    QTest::newRow("no text") << "Kept"
                             << ""
                             << "Kept"
                             << "No text found in the picture";
}

// While a picture is read, the note shows so on the line where its text will go (in place of the
// placeholder of an empty note); the sign goes when the text comes, or the notice says why none did.
void OverlayViewTest::aPictureBeingReadShowsWhereItsTextWillGo() {
    QFETCH(QString, draft);
    QFETCH(QString, words);
    QFETCH(QString, draftAfter);
    QFETCH(QString, notice);
    FakePasteboard pasteboard;
    FakeFocusedTextField field;
    FakeNotifier notifier;
    QSemaphore gate;
    OCRHandler recognition({*m_store, pasteboard, field, notifier, m_env->clock(), [] { return true; },
                            [&gate] { return std::make_unique<GatedRecognizer>(gate); }});
    // A failed check must not leave the recognition thread waiting for ever.
    const auto letGo = qScopeGuard([&] { gate.release(10); });
    OverlayContext withRecognition = context();
    withRecognition.textRecognition = &recognition;
    m_store->setCurrentDraft(draft);
    m_view = std::make_unique<OverlayView>(OverlayStart{}, withRecognition);
    m_view->resize(520, 640);
    m_view->show();
    DraftEditorHost* host = m_view->notesSurface()->editorHost();
    QWidget* toast = m_view->toastLayer()->toastWidget(ToastModel::Toast::recognitionNotice);
    QVERIFY(!host->readingIndicator());

    QImage picture(200, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setText(QStringLiteral("words"), words);
    if (words.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, "OCR failed with error: No text detected in image.");
    recognition.process(PictureSource::fromImage(picture, QStringLiteral("pasteboard")));
    QWidget* indicator = host->readingIndicator();
    QVERIFY(indicator);
    QVERIFY(indicator->isVisible());
    QTextEdit* note = editor();
    QCOMPARE(indicator->parentWidget(), note->viewport());
    // Below the note's last line, or on the first line of an empty note.
    QTextCursor end(note->document());
    end.movePosition(QTextCursor::End);
    if (draft.isEmpty())
        QVERIFY(indicator->geometry().intersects(note->cursorRect(end)));
    else
        QVERIFY(indicator->y() >= note->cursorRect(end).bottom());
    QVERIFY(note->viewport()->rect().contains(indicator->geometry()));
    const QLabel* placeholder = nullptr;
    for (const QLabel* label : host->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        placeholder = label->text() == QStringLiteral("Type your thought…") ? label : placeholder;
    QVERIFY(placeholder);
    QVERIFY(!placeholder->isVisible());

    gate.release();
    QTRY_VERIFY(!recognition.isReading());
    QVERIFY(!host->readingIndicator());
    QVERIFY(!indicator->isVisible());
    QCOMPARE(m_store->currentDraft(), draftAfter);
    QCOMPARE(placeholder->isVisible(), draftAfter.isEmpty());
    QCOMPARE(toast->isVisible(), !notice.isEmpty());
    if (!notice.isEmpty()) {
        QCOMPARE(qobject_cast<QLabel*>(toast)->text(), notice);
        m_env->clock().advance(ToastModel::recognitionNoticeDurationMs);
        QVERIFY(!toast->isVisible());
    }
    m_view.reset();
}

// The two notices centred above the footer never cover each other.
void OverlayViewTest::thePictureNoticeStandsAboveTheAutosaveNotice() {
    m_view = std::make_unique<OverlayView>(OverlayStart{}, context());
    m_view->resize(520, 640);
    m_view->show();
    ToastModel& toasts = m_view->controller().toasts();
    QWidget* autosave = m_view->toastLayer()->toastWidget(ToastModel::Toast::autosaveNotice);
    QWidget* picture = m_view->toastLayer()->toastWidget(ToastModel::Toast::recognitionNotice);
    toasts.showRecognitionNotice(QStringLiteral("The picture is too large to read"));
    const QRect alone = picture->geometry();
    toasts.show(ToastModel::Toast::autosaveNotice, ToastModel::autosaveNoticeDurationMs);
    QVERIFY(autosave->isVisible() && picture->isVisible());
    QVERIFY(!picture->geometry().intersects(autosave->geometry()));
    QVERIFY(picture->geometry().bottom() < autosave->geometry().top());
    m_env->clock().advance(ToastModel::autosaveNoticeDurationMs);
    QVERIFY(!autosave->isVisible());
    QCOMPARE(picture->geometry(), alone);
    m_view.reset();
}

// A notice of trouble with the files covers no row and no part of the footer: the page gives up
// the notice's height while it is shown, and has it back once it is gone.
void OverlayViewTest::aStorageNoticeTakesItsRoomUnderThePage() {
    StorageNotices notices;
    OverlayContext withNotices = context();
    withNotices.storageNotices = &notices;
    for (int i = 0; i < 8; ++i)
        m_store->save(QStringLiteral("note %1").arg(i));
    m_view = std::make_unique<OverlayView>(OverlayStart{}, withNotices);
    m_view->resize(520, 640);
    m_view->show();
    QWidget* page = m_view->currentPage();
    QTRY_VERIFY(page->height() > 0);
    const int fullHeight = page->height();
    QLabel* notice = nullptr;
    for (QLabel* label : m_view->findChildren<QLabel*>()) {
        if (label->accessibleName() == QLatin1String("Storage notice"))
            notice = label;
    }
    QVERIFY(notice);
    notices.add(QStringLiteral("notes.json"),
                QStringLiteral("Notes could not be saved to notes.json: the disk is full. They are kept "
                               "in the mirror and saved again once there is room."));
    QTRY_VERIFY(notice->isVisible());
    QTRY_VERIFY(page->height() < fullHeight);
    const QRect onPanel(notice->mapTo(m_view.get(), QPoint()), notice->size());
    const QRect pageOnPanel(page->mapTo(m_view.get(), QPoint()), page->size());
    QVERIFY(!onPanel.intersects(pageOnPanel));
    QCOMPARE(m_view->height(), 640);
    // Room for its lines within the capsule.
    QVERIFY(notice->height() >= notice->heightForWidth(notice->width()));
    QVERIFY(notice->height() >= notice->fontMetrics().height() + 30);
    QTest::mouseClick(notice, Qt::LeftButton);
    QTRY_COMPARE(page->height(), fullHeight);
    m_view.reset();
}

#include "tst_OverlayView.moc"

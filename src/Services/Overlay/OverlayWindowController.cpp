/*
 * Runs the process's overlay panel. The first call to show, stageRootView or preparePanel that
 * finds no panel creates the KeyPanel. After that, show() swaps in a root view, places the panel
 * from the saved frame on the screen under the pointer, raises it and focuses the first editable
 * text view, while hide() saves the frame and hides the panel. A show starts an outside-click
 * watch through WindowSystem and an application-state connection, and hide() drops both again. A
 * debounce timer writes the frame to the defaults once moves settle, and the blur-behind region
 * tracks the appearance's current glass view and its shape.
 */
#include "Services/Overlay/OverlayWindowController.h"

#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Platform/ShortcutTimeline.h"
#include "Platform/WindowSystem.h"
#include "Services/Overlay/KeyPanel.h"
#include "Services/Overlay/OverlayFrame.h"
#include "Services/Overlay/PanelPopupAppearance.h"
#include "Views/Editor/NoteTypography.h"
#include "Views/Glass/OverlayAppearance.h"
#include "Views/Style/ColorScheme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>

namespace {

constexpr QSize initialPanelSize(480, 640);
// Moves and live resizes arrive as streams of events; the frame is written once they settle.
constexpr int frameSaveDelayMs = 250;

// Gives the typing cursor and each block the editor line spacing as a LineDistanceHeight, touching
// only blocks that lack it, so a call on an already spaced document changes nothing and leaves the
// undo history alone.
template <typename TextView> void applyLineSpacing(TextView* textView) {
    QTextDocument* document = textView->document();
    const qreal spacing = NoteTypography::editorLineSpacing;
    auto hasSpacing = [spacing](const QTextBlockFormat& format) {
        return format.lineHeightType() == QTextBlockFormat::LineDistanceHeight &&
               format.lineHeight() == spacing;
    };
    QTextBlockFormat format;
    format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);

    // Formatting is an undoable edit; keep it out of the user's undo history when there is none yet.
    const bool historyWasEmpty = !document->isUndoAvailable() && !document->isRedoAvailable();
    bool changed = false;
    // In an empty document this sets the one block there is, which the loop below skips.
    QTextCursor typing = textView->textCursor();
    if (!hasSpacing(typing.blockFormat())) {
        typing.mergeBlockFormat(format);
        textView->setTextCursor(typing);
        changed = true;
    }
    // An empty document's only block is the cursor's, already handled above.
    if (!document->isEmpty()) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (hasSpacing(block.blockFormat()))
                continue;
            QTextCursor cursor(block);
            cursor.mergeBlockFormat(format);
            changed = true;
        }
    }
    // The history is cleared only when it was empty before, so earlier user edits stay undoable;
    // in that case the spacing edits remain on the stack beside them.
    if (changed && historyWasEmpty)
        document->clearUndoRedoStacks();
}

} // namespace

// Timers come from the injected clock, so their timing follows it. Each time the focus retry
// fires, it does what requestFocus() does.
OverlayWindowController::OverlayWindowController(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_defaults(dependencies.defaults), m_windowSystem(dependencies.windowSystem),
      m_appearance(dependencies.appearance), m_storeDraft(dependencies.storeDraft) {
    Clock& clock = dependencies.clock;
    m_focusRetry = clock.createTimer();
    connect(m_focusRetry.get(), &Timer::timeout, this, [this] {
        focusEditor();
        enableWindowInteraction();
    });
    m_frameSave = clock.createTimer();
    connect(m_frameSave.get(), &Timer::timeout, this, &OverlayWindowController::saveFrame);

    // Presses reach handleMousePress at all times, but it acts only while the outside-click
    // monitor is installed.
    connect(&m_windowSystem, &WindowSystem::mousePressed, this, &OverlayWindowController::handleMousePress);
    // The blur behind follows the current glass; menus, tooltips and dialogs follow the appearance.
    connect(&m_appearance, &OverlayAppearance::currentBackgroundViewChanged, this,
            &OverlayWindowController::followGlass);
    // Before the panel exists there is no popup appearance to update; createPanel() sets its
    // darkness when it makes one.
    connect(&m_appearance, &OverlayAppearance::refreshed, this, [this] {
        if (m_popupAppearance)
            m_popupAppearance->setDark(m_appearance.scheme().isDark());
    });
    // The panel's pages hook into the application object; they must go while it is whole.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { delete m_panel.data(); });
}

// Turns the window system's press watching off if this controller had it on, then deletes the
// panel, which also takes the popup appearance it parents.
OverlayWindowController::~OverlayWindowController() {
    if (m_outsideClickMonitor)
        m_windowSystem.setWatchingMousePresses(false);
    delete m_panel.data();
}

QWidget* OverlayWindowController::rootView() const {
    return m_panel ? m_panel->rootView() : nullptr;
}

// The panel is resized to the initial content size grown by the rim margins, so its content area
// starts at 480 by 640.
void OverlayWindowController::createPanel() {
    m_panel = new KeyPanel;
    m_panel->setObjectName(QStringLiteral("overlayPanel"));
    m_panel->setWindowTitle(QStringLiteral("Brimwell"));
    m_panel->setResizable(true);
    m_panel->setMinimumContentSize(minimumPanelSize);
    m_panel->resize(initialPanelSize.grownBy(m_panel->rimMargins()));
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_popupAppearance = new PanelPopupAppearance(*m_panel, m_panel);
    m_popupAppearance->setDark(m_appearance.scheme().isDark());
    // Creates the native window now, so windowHandle() exists for the event filter and for the
    // window-system calls that follow.
    m_panel->winId();
    if (QWindow* window = m_panel->windowHandle())
        window->installEventFilter(this);
    m_windowSystem.keepAboveOnAllWorkspaces(m_panel);
    connect(m_panel, &KeyPanel::activeChanged, this, &OverlayWindowController::handleActiveChanged);
    // Frame changes while the panel is hidden, such as the placement before a show, are not saved.
    // While it is visible, each change restarts the 250 ms timer, so a drag is saved once, 250 ms
    // after its last event.
    connect(m_panel, &KeyPanel::frameChanged, this, [this] {
        if (m_panel && m_panel->isVisible())
            m_frameSave->start(frameSaveDelayMs);
    });
}

void OverlayWindowController::preparePanel() {
    if (!m_panel)
        createPanel();
}

// Does nothing while the panel is visible, so the page on screen is never taken from under the
// user.
void OverlayWindowController::releaseRootView() {
    if (m_panel && !m_panel->isVisible())
        m_panel->setRootView(nullptr);
}

// When the panel is visible, the given view is not installed and is destroyed on return, and null
// is returned. Otherwise the view is installed, polished and laid out now, and the panel's root
// view is returned for the caller to track.
QWidget* OverlayWindowController::stageRootView(std::unique_ptr<QWidget> rootView) {
    if (!m_panel)
        createPanel();
    if (m_panel->isVisible())
        return nullptr;
    m_panel->setRootView(std::move(rootView));
    m_panel->ensurePolished();
    m_panel->layout()->activate();
    return m_panel->rootView();
}

// A null rootView keeps whatever content was staged before.
void OverlayWindowController::show(std::unique_ptr<QWidget> rootView) {
    if (!m_panel)
        createPanel();
    if (rootView)
        m_panel->setRootView(std::move(rootView));
    // The count rises at the start of each show, so work queued by an earlier showing can compare
    // counts and see that the panel was shown again.
    ++m_showCount;
    // A move or resize that has not settled yet is the frame the user gave last; the placement
    // below reads the saved one.
    if (m_frameSave->isActive()) {
        m_frameSave->stop();
        saveFrame();
    }

    // Blur support is read again on each show and passed to the appearance before the glass is
    // followed and the appearance refreshed.
    m_blurBehind = m_windowSystem.offersBlurBehind();
    m_appearance.setBlurredBehind(m_blurBehind);
    followGlass(m_appearance.currentBackgroundView());
    m_appearance.refresh();
    // The panel is placed while still hidden, so it appears at its final frame, and the
    // frameChanged this causes is not saved.
    showOverlay(screenForCurrentMouse());

    // Read before showing, so overlayVisibleChanged(true) fires only on a change from hidden to
    // visible, not on a repeated show of a visible panel.
    const bool wasVisible = m_panel->isVisible();
    ShortcutTimeline::mark("panel placed");
    m_panel->show();
    ShortcutTimeline::mark("panel shown");
    updateBlurBehind();
    m_windowSystem.keepAboveOnAllWorkspaces(m_panel);
    m_windowSystem.activate(m_panel);
    // Focus is given now, and again by the retry timer after focusRetryMs (50 ms).
    focusEditor();
    m_focusRetry->start(focusRetryMs);

    // The application-state connection is made once per showing and hide() disconnects it.
    // m_observingShow also tells handleActiveChanged that a showing is under way.
    if (!m_observingShow) {
        m_observingShow = true;
        m_showObservations.append(connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                          [this](Qt::ApplicationState state) {
                                              if (state == Qt::ApplicationActive)
                                                  focusEditor();
                                          }));
    }
    // installOutsideClickMonitor first removes any existing monitor, so repeated shows leave
    // exactly one watch on.
    installOutsideClickMonitor();
    m_isShowing = true;
    if (!wasVisible)
        Q_EMIT overlayVisibleChanged(true);
    ShortcutTimeline::mark("show done");
}

// Watches the panel's native window, where createPanel() installed the filter. On an Expose that
// leaves it exposed, it marks the timeline and queues the end mark to a later turn, after the
// frame drawn while handling this event. Events always pass on.
bool OverlayWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && m_panel && watched == m_panel->windowHandle() &&
        m_panel->windowHandle()->isExposed()) {
        // The panel is on screen and its first frame is drawn in the handling of this event.
        ShortcutTimeline::mark("panel exposed");
        QMetaObject::invokeMethod(
            this, [] { ShortcutTimeline::end("first frame drawn"); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// wasVisible is read first, so overlayVisibleChanged(false) fires only when a visible panel was
// hidden. The frame is saved even with no move pending, and saveFrame writes only when it differs.
// Show observations and the click monitor are dropped whether or not a panel exists.
void OverlayWindowController::hide() {
    dropShowObservations();
    const bool wasVisible = isOverlayVisible();
    if (m_panel) {
        m_frameSave->stop();
        saveFrame();
        m_panel->hide();
    }
    m_focusRetry->stop();
    m_isShowing = false;
    removeOutsideClickMonitor();
    if (wasVisible)
        Q_EMIT overlayVisibleChanged(false);
}

void OverlayWindowController::dropShowObservations() {
    for (const auto& connection : std::as_const(m_showObservations))
        disconnect(connection);
    m_showObservations.clear();
    m_observingShow = false;
}

bool OverlayWindowController::isOverlayVisible() const {
    return m_panel && m_panel->isVisible();
}

// Mouse events are let through again and the panel is activated only while visible, so a call on a
// hidden panel does not raise it.
void OverlayWindowController::enableWindowInteraction() {
    if (!m_panel)
        return;
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (m_panel->isVisible())
        m_windowSystem.activate(m_panel);
}

void OverlayWindowController::requestFocus() {
    focusEditor();
    enableWindowInteraction();
}

// The widget itself is tested before its children, so an editable root is returned directly; a
// read-only editor is passed over but its children are still searched, while child windows and
// hidden children are skipped entirely.
QWidget* OverlayWindowController::firstEditableTextView(QWidget* root) {
    if (!root)
        return nullptr;
    if (auto* text = qobject_cast<QTextEdit*>(root); text && !text->isReadOnly())
        return text;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(root); plain && !plain->isReadOnly())
        return plain;
    for (QObject* child : root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A page put aside (the notes page while another page is shown) keeps its editor.
        if (!widget || widget->isWindow() || widget->isHidden())
            continue;
        if (QWidget* found = firstEditableTextView(widget))
            return found;
    }
    return nullptr;
}

// Runs on every show, retry and activation, so the line-spacing step is repeated each time and
// must change nothing on an already spaced document.
void OverlayWindowController::focusEditor() {
    if (!m_panel)
        return;
    QWidget* textView = firstEditableTextView(m_panel->rootView());
    if (!textView)
        return;
    if (auto* text = qobject_cast<QTextEdit*>(textView))
        configureLineSpacing(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(textView))
        configureLineSpacing(plain);
    // Drops on the overlay belong to its root view, not to the text view under the pointer.
    textView->setAcceptDrops(false);
    // In a scroll area the viewport receives the drag events, so its drops are switched off as
    // well.
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(textView))
        scroll->viewport()->setAcceptDrops(false);
    textView->setFocus(Qt::OtherFocusReason);
}

void OverlayWindowController::configureLineSpacing(QTextEdit* textView) {
    if (textView)
        applyLineSpacing(textView);
}

void OverlayWindowController::configureLineSpacing(QPlainTextEdit* textView) {
    if (textView)
        applyLineSpacing(textView);
}

void OverlayWindowController::installOutsideClickMonitor() {
    removeOutsideClickMonitor();
    m_windowSystem.setWatchingMousePresses(true);
    m_outsideClickMonitor = true;
}

void OverlayWindowController::removeOutsideClickMonitor() {
    if (!m_outsideClickMonitor)
        return;
    m_windowSystem.setWatchingMousePresses(false);
    m_outsideClickMonitor = false;
}

// Hides only when the monitor is on, the toolbarLocked key is stored at all, its value is false,
// the panel is visible, the press lies outside its frame, no popup is open, and the press is on no
// window of this process other than the panel. For example, a press on another application's
// window with toolbarLocked stored as false hides the panel.
void OverlayWindowController::handleMousePress(const QPoint& globalPosition) {
    if (!m_outsideClickMonitor || !m_panel)
        return;
    if (!m_defaults.contains(SettingsKey::toolbarLocked))
        return;
    const bool locked = m_defaults.boolValue(SettingsKey::toolbarLocked, true);
    if (!m_panel->isVisible() || locked || m_panel->frameGeometry().contains(globalPosition))
        return;
    // A press in one of Brimwell's own windows or menus is not a click in another application.
    if (QApplication::activePopupWidget())
        return;
    if (QWidget* own = QApplication::widgetAt(globalPosition); own && own->window() != m_panel)
        return;
    hide();
}

// Activation during a showing refocuses the editor and refreshes the appearance. Every loss of
// activation queues storeDraft, including one caused by hide().
void OverlayWindowController::handleActiveChanged(bool active) {
    if (active) {
        if (m_observingShow) {
            focusEditor();
            m_appearance.refresh();
        }
        return;
    }
    // Stored on a later turn, after the panel has finished losing activation.
    QMetaObject::invokeMethod(
        this, [this] { m_storeDraft(); }, Qt::QueuedConnection);
}

// Falls back from the screen under the cursor to the panel's screen, then the primary screen, then
// the first listed screen; returns null only when there are no screens.
QScreen* OverlayWindowController::screenForCurrentMouse() const {
    if (QScreen* screen = QGuiApplication::screenAt(m_windowSystem.cursorPosition()))
        return screen;
    if (m_panel && m_panel->screen())
        return m_panel->screen();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

// OverlayFrame::place chooses the frame from the saved string, the target screen's available area
// and the areas of all screens. It may also mark the saved frame to be discarded, which removes it
// from the defaults.
void OverlayWindowController::showOverlay(QScreen* screen) {
    if (!m_panel)
        return;
    if (!screen)
        screen = screenForCurrentMouse();
    if (!screen)
        return; // no screen at all: the panel keeps whatever frame it had
    QList<QRect> allAvailable;
    for (QScreen* each : QGuiApplication::screens())
        allAvailable.append(each->availableGeometry());

    std::optional<QString> saved;
    if (m_defaults.contains(SettingsKey::overlayFrame))
        saved = m_defaults.stringValue(SettingsKey::overlayFrame);
    const OverlayFrame::Placement placement =
        OverlayFrame::place(saved, screen->availableGeometry(), allAvailable);
    if (placement.discardSaved)
        m_defaults.remove(SettingsKey::overlayFrame);
    // A screen smaller than the panel's minimum lowers it to the screen; the pages' own minimums
    // give way below it.
    m_panel->setMinimumContentSize(minimumPanelSize.boundedTo(screen->availableGeometry().size()));
    m_panel->setContentGeometry(placement.frame);
}

// The frame is compared with the stored string first, so a show or hide without movement writes
// nothing.
void OverlayWindowController::saveFrame() {
    if (!m_panel)
        return;
    const QString frame = OverlayFrame::toString(m_panel->contentGeometry());
    if (m_defaults.stringValue(SettingsKey::overlayFrame) != frame)
        m_defaults.setValue(SettingsKey::overlayFrame, frame);
}

// Only the old glass's shapeChanged link to this object is cut, so each followed glass has one
// link here. The early return keeps a repeated call from connecting the same glass twice.
void OverlayWindowController::followGlass(GlassBackgroundView* glass) {
    if (m_blurGlass == glass)
        return;
    if (m_blurGlass)
        disconnect(m_blurGlass, &GlassBackgroundView::shapeChanged, this, nullptr);
    m_blurGlass = glass;
    if (glass)
        connect(glass, &GlassBackgroundView::shapeChanged, this, &OverlayWindowController::updateBlurBehind);
    updateBlurBehind();
}

// The glass's shape, moved into panel coordinates, is blurred only when blur is supported, a glass
// is followed and it sits in this panel. Otherwise the region is cleared only if a request was
// made, so a system without blur never receives a blur call.
void OverlayWindowController::updateBlurBehind() {
    if (!m_panel)
        return;
    GlassBackgroundView* glass = m_blurGlass;
    if (m_blurBehind && glass && glass->window() == m_panel) {
        m_windowSystem.setBlurBehind(m_panel, glass->shape().translated(glass->mapTo(m_panel, QPoint())));
        m_blurRequested = true;
    } else if (m_blurRequested) {
        m_windowSystem.setBlurBehind(m_panel, QRegion());
        m_blurRequested = false;
    }
}

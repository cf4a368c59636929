/*
 * Holds the state of one showing of the overlay and changes it in response to toolbar calls,
 * routed keys and notification-center messages. That state is the page shown and the page to go
 * back to, whether the explorer replaces the editor, visibility, the dismiss fade and toasts.
 * Changes go through setMode, setPreviousMode and setShowExplorer, which emit only on a real
 * change, so views and the voice hand-off see each transition once. Focus is requested on a queued
 * call, after the reactions to modeChanged, and dismissing starts a timer whose timeout stores the
 * draft and hides the panel unless it was shown again.
 */
#include "Features/Overlay/OverlayController.h"

#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/NoteListKeyTarget.h"
#include "Features/Overlay/OverlayPanel.h"
#include "Features/Overlay/Voice/VoiceHandOff.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SettingsKeys.h"

#include <QPointer>

OverlayController::OverlayController(const OverlayStart& start, const Dependencies& dependencies,
                                     QObject* parent)
    : QObject(parent), m_draft(dependencies.draft), m_panel(dependencies.panel),
      m_center(dependencies.center), m_defaults(dependencies.defaults), m_toasts(dependencies.clock, this),
      m_mode(start.mode), m_previousMode(start.previousMode), m_showExplorer(start.showExplorer) {
    // The timer comes from the injected clock. finishDismiss runs on its timeout, and
    // isDismissPending reads whether it is still running.
    m_dismissTimer = dependencies.clock.createTimer();
    connect(m_dismissTimer.get(), &Timer::timeout, this, &OverlayController::finishDismiss);

    // Without a voice manager there is no hand-off, and the recording notifications only switch
    // pages in handleVoiceRecordingStart and handleVoiceRecordingStop.
    if (dependencies.voice) {
        m_voice = dependencies.voice;
        VoiceHandOff::Overlay overlay;
        // The hand-off reads and changes the page only through these callbacks. Its switches
        // therefore go through setMode's no-change check and emit modeChanged like any other.
        overlay.mode = [this] { return m_mode; };
        overlay.setMode = [this](OverlayMode mode) {
            setMode(mode);
            // The editor was hidden behind the voice page and lost the keyboard; it gets it back.
            if (mode == OverlayMode::notes)
                requestFocusSoon(false);
        };
        overlay.focusEditor = [this] { m_panel.requestFocus(); };
        m_voiceHandOff =
            new VoiceHandOff(*m_voice, m_draft.store(), m_center, dependencies.clock, overlay, this);
        // The hand-off hears every page change made here, including the ones it makes itself
        // through setMode.
        connect(this, &OverlayController::modeChanged, m_voiceHandOff, &VoiceHandOff::handleModeChange);
    }

    m_draft.resetTracking();
    connect(&m_draft, &DraftController::saved, this,
            [this] { m_toasts.show(ToastModel::Toast::saved, ToastModel::savedDurationMs); });
    connect(&m_draft, &DraftController::autosaveNoticeRequested, this, [this] {
        m_toasts.show(ToastModel::Toast::autosaveNotice, ToastModel::autosaveNoticeDurationMs);
    });
    // Registered last, after m_voiceHandOff is set, because the recording handlers read it.
    observeNotifications();
}

OverlayController::~OverlayController() {
    // Replaced by a newer showing before the fade finished: the draft is still stored, but the
    // panel now belongs to the new showing and stays up.
    if (isDismissPending())
        m_draft.storeDraftNow();
}

bool OverlayController::isDismissPending() const {
    // Running means dismissAnimated has started the fade and finishDismiss has not yet run.
    return m_dismissTimer->isActive();
}

NoteListKeyTarget* OverlayController::activeList() const {
    // May return null when the shown list was never set; every caller checks for that.
    return m_showExplorer ? m_explorer : m_recentNotes;
}

void OverlayController::appear() {
    // visibleChanged fires only on the hidden-to-shown change, but a repeated appear still sends
    // focus to the editor.
    if (!m_visible) {
        m_visible = true;
        Q_EMIT visibleChanged(true);
    }
    if (m_mode == OverlayMode::notes)
        m_panel.requestFocus();
    // Opened by a push-to-talk press while hidden: the voice page records as when switched to.
    if (m_voiceHandOff && m_mode == OverlayMode::voice)
        m_voiceHandOff->handleModeChange(m_mode);
}

void OverlayController::switchTo(OverlayMode target) {
    // Switching to the current page does nothing, so previousMode never becomes the page itself,
    // which would leave switchBack nothing to do.
    if (m_mode == target)
        return;
    // The page to go back to is set before the page changes, so modeChanged listeners already see
    // it.
    setPreviousMode(m_mode);
    setMode(target);
    switch (target) {
    case OverlayMode::notes:
    case OverlayMode::clipboardHistory:
    case OverlayMode::todo:
        // true also enables window interaction, so these pages take keys even when their shortcut
        // came while another window had the keyboard.
        requestFocusSoon(true);
        break;
    case OverlayMode::settings:
        setShowExplorer(false);
        // The settings page can move the notes folder: what was typed goes into the notes first.
        m_draft.finishPendingWork();
        break;
    case OverlayMode::screenshots:
        enableInteractionSoon();
        break;
    // Other pages, such as shortcuts and voice, get no focus request here.
    default:
        break;
    }
}

void OverlayController::switchBack() {
    // previousMode is not swapped. After notes then settings, switchBack returns to notes,
    // previousMode stays notes, and a second switchBack does nothing.
    if (m_mode == m_previousMode)
        return;
    setMode(m_previousMode);
    if (m_previousMode == OverlayMode::notes)
        requestFocusSoon(false);
    else if (m_previousMode == OverlayMode::screenshots)
        enableInteractionSoon();
}

void OverlayController::switchToNotes() {
    if (m_mode == OverlayMode::notes)
        return;
    setPreviousMode(m_mode);
    setMode(OverlayMode::notes);
    requestFocusSoon(false);
}

void OverlayController::dismissAnimated() {
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged(false);
    }
    // A second dismiss during the fade does not restart the timer, so it cannot push the hide
    // later.
    if (isDismissPending())
        return;
    // The show count is remembered so finishDismiss can tell whether the panel was shown again.
    // With count 4 here and a re-show making it 5, the panel stays up.
    m_dismissShowCount = m_panel.showCount();
    m_dismissTimer->start(dismissDelayMs);
}

void OverlayController::finishDismiss() {
    // The draft is stored whether or not the panel ends up hidden.
    m_draft.storeDraftNow();
    if (m_panel.showCount() == m_dismissShowCount)
        m_panel.hide();
}

void OverlayController::toggleExplorer() {
    setShowExplorer(!m_showExplorer);
    // A new reload id is issued on closing as well as opening.
    renewExplorer();
}

void OverlayController::openExplorer() {
    setShowExplorer(true);
    renewExplorer();
}

void OverlayController::startNewNote() {
    setShowExplorer(false);
    m_draft.startNewNote();
    m_panel.requestFocus();
}

void OverlayController::openNote(const Note& note) {
    m_draft.openNote(note);
    // The note is open: Return and Ctrl+Backspace go back to the editor, in both lists.
    for (NoteListKeyTarget* list : {m_recentNotes, m_explorer}) {
        if (list)
            list->clearSelection();
    }
    setShowExplorer(false);
    // The list that had the keyboard may be gone (the explorer closes); typing goes on in the editor.
    m_panel.requestFocus();
}

bool OverlayController::save() {
    // Only the notes page saves; elsewhere this returns false without touching the draft.
    if (m_mode != OverlayMode::notes)
        return false;
    return m_draft.save();
}

void OverlayController::showCopiedByButton() {
    m_toasts.show(ToastModel::Toast::copied, ToastModel::copiedByButtonDurationMs);
}

void OverlayController::displayDeletedToast() {
    m_toasts.show(ToastModel::Toast::deleted, ToastModel::deletedDurationMs);
}

void OverlayController::displayPinnedToast() {
    m_toasts.show(ToastModel::Toast::pinned, ToastModel::pinnedDurationMs);
}

OverlayKeyState OverlayController::keyState() const {
    OverlayKeyState state;
    state.mode = m_mode;
    state.explorerShown = m_showExplorer;
    const NoteListKeyTarget* list = activeList();
    // With no active list, this reports no selection.
    state.listHasSelection = list && list->hasSelection();
    // True only while a paste handler is set; keys are routed differently without one.
    state.overlayPastes = bool(m_paste);
    return state;
}

bool OverlayController::perform(OverlayKeyAction action) {
    NoteListKeyTarget* list = activeList();
    switch (action) {
    case OverlayKeyAction::none:
        return false;
    case OverlayKeyAction::paste:
    case OverlayKeyAction::pasteText:
        if (!m_paste)
            return false;
        // paste passes pictures as true, and pasteText passes false, for text only.
        m_paste(action == OverlayKeyAction::paste);
        return true;
    case OverlayKeyAction::save:
        // The save key is claimed even when save declines off the notes page.
        save();
        return true;
    case OverlayKeyAction::selectNextNote:
        // List keys are claimed even when no list exists, so they never reach other widgets.
        if (list)
            list->selectNextNote(1);
        return true;
    case OverlayKeyAction::selectPreviousNote:
        if (list)
            list->selectNextNote(-1);
        return true;
    case OverlayKeyAction::deleteSelectedNote:
        if (list)
            list->deleteSelectedNote();
        return true;
    case OverlayKeyAction::openSelectedNote:
        if (list)
            list->openSelectedNote();
        return true;
    case OverlayKeyAction::noteActions:
        if (list)
            list->offerSelectedNoteActions();
        return true;
    case OverlayKeyAction::openExplorer:
        openExplorer();
        m_panel.requestFocus();
        return true;
    case OverlayKeyAction::openSettings:
        switchTo(OverlayMode::settings);
        return true;
    case OverlayKeyAction::showShortcuts:
        switchTo(OverlayMode::shortcuts);
        return true;
    case OverlayKeyAction::dismiss:
        dismissAnimated();
        return true;
    case OverlayKeyAction::backToNotes:
        switchToNotes();
        return true;
    case OverlayKeyAction::menuSettings:
        // The menu form toggles: a second press goes back, whereas openSettings only switches to
        // the page.
        togglePage(OverlayMode::settings);
        return true;
    case OverlayKeyAction::menuNewNote:
        // newNoteCommand does nothing off the notes page, but the panel still takes the keyboard.
        newNoteCommand();
        m_panel.requestFocus();
        return true;
    case OverlayKeyAction::menuOpenExplorer:
        openExplorerCommand();
        m_panel.requestFocus();
        return true;
    case OverlayKeyAction::menuRecentDown:
        recentDownCommand();
        return true;
    case OverlayKeyAction::menuLockToolbar:
        toggleToolbarLock();
        return true;
    case OverlayKeyAction::nextRegion:
    case OverlayKeyAction::previousRegion:
        return false; // the key filter moves the keyboard between the page's widgets
    }
    // Reached only for values outside the enumerators listed above.
    return false;
}

// The menu commands, whether they come from the overlay's own keys or from the application.
void OverlayController::recentDownCommand() {
    // Moves the recent list's selection down one, only on the notes page with the editor and
    // recent list showing.
    if (m_mode == OverlayMode::notes && !m_showExplorer && m_recentNotes)
        m_recentNotes->selectNextNote(1);
}

void OverlayController::openExplorerCommand() {
    if (m_mode != OverlayMode::notes)
        return;
    openExplorer();
    m_panel.requestFocus();
}

void OverlayController::newNoteCommand() {
    if (m_mode != OverlayMode::notes)
        return;
    setShowExplorer(false);
    // Unlike startNewNote, this uses startNewNoteForgettingDraft and does nothing off the notes
    // page.
    m_draft.startNewNoteForgettingDraft();
    m_panel.requestFocus();
}

void OverlayController::toggleToolbarLock() {
    // An unset key counts as locked, with a default of true, so the first toggle stores false.
    m_defaults.setValue(SettingsKey::toolbarLocked, !m_defaults.boolValue(SettingsKey::toolbarLocked, true));
}

void OverlayController::observeNotifications() {
    using namespace NotificationName;
    // Wraps an action so it runs only while the notes page shows; here only the copied toast uses
    // it.
    const auto onNotesPage = [this](auto action) {
        return [this, action] {
            if (m_mode == OverlayMode::notes)
                action();
        };
    };
    // Each command name goes to the same private handler the menu keys use in perform, so the keys
    // and the application behave alike.
    m_center.observe(QString::fromLatin1(overlayNavigateDown), this, [this] { recentDownCommand(); });
    m_center.observe(QString::fromLatin1(overlayOpenExplorer), this, [this] { openExplorerCommand(); });
    m_center.observe(QString::fromLatin1(overlayNewNote), this, [this] { newNoteCommand(); });
    m_center.observe(QString::fromLatin1(overlayToggleToolbarLock), this, [this] { toggleToolbarLock(); });
    // Page notifications toggle: the same notification twice returns to the page before.
    m_center.observe(QString::fromLatin1(overlayShowShortcuts), this,
                     [this] { togglePage(OverlayMode::shortcuts); });
    m_center.observe(QString::fromLatin1(overlayOpenSettings), this,
                     [this] { togglePage(OverlayMode::settings); });
    m_center.observe(QString::fromLatin1(overlayOpenClipboardHistory), this,
                     [this] { togglePage(OverlayMode::clipboardHistory); });
    m_center.observe(QString::fromLatin1(overlayOpenTodo), this, [this] { togglePage(OverlayMode::todo); });
    m_center.observe(QString::fromLatin1(overlayOpenScreenshots), this,
                     [this] { togglePage(OverlayMode::screenshots); });
    // A copied notification on another page shows no toast, and it uses its own duration, not the
    // button's.
    m_center.observe(QString::fromLatin1(overlayShowCopiedToast), this, onNotesPage([this] {
                         m_toasts.show(ToastModel::Toast::copied, ToastModel::copiedByNotificationDurationMs);
                     }));
    m_center.observe(QString::fromLatin1(voiceRecordingStart), this, [this] { handleVoiceRecordingStart(); });
    m_center.observe(QString::fromLatin1(voiceRecordingStop), this, [this] { handleVoiceRecordingStop(); });
}

void OverlayController::handleVoiceRecordingStart() {
    // From any page; the page to go back to stays the one left last through a switch.
    if (m_voiceHandOff)
        m_voiceHandOff->handleRecordingStart();
    else
        setMode(OverlayMode::voice);
}

void OverlayController::handleVoiceRecordingStop() {
    if (m_voiceHandOff) {
        m_voiceHandOff->handleRecordingStop();
        return;
    }
    // Without a speech service every recording ends with an empty transcript: nothing is added to
    // the draft and the notes page comes back. The keyboard goes to the editor again, since the
    // page that had it is gone.
    if (m_mode == OverlayMode::notes)
        return;
    // setMode alone, so the page to go back to stays what it was before the recording.
    setMode(OverlayMode::notes);
    requestFocusSoon(false);
}

void OverlayController::togglePage(OverlayMode page) {
    if (m_mode == page)
        switchBack();
    else
        switchTo(page);
}

void OverlayController::requestFocusSoon(bool enableInteraction) {
    // The lambda checks self, so it does nothing once the controller is gone.
    QPointer<OverlayController> self(this);
    // Queued: this runs on a later event-loop turn, after the slots that react to the new page
    // have run.
    QMetaObject::invokeMethod(
        this,
        [self, enableInteraction] {
            if (!self)
                return;
            self->m_panel.requestFocus();
            if (enableInteraction)
                self->m_panel.enableWindowInteraction();
        },
        Qt::QueuedConnection);
}

void OverlayController::enableInteractionSoon() {
    // Dropped with this showing when it goes first.
    QMetaObject::invokeMethod(
        this, [this] { m_panel.enableWindowInteraction(); }, Qt::QueuedConnection);
}

void OverlayController::setMode(OverlayMode mode) {
    // Setting the same page emits nothing, so the hand-off and views hear only real changes.
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

void OverlayController::setPreviousMode(OverlayMode mode) {
    if (m_previousMode == mode)
        return;
    m_previousMode = mode;
    Q_EMIT previousModeChanged(mode);
}

void OverlayController::setShowExplorer(bool shown) {
    if (m_showExplorer == shown)
        return;
    m_showExplorer = shown;
    Q_EMIT showExplorerChanged(shown);
}

void OverlayController::renewExplorer() {
    // A fresh random id is the only change, so explorerReloadIdChanged fires even when
    // showExplorer stayed the same.
    m_explorerReloadId = QUuid::createUuid();
    Q_EMIT explorerReloadIdChanged(m_explorerReloadId);
}

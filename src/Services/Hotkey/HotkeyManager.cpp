/*
 * Turns global shortcut activations from the backend into overlay actions, and runs push-to-talk
 * for the voice shortcut. configure() fills empty shortcuts with their fallbacks and grabs the
 * four key-down shortcuts, which are grabbed again whenever the store reports a change. It then
 * calls setupVoiceHotkey(), which grabs the voice chord and feeds both the backend's system-wide
 * key events and the local key monitor into one PushToTalk machine. Every resulting action is
 * queued through later(), so it runs after the key callback has returned. While a press is active,
 * a repeating timer asks the backend whether the keys are still down, to end a press whose release
 * never arrived.
 */
#include "Services/Hotkey/HotkeyManager.h"

#include "Platform/Clock.h"
#include "Platform/HotkeyBackend.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ShortcutTimeline.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHotkeyManager, "brimwell.hotkeys")

HotkeyManager::HotkeyManager(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_store(&dependencies.store), m_backend(&dependencies.backend),
      m_center(&dependencies.center), m_clock(&dependencies.clock), m_keys(&dependencies.keys),
      m_stuckPressCheck(m_clock->createTimer()) {
    connect(m_backend, &HotkeyBackend::activated, this, &HotkeyManager::onActivated);
    // Relayed unchanged as the manager's own signal, so listeners need not know the backend.
    connect(m_backend, &HotkeyBackend::grabFailed, this, &HotkeyManager::shortcutUnavailable);
    connect(m_backend, &HotkeyBackend::availabilityChanged, this, &HotkeyManager::availabilityChanged);
    // Only push-to-talk is re-keyed here, and only once it is set up; a live local registration is
    // used as that test.
    connect(m_backend, &HotkeyBackend::keyboardChanged, this, [this] {
        // Key codes follow the layout; the voice key keeps its meaning, not its old code.
        if (m_voiceLocalMonitor)
            m_pushToTalk.setKey(m_backend->keyCodes(m_voiceChord), m_voiceChord.keyboardModifiers());
    });
    connect(m_store, &ShortcutStore::shortcutChanged, this, [this](const QString& name) {
        // Only names that configure() has registered are grabbed again; voiceNote never is, so a
        // change to it needs an explicit setupVoiceHotkey().
        if (m_keyDownNames.contains(name))
            registerKeyDown(name);
    });
    // The timer runs only between a push-to-talk start and its stop or forced end.
    connect(m_stuckPressCheck.get(), &Timer::timeout, this, &HotkeyManager::checkStuckPress);
}

HotkeyManager::~HotkeyManager() {
    // Releases the voice grab and drops the local key registration, so no key callback can reach a
    // destroyed manager.
    removeVoiceMonitors();
}

void HotkeyManager::setShell(Shell shell) {
    m_shell = std::move(shell);
}

void HotkeyManager::configure() {
    // ShortcutName::all() lists voiceNote last, so it is set up after the four key-down names, by
    // setupVoiceHotkey().
    for (const QString& name : ShortcutName::all()) {
        if (!m_store->shortcut(name))
            m_store->setShortcut(name, ShortcutStore::fallback(name));
        // The contains() check keeps a second configure() from listing or grabbing a name twice.
        // The name is listed before it is grabbed, so every later store change grabs it again.
        if (name != QLatin1String(ShortcutName::voiceNote) && !m_keyDownNames.contains(name)) {
            m_keyDownNames.append(name);
            registerKeyDown(name);
        }
    }
    setupVoiceHotkey();
}

bool HotkeyManager::isHeldElsewhere(const QString& name) const {
    return m_backend->isHeldElsewhere(name);
}

bool HotkeyManager::hasNoKey(const QString& name) const {
    return m_backend->trouble(name) == HotkeyBackend::Trouble::noKey;
}

void HotkeyManager::registerKeyDown(const QString& name) {
    // A name with nothing readable stored is released, so a removed shortcut stops firing.
    if (const auto shortcut = m_store->shortcut(name))
        m_backend->grab(name, *shortcut);
    else
        m_backend->release(name);
}

void HotkeyManager::onActivated(const QString& name) {
    // The voice shortcut is grabbed too, but it is never listed here, so its activation is
    // ignored; push-to-talk reads it from keyEvent instead.
    if (!m_keyDownNames.contains(name))
        return;
    qCDebug(lcHotkeyManager) << "shortcut" << name;
    if (name == QLatin1String(ShortcutName::newNote))
        later([this] { toggleOverlay(); });
    else if (name == QLatin1String(ShortcutName::clipboardHistory))
        later([this] { openPage(Page::clipboardHistory, NotificationName::overlayOpenClipboardHistory); });
    else if (name == QLatin1String(ShortcutName::todo))
        later([this] { openPage(Page::todo, NotificationName::overlayOpenTodo); });
    else if (name == QLatin1String(ShortcutName::screenshots))
        later([this] { openPage(Page::screenshots, NotificationName::overlayOpenScreenshots); });
}

void HotkeyManager::later(std::function<void()> action) {
    // The queued call runs on a later turn of this object's event loop, after the backend's
    // callback has returned.
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void HotkeyManager::toggleOverlay() {
    ShortcutTimeline::mark("toggling the overlay");
    dismissWelcome();
    // While the overlay is shown, the shortcut hides it; otherwise it opens a fresh overlay on the
    // notes page.
    if (isOverlayVisible()) {
        if (m_shell.hideOverlay)
            m_shell.hideOverlay();
        ShortcutTimeline::end("overlay hidden");
        return;
    }
    if (m_shell.showOverlay)
        m_shell.showOverlay(Page::notes);
}

void HotkeyManager::openPage(Page page, const char* notification) {
    dismissWelcome();
    // While the overlay is up, the page's notification is posted and the overlay decides what to
    // do; otherwise a fresh overlay opens on that page.
    if (isOverlayVisible()) {
        post(notification);
        return;
    }
    if (m_shell.showOverlay)
        m_shell.showOverlay(page);
}

void HotkeyManager::startVoiceRecording() {
    // Emitted before the welcome window is dismissed and before the voice page is asked for.
    Q_EMIT voiceKeyPressed();
    dismissWelcome();
    if (isOverlayVisible()) {
        post(NotificationName::voiceRecordingStart);
        return;
    }
    if (m_shell.showOverlay)
        m_shell.showOverlay(Page::voice);
}

void HotkeyManager::setupVoiceHotkey() {
    // A press cannot outlive the keys it was made with: its release would never match again and
    // the application would swallow every key.
    endStuckPress("the voice shortcut was set up again during a press");
    removeVoiceMonitors();

    const QString name = QLatin1String(ShortcutName::voiceNote);
    if (!m_store->shortcut(name))
        m_store->setShortcut(name, ShortcutStore::fallback(name));
    const auto shortcut = m_store->shortcut(name);
    // If nothing readable is stored, push-to-talk stays torn down and no voice grab is held.
    if (!shortcut)
        return;

    m_voiceChord = *shortcut;
    // The chord is turned into the current layout's key codes; an empty list never starts a press.
    m_pushToTalk.setKey(m_backend->keyCodes(m_voiceChord), m_voiceChord.keyboardModifiers());
    // The grab only brings the voice key's events here; push-to-talk reads them from keyEvent().
    m_backend->grab(name, m_voiceChord);
    // The connection handle is kept so that removeVoiceMonitors() can disconnect it; while it is
    // set, it also marks that the voice grab is held.
    m_voiceKeyMonitor = connect(m_backend, &HotkeyBackend::keyEvent, this,
                                [this](const HotkeyEvent& event) { handleVoiceEvent(event); });
    m_voiceLocalMonitor = m_keys->add(LocalKeyMonitor::Order::heldKey,
                                      [this](LocalKeyMonitor::Stage stage, QObject*, QKeyEvent* event) {
                                          return handleLocalVoiceKey(stage, *event);
                                      });
}

void HotkeyManager::removeVoiceMonitors() {
    if (m_voiceKeyMonitor) {
        // The release pairs with the grab made in setupVoiceHotkey(), and happens only when that
        // grab was made.
        disconnect(m_voiceKeyMonitor);
        m_voiceKeyMonitor = {};
        m_backend->release(QLatin1String(ShortcutName::voiceNote));
    }
    m_voiceLocalMonitor.reset();
}

bool HotkeyManager::handleVoiceEvent(const HotkeyEvent& event) {
    // For example, with Ctrl+Alt+V: pressing V with exactly Ctrl and Alt gives start and swallow;
    // letting go of V or of Ctrl gives stop and swallow.
    const PushToTalk::Outcome outcome = m_pushToTalk.handle(event);
    switch (outcome.action) {
    case PushToTalk::Action::start:
        qCDebug(lcHotkeyManager) << "push-to-talk press";
        // Checks every stuckPressCheckMs (250 ms) whether the keys are still physically down.
        m_stuckPressCheck->startRepeating(stuckPressCheckMs);
        later([this] { startVoiceRecording(); });
        break;
    case PushToTalk::Action::stop:
        qCDebug(lcHotkeyManager) << "push-to-talk release";
        m_stuckPressCheck->stop();
        later([this] { post(NotificationName::voiceRecordingStop); });
        break;
    case PushToTalk::Action::none:
        break;
    }
    return outcome.swallow;
}

bool HotkeyManager::handleLocalVoiceKey(LocalKeyMonitor::Stage stage, QKeyEvent& event) {
    // In the claim stage nothing is processed; the event is only reported as taken while a press
    // is active.
    if (stage == LocalKeyMonitor::Stage::claim) {
        // Keeps the application's own shortcuts quiet while the voice key is held.
        return m_pushToTalk.isActive();
    }
    // A shortcut recorder is taking keys; the voice chord is what it may be recording.
    if (!m_pushToTalk.isActive() && m_backend->isPaused())
        return false;
    const auto translated = m_backend->translate(event);
    // An event the backend cannot translate is still swallowed during a press, so no stray key
    // reaches the application while the voice key is held.
    const bool swallow = translated ? handleVoiceEvent(*translated) : m_pushToTalk.isActive();
    if (swallow)
        event.accept();
    return swallow;
}

void HotkeyManager::checkStuckPress() {
    // The press already ended normally, so polling stops.
    if (!m_pushToTalk.isActive()) {
        m_stuckPressCheck->stop();
        return;
    }
    bool known = false;
    // One key code still down keeps the press. For example, with codes {55}: isKeyDown(55) ==
    // false ends the press, while nullopt means the backend cannot tell and the press is left
    // alone.
    for (quint32 code : m_pushToTalk.keyCodes()) {
        const std::optional<bool> down = m_backend->isKeyDown(code);
        if (down && *down)
            return;
        known |= down.has_value();
    }
    // The release went elsewhere (a screen locker took the keyboard, a grab was lost).
    if (known)
        endStuckPress("the voice key was let go unseen");
}

void HotkeyManager::endStuckPress(const char* why) {
    // reset() returns false when no press was active, which lets callers invoke this
    // unconditionally.
    if (!m_pushToTalk.reset())
        return;
    m_stuckPressCheck->stop();
    qCInfo(lcHotkeyManager) << "push-to-talk release:" << why;
    // Posts the same stop as a normal release, so the recording ends either way.
    later([this] { post(NotificationName::voiceRecordingStop); });
}

void HotkeyManager::dismissWelcome() {
    if (m_shell.dismissWelcomeIfNeeded)
        m_shell.dismissWelcomeIfNeeded();
}

bool HotkeyManager::isOverlayVisible() const {
    // An unset hook reads as hidden.
    return m_shell.isOverlayVisible && m_shell.isOverlayVisible();
}

void HotkeyManager::post(const char* name) {
    qCDebug(lcHotkeyManager) << "posting" << name;
    m_center->post(QLatin1String(name));
}

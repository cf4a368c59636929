/*
 * Keeps the state behind the shortcuts page. For each of the five recorder rows it remembers the
 * last keys known, and for any row whose recorded chord was turned down it keeps the reason line.
 * A recorder reports taken or cleared keys through handleShortcutChange and turned-down chords
 * through refuseChord. Both update what notice() reads, and noticeChanged tells the view which row
 * to ask again. Every change also renews refreshId and queues a single rebuild for the next
 * event-loop turn; that rebuild rereads the stored keys before sectionsChanged asks the view to
 * build its sections anew.
 */
#include "Features/Overlay/Shortcuts/ShortcutsPageModel.h"

#include "Platform/AppCommands.h"
#include "Services/Hotkey/HotkeyManager.h"
#include "Services/Hotkey/ShortcutFormatter.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QTimer>

ShortcutsPageModel::ShortcutsPageModel(ShortcutStore& store, HotkeyManager& hotkeys, QObject* parent)
    : QObject(parent), m_store(store), m_hotkeys(hotkeys) {
    // Seeds m_lastNonEmpty before any change arrives, so a clear made right after construction has
    // stored keys to put back.
    readRows();
    // The manager's availability signal is forwarded straight to noticeChanged, so the view asks
    // again for the held-elsewhere or no-key line.
    connect(&m_hotkeys, &HotkeyManager::availabilityChanged, this, &ShortcutsPageModel::noticeChanged);
}

ShortcutsPageModel::~ShortcutsPageModel() = default;

const QList<ShortcutsPageModel::RecorderRow>& ShortcutsPageModel::recorderRows() {
    // Built on the first call and shared by every model after that; each row's default is the
    // store's fallback for its name.
    static const QList<RecorderRow> rows = [] {
        const std::pair<const char*, const char*> content[] = {
            {ShortcutName::newNote, "Toggle Brimwell overlay"},
            {ShortcutName::voiceNote, "Hold to record voice-to-text"},
            {ShortcutName::clipboardHistory, "Open clipboard history"},
            {ShortcutName::todo, "Open to-do list"},
            {ShortcutName::screenshots, "Open screenshot history"},
        };
        QList<RecorderRow> built;
        for (const auto& [name, description] : content)
            built.append({QLatin1String(name), QLatin1String(description),
                          ShortcutStore::fallback(QLatin1String(name))});
        return built;
    }();
    return rows;
}

QList<ShortcutReferenceSection> ShortcutsPageModel::referenceSections() const {
    return ShortcutReference::sections(m_store);
}

void ShortcutsPageModel::readRows() {
    for (const RecorderRow& row : recorderRows())
        m_lastNonEmpty.insert(row.name, m_store.shortcut(row.name));
}

void ShortcutsPageModel::handleShortcutChange(const QString& name,
                                              const std::optional<QKeyCombination>& shortcut) {
    const bool isVoice = name == QLatin1String(ShortcutName::voiceNote);
    if (shortcut) {
        m_lastNonEmpty.insert(name, shortcut);
    } else {
        // A clear puts the row's last known keys back into the store. For a name that was never
        // read, value() yields an empty optional, and the fallback is used instead.
        std::optional<QKeyCombination> restored = m_lastNonEmpty.value(name);
        if (!restored)
            restored = ShortcutStore::fallback(name);
        m_store.setShortcut(name, *restored);
        if (isVoice)
            setupVoiceHotkey();
    }
    // Any report, new keys or a restore, ends the row's refusal line.
    if (m_refused.remove(name))
        Q_EMIT noticeChanged(name);
    if (isVoice)
        setupVoiceHotkey();
    // A fresh id even when the keys equal those already set, so anything bound to refreshId sees
    // every change.
    m_refreshId = QUuid::createUuid();
    Q_EMIT refreshIdChanged();
    scheduleRebuild();
}

std::optional<QKeyCombination> ShortcutsPageModel::lastNonEmptyShortcut(const QString& name) const {
    return m_lastNonEmpty.value(name);
}

void ShortcutsPageModel::scheduleRebuild() {
    // Several changes before the event loop turns yield one rebuild.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    // Not now: the recorder that reported the change is still handling its key.
    QTimer::singleShot(0, this, [this] {
        // Cleared before rereading, so a change that arrives during the rebuild queues another
        // one.
        m_rebuildScheduled = false;
        readRows();
        Q_EMIT sectionsChanged();
    });
}

void ShortcutsPageModel::setupVoiceHotkey() {
    m_hotkeys.setupVoiceHotkey();
}

std::optional<QString> ShortcutsPageModel::actionUsing(const ShortcutStore& store, QKeyCombination chord,
                                                       const QString& exceptName) {
    // Recorder rows are checked first, so a chord used by both a row and an app command reports
    // the row's description.
    for (const RecorderRow& row : recorderRows()) {
        // exceptName keeps a row from matching its own keys.
        if (row.name != exceptName && store.shortcut(row.name) == chord)
            return row.description;
    }
    if (const auto command = AppCommands::forKey(chord)) {
        for (const AppCommands::Entry& entry : AppCommands::all()) {
            if (entry.command == *command)
                return entry.title;
        }
    }
    return std::nullopt;
}

void ShortcutsPageModel::refuseChord(const QString& name, QKeyCombination chord) {
    const QString keys = ShortcutFormatter::text(chord);
    // When nothing uses the chord, the refusal is put down to missing Ctrl, Alt or Meta.
    const auto action = actionUsing(m_store, chord, name);
    m_refused.insert(name, action ? QStringLiteral("%1 is already used by \u201C%2\u201D. Press other keys.")
                                        .arg(keys, *action)
                                  : QStringLiteral("%1 needs Ctrl, Alt or Meta with it.").arg(keys));
    Q_EMIT noticeChanged(name);
}

void ShortcutsPageModel::recordingEnded(const QString& name) {
    if (m_refused.remove(name))
        Q_EMIT noticeChanged(name);
}

bool ShortcutsPageModel::isHeldElsewhere(const QString& name) const {
    return m_hotkeys.isHeldElsewhere(name);
}

QString ShortcutsPageModel::notice(const QString& name) const {
    // A refusal outranks every other line until recordingEnded or a taken chord removes it. After
    // it come, in order: a shared chord, keys held elsewhere, and no key on this keyboard.
    if (m_refused.contains(name))
        return m_refused.value(name);
    const auto shortcut = m_store.shortcut(name);
    const QString keys = shortcut ? ShortcutFormatter::text(*shortcut) : QStringLiteral("This shortcut");
    // Two names on one chord (stored by hand, or by an older version): both fire, so say so.
    if (const auto action = shortcut ? actionUsing(m_store, *shortcut, name) : std::nullopt)
        return QStringLiteral("%1 is also used by \u201C%2\u201D. Click it and press other keys.")
            .arg(keys, *action);
    if (isHeldElsewhere(name))
        return QStringLiteral("%1 is held by another program. Click it and press other keys.").arg(keys);
    if (m_hotkeys.hasNoKey(name))
        return QStringLiteral("%1 has no key on this keyboard. Click it and press other keys.").arg(keys);
    return {};
}

void ShortcutsPageModel::close() {
    Q_EMIT closeRequested();
}

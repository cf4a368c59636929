/*
 * Plays a named sound from its resource path through an output made once, at the first sound;
 * while the module is still loading, requests queue and play in order once it is in.
 */
#include "Platform/LoadedSoundPlayer.h"

#include "Platform/AppResources.h"
#include "Platform/EngineModule.h"

LoadedSoundPlayer::LoadedSoundPlayer(EngineModule* module, MakeOutput make)
    : m_module(module), m_make(std::move(make)) {}

LoadedSoundPlayer::~LoadedSoundPlayer() = default;

bool LoadedSoundPlayer::hasSound(const QString& name) const {
    return !AppResources::soundPath(name).isEmpty();
}

void LoadedSoundPlayer::prepare() {
    if (m_module)
        m_module->preload();
}

void LoadedSoundPlayer::play(const QString& name, double volume) {
    const QString path = AppResources::soundPath(name);
    if (path.isEmpty())
        return;
    if (!m_module || m_module->isSettled()) {
        playNow(path, volume);
        return;
    }
    // Still loading (a save right after the panel appeared): the sound follows as soon as it can.
    m_waiting.append({path, volume});
    // Only the first queued sound registers the load callback; later ones just join the list it
    // drains.
    if (m_waiting.size() > 1)
        return;
    m_module->whenLoaded(&m_loadWatch, [this] {
        // Taken out of the member first, so the list is empty again for a later wait.
        const QList<Waiting> waiting = std::exchange(m_waiting, {});
        for (const Waiting& sound : waiting)
            playNow(sound.path, sound.volume);
    });
}

void LoadedSoundPlayer::playNow(const QString& path, double volume) {
    if (!m_made) {
        m_made = true;
        m_output = m_make ? m_make() : nullptr;
    }
    if (m_output)
        m_output->play(path, volume);
}

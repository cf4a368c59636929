/*
 * Plays the success sound: unless feedbackEnabled is stored as false, the first candidate name the
 * player has plays at the fixed volume, and nothing plays when the player has none of them.
 */
#include "Services/Audio/Sound.h"

#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Platform/SoundPlayer.h"

Sound::Sound(Defaults& defaults, SoundPlayer& player) : m_defaults(defaults), m_player(player) {}

QStringList Sound::candidateNames() {
    return {QStringLiteral("Submarine"), QStringLiteral("Tink"), QStringLiteral("Pop")};
}

void Sound::playSuccess() const {
    if (m_defaults.contains(SettingsKey::feedbackEnabled) &&
        !m_defaults.boolValue(SettingsKey::feedbackEnabled, true))
        return;
    for (const QString& name : candidateNames()) {
        if (m_player.hasSound(name)) {
            m_player.play(name, volume);
            return;
        }
    }
}

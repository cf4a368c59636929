#include "Services/Audio/Sound.h"

#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Platform/SoundPlayer.h"

QStringList Sound::candidateNames() {
    return {QStringLiteral("Submarine"), QStringLiteral("Tink"), QStringLiteral("Pop")};
}

void Sound::playSuccess() {
    Defaults& defaults = Defaults::shared();
    if (defaults.contains(SettingsKey::feedbackEnabled) &&
        !defaults.boolValue(SettingsKey::feedbackEnabled, true))
        return;
    SoundPlayer& player = SoundPlayer::shared();
    for (const QString& name : candidateNames()) {
        if (player.hasSound(name)) {
            player.play(name, volume);
            return;
        }
    }
}

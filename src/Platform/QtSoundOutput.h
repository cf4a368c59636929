#pragma once

#include "Platform/SoundPlayer.h"

#include <QHash>
#include <QPointer>

class QSoundEffect;

// Sounds through Qt Multimedia's sound effects, one per sound, made at its first play and kept.
// Part of the audio module, which the application loads on first use.
class QtSoundOutput final : public SoundOutput {
public:
    QtSoundOutput() = default;
    ~QtSoundOutput() override;

    void play(const QString& resourcePath, double volume) override;

private:
    QHash<QString, QPointer<QSoundEffect>> m_effects;
};

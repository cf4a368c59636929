#pragma once

#include <QString>

// Plays the short sounds shipped with Brimwell by name. The real player loads the audio stack on
// first use only, so start-up does not pay for it.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    virtual bool hasSound(const QString& name) const = 0;
    // Starts playing and returns at once.
    virtual void play(const QString& name, double volume) = 0;

    static SoundPlayer& shared();
    static void setShared(SoundPlayer* player); // nullptr drops the override
};

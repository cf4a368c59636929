#pragma once

#include <QString>

#include <memory>

// Plays the short sounds shipped with Brimwell by name. The real player loads the audio stack on
// first use only, so start-up does not pay for it.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    virtual bool hasSound(const QString& name) const = 0;
    // Starts playing and returns at once.
    virtual void play(const QString& name, double volume) = 0;

    // The player of the sounds compiled into Brimwell, through Qt Multimedia.
    static std::unique_ptr<SoundPlayer> create();
};

#pragma once

#include <QString>

// Plays the short sounds shipped with Brimwell by name.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    virtual bool hasSound(const QString& name) const = 0;
    // Starts playing and returns at once.
    virtual void play(const QString& name, double volume) = 0;
    // Gets the audio stack ready off the interface thread, ahead of the first sound, so that sound
    // is not late. Returns at once; does nothing when ready already.
    virtual void prepare() {}
};

// What the audio module plays sounds through: a sound compiled into the application, by its
// resource path (":/sounds/Tink.wav"). Made, used and destroyed on the interface thread.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    virtual void play(const QString& resourcePath, double volume) = 0;
};

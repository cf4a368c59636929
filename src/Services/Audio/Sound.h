#pragma once

#include <QStringList>

class Defaults;
class SoundPlayer;

// The feedback of an explicit save. There are no haptics on Linux desktops, so it is the sound alone.
class Sound {
public:
    Sound(Defaults& defaults, SoundPlayer& player);

    static constexpr double volume = 0.32;
    // Tried in this order; the first one shipped plays.
    static QStringList candidateNames();

    // Silent when "feedbackEnabled" holds false; a setting with no value counts as enabled.
    void playSuccess() const;

private:
    Defaults& m_defaults;
    SoundPlayer& m_player;
};

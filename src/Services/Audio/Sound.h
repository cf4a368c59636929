#pragma once

#include <QStringList>

// The feedback of an explicit save. There are no haptics on Linux desktops, so it is the sound alone.
class Sound {
public:
    Sound() = delete;

    static constexpr double volume = 0.32;
    // Tried in this order; the first one shipped plays.
    static QStringList candidateNames();

    // Silent when "feedbackEnabled" holds false; a setting with no value counts as enabled.
    static void playSuccess();
};

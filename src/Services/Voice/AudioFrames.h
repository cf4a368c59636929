#pragma once

#include "Platform/AudioInput.h"

#include <QVector>

#include <optional>

namespace AudioFrames {

// The first channel of a buffer as samples in -1...1; empty for a format we cannot read.
QVector<float> firstChannel(const AudioBuffer& buffer);

// The loudness shown by the voice page, in 0...1: 0.4 × peak + 0.6 × RMS of the samples, times 8,
// capped at 1. None for a buffer without samples, which leaves the level as it was.
std::optional<double> level(const float* samples, qsizetype count);
std::optional<double> level(const AudioBuffer& buffer);

} // namespace AudioFrames

// Turns the device's frames into the recogniser's 16 kHz mono 16-bit samples: the channels are
// mixed, and every output sample is the mean of the input samples of its span, so the ratio may be
// any and high frequencies do not fold back into the speech band. Keeps its position between
// buffers of one recording.
class SpeechResampler {
public:
    static constexpr int outputRate = 16000;

    QVector<qint16> convert(const AudioBuffer& buffer);
    void reset();

private:
    int m_inputRate = 0;
    double m_position = 0.0; // input samples into the current output span
    double m_sum = 0.0;
    int m_count = 0;
};

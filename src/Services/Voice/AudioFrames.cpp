/*
 * Converts captured audio buffers into float samples, a display level and 16 kHz mono speech
 * samples. forEachFrame is the only reader of raw bytes: it checks the format once, then hands
 * each frame index to a visitor along with a sampleAt function that decodes one channel of that
 * frame. firstChannel and SpeechResampler::convert are both built on it. SpeechResampler carries
 * its partial span and input rate between calls, so the buffers of one recording must arrive in
 * order; reset() or a change of rate starts afresh.
 */
#include "Services/Voice/AudioFrames.h"

#include <cmath>
#include <cstring>

namespace {

// One sample as -1...1 from its bytes in the buffer's format; nullopt for formats we cannot read.
template <typename Visit> bool forEachFrame(const AudioBuffer& buffer, Visit visit) {
    // Returns false and visits nothing when there are no channels, the sample size is unknown, or
    // the sample format is not one of the four decoded below. Samples are interleaved, so channel
    // c of frame f starts (f × channels + c) × bytesPerSample bytes in.
    const AudioFormat& format = buffer.format;
    const int channels = format.channelCount();
    const int bytesPerSample = format.bytesPerSample();
    if (channels <= 0 || bytesPerSample <= 0)
        return false;
    const char* data = buffer.data.constData();
    const qsizetype frames = buffer.frameCount();
    // memcpy reads values whatever the byte array's alignment. Unsigned 8-bit is centred on 128,
    // so a byte of 192 gives 0.5.
    const auto sampleAt = [&](qsizetype frame, int channel) -> float {
        const char* at = data + (frame * channels + channel) * bytesPerSample;
        switch (format.sampleFormat()) {
        case AudioFormat::SampleFormat::uint8:
            return (float(quint8(*at)) - 128.0f) / 128.0f;
        case AudioFormat::SampleFormat::int16: {
            qint16 value;
            std::memcpy(&value, at, sizeof value);
            return float(value) / 32768.0f;
        }
        case AudioFormat::SampleFormat::int32: {
            qint32 value;
            std::memcpy(&value, at, sizeof value);
            return float(double(value) / 2147483648.0);
        }
        case AudioFormat::SampleFormat::float32: {
            float value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        default:
            return 0.0f;
        }
    };
    // This check runs before any frame is visited, so a visitor never meets the zero of sampleAt's
    // default case.
    switch (format.sampleFormat()) {
    case AudioFormat::SampleFormat::uint8:
    case AudioFormat::SampleFormat::int16:
    case AudioFormat::SampleFormat::int32:
    case AudioFormat::SampleFormat::float32:
        break;
    default:
        return false;
    }
    for (qsizetype frame = 0; frame < frames; ++frame)
        visit(frame, channels, sampleAt);
    return true;
}

} // namespace

namespace AudioFrames {

QVector<float> firstChannel(const AudioBuffer& buffer) {
    QVector<float> samples;
    samples.reserve(buffer.frameCount());
    const bool readable = forEachFrame(
        buffer, [&](qsizetype frame, int, auto sampleAt) { samples.append(sampleAt(frame, 0)); });
    if (!readable)
        samples.clear();
    return samples;
}

// For example, a peak of 0.1 and an RMS of 0.05 give 0.04 + 0.03 = 0.07, and times 8 that is 0.56.
// A peak of 0.25 with an RMS of 0.125 gives 1.4, which is capped to 1.
std::optional<double> level(const float* samples, qsizetype count) {
    if (count <= 0)
        return std::nullopt;
    float sumOfSquares = 0.0f;
    float peak = 0.0f;
    for (qsizetype i = 0; i < count; ++i) {
        const float sample = samples[i];
        sumOfSquares += sample * sample;
        peak = std::max(peak, std::fabs(sample));
    }
    const float rms = std::sqrt(sumOfSquares / float(count));
    const float level = 0.4f * peak + 0.6f * rms;
    return std::min(double(level) * 8.0, 1.0);
}

// Only the first channel is measured; an unreadable format yields no samples and so nullopt.
std::optional<double> level(const AudioBuffer& buffer) {
    const QVector<float> samples = firstChannel(buffer);
    return level(samples.constData(), samples.size());
}

} // namespace AudioFrames

void SpeechResampler::reset() {
    m_inputRate = 0;
    m_position = 0.0;
    m_sum = 0.0;
    m_count = 0;
}

QVector<qint16> SpeechResampler::convert(const AudioBuffer& buffer) {
    QVector<qint16> output;
    const int rate = buffer.format.sampleRate();
    if (rate <= 0)
        return output;
    // A new rate discards the partial span of the old one, whose position would mean nothing at
    // the new ratio.
    if (rate != m_inputRate) {
        reset();
        m_inputRate = rate;
    }
    // At 48 kHz the span is 3, so every three mixed frames become one output sample. At 44.1 kHz
    // it is 2.75625, and the carried fraction makes most spans three frames and some two.
    const double span = double(rate) / outputRate; // input samples per output sample
    output.reserve(qsizetype(double(buffer.frameCount()) / span) + 2);
    // Clamping keeps a float32 sample beyond ±1 from wrapping; output runs from -32767 to 32767.
    const auto emitSample = [&output](double mean) {
        const double scaled = std::round(std::clamp(mean, -1.0, 1.0) * 32767.0);
        output.append(qint16(scaled));
    };
    forEachFrame(buffer, [&](qsizetype frame, int channels, auto sampleAt) {
        float mixed = 0.0f;
        for (int channel = 0; channel < channels; ++channel)
            mixed += sampleAt(frame, channel);
        // Channels are averaged, not summed, so the mix stays within the inputs' range.
        const double sample = double(mixed) / channels;
        if (span <= 1.0) {
            // A device slower than 16 kHz: repeat samples (rare; speech stays intelligible).
            m_position += 1.0;
            // At 8 kHz the span is 0.5: each frame lifts the position by 1, and this loop emits
            // that frame twice.
            while (m_position >= span) {
                emitSample(sample);
                m_position -= span;
            }
            return;
        }
        // The sum and count persist across calls, so a span split between two buffers still
        // averages all its frames. The leftover fraction in m_position keeps the long-run ratio
        // exact.
        m_sum += sample;
        ++m_count;
        m_position += 1.0;
        if (m_position >= span) {
            emitSample(m_sum / m_count);
            m_position -= span;
            m_sum = 0.0;
            m_count = 0;
        }
    });
    // Empty when the rate is not positive or forEachFrame cannot read the format.
    return output;
}

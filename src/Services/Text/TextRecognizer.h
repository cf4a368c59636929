#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

// What one recognition gave: the lines of text found, in reading order, or the reason it failed.
struct RecognitionResult {
    QStringList lines;
    QString error; // empty when the engine ran; "no text" is an empty list of lines

    bool failed() const { return !error.isEmpty(); }
};

// A text-recognition engine. Each one is created, used and destroyed on the one recognition thread,
// so an implementation needs no locking of its own.
class TextRecognizer {
public:
    // Polled while an engine works; true means the outcome is no longer wanted.
    using StopRequested = std::function<bool()>;

    virtual ~TextRecognizer() = default;

    // resolution: what the picture records of itself, in dots per inch; 0 when it records none.
    virtual RecognitionResult recognize(const QImage& picture, int resolution,
                                        const StopRequested& stopRequested) = 0;
};

// The text-recognition module ("brimwell-tesseract.so") and its one entry point, which makes an
// engine the caller owns.
namespace TextRecognitionModule {
inline constexpr char fileName[] = "brimwell-tesseract.so";
inline constexpr char entryPoint[] = "brimwell_create_text_recognizer_v2";
using Entry = TextRecognizer*();
} // namespace TextRecognitionModule

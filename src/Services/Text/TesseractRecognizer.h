#pragma once

#include "Services/Text/TextRecognizer.h"

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// Tesseract 5 with its English LSTM model. The engine is set up when the recognizer is made (about
// 150 ms and 50 MB), so make it where it will be used: on the recognition thread, at the first
// picture.
class TesseractRecognizer final : public TextRecognizer {
public:
    // How many threads the engine's parallel loops (OpenMP) may use.
    enum class Threads {
        // Only the thread that made the recognizer, as Tesseract advises for a program that reads
        // one picture at a time: on a busy machine, threads that wait for each other make one
        // picture take many times as long. The cap holds for that thread alone.
        one,
        // As many as the engine asks for (for comparison in the benchmark).
        engineChoice,
    };

    explicit TesseractRecognizer(Threads threads = Threads::one);
    ~TesseractRecognizer() override;

    RecognitionResult recognize(const QImage& picture, int resolution,
                                const StopRequested& stopRequested) override;

    // A scan's recorded resolution is what the engine lays the page out by, as the tesseract
    // command does; one outside these bounds is made up (a screenshot tool's 72 or 96 dpi, whatever
    // the size of its text) and the engine estimates its own from the height of the text.
    static constexpr int lowestTrustedResolution = 150;
    static constexpr int highestTrustedResolution = 1200;
    // The resolution given to the engine for a recorded one; 0: none, the engine estimates it.
    static constexpr int sourceResolution(int recorded) {
        return recorded >= lowestTrustedResolution && recorded <= highestTrustedResolution ? recorded : 0;
    }

    // The picture as the engine reads it: grey when it holds only greys, else colour; a dark ground
    // inverted to a light one. A transparent picture is laid on white (on black when what it shows
    // is light, so white text stays readable).
    static QImage prepare(const QImage& picture);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_ready = false;
};

#include "Services/Text/TesseractRecognizer.h"

#include <QPainter>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

namespace {

double luminance(QRgb pixel) {
    return (0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)) / 255.0;
}

// What a picture with see-through parts shows is light (white text on nothing, say).
bool showsLightContent(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    double weighted = 0.0;
    double coverage = 0.0;
    bool seeThrough = false;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const double alpha = qAlpha(row[x]) / 255.0;
            seeThrough = seeThrough || alpha < 1.0;
            weighted += alpha * luminance(row[x]);
            coverage += alpha;
        }
    }
    return seeThrough && coverage > 0.0 && weighted / coverage > 0.5;
}

// Whether every pixel of an opaque picture is a grey, and whether it is dark on the whole.
struct Tones {
    bool greyOnly = true;
    bool dark = false;
};

Tones tonesOf(const QImage& rgb) {
    Tones tones;
    quint64 sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = row[x];
            tones.greyOnly = tones.greyOnly && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
            sum += uint(qGray(pixel));
        }
    }
    const quint64 pixels = quint64(rgb.width()) * quint64(rgb.height());
    tones.dark = pixels > 0 && sum / pixels < 128;
    return tones;
}

bool askStop(void* stopRequested, int /*words*/) {
    const auto& stop = *static_cast<const TextRecognizer::StopRequested*>(stopRequested);
    return stop && stop();
}

} // namespace

TesseractRecognizer::TesseractRecognizer(Threads threads)
    : m_api(std::make_unique<tesseract::TessBaseAPI>()) {
    // OpenMP's library is loaded with the program (Qt needs it), long before this engine, so the
    // OMP_THREAD_LIMIT of the environment would come too late; no parallel region at all on this
    // thread is the same cap, set here, for this thread only.
    if (threads == Threads::one)
        omp_set_max_active_levels(0);
    // The engine's own chatter would fill the terminal of every run.
    m_api->SetVariable("debug_file", "/dev/null");
    m_ready = m_api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
    // A screenshot is a page, not one block of text: columns, panels, headings and buttons are
    // found and read one after another, each column top to bottom, not across the gaps.
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
}

TesseractRecognizer::~TesseractRecognizer() {
    m_api->End();
}

QImage TesseractRecognizer::prepare(const QImage& picture) {
    QImage canvas;
    if (picture.hasAlphaChannel()) {
        canvas = QImage(picture.size(), QImage::Format_RGB32);
        canvas.fill(showsLightContent(picture) ? Qt::black : Qt::white);
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
    } else {
        canvas = picture.convertToFormat(QImage::Format_RGB32);
    }
    const Tones tones = tonesOf(canvas);
    // Grey loses nothing of a picture that holds only greys, and the engine reads it faster; colour
    // stays colour, as the engine tells coloured text from its ground better in colour.
    QImage prepared =
        canvas.convertToFormat(tones.greyOnly ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (tones.dark)
        prepared.invertPixels();
    return prepared;
}

RecognitionResult TesseractRecognizer::recognize(const QImage& picture, int resolution,
                                                 const StopRequested& stopRequested) {
    if (!m_ready)
        return {{}, QStringLiteral("The English text-recognition model could not be loaded.")};
    if (picture.isNull() || picture.width() < 3 || picture.height() < 3)
        return {};

    const QImage prepared = prepare(picture);
    // Tesseract reads the rows with the stride it is given; Qt pads rows to 4 bytes.
    m_api->SetImage(prepared.constBits(), prepared.width(), prepared.height(), prepared.depth() / 8,
                    int(prepared.bytesPerLine()));
    // A made-up resolution breaks the engine's layout analysis, which then splits lines or reads
    // lines that are not there; given none, the engine estimates it from the height of the text it
    // finds, as the tesseract command does for a picture without one. A scan's own is better than
    // that estimate: cells of a table and short lines stay in place.
    if (const int trusted = sourceResolution(resolution); trusted > 0)
        m_api->SetSourceResolution(trusted);

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &askStop;
    monitor.cancel_this = const_cast<StopRequested*>(&stopRequested);
    const int status = m_api->Recognize(&monitor);
    if (stopRequested && stopRequested()) {
        m_api->Clear();
        return {{}, QStringLiteral("Text recognition was stopped.")};
    }
    if (status != 0) {
        m_api->Clear();
        return {{}, QStringLiteral("Text recognition failed.")};
    }

    const std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    m_api->Clear();
    RecognitionResult result;
    if (!text)
        return result;
    // One line of text per line; the blank lines between paragraphs add nothing.
    for (const QString& line : QString::fromUtf8(text.get()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            result.lines.append(trimmed);
    }
    return result;
}

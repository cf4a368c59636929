// Text recognition of a full-screen screenshot (1920x1080) and of a small snippet with the real
// engine, and what recognition costs the interface thread: the longest pause between the ticks of
// a 1 ms timer on the interface thread while the recognition thread reads the screenshot.
// Counters: rss_before_mb / rss_idle_mb (resident memory before and after making the recognition
// service, which must not grow before the first picture), rss_engine_mb (after the first picture),
// max_ui_pause_ms.
// On a busy machine (a busy loop on every core besides the recognition) the engine reads the
// screenshot with its parallel loops kept to its own thread (threads:1, what Brimwell does) and
// with as many threads as it asks for (threads:engine): the gain of the cap is the ratio of the two.
// A scanned page (2400x3000, 60 printed lines) is read side by side with the `tesseract` command
// (one thread, as Brimwell's engine), on a quiet machine and with a busy loop on every core:
// brimwell_s / command_s, and the lines each gave back whole and in order (of 60).
#include "Services/Text/OCRHandler.h"
#include "Services/Text/RecognitionWorker.h"
#include "Services/Text/TesseractRecognizer.h"

#include "TextPicture.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : 0.0;
}

// A desktop with two windows of text, as a screenshot would show it.
QImage screenshot() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x4a, 0x5a));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    const QStringList words = {QStringLiteral("The quarterly numbers are in and the team met every goal"),
                               QStringLiteral("Remember to send the invoice to the client before Friday"),
                               QStringLiteral("Meeting notes: ship the release, review pull requests")};
    const QList<QRect> windows = {QRect(80, 60, 900, 900), QRect(1040, 120, 800, 600)};
    for (const QRect& window : windows) {
        painter.fillRect(window, QColor(0xfa, 0xfa, 0xfa));
        painter.fillRect(window.x(), window.y(), window.width(), 32, QColor(0xdd, 0xdd, 0xe2));
        painter.setPen(QColor(0x20, 0x20, 0x20));
        int y = window.y() + 64;
        for (int line = 0; y < window.bottom() - 20; ++line, y += 26)
            painter.drawText(window.x() + 24, y, words.at(line % words.size()));
    }
    return image;
}

QImage snippet() {
    QImage image(420, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(16, 30, QStringLiteral("Order number 4471 ships on Tuesday"));
    painter.drawText(16, 56, QStringLiteral("Tracking code BX-20931"));
    return image;
}

// The whole road off the interface thread: decode a PNG, make the engine, recognise; the interface
// thread only ticks.
void BM_InterfaceThreadDuringRecognition(benchmark::State& state) {
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        screenshot().save(&buffer, "PNG");
    }
    const double rssBefore = residentMegabytes();
    RecognitionWorker worker([] { return std::make_unique<TesseractRecognizer>(); });
    const double rssIdle = residentMegabytes();
    double rssEngine = 0.0;
    qint64 longestPause = 0;
    quint64 id = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
        QObject::connect(&worker, &RecognitionWorker::finished, &loop, &QEventLoop::quit);
        sinceTick.start();
        ticker.start(1);
        worker.submit(++id, PictureSource::fromData(png, QStringLiteral("bench")),
                      std::make_shared<std::atomic_bool>(false));
        loop.exec();
        rssEngine = std::max(rssEngine, residentMegabytes());
    }
    state.counters["rss_before_mb"] = rssBefore;
    state.counters["rss_idle_mb"] = rssIdle;
    state.counters["rss_engine_mb"] = rssEngine;
    state.counters["max_ui_pause_ms"] = double(longestPause);
}
BENCHMARK(BM_InterfaceThreadDuringRecognition)->Unit(benchmark::kMillisecond)->Iterations(2);

TesseractRecognizer& engine() {
    static TesseractRecognizer recognizer;
    return recognizer;
}

void recognize(benchmark::State& state, const QImage& picture) {
    engine().recognize(picture, 0, [] { return false; }); // warm
    int lines = 0;
    for (auto _ : state) {
        const RecognitionResult result = engine().recognize(picture, 0, [] { return false; });
        lines = int(result.lines.size());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}

void BM_RecognizeScreenshot(benchmark::State& state) {
    recognize(state, screenshot());
}
BENCHMARK(BM_RecognizeScreenshot)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RecognizeSnippet(benchmark::State& state) {
    recognize(state, snippet());
}
BENCHMARK(BM_RecognizeSnippet)->Unit(benchmark::kMillisecond)->Iterations(10);

// One busy loop per core for as long as it lives.
class BusyMachine {
public:
    BusyMachine() {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            m_loops.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed))
                    benchmark::DoNotOptimize(m_spins++);
            });
    }
    ~BusyMachine() {
        m_stop = true;
        for (std::thread& loop : m_loops)
            loop.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_loops;
    quint64 m_spins = 0;
};

double loadAverage() {
    double load = 0.0;
    return getloadavg(&load, 1) == 1 ? load : -1.0;
}

// Each iteration makes an engine on a thread of its own (the cap is per thread, as on Brimwell's
// recognition thread) and times one reading of the screenshot there, the set-up not counted.
void BM_ScreenshotOnBusyMachine(benchmark::State& state) {
    const auto threads =
        state.range(0) == 1 ? TesseractRecognizer::Threads::one : TesseractRecognizer::Threads::engineChoice;
    const QImage picture = screenshot();
    const double loadBefore = loadAverage();
    BusyMachine busy;
    int lines = 0;
    for (auto _ : state) {
        double seconds = 0.0;
        std::thread reader([&] {
            TesseractRecognizer recognizer(threads);
            QElapsedTimer timer;
            timer.start();
            lines = int(recognizer.recognize(picture, 0, [] { return false; }).lines.size());
            seconds = double(timer.nsecsElapsed()) / 1e9;
        });
        reader.join();
        state.SetIterationTime(seconds);
    }
    state.counters["lines"] = lines;
    state.counters["loadavg_before"] = loadBefore;
    state.counters["loadavg_after"] = loadAverage();
    state.SetLabel(state.range(0) == 1 ? "threads:1" : "threads:engine");
}
BENCHMARK(BM_ScreenshotOnBusyMachine)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The page, encoded as a scanner's PNG would be, and its lines.
struct ScannedPage {
    QByteArray png;
    QStringList lines;
    QString path;
};

const ScannedPage& scannedPage() {
    static QTemporaryDir folder;
    static const ScannedPage page = [] {
        const TextPicture picture = TextPicture::page(60, 34, QStringLiteral("DejaVu Serif"));
        ScannedPage scanned;
        scanned.lines = picture.lines;
        QBuffer buffer(&scanned.png);
        buffer.open(QIODevice::WriteOnly);
        picture.render().convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
        // The command reads the same picture as a grey scan without a recorded resolution, the
        // file it reads fastest (Qt's PNG would record 96 dpi, which the command would believe,
        // and in colour it takes longer).
        scanned.path = folder.filePath(QStringLiteral("page.pgm"));
        QImage::fromData(scanned.png).convertToFormat(QImage::Format_Grayscale8).save(scanned.path);
        return scanned;
    }();
    return page;
}

// How many of the expected lines came back whole, in order (the longest common subsequence).
int linesInOrder(const QStringList& expected, const QStringList& found) {
    std::vector<int> previous(size_t(found.size()) + 1, 0);
    std::vector<int> current(previous.size(), 0);
    for (const QString& line : expected) {
        for (qsizetype j = 0; j < found.size(); ++j)
            current[size_t(j) + 1] = line == found.at(j).trimmed()
                                         ? previous[size_t(j)] + 1
                                         : std::max(previous[size_t(j) + 1], current[size_t(j)]);
        std::swap(previous, current);
    }
    return previous.back();
}

// One reading of the page by the command: its whole run, as a user starting it would wait for it.
double commandSeconds(QStringList& lines) {
    QProcess command;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    command.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    command.start(QStringLiteral("tesseract"), {scannedPage().path, QStringLiteral("stdout"),
                                                QStringLiteral("-l"), QStringLiteral("eng")});
    command.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    lines = QString::fromUtf8(command.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return seconds;
}

// One reading of the page by Brimwell's engine, from the PNG's bytes to the text, as on the
// recognition thread once the engine is up.
double brimwellSeconds(TesseractRecognizer& recognizer, QStringList& lines) {
    QElapsedTimer timer;
    timer.start();
    const DecodedPicture picture =
        decodePicture(PictureSource::fromData(scannedPage().png, QStringLiteral("bench")));
    lines = recognizer.recognize(picture.image, 0, [] { return false; }).lines;
    return double(timer.nsecsElapsed()) / 1e9;
}

// The page read in turn by the command and by Brimwell, each iteration timing Brimwell's reading;
// on a busy machine with state.range(0) set.
void BM_PageBesideTheCommand(benchmark::State& state) {
    const bool busy = state.range(0) != 0;
    const double loadBefore = loadAverage();
    std::unique_ptr<BusyMachine> loops;
    if (busy)
        loops = std::make_unique<BusyMachine>();
    double command = 0.0;
    double brimwell = 0.0;
    double slowest = 0.0;
    int commandLines = 60;
    int brimwellLines = 60;
    int iterations = 0;
    for (auto _ : state) {
        QStringList found;
        command += commandSeconds(found);
        commandLines = std::min(commandLines, linesInOrder(scannedPage().lines, found));
        double seconds = 0.0;
        // The engine is made on a thread of its own, which its cap on threads holds for, as on the
        // recognition thread; making it is not timed (Brimwell makes it once).
        std::thread([&] {
            TesseractRecognizer recognizer;
            seconds = brimwellSeconds(recognizer, found);
        }).join();
        brimwell += seconds;
        slowest = std::max(slowest, seconds);
        brimwellLines = std::min(brimwellLines, linesInOrder(scannedPage().lines, found));
        ++iterations;
        state.SetIterationTime(seconds);
    }
    loops.reset();
    state.counters["command_s"] = command / iterations;
    state.counters["brimwell_s"] = brimwell / iterations;
    state.counters["ratio"] = brimwell / command;
    state.counters["slowest_s"] = slowest;
    state.counters["bound_s"] = OCRHandler::timeoutMsFor(QSize(2400, 3000)) / 1000.0;
    state.counters["command_lines"] = commandLines;
    state.counters["brimwell_lines"] = brimwellLines;
    state.counters["loadavg_before"] = loadBefore;
    state.counters["loadavg_after"] = loadAverage();
    state.SetLabel(busy ? "busy loop on every core" : "as the machine is");
}
BENCHMARK(BM_PageBesideTheCommand)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

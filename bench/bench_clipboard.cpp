// The clipboard history at 10,000 entries: one capture of a new text and of a text copied again
// (each rewrites "clipboard.json"), one pin, and opening the history page (model, list and the first
// paint). Goal: a capture under 5 ms. BM_IdlePoll runs the real 0.5 s poll over the real clipboard
// for a few seconds with nothing copied and reports its CPU time per 30 s (goal: under 10 ms).
#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Clipboard/ClipboardHistoryOverlayView.h"
#include "Features/Overlay/OverlayPanel.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/FileManager.h"
#include "Platform/FolderPicker.h"
#include "Platform/JsonFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Pasteboard.h"
#include "Platform/PasteboardWatch.h"
#include "Services/Clipboard/ClipboardManager.h"
#include "Views/Style/ColorScheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

// Answers at once with the text last "copied"; enough to drive the manager without a clipboard.
class BenchPasteboard final : public Pasteboard {
public:
    int changeCount() const override { return m_count; }
    void read(Contents, QObject*, ReadCompletion done, Selection = Selection::clipboard) override {
        PasteboardSnapshot snapshot;
        snapshot.changeCount = m_count;
        snapshot.answered = true;
        snapshot.text = m_text;
        done(snapshot);
    }
    const QMimeData* mimeData() const override { return nullptr; }
    int setMimeData(QMimeData* data) override {
        m_text = data->text();
        delete data;
        return ++m_count;
    }
    void copy(const QString& text) {
        m_text = text;
        ++m_count;
    }

private:
    int m_count = 0;
    QString m_text;
};

// The page asks the panel for the keyboard; nothing to ask here.
class BenchPanel final : public OverlayPanel {
public:
    void hide() override {}
    void requestFocus() override {}
    void enableWindowInteraction() override {}
    int showCount() const override { return 1; }
};

QString sampleText(QRandomGenerator& random, int i) {
    static const QStringList words = {
        "meeting", "https://example.org/a/b", "idea", "budget", "café", "review", "deploy", "Zürich", "note",
        "ticket"};
    QString text = QStringLiteral("copy %1 ").arg(i);
    const int count = 3 + int(random.bounded(40));
    for (int w = 0; w < count; ++w)
        text += words[random.bounded(words.size())] + (w % 9 == 8 ? u'\n' : u' ');
    return text;
}

struct World {
    QTemporaryDir home;
    std::unique_ptr<Defaults> defaults;
    SystemClock clock;
    BenchPasteboard pasteboard;
    PasteboardWatch watch{pasteboard, clock};
    std::unique_ptr<ClipboardManager> manager;
    QRandomGenerator random{2026};

    explicit World(int entries) {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
        defaults = std::make_unique<Defaults>(home.path() + "/settings.conf");
        QList<ClipboardEntry> history;
        const Timestamp now = clock.now();
        for (int i = 0; i < entries; ++i)
            history.append({QUuid::createUuid(), sampleText(random, i), i < 20, now.addSeconds(-i * 60.0)});
        const QString file = ClipboardManager::defaultFilePath();
        JsonFile::writeAtomically(file, ClipboardFile::encode(history), true);
        manager = std::make_unique<ClipboardManager>(watch, *defaults, clock, file);
    }
};

void BM_Encode(benchmark::State& state) {
    World world(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipboardFile::encode(world.manager->history()));
}
BENCHMARK(BM_Encode)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CaptureNewText(benchmark::State& state) {
    World world(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.pasteboard.copy(QStringLiteral("new text %1").arg(i++));
        state.ResumeTiming();
        world.manager->checkPasteboard();
    }
}
BENCHMARK(BM_CaptureNewText)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CaptureCopiedAgain(benchmark::State& state) {
    World world(int(state.range(0)));
    const QList<ClipboardEntry> history = world.manager->history();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // An older entry each time, so it moves.
        world.pasteboard.copy(history.at(history.size() - 1 - (i++ % 1000)).text);
        state.ResumeTiming();
        world.manager->checkPasteboard();
    }
}
BENCHMARK(BM_CaptureCopiedAgain)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Pin(benchmark::State& state) {
    World world(int(state.range(0)));
    int i = 0;
    for (auto _ : state)
        world.manager->togglePin(world.manager->history().at(5000 + (i++ % 100)).id);
}
BENCHMARK(BM_Pin)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenPage(benchmark::State& state) {
    World world(int(state.range(0)));
    NotificationCenter center;
    DialogFolderPicker folderPicker;
    DesktopFileManager fileManager;
    NoteStore notes({*world.defaults, center, world.clock, folderPicker, fileManager});
    BenchPanel panel;
    const ColorScheme scheme(*world.defaults);
    for (auto _ : state) {
        ClipboardHistoryOverlayView page(
            {*world.manager, world.pasteboard, notes, world.clock, panel, scheme}, [] {});
        page.resize(600, 560);
        // What the first frame costs: the rows laid out so far and the visible ones painted.
        benchmark::DoNotOptimize(page.grab());
    }
}
BENCHMARK(BM_OpenPage)->Arg(10000)->Unit(benchmark::kMillisecond);

// CPU time of the whole process while the event loop idles for the given seconds, per 30 s.
double idleCpuPer30s(int seconds) {
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    const double cpuMs = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    return cpuMs * 30000.0 / double(wall.elapsed());
}

// The poll's own cost is the difference between the two.
void BM_IdleWithoutPoll(benchmark::State& state) {
    for (auto _ : state)
        state.counters["cpu_ms_per_30s"] = idleCpuPer30s(int(state.range(0)));
}
BENCHMARK(BM_IdleWithoutPoll)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdlePoll(benchmark::State& state) {
    World world(0);
    QtPasteboard pasteboard;
    PasteboardWatch watch(pasteboard, world.clock);
    ClipboardManager manager(watch, *world.defaults, world.clock, QString());
    for (auto _ : state)
        state.counters["cpu_ms_per_30s"] = idleCpuPer30s(int(state.range(0)));
}
BENCHMARK(BM_IdlePoll)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

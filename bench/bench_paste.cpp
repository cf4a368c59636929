// A large text pasted into the overlay's editor from another program's clipboard: the longest
// time the interface thread went without turning its event loop, from Ctrl+V until the paste is
// done (inserted or refused) and a quarter of a second after; then the median and the slowest of
// twenty keys typed after it, each with the repaint it asks for, and the memory the process holds. Needs an X display
// and xclip, which holds the text as another program would: `xvfb-run -a build/bench/bench_paste`.
#include "Platform/Pasteboard.h"
#include "Views/Editor/EditorTextView.h"
#include "Views/Editor/RichTextEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

QByteArray textOf(qint64 bytes) {
    const QByteArray line = "A thought worth keeping, with a #tag and some more words to fill a line.\n";
    QByteArray text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    text.truncate(bytes);
    return text;
}

// xclip serving text on the CLIPBOARD selection until it is killed.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const QByteArray& text) {
        m_process.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-quiet", "-i"});
        m_process.waitForStarted();
        m_process.write(text);
        m_process.closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        // Owned by xclip once the toolkit sees text that is not ours.
        while (waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            if (!QGuiApplication::clipboard()->ownsClipboard() && data && data->hasFormat("text/plain"))
                break;
        }
    }
    ~ClipboardOwner() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// Longest gap between turns of the event loop while condition is false, and quietMs after.
qint64 longestPauseUntil(const std::function<bool()>& done, int quietMs) {
    QElapsedTimer sinceTurn;
    QElapsedTimer total;
    sinceTurn.start();
    total.start();
    qint64 longest = 0;
    qint64 doneAt = -1;
    QEventLoop loop;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.restart());
        if (doneAt < 0 && done())
            doneAt = total.elapsed();
        if ((doneAt >= 0 && total.elapsed() - doneAt > quietMs) || total.elapsed() > 600000)
            loop.quit();
    });
    beat.start(1);
    loop.exec();
    return longest;
}

qint64 residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

void BM_PasteFromAnotherProgram(benchmark::State& state) {
    if (QGuiApplication::platformName() != u"xcb" || QStandardPaths::findExecutable("xclip").isEmpty()) {
        state.SkipWithError("needs an X display and xclip (run it under xvfb-run)");
        return;
    }
    const qint64 bytes = state.range(0) * 1000;
    const bool throughPasteboard = state.range(1) == 1;
    const ClipboardOwner owner(textOf(bytes));
    QtPasteboard pasteboard;
    qint64 worst = 0;
    qint64 medianKey = 0; // the largest median of the runs
    qint64 slowestKey = 0;
    for (auto _ : state) {
        RichTextEditor editor;
        editor.resize(520, 360);
        editor.show();
        if (throughPasteboard)
            editor.setPasteboard(&pasteboard);
        QCoreApplication::processEvents();
        auto* view = static_cast<EditorTextView*>(editor.textView());
        bool sent = false;
        QTimer::singleShot(0, view, [view, &sent] {
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
            QCoreApplication::sendEvent(view, &paste);
            sent = true;
        });
        QElapsedTimer took;
        took.start();
        const qint64 pause = longestPauseUntil([&] { return sent && !view->isPasteInFlight(); }, 250);
        worst = std::max(worst, pause);
        state.SetIterationTime(double(pause) / 1000.0);
        state.counters["pasted_chars"] = double(editor.text().size());
        state.counters["paste_done_ms"] = double(took.elapsed() - 250);
        // Typing on at the end of the pasted text.
        std::vector<qint64> keys;
        for (int key = 0; key < 20; ++key) {
            QElapsedTimer keyTook;
            keyTook.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(view, &press);
            view->viewport()->repaint();
            keys.push_back(keyTook.elapsed());
        }
        std::sort(keys.begin(), keys.end());
        medianKey = std::max(medianKey, keys[keys.size() / 2]);
        slowestKey = std::max(slowestKey, keys.back());
        state.counters["rss_mb"] = double(residentMegabytes());
    }
    state.counters["longest_pause_ms"] = double(worst);
    state.counters["median_key_ms"] = double(medianKey);
    state.counters["slowest_key_ms"] = double(slowestKey);
}
BENCHMARK(BM_PasteFromAnotherProgram)
    ->ArgNames({"kB", "through_pasteboard"})
    ->Args({64, 1})
    ->Args({128, 1})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Args({4000, 1})
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Args({128, 0})
    ->Args({1000, 0})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

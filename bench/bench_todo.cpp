// The to-do page with a long list, as the interface thread pays for it:
// - reading "todos.json" of 10,000 tasks, and opening the page (build, show, first layout) with
//   them: goal 100 ms together, and no more than 30 MB of memory over an empty list (compare
//   "store_and_page_MB" of 10000 with that of 0, each run alone);
// - adding a task and ticking one with 10,000 tasks on the page: goal 16 ms each, drawn;
// - one keystroke in a row's editor with 500 tasks (the store writes "todos.json"): goal 2 ms.
// Offscreen, in a private HOME. Each figure is the wall time on the interface thread.
#include "Features/Overlay/OverlayPanel.h"
#include "Features/Overlay/Todo/TodoOverlayView.h"
#include "Features/Overlay/Todo/TodoRow.h"
#include "Features/Overlay/Todo/TodoRowList.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/JsonFile.h"
#include "Platform/SettingsKeys.h"
#include "Views/Style/ColorScheme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

const QStringList kWords = {"buy",  "call",  "milk",   "review",  "plan",    "fix",   "garden", "tax",
                            "book", "email", "report", "dentist", "tickets", "paint", "car",    "café"};

// Tasks of three to nine words, a fifth of them done, over the last sixty days.
QByteArray makeTodosFile(int count) {
    QRandomGenerator random(20261214);
    QJsonArray tasks;
    const double now = double(QDateTime::currentSecsSinceEpoch()) - 978307200.0;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int words = 3 + int(random.bounded(7));
        for (int w = 0; w < words; ++w)
            text += kWords[random.bounded(kWords.size())] + u' ';
        const bool done = random.bounded(5) == 0;
        tasks.append(QJsonObject{{"id", JsonFile::uuidString(QUuid::createUuid())},
                                 {"text", text.trimmed()},
                                 {"isDone", done},
                                 {"isChecked", done || random.bounded(10) == 0},
                                 {"createdAt", now - random.bounded(60 * 86400)}});
    }
    return JsonFile::encodeCompact(tasks);
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The page asks the panel for the keyboard; offscreen there is none to ask.
class QuietPanel final : public OverlayPanel {
public:
    void hide() override {}
    void requestFocus() override {}
    void enableWindowInteraction() override {}
    int showCount() const override { return 1; }
};

// A store of count tasks in a private folder.
struct Fixture {
    explicit Fixture(int count) : defaults(home.path() + QStringLiteral("/settings.conf")) {
        defaults.registerDefaults(SettingsKey::registeredDefaults());
        const QString file = home.path() + QStringLiteral("/todos.json");
        JsonFile::writeAtomically(file, makeTodosFile(count));
        store = std::make_unique<TodoStore>(TodoStore::Dependencies{clock, file});
        if (store->items().size() != count)
            qFatal("the store loaded %d tasks instead of %d", int(store->items().size()), count);
    }
    std::unique_ptr<TodoOverlayView> open() {
        auto view = std::make_unique<TodoOverlayView>(
            TodoOverlayView::Dependencies{*store, clock, panel, scheme}, [] {});
        view->resize(560, 640);
        view->show();
        settle();
        return view;
    }
    QTemporaryDir home;
    SystemClock clock;
    QuietPanel panel;
    Defaults defaults;
    ColorScheme scheme{defaults};
    std::unique_ptr<TodoStore> store;
};

void BM_OpenTodoPage(benchmark::State& state) {
    const double beforeStore = residentMegabytes();
    Fixture fixture(int(state.range(0)));
    double page = 0.0;
    double total = 0.0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        QElapsedTimer timer;
        timer.start();
        auto view = fixture.open();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        page = residentMegabytes() - before;
        total = std::max(total, residentMegabytes() - beforeStore);
        view.reset();
        settle();
    }
    // The page alone, and the store with its page over the process before either existed.
    state.counters["page_MB"] = page;
    state.counters["store_and_page_MB"] = total;
}
BENCHMARK(BM_OpenTodoPage)->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading "todos.json" when the store is made (at start, or when the page is first opened).
void BM_LoadStore(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    const QString file = fixture.store->filePath();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TodoStore store(TodoStore::Dependencies{fixture.clock, file});
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(store.items().size());
    }
}
BENCHMARK(BM_LoadStore)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AddTask(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    auto view = fixture.open();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view->inputField()->setText(QStringLiteral("a new task"));
        view->model().setNewItemText(QStringLiteral("a new task"));
        view->model().createNewItem();
        settle();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_AddTask)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TickTask(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    auto view = fixture.open();
    const QUuid first = fixture.store->todos().first().id;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view->model().toggleRow(first);
        settle();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_TickTask)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_KeystrokeInRowEditor(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    auto view = fixture.open();
    TodoRow* row = view->openList()->rows().value(0);
    if (!row)
        qFatal("no row on screen");
    row->startEditing();
    QLineEdit* editor = row->editor();
    editor->end(false);
    int typed = 0;
    for (auto _ : state) {
        // Alternately types a letter and takes it back, so the text keeps its length.
        const bool letter = typed++ % 2 == 0;
        const int key = letter ? Qt::Key_A : Qt::Key_Backspace;
        const QString text = letter ? QStringLiteral("a") : QString();
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &release);
        settle();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_KeystrokeInRowEditor)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// What a screen reader costs the interface thread when it reads a long list drawn with widgets of
// the panel's own (the to-do lists, the recent notes, the screenshot grid): it asks the list how
// many items it has, then for each item by its index, its name, and the item's index in its list.
// - reading every row of a list of 100,000: goal 1 s in all, a few microseconds a row (each
//   question is a look-up, not a sort of the list);
// - the first question after a row showed or hid, which puts the list in order again: goal 100 ms
//   at 100,000 rows.
// Offscreen. Each figure is the wall time on the interface thread.
#include "Views/Controls/AccessibleRoles.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int rowHeight = 40;

// A list of count rows laid out top to bottom, made in the reverse order, as a list that lays its
// rows out itself may have made them.
struct List {
    explicit List(int count) : widget(std::make_unique<QWidget>()) {
        AccessibleRoles::markList(widget.get());
        widget->setAccessibleName(QStringLiteral("Tasks"));
        for (int i = count - 1; i >= 0; --i) {
            auto* row = new QWidget(widget.get());
            AccessibleRoles::markRow(row);
            row->setAccessibleName(QStringLiteral("Task %1").arg(i));
            row->setGeometry(0, i * rowHeight, 400, rowHeight);
        }
        // On screen, as a list a reader reads is.
        widget->resize(400, 600);
        widget->show();
        QCoreApplication::processEvents();
        interface = QAccessible::queryAccessibleInterface(widget.get());
    }
    std::unique_ptr<QWidget> widget;
    QAccessibleInterface* interface = nullptr;
};

// Reads the whole list as a reader walks it; returns the number of names read.
qsizetype readAll(QAccessibleInterface* list) {
    qsizetype read = 0;
    const int count = list->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* item = list->child(i);
        read += item->text(QAccessible::Name).size();
        if (list->indexOfChild(item) != i)
            qFatal("item %d is not where it was read", i);
    }
    return read;
}

void BM_ReadEveryRow(benchmark::State& state) {
    const int count = int(state.range(0));
    List list(count);
    readAll(list.interface); // the rows' interfaces are made once, as a reader's first walk makes them
    double seconds = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(readAll(list.interface));
        const double elapsed = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    state.counters["us_per_row"] = seconds * 1e6 / double(state.iterations()) / double(count);
}

void BM_FirstQuestionAfterAChange(benchmark::State& state) {
    const int count = int(state.range(0));
    List list(count);
    readAll(list.interface);
    QWidget* middle = list.widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).value(count / 2);
    bool hidden = false;
    for (auto _ : state) {
        hidden = !hidden;
        middle->setHidden(hidden);
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(list.interface->childCount());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

} // namespace

BENCHMARK(BM_ReadEveryRow)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_FirstQuestionAfterAChange)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

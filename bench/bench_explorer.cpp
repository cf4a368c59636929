// How long one keystroke in the notes explorer's search field takes (filter and order the whole
// note list) with 10,000 and 100,000 notes. Goal: under 5 ms and 50 ms, so typing never stalls.
// And the whole explorer at 100,000 notes: opening it (goal: 100 ms), the memory it leaves
// (goal: the process under 150 MB resident) and the slowest keystroke in its search field while it
// lays out its rows (goal: 16 ms).
#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Notes/ExplorerModel.h"
#include "Features/Overlay/Notes/NotesExplorerView.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Platform/AppPaths.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/FileManager.h"
#include "Platform/FolderPicker.h"
#include "Platform/JsonFile.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const QStringList kWords = {"meeting", "project", "idea",    "call",   "budget", "review", "draft", "garden",
                            "recipe",  "travel",  "book",    "plan",   "launch", "design", "note",  "follow",
                            "ticket",  "family",  "invoice", "walk",   "coffee", "deploy", "bug",   "weekly",
                            "sprint",  "quote",   "music",   "paint",  "river",  "ledger", "Über",  "café",
                            "naïve",   "résumé",  "Straße",  "ändern", "Zürich", "piñata", "crème", "façade"};

// A realistic notes file: a title line, a few lines of prose, some hashtags, some pinned and some
// binned notes, dates spread over two years.
QByteArray makeNotesFile(int count) {
    QRandomGenerator random(20260101);
    QJsonArray notes;
    const double start = 780000000.0;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int words = 10 + int(random.bounded(50));
        for (int w = 0; w < words; ++w) {
            text += kWords[random.bounded(kWords.size())];
            text += (w == 4 || w == 20) ? u'\n' : u' ';
        }
        QStringList tags;
        if (random.bounded(3) == 0) {
            const QString tag = kWords[random.bounded(10)];
            text += u'#' + tag;
            tags.append(tag);
        }
        QJsonObject note;
        note["id"] = JsonFile::uuidString(QUuid::createUuid());
        note["text"] = text.trimmed();
        const double created = start + i * 600.0;
        note["createdAt"] = created;
        if (random.bounded(4) == 0)
            note["updatedAt"] = created + random.bounded(1000000);
        note["pinned"] = random.bounded(20) == 0;
        if (random.bounded(25) == 0)
            note["deletedAt"] = created + 10.0;
        if (!tags.isEmpty())
            note["tags"] = QJsonArray::fromStringList(tags);
        notes.append(note);
    }
    return JsonFile::encodeCompact(notes);
}

// One store per size, loaded from a notes file in a private HOME.
struct Fixture {
    explicit Fixture(int count) {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
        const QString notesFolder = AppPaths::brimwellSupportDirectory() + "/Notes";
        QDir().mkpath(notesFolder);
        JsonFile::writeAtomically(notesFolder + "/notes.json", makeNotesFile(count));
        defaults = std::make_unique<Defaults>(AppPaths::settingsFilePath());
        store = std::make_unique<NoteStore>(
            NoteStore::Dependencies{*defaults, center, clock, folderPicker, fileManager});
        if (store->notes().size() != count)
            qFatal("the store loaded %d notes instead of %d", int(store->notes().size()), count);
        model = std::make_unique<ExplorerModel>(&filter, *store);
    }
    QTemporaryDir home;
    std::unique_ptr<Defaults> defaults;
    NotificationCenter center;
    SystemClock clock;
    DialogFolderPicker folderPicker;
    DesktopFileManager fileManager;
    std::unique_ptr<NoteStore> store;
    TagFilter filter;
    std::unique_ptr<ExplorerModel> model;
};

Fixture& fixture(int count) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& slot = fixtures[count];
    if (!slot)
        slot = std::make_unique<Fixture>(count);
    return *slot;
}

// Queries none of which holds another, more of them than the model keeps answers for: each is
// searched afresh.
QString freshQuery(int& turn, const QStringList& queries) {
    return queries[turn++ % queries.size()];
}

// A keystroke that neither extends nor shortens the last query (a replaced word, a paste): every
// live note is filtered again. This is the slowest kind of keystroke.
void BM_KeystrokeFullPass(benchmark::State& state) {
    ExplorerModel& model = *fixture(int(state.range(0))).model;
    model.reset();
    const QStringList queries = {"meet", "plan", "idea", "call", "budg", "revi", "draf", "gard",
                                 "reci", "trav", "book", "laun", "desi", "foll", "tick", "fami"};
    int turn = 0;
    for (auto _ : state) {
        model.setQuery(freshQuery(turn, queries));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_KeystrokeFullPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Backspace ("meet" -> "mee") after a pasted word: the shown rows cannot be reused, every live
// note that lacks "meet" is filtered again. (A letter taken back after typing it is answered
// already.)
void BM_KeystrokeBackspace(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        f.model = std::make_unique<ExplorerModel>(&f.filter, *f.store);
        f.model->setQuery(QStringLiteral("meet"));
        state.ResumeTiming();
        f.model->setQuery(QStringLiteral("mee"));
        benchmark::DoNotOptimize(f.model->rowCount());
    }
    state.counters["rows"] = f.model->rowCount();
}
BENCHMARK(BM_KeystrokeBackspace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Typing on ("mee" -> "meet"), the first time: only the rows already shown are searched again,
// each from where "mee" was found.
void BM_KeystrokeTypingOn(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        f.model = std::make_unique<ExplorerModel>(&f.filter, *f.store);
        f.model->setQuery(QStringLiteral("mee"));
        state.ResumeTiming();
        f.model->setQuery(QStringLiteral("meet"));
        benchmark::DoNotOptimize(f.model->rowCount());
    }
    state.counters["rows"] = f.model->rowCount();
}
BENCHMARK(BM_KeystrokeTypingOn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first letter typed into an empty field: nearly every note matches and becomes a row.
void BM_KeystrokeFirstLetter(benchmark::State& state) {
    ExplorerModel& model = *fixture(int(state.range(0))).model;
    model.reset();
    for (auto _ : state) {
        state.PauseTiming();
        model.setQuery(QString());
        state.ResumeTiming();
        model.setQuery(QStringLiteral("e"));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_KeystrokeFirstLetter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Capitals and accents in the query, matched case-insensitively; full pass each time.
void BM_KeystrokeAccentedFullPass(benchmark::State& state) {
    ExplorerModel& model = *fixture(int(state.range(0))).model;
    model.reset();
    const QStringList queries = {"ZÜRICH",  "CRÈME",  "ÜBER",   "CAFÉ",   "NAÏVE",  "RÉSUMÉ",
                                 "STRASSE", "ÄNDERN", "PIÑATA", "FAÇADE", "STRAẞE", "ZÜRI CH"};
    int turn = 0;
    for (auto _ : state) {
        model.setQuery(freshQuery(turn, queries));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_KeystrokeAccentedFullPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Flipping the sort order: every live note is ordered again, then filtered.
void BM_SortToggle(benchmark::State& state) {
    ExplorerModel& model = *fixture(int(state.range(0))).model;
    model.reset();
    model.setQuery(QStringLiteral("mee"));
    for (auto _ : state) {
        model.toggleSortOrder();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SortToggle)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The explorer's share of a change in the store while it is open: the list is read again, texts
// are refolded where they changed and every note is ordered again. (The store's own file write
// is not part of it.)
void BM_StoreRepublish(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    f.model->reset();
    f.model->setQuery(QStringLiteral("mee"));
    for (auto _ : state) {
        Q_EMIT f.store->notesChanged();
        benchmark::DoNotOptimize(f.model->rowCount());
    }
}
BENCHMARK(BM_StoreRepublish)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

// The explorer's model alone: reading, ordering and filtering every note.
void BM_ModelCreate(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        ExplorerModel model(&f.filter, *f.store);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelCreate)->Arg(100000)->Unit(benchmark::kMillisecond);

// A search typed at once after opening: nothing is prepared for it beforehand.
void BM_ModelCreateAndSearch(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        ExplorerModel model(&f.filter, *f.store);
        model.setQuery(QStringLiteral("zq"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelCreateAndSearch)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening the explorer: the model, the list view and the first frame on screen.
void BM_OpenExplorer(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    f.model.reset(); // only the explorer's own model is measured
    const double before = residentMegabytes();
    double after = 0.0;
    for (auto _ : state) {
        auto explorer = std::make_unique<NotesExplorerView>(&f.filter, *f.store, f.clock, true);
        explorer->resize(560, 640);
        explorer->show();
        QApplication::processEvents();
        explorer->repaint();
        state.PauseTiming();
        // Let the list lay out every row, as it does while the user reads the first ones.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 4000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        after = residentMegabytes();
        explorer.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rss_before_mb"] = before;
    state.counters["rss_open_mb"] = after;
}
BENCHMARK(BM_OpenExplorer)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keystrokes in the search field of an explorer just opened, while the list still lays out its
// rows in the background: the slowest keystroke, from the key to the rows shown.
void BM_ExplorerKeystrokeWorst(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    f.model.reset();
    const QStringList queries = {"m", "me", "mee", "meet", "mee", "me", "m", "",
                                 "p", "pl", "pla", "plan", "pla", "pl", "p", ""};
    double worst = 0.0;
    for (auto _ : state) {
        NotesExplorerView explorer(&f.filter, *f.store, f.clock, true);
        explorer.resize(560, 640);
        explorer.show();
        QApplication::processEvents();
        for (const QString& query : queries) {
            QElapsedTimer key;
            key.start();
            explorer.searchField()->setText(query);
            QApplication::processEvents();
            explorer.repaint();
            worst = std::max(worst, key.nsecsElapsed() / 1e6);
            // A typist's pace: the list goes on laying out between the keys.
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 80) {
                QElapsedTimer turn;
                turn.start();
                QApplication::processEvents();
                worst = std::max(worst, turn.nsecsElapsed() / 1e6);
            }
        }
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ExplorerKeystrokeWorst)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

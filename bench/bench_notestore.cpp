// Load, commit and tag extraction of the note store at 1,000, 10,000 and 100,000 notes.
//
// Goals: a commit (an autosave that rewrites "notes.json" and its mirror) at 10,000 notes within one
// frame (16 ms) of the main thread; loading 100,000 notes under 1 s. The files go to a fresh temporary HOME
// on the disk that holds the system's temporary folder (set TMPDIR to measure another disk).

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFormat.h"
#include "Features/Notes/TagExtractor.h"
#include "Platform/AppPaths.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/FileManager.h"
#include "Platform/FolderPicker.h"
#include "Platform/HugePages.h"
#include "Platform/JsonFile.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Notes the way people write them: a short title line, a few lines of words, now and then a
// hashtag, a web address or an emoji. About 330 characters on average.
QList<Note> realisticNotes(int count) {
    static const QStringList words = {
        "meeting", "follow", "up",      "with",    "the",       "team",     "about",     "release",
        "notes",   "and",    "budget",  "call",    "Anna",      "tomorrow", "groceries", "milk",
        "bread",   "idea",   "for",     "a",       "blog",      "post",     "fix",       "bug",
        "in",      "login",  "flow",    "check",   "quarterly", "numbers",  "book",      "flights",
        "to",      "Lisbon", "read",    "chapter", "three",     "draft",    "email",     "café",
        "über",    "plan",   "weekend", "hike",    "review",    "PR"};
    static const QStringList tags = {"#work", "#todo", "#ideas", "#home", "#Reading", "#q3-plan", "#travel"};
    static const QStringList extras = {"https://example.com/docs/page#section", "😀", "👍🏽", "→",
                                       "\\#not-a-tag"};

    QRandomGenerator random(4242);
    QList<Note> notes;
    notes.reserve(count);
    double created = 700000000.0;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int lines = random.bounded(2, 7);
        for (int line = 0; line < lines; ++line) {
            const int lineWords = line == 0 ? random.bounded(2, 6) : random.bounded(6, 14);
            for (int w = 0; w < lineWords; ++w) {
                if (w > 0)
                    text += u' ';
                const int roll = random.bounded(100);
                if (roll < 6)
                    text += tags.at(random.bounded(tags.size()));
                else if (roll < 8)
                    text += extras.at(random.bounded(extras.size()));
                else
                    text += words.at(random.bounded(words.size()));
            }
            text += u'\n';
        }
        Note note;
        note.id = QUuid::createUuid();
        note.text = text.trimmed();
        created += 30.0 + random.bounded(90000.0);
        note.createdAt = Timestamp(created);
        if (random.bounded(3) == 0)
            note.updatedAt = Timestamp(created + random.bounded(5000.0));
        note.pinned = random.bounded(20) == 0;
        if (random.bounded(25) == 0)
            note.deletedAt = Timestamp(created + 6000.5);
        note.tags = TagExtractor::extractTags(note.text);
        notes.append(note);
    }
    return notes;
}

// A private HOME with "notes.json" holding count notes, and settings of its own.
class Fixture {
public:
    explicit Fixture(int count) : m_notes(realisticNotes(count)) {
        const QString home = m_home.path();
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
        QDir().mkpath(home + QStringLiteral("/Documents"));
        m_defaults = std::make_unique<Defaults>(AppPaths::settingsFilePath());
        const QString folder = QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("notes.json")));
        file.open(QIODevice::WriteOnly);
        m_bytes = NotesFormat::encode(m_notes);
        file.write(m_bytes);
    }

    NoteStore::Dependencies dependencies() {
        return {*m_defaults, m_center, m_clock, m_folderPicker, m_fileManager};
    }
    const QList<Note>& notes() const { return m_notes; }
    qsizetype fileSize() const { return m_bytes.size(); }

private:
    QTemporaryDir m_home;
    QList<Note> m_notes;
    QByteArray m_bytes;
    std::unique_ptr<Defaults> m_defaults;
    NotificationCenter m_center;
    SystemClock m_clock;
    DialogFolderPicker m_folderPicker;
    DesktopFileManager m_fileManager;
};

void setCounters(benchmark::State& state, const Fixture& fixture) {
    state.counters["notes"] = double(fixture.notes().size());
    state.counters["fileMB"] = double(fixture.fileSize()) / 1e6;
}

void BM_Load(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    for (auto _ : state) {
        NoteStore store(fixture.dependencies());
        benchmark::DoNotOptimize(store.notes().size());
        if (store.notes().size() != fixture.notes().size())
            state.SkipWithError("the notes did not load");
    }
    setCounters(state, fixture);
}

// The one load of a freshly started process: run it alone
// (--benchmark_filter=BM_FirstLoad/100000), so that nothing has loaded notes before it.
void BM_FirstLoad(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    for (auto _ : state) {
        NoteStore store(fixture.dependencies());
        if (store.notes().size() != fixture.notes().size())
            state.SkipWithError("the notes did not load");
    }
    setCounters(state, fixture);
}

// Reading "notes.json" into Brimwell's own read buffer, with and without asking for huge pages
// under it (Arg 1 and 0): the gain of that advice alone. Each round reads into a fresh buffer, as
// the one load of a started process does.
void BM_ReadNotesFile(benchmark::State& state) {
    Fixture fixture(100000);
    const QString path = QDir(QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes")))
                             .filePath(QStringLiteral("notes.json"));
    HugePages::setEnabled(state.range(0) != 0);
    for (auto _ : state) {
        JsonFile file(path, NotesFile::maximumSize);
        QByteArray bytes;
        file.read(&bytes, 64);
        benchmark::DoNotOptimize(bytes.constData());
        // The parser reads every byte once.
        std::uint64_t sum = 0;
        for (qsizetype i = 0; i < bytes.size(); i += 64)
            sum += std::uint8_t(bytes.at(i));
        benchmark::DoNotOptimize(sum);
    }
    HugePages::setEnabled(true);
    setCounters(state, fixture);
}

// The autosave of the draft into the note being edited, as the main thread sees it: the steady state
// while typing. The files are written on the store's writer thread.
void BM_Commit(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    NoteStore store(fixture.dependencies());
    store.emptyRecycleBin(); // the first write after a load encodes every note once
    const QUuid active = store.notes().at(store.notes().size() / 2).id;
    const QString base = store.notes().at(store.notes().size() / 2).text;
    int round = 0;
    for (auto _ : state) {
        const QString text = base + QStringLiteral("\nmore typing ") + QString::number(++round);
        benchmark::DoNotOptimize(store.autosaveToNotes(active, text));
    }
    store.waitUntilWritten();
    setCounters(state, fixture);
}

// The same autosave until "notes.json" and its mirror are both on disk.
void BM_CommitUntilWritten(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    NoteStore store(fixture.dependencies());
    store.emptyRecycleBin();
    store.waitUntilWritten();
    const QUuid active = store.notes().at(store.notes().size() / 2).id;
    const QString base = store.notes().at(store.notes().size() / 2).text;
    int round = 0;
    for (auto _ : state) {
        store.autosaveToNotes(active, base + QStringLiteral("\nmore typing ") + QString::number(++round));
        store.waitUntilWritten();
    }
    setCounters(state, fixture);
}

// The first autosave after a load until it is on disk: the writer encodes every note once.
void BM_FirstCommitAfterLoad(benchmark::State& state) {
    Fixture fixture(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<NoteStore>(fixture.dependencies());
        const QUuid active = store->notes().constFirst().id;
        state.ResumeTiming();
        store->autosaveToNotes(active, QStringLiteral("Changed title\nround ") + QString::number(++round));
        store->waitUntilWritten();
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    setCounters(state, fixture);
}

void BM_ExtractTags(benchmark::State& state) {
    const QList<Note> notes = realisticNotes(int(state.range(0)));
    for (auto _ : state) {
        qsizetype total = 0;
        for (const Note& note : notes)
            total += TagExtractor::extractTags(note.text).size();
        benchmark::DoNotOptimize(total);
    }
    state.counters["notes"] = double(notes.size());
}

} // namespace

BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLoad)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNotesFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitUntilWritten)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstCommitAfterLoad)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractTags)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

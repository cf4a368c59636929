// One keystroke in the overlay's editor: the key event through the overlay's key filter, the edit,
// the draft update, the re-armed store and commit timers and the repaint that follows. Drafts: 10,000
// characters holding pictures (goal: under 2 ms), 2 MB of ordinary lines and one unbroken line of
// 500,000 characters (goal: one frame, 16 ms).

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/OverlayPanel.h"
#include "Features/Overlay/OverlayView.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/AppPaths.h"
#include "Platform/AppResources.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/FileManager.h"
#include "Platform/FolderPicker.h"
#include "Platform/JsonFile.h"
#include "Platform/LoadedSoundPlayer.h"
#include "Platform/LocalKeyMonitor.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SettingsKeys.h"
#include "Services/Audio/Sound.h"
#include "Views/Glass/OverlayAppearance.h"
#include "Views/Style/ColorScheme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class BenchPanel final : public OverlayPanel {
public:
    void hide() override {}
    void requestFocus() override {}
    void enableWindowInteraction() override {}
    int showCount() const override { return 1; }
};

QString draftWithPictures(const QString& folder) {
    const QString picture = QDir(folder).filePath(QStringLiteral("picture.png"));
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(picture);

    QString text;
    int line = 0;
    while (text.size() < 10000) {
        if (line % 12 == 5)
            text += QStringLiteral("![image](") + picture + QStringLiteral(")\n");
        else
            text +=
                QStringLiteral("Line %1 of a long note with a #tag and some words to type over.\n").arg(line);
        ++line;
    }
    return text.left(10000);
}

QString draftOfLines(qsizetype size) {
    QString text;
    text.reserve(size + 100);
    int line = 0;
    while (text.size() < size)
        text +=
            QStringLiteral("Line %1 of a pasted log with a #tag and some words to type over.\n").arg(line++);
    return text.left(size);
}

QString unbrokenLine(qsizetype size) {
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        text += QLatin1Char('a' + char(i % 26));
    return text;
}

enum DraftKind { picturesDraft, twoMegabyteDraft, unbrokenLineDraft };

void press(QWidget* target, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

// One key typed and everything it sets off on this turn of the event loop. Not inlined, so that
// bench/keystroke_work.sh can count the instructions inside it alone.
[[gnu::noinline]] void typeKey(QWidget* editor, QChar letter) {
    press(editor, letter == u' ' ? Qt::Key_Space : Qt::Key_A, QString(letter));
    QApplication::processEvents();
}

// HOME and the XDG folders inside the given temporary folder, as a fresh user's.
void pointHomeAt(const QTemporaryDir& home) {
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
}

// The overlay's root view on the notes page over real services, as the application builds it; the
// note store reads the notes file found in HOME.
struct ShownOverlay {
    explicit ShownOverlay(Defaults& defaults)
        : store({defaults, center, clock, folderPicker, fileManager}), draft({store, defaults, clock}),
          sound(defaults, player), scheme(defaults), appearance(defaults, scheme) {}

    // Shows the view and gives its editor the keyboard.
    QWidget* show(Defaults& defaults) {
        view = std::make_unique<OverlayView>(OverlayStart{},
                                             OverlayContext{defaults, clock, center, store, draft, todos,
                                                            sound, panel, scheme, appearance, keys});
        view->resize(520, 700);
        view->show();
        QWidget* editor = view->notesSurface()->editorHost()->editorWidget();
        editor->setFocus();
        QApplication::processEvents();
        return editor;
    }

    NotificationCenter center;
    SystemClock clock;
    DialogFolderPicker folderPicker;
    DesktopFileManager fileManager;
    NoteStore store;
    DraftController draft;
    TodoStore todos{{clock, {}}};
    LoadedSoundPlayer player{nullptr, {}}; // silent: no sound output is made
    const Sound sound;
    ColorScheme scheme;
    OverlayAppearance appearance;
    BenchPanel panel;
    LocalKeyMonitor keys;
    std::unique_ptr<OverlayView> view;
};

void BM_KeystrokeWithLongDraft(benchmark::State& state) {
    QTemporaryDir home;
    pointHomeAt(home);
    Defaults defaults(home.path() + QStringLiteral("/settings.ini"));
    defaults.registerDefaults(SettingsKey::registeredDefaults());
    {
        ShownOverlay overlay(defaults);
        NoteStore& store = overlay.store;
        switch (DraftKind(state.range(0))) {
        case picturesDraft:
            store.setCurrentDraft(draftWithPictures(home.path()));
            break;
        case twoMegabyteDraft:
            store.setCurrentDraft(draftOfLines(2 * 1024 * 1024));
            break;
        case unbrokenLineDraft:
            store.setCurrentDraft(unbrokenLine(500000));
            break;
        }

        QWidget* editor = overlay.show(defaults);

        for (auto _ : state) {
            press(editor, Qt::Key_A, QStringLiteral("a"));
            QApplication::processEvents();
            press(editor, Qt::Key_Backspace, QString());
            QApplication::processEvents();
        }
        // Two keystrokes per iteration (a letter and Backspace): the time per keystroke is half the
        // iteration time, 1 / items_per_second.
        state.SetItemsProcessed(state.iterations() * 2);
        state.counters["draft_chars"] = static_cast<double>(store.currentDraft().size());
    }
}
BENCHMARK(BM_KeystrokeWithLongDraft)
    ->ArgName("draft")
    ->Arg(picturesDraft)
    ->Arg(twoMegabyteDraft)
    ->Arg(unbrokenLineDraft)
    ->Unit(benchmark::kMicrosecond);

// Typing a note with 100,000 notes in the store, the recent notes under the editor: the slowest
// keystroke, and the commit into the note list that follows a pause (the recent list, the store and
// everything that listens to it). Goal: both within one frame, 16 ms. The run with 1,000 notes shows
// what does not depend on the number of notes.
// A "notes.json" of count short notes in the HOME given.
void writeManyNotes(int count) {
    QJsonArray stored;
    for (int i = 0; i < count; ++i) {
        QJsonObject note;
        note["id"] = JsonFile::uuidString(QUuid::createUuid());
        note["text"] =
            QStringLiteral("Note %1 about the garden, the budget and the trip\nwith a second line").arg(i);
        note["createdAt"] = 780000000.0 + i * 60.0;
        stored.append(note);
    }
    const QString notesFolder = AppPaths::brimwellSupportDirectory() + QStringLiteral("/Notes");
    QDir().mkpath(notesFolder);
    JsonFile::writeAtomically(notesFolder + QStringLiteral("/notes.json"), JsonFile::encodeCompact(stored));
}

// Everything the last commit set off is done: its notes are on disk and what that set off on the
// interface thread has run. The keys typed next then cost what a key costs, not what the write of
// 100,000 notes finishing on its own thread happens to hand the interface thread meanwhile.
void settle(const NoteStore& store) {
    while (store.writtenChange() < store.lastChange())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

void BM_TypingWithManyNotes(benchmark::State& state) {
    QTemporaryDir home;
    pointHomeAt(home);
    writeManyNotes(int(state.range(0)));
    Defaults defaults(home.path() + QStringLiteral("/settings.ini"));
    defaults.registerDefaults(SettingsKey::registeredDefaults());
    double worstKey = 0.0;
    double worstCommit = 0.0;
    double lastCommit = 0.0;
    {
        ShownOverlay overlay(defaults);
        const NoteStore& store = overlay.store;
        DraftController& draft = overlay.draft;
        QWidget* editor = overlay.show(defaults);
        // The store reads its file on a worker; typing starts once the list is read and shown.
        benchmark::DoNotOptimize(store.notes().size());
        settle(store);

        for (auto _ : state) {
            for (const QChar letter : QStringLiteral("a thought ")) {
                QElapsedTimer key;
                key.start();
                typeKey(editor, letter);
                worstKey = std::max(worstKey, key.nsecsElapsed() / 1e6);
            }
            QElapsedTimer commit;
            commit.start();
            draft.commitNow();
            QApplication::processEvents();
            lastCommit = commit.nsecsElapsed() / 1e6;
            worstCommit = std::max(worstCommit, lastCommit);
            state.PauseTiming();
            settle(store);
            state.ResumeTiming();
        }
        state.counters["notes"] = double(store.notes().size());
    }
    state.counters["worst_key_ms"] = worstKey;
    state.counters["worst_commit_ms"] = worstCommit;
    state.counters["last_commit_ms"] = lastCommit; // the first commit after loading does more
}
BENCHMARK(BM_TypingWithManyNotes)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the shortcut asks of the interface thread once the panel exists: a fresh root view on the
// notes page, shown and drawn once, with none and with 100,000 notes in the store. The work must not
// grow with the notes (run it under valgrind --tool=callgrind to count it without the machine's load).
[[gnu::noinline]] void showAgain(ShownOverlay& overlay, Defaults& defaults) {
    overlay.view.reset();
    overlay.show(defaults);
}

void BM_ShowWithManyNotes(benchmark::State& state) {
    QTemporaryDir home;
    pointHomeAt(home);
    writeManyNotes(int(state.range(0)));
    Defaults defaults(home.path() + QStringLiteral("/settings.ini"));
    defaults.registerDefaults(SettingsKey::registeredDefaults());
    {
        ShownOverlay overlay(defaults);
        benchmark::DoNotOptimize(overlay.store.notes().size());
        overlay.show(defaults);
        for (auto _ : state)
            showAgain(overlay, defaults);
        state.counters["notes"] = double(overlay.store.notes().size());
    }
}
BENCHMARK(BM_ShowWithManyNotes)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppResources::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

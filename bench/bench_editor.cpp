// A keystroke in the overlay's editor while the draft holds 10,000 characters and pictures: the
// key goes through the text view, the document changes and the note text is extracted again.
#include "Views/Editor/RichTextEditor.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

// Builds a draft of at least length characters by repeating one sentence, with each picture saved
// as a 1200×800 PNG in the folder and linked on its own line; the hue i * 36 % 360 gives ten
// different colours for the ten pictures used here. The loop stops once the text reaches length,
// so the draft can run a little past it.
QString draftWithPictures(const QTemporaryDir& folder, int length, int pictures) {
    QStringList links;
    for (int i = 0; i < pictures; ++i) {
        const QString path = folder.filePath(QStringLiteral("picture-%1.png").arg(i));
        QImage image(1200, 800, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 36 % 360, 200, 200));
        image.save(path);
        links.append(QStringLiteral("![image](%1)").arg(path));
    }
    const QString sentence = QStringLiteral("A thought worth keeping, with a #tag and some more words. ");
    QString text;
    int next = 0;
    while (text.size() < length) {
        text += sentence;
        // The pictures are spread evenly: with length 10000 and 10 pictures, link k follows the
        // first sentence that takes the text past (k + 1) * 10000 / 11, so the first comes after
        // 909 characters.
        if (text.size() > (next + 1) * length / (pictures + 1) && next < pictures) {
            text += QLatin1Char('\n') + links.at(next++) + QLatin1Char('\n');
        }
    }
    return text;
}

// Sends a press and a release straight to the widget, so the key is handled at once without
// waiting for the event loop.
void typeKey(QWidget* view, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(view, &release);
}

// The caret goes at the last position (characterCount() - 1) or in the middle, so the two runs
// compare an edit at the end with one that shifts the rest of the document. processEvents lets
// showing and layout finish before timing starts.
void prepare(RichTextEditor& editor, const QTemporaryDir& folder, bool caretAtEnd) {
    editor.resize(520, 360);
    editor.show();
    editor.setText(draftWithPictures(folder, 10000, 10));
    QTextCursor caret = editor.textView()->textCursor();
    caret.setPosition(caretAtEnd ? editor.textView()->document()->characterCount() - 1
                                 : editor.textView()->document()->characterCount() / 2);
    editor.textView()->setTextCursor(caret);
    QCoreApplication::processEvents();
}

void BM_KeystrokeInLongDraft(benchmark::State& state) {
    QTemporaryDir folder;
    RichTextEditor editor;
    prepare(editor, folder, state.range(0) == 1);
    int changes = 0;
    QObject::connect(&editor, &RichTextEditor::textEdited, [&changes] { ++changes; });
    QWidget* view = editor.textView();
    bool add = true;
    for (auto _ : state) {
        // Typing and deleting in turn keeps the draft at its size.
        if (add)
            typeKey(view, Qt::Key_A, QStringLiteral("a"));
        else
            typeKey(view, Qt::Key_Backspace, QString());
        add = !add;
    }
    state.counters["draft_chars"] = double(editor.text().size());
    // Each keystroke, letter or Backspace, must emit textEdited once; otherwise the figures did
    // not measure real edits.
    if (changes != state.iterations())
        state.SkipWithError("a keystroke did not reach the draft text");
}
BENCHMARK(BM_KeystrokeInLongDraft)->Arg(0)->Arg(1)->ArgName("caret_at_end")->Unit(benchmark::kMicrosecond);

void BM_ShowLongDraft(benchmark::State& state) {
    QTemporaryDir folder;
    RichTextEditor editor;
    prepare(editor, folder, true);
    const QString text = editor.text();
    bool alternate = false;
    for (auto _ : state) {
        // Switching between the text and the text plus a space means each call gets a text
        // different from the one already shown.
        editor.setText(alternate ? text : text + QLatin1Char(' '));
        alternate = !alternate;
    }
}
BENCHMARK(BM_ShowLongDraft)->Unit(benchmark::kMicrosecond);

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

/*
 * Holds the reference content as a static table of seven sections and turns it into display rows.
 * Each section lists its global rows first, whose keys are read from the store on every call, then
 * its fixed rows, whose key text is written out once when the table is built. sections walks the
 * table in order and copies each row into a ShortcutReferenceSection, so calling it again after a
 * shortcut changes yields rows with the new keys.
 */
#include "Features/Overlay/Shortcuts/ShortcutReference.h"

#include "Services/Hotkey/ShortcutFormatter.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"

namespace {

// Names a shortcut in the store instead of giving keys; the same name may appear in several
// sections, and each such row reads the store on its own.
struct GlobalRow {
    const char* name;
    const char* description;
};

// A fixed row: a chord, written as every shortcut is (ShortcutFormatter), or keys no chord names
// (arrows keep their signs, gestures their words).
struct FixedRow {
    // The chord is formatted once, when the static table is built, so its text does not follow any
    // later change to the formatter's input.
    FixedRow(QKeyCombination keys, const char* description)
        : keys(ShortcutFormatter::splitText(keys)), description(QString::fromUtf8(description)) {}
    // For keys no QKeyCombination expresses, such as a gesture word; the text is shown exactly as
    // written.
    FixedRow(const char* keys, const char* description)
        : keys(QString::fromUtf8(keys)), description(QString::fromUtf8(description)) {}
    QString keys;
    QString description;
};

struct SectionContent {
    const char* title;
    QList<GlobalRow> globalRows;
    QList<FixedRow> fixedRows;
};

// A modifier ORed with a key gives a QKeyCombination, so entries written as ctrl | Qt::Key_N
// select the chord constructor of FixedRow, while string literals select the text one.
constexpr Qt::KeyboardModifier ctrl = Qt::ControlModifier;

// A function-local static: the table is built on the first call, once, and kept for the rest of
// the run.
const QList<SectionContent>& content() {
    static const QList<SectionContent> sections{
        {"Overlay (reference)",
         {{ShortcutName::newNote, "Toggle Brimwell overlay"},
          {ShortcutName::voiceNote, "Hold to record voice-to-text"},
          {ShortcutName::clipboardHistory, "Open clipboard history"},
          {ShortcutName::todo, "Open to-do list"},
          {ShortcutName::screenshots, "Open screenshot history"}},
         {{Qt::Key_Escape, "Close overlay / Go back"}}},
        {"Notes",
         {},
         {{ctrl | Qt::Key_Return, "Save note"},
          {"Ctrl + \u2193", "Navigate down in recent notes"},
          {ctrl | Qt::Key_N, "New note"},
          {ctrl | Qt::Key_O, "Open notes explorer"},
          {ctrl | Qt::Key_F, "Search notes"},
          {ctrl | Qt::Key_Comma, "Open settings"},
          {ctrl | Qt::Key_Slash, "Show keyboard shortcuts"}}},
        {"Clipboard History",
         {{ShortcutName::clipboardHistory, "Open clipboard history"}},
         {{"\u2191 / \u2193", "Navigate entries"},
          {Qt::Key_Return, "Copy selected entry"},
          {Qt::Key_Escape, "Close clipboard history"}}},
        {"Screenshot History",
         {{ShortcutName::screenshots, "Open screenshot history"}},
         {{"Long press", "Preview screenshot"},
          {"Click", "Copy to clipboard"},
          {"\u2190 Swipe", "Pin screenshot"},
          {"\u2192 Swipe", "Delete screenshot"}}},
        {"To-Do List",
         {{ShortcutName::todo, "Open to-do list"}},
         {{Qt::Key_Return, "Create new task (when input focused)"}, {Qt::Key_Escape, "Close to-do overlay"}}},
        {"Navigation",
         {},
         {{ctrl | Qt::Key_L, "Lock/unlock toolbar (pin overlay)"},
          {ctrl | Qt::Key_Slash, "Show keyboard shortcuts"},
          {Qt::Key_F6, "Move between the note and the toolbar"}}},
        {"Text Editing",
         {},
         {{ctrl | Qt::Key_Z, "Undo"},
          {ctrl | Qt::ShiftModifier | Qt::Key_Z, "Redo"},
          {ctrl | Qt::Key_Y, "Redo (alternative)"},
          {ctrl | Qt::Key_C, "Copy selected text"},
          {ctrl | Qt::Key_V, "Paste text or image"},
          {ctrl | Qt::Key_X, "Cut selected text"}}},
    };
    return sections;
}

} // namespace

namespace ShortcutReference {

QList<ShortcutReferenceSection> sections(const ShortcutStore& store) {
    QList<ShortcutReferenceSection> result;
    for (const SectionContent& section : content()) {
        ShortcutReferenceSection built{QString::fromUtf8(section.title), {}};
        for (const GlobalRow& row : section.globalRows)
            built.rows.append({ShortcutFormatter::badgeText(store.shortcut(QLatin1String(row.name))),
                               QString::fromUtf8(row.description)});
        // Within a section the fixed rows always follow the global rows.
        for (const FixedRow& row : section.fixedRows)
            built.rows.append({row.keys, row.description});
        result.append(built);
    }
    return result;
}

} // namespace ShortcutReference

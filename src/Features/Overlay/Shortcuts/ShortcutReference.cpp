#include "Features/Overlay/Shortcuts/ShortcutReference.h"

#include "Services/Hotkey/ShortcutFormatter.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"

namespace {

struct GlobalRow {
    const char* name;
    const char* description;
};

struct FixedRow {
    const char* keys;
    const char* description;
};

struct SectionContent {
    const char* title;
    QList<GlobalRow> globalRows;
    QList<FixedRow> fixedRows;
};

// The keys are named as this desktop names them; arrows and gestures keep their signs and words.
const QList<SectionContent>& content() {
    static const QList<SectionContent> sections{
        {"Overlay (reference)",
         {{ShortcutName::newNote, "Toggle Brimwell overlay"},
          {ShortcutName::voiceNote, "Hold to record voice-to-text"},
          {ShortcutName::clipboardHistory, "Open clipboard history"},
          {ShortcutName::todo, "Open to-do list"},
          {ShortcutName::screenshots, "Open screenshot history"}},
         {{"Esc", "Close overlay / Go back"}}},
        {"Notes",
         {},
         {{"Ctrl + Return", "Save note"},
          {"Ctrl + \u2193", "Navigate down in recent notes"},
          {"Ctrl + N", "New note"},
          {"Ctrl + O", "Open notes explorer"},
          {"Ctrl + F", "Search notes"},
          {"Ctrl + ,", "Open settings"},
          {"Ctrl + /", "Show keyboard shortcuts"}}},
        {"Clipboard History",
         {{ShortcutName::clipboardHistory, "Open clipboard history"}},
         {{"\u2191 / \u2193", "Navigate entries"},
          {"Return", "Copy selected entry"},
          {"Esc", "Close clipboard history"}}},
        {"Screenshot History",
         {{ShortcutName::screenshots, "Open screenshot history"}},
         {{"Long press", "Preview screenshot"},
          {"Click", "Copy to clipboard"},
          {"\u2190 Swipe", "Pin screenshot"},
          {"\u2192 Swipe", "Delete screenshot"}}},
        {"To-Do List",
         {{ShortcutName::todo, "Open to-do list"}},
         {{"Return", "Create new task (when input focused)"}, {"Esc", "Close to-do overlay"}}},
        {"Navigation",
         {},
         {{"Ctrl + L", "Lock/unlock toolbar (pin overlay)"},
          {"Ctrl + /", "Show keyboard shortcuts"},
          {"F6", "Move between the note and the toolbar"}}},
        {"Text Editing",
         {},
         {{"Ctrl + Z", "Undo"},
          {"Shift + Ctrl + Z", "Redo"},
          {"Ctrl + Y", "Redo (alternative)"},
          {"Ctrl + C", "Copy selected text"},
          {"Ctrl + V", "Paste text or image"},
          {"Ctrl + X", "Cut selected text"}}},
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
        for (const FixedRow& row : section.fixedRows)
            built.rows.append({QString::fromUtf8(row.keys), QString::fromUtf8(row.description)});
        result.append(built);
    }
    return result;
}

} // namespace ShortcutReference

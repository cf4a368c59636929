#pragma once

#include <QString>
#include <QVariantMap>

// Every settings key Brimwell uses and the defaults registered for them, in one place. Other code
// reads and writes them through Defaults with these constants and never repeats a literal key.
// A new setting: add its key here, and its default to registeredDefaults() when it has one.
namespace SettingsKey {
// Registered at launch (see registeredDefaults() below).
inline constexpr char feedbackEnabled[] = "feedbackEnabled";
inline constexpr char glassOpacity[] = "glassOpacity";
inline constexpr char appearanceMode[] = "appearanceMode";
inline constexpr char showToolbarHints[] = "showToolbarHints";
inline constexpr char toolbarLocked[] = "toolbarLocked";
inline constexpr char hasSeenWelcome[] = "hasSeenWelcome";
inline constexpr char showWelcomeAtLaunch[] = "showWelcomeAtLaunch";
inline constexpr char onboardingTipEnabled[] = "onboardingTipEnabled";
inline constexpr char onboardingDebugAlwaysShow[] = "onboardingDebugAlwaysShow";
inline constexpr char beautifyPreviewEnabled[] = "beautifyPreviewEnabled";
inline constexpr char beautifyOnPaste[] = "beautifyOnPaste";
inline constexpr char wrapParagraphs[] = "wrapParagraphs";
inline constexpr char wrapWidth[] = "wrapWidth";
inline constexpr char preserveTwoSpacesAfterSentence[] = "preserveTwoSpacesAfterSentence";
inline constexpr char smartQuotesToStraight[] = "smartQuotesToStraight";
inline constexpr char softCaseHeadings[] = "softCaseHeadings";

// Not registered.
inline constexpr char notesStoragePath[] = "notesStoragePath";
// Where older versions stored the draft; read once and moved into its own file (NoteStore).
inline constexpr char currentDraft[] = "brimwell.currentDraft";
// Whether the stored draft holds words typed and not yet committed into a note.
inline constexpr char currentDraftUncommitted[] = "brimwell.currentDraftUncommitted";
inline constexpr char editingNoteId[] = "editingNoteId";
inline constexpr char overlayFrame[] = "overlay.frame";
inline constexpr char hasSeenAutosaveToast[] = "hasSeenAutosaveToast";
inline constexpr char onboardingShown[] = "onboardingShown";
inline constexpr char clipboardRetentionDays[] = "clipboard.retentionDays";
inline constexpr char screenshotHistoryEnabled[] = "screenshotHistoryEnabled";
inline constexpr char screenshotMaxCount[] = "screenshotMaxCount";

// The global shortcuts, one per shortcut name, in their own group. Written by ShortcutStore only.
inline constexpr char shortcutNewNote[] = "shortcuts/newNote";
inline constexpr char shortcutClipboardHistory[] = "shortcuts/clipboardHistory";
inline constexpr char shortcutTodo[] = "shortcuts/todo";
inline constexpr char shortcutVoiceNote[] = "shortcuts/voiceNote";
inline constexpr char shortcutScreenshots[] = "shortcuts/screenshots";

// The values registered at launch; they apply while the user has stored nothing.
inline QVariantMap registeredDefaults() {
    return {
        {feedbackEnabled, true},
        {glassOpacity, 0.0},
        {appearanceMode, QStringLiteral("dark")},
        {showToolbarHints, true},
        {toolbarLocked, true},
        {hasSeenWelcome, false},
        {showWelcomeAtLaunch, false},
        {onboardingTipEnabled, false},
        {onboardingDebugAlwaysShow, false},
        {beautifyPreviewEnabled, true},
        {beautifyOnPaste, false},
        {wrapParagraphs, false},
        {wrapWidth, 80},
        {preserveTwoSpacesAfterSentence, false},
        {smartQuotesToStraight, true},
        {softCaseHeadings, false},
    };
}
} // namespace SettingsKey

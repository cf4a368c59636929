/*
 * Supplies a fallback value for each listed settings key as a map from key to value. For example,
 * wrapWidth starts at 80, the appearance starts as dark, and hasSeenWelcome starts false, so a
 * fresh install shows the welcome.
 */
#include "App/AppSettings.h"

namespace AppSettings {

QVariantMap registeredDefaults() {
    using namespace SettingsKey;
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

} // namespace AppSettings

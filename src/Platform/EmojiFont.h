#pragma once

#include <QFont>
#include <QString>

#include <future>

// Emoji in Brimwell's text. Qt 6.4 takes each character the text font lacks from fontconfig's
// fallback list one character at a time: a monochrome symbol font that comes first there (Symbola,
// say) takes the thumb of 👍🏽 and leaves the skin tone to a font of its own, so the sequence falls
// apart into an outline and a swatch. Naming the colour emoji font that fontconfig chooses for
// "emoji" right after the text font makes it the first place every such character is looked for,
// so a sequence (skin tones, ZWJ families, flags) is shaped in it as one glyph.
//
// A character the text font has itself (DejaVu's ❤) stays in the text font even when an emoji
// presentation selector follows it: Qt 6.4 chooses fonts by character, not by presentation.
namespace EmojiFont {

// The family fontconfig chooses for "emoji", when that font draws in colour; empty when there is
// none. Asked once.
QString family();
// Starts family()'s choice on a thread of its own and returns at once: fontconfig first reads its
// configuration and font caches, tens of milliseconds that can pass while the application starts.
// A later family() waits for what is left of it; the future waits for the thread as it goes. Only
// once the application object is made: fontconfig reads the environment, which Qt changes as it
// connects to the display.
std::future<QString> chooseAhead();
// The font with the emoji family right after its own (resolved) family; unchanged without one.
QFont withEmoji(const QFont& font);
// Gives the application's font, and so every font made from it, the emoji family. Once, at
// start-up, before any window or other use of a font.
void applyToApplication();

} // namespace EmojiFont

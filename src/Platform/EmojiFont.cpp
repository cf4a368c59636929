#include "Platform/EmojiFont.h"

#include <QApplication>
#include <QFontInfo>

#include <fontconfig/fontconfig.h>

namespace EmojiFont {

QString family() {
    static const QString chosen = [] {
        if (!FcInit())
            return QString();
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("emoji"));
        if (!pattern)
            return QString();
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            return QString();
        QString name;
        FcChar8* matchedFamily = nullptr;
        FcBool colour = FcFalse;
        // fontconfig answers "emoji" with some font in any case; only a colour one is an emoji font.
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            FcPatternGetBool(match, FC_COLOR, 0, &colour) == FcResultMatch && colour)
            name = QString::fromUtf8(reinterpret_cast<const char*>(matchedFamily));
        FcPatternDestroy(match);
        return name;
    }();
    return chosen;
}

std::future<QString> chooseAhead() {
    return std::async(std::launch::async, &family);
}

QFont withEmoji(const QFont& font) {
    const QString emoji = family();
    if (emoji.isEmpty() || font.families().contains(emoji))
        return font;
    QFont result = font;
    // The family the text font resolves to, not an alias such as "Sans Serif": an alias among
    // several families is resolved otherwise and may land on the symbol font itself.
    result.setFamilies({QFontInfo(font).family(), emoji});
    return result;
}

void applyToApplication() {
    QApplication::setFont(withEmoji(QApplication::font()));
}

} // namespace EmojiFont

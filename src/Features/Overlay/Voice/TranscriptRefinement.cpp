/*
 * Puts dictated text into a draft and later swaps that provisional text for a longer final
 * transcript. insert() returns where the text begins, so that refine() can find it again. refine()
 * tries that offset first, then the last occurrence of the text, and finally appends what the
 * final text adds.
 */
#include "Features/Overlay/Voice/TranscriptRefinement.h"

#include <QTextBoundaryFinder>

namespace TranscriptRefinement {

Insertion insert(const QString& draft, const QString& text) {
    if (draft.isEmpty())
        return {text, 0};
    return {draft + QLatin1Char('\n') + text, draft.size() + 1};
}

std::optional<QString> refine(const QString& draft, const QString& inserted, qsizetype insertedAt,
                              const QString& finalText) {
    const QString final = finalText.trimmed();
    const QString initial = inserted.trimmed();
    // Nothing changes unless the final text is non-empty, differs from the provisional text, and
    // is longer in user-perceived characters.
    if (final.isEmpty() || final == initial || characterCount(final) <= characterCount(initial))
        return std::nullopt;

    QString result = draft;
    // The recorded offset is used only if the provisional text still starts there.
    if (insertedAt >= 0 && QStringView(draft).mid(insertedAt).startsWith(inserted)) {
        result.replace(insertedAt, inserted.size(), final);
        return result;
    }
    const qsizetype last = draft.lastIndexOf(inserted);
    if (last >= 0) {
        result.replace(last, inserted.size(), final);
        return result;
    }
    // Last resort: the final text with every occurrence of the provisional text removed, appended
    // after a space if anything remains.
    QString extra = final;
    if (!initial.isEmpty())
        extra.remove(initial);
    extra = extra.trimmed();
    if (!extra.isEmpty())
        result += QLatin1Char(' ') + extra;
    return result;
}

qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace TranscriptRefinement

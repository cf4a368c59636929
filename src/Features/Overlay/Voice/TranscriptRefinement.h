#pragma once

#include <QString>

#include <optional>

// Where dictated text goes into the draft, and how a longer final transcript later takes its place.
namespace TranscriptRefinement {

struct Insertion {
    QString draft;    // the draft with the text appended
    qsizetype offset; // where the appended text starts in it
};

// The trimmed transcript appended to the draft, after a line feed when the draft is not empty.
Insertion insert(const QString& draft, const QString& text);

// The draft after the final transcript replaced the inserted text, or none when nothing changes
// (the final text is empty, the same or not longer). The inserted text is replaced where it was
// inserted when it is still there; else at its last occurrence, so text the user typed before it is
// left alone; else what the final text adds is appended after a space.
std::optional<QString> refine(const QString& draft, const QString& inserted, qsizetype insertedAt,
                              const QString& finalText);

// User-perceived characters (grapheme clusters).
qsizetype characterCount(const QString& text);

} // namespace TranscriptRefinement

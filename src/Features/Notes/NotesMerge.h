#pragma once

#include "Features/Notes/Note.h"
#include "Platform/RecordMerge.h"

// Another program's notes meet the list by id, as any of Brimwell's lists do (RecordMerge): a note
// changed on both sides keeps the later edit in place, by its date of last edit.
struct NoteDates {
    static std::optional<Timestamp> lastEdited(const Note& note) { return note.lastEdited(); }
};
using NotesMerge = RecordMerge<Note, NoteDates>;

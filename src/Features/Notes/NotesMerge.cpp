#include "Features/Notes/NotesMerge.h"

#include <algorithm>

namespace NotesMerge {

namespace {

// Versions kept of one note: enough for the edits of a session, bounded for a note edited for hours.
constexpr qsizetype kVersionsKept = 16;

} // namespace

void Base::remember(const Note& version) {
    if (!changed(version.id))
        before.insert(version.id, version);
    QList<Note>& versions = seen[version.id];
    if (!versions.contains(version)) {
        if (versions.size() >= kVersionsKept)
            versions.removeFirst();
        versions.append(version);
    }
}

void Base::rememberNew(const QUuid& id) {
    if (!changed(id))
        created.insert(id);
}

Result merge(const QList<Note>& ours, const Base& base, const QList<Note>& theirs) {
    QHash<QUuid, qsizetype> index;
    index.reserve(ours.size());
    for (qsizetype i = ours.size() - 1; i >= 0; --i)
        index.insert(ours.at(i).id, i); // the first note with an id wins
    Result result;
    QSet<QUuid> taken;
    qsizetype matched = 0;
    const auto keepTheirsToo = [&result](const Note& their) {
        result.changes.append({Change::Kind::AddCopy, -1, {}, their, false});
        ++result.conflicts;
    };
    for (const Note& their : theirs) {
        if (taken.contains(their.id))
            continue; // a second note with one id in the file: the first one counts
        taken.insert(their.id);
        const auto versions = base.seen.constFind(their.id);
        const bool hadIt = versions != base.seen.cend();
        const auto at = index.constFind(their.id);
        if (at == index.cend()) {
            // Emptied from the recycle bin here (or deleted as the file was read): it stays gone.
            if (hadIt || base.before.contains(their.id) || base.purged.contains(their.id))
                continue;
            result.changes.append({Change::Kind::Add, -1, {}, their, false});
            ++result.added;
            continue;
        }
        ++matched;
        const Note& our = ours.at(*at);
        if (our == their)
            continue;
        if (hadIt && versions->contains(their)) {
            ++result.keptHere; // an older copy of it
            continue;
        }
        const bool otherText = our.text != their.text;
        const bool theirsLater = their.lastEdited() > our.lastEdited();
        if (!base.changed(their.id)) {
            if (!(their.lastEdited() < our.lastEdited())) {
                result.changes.append({Change::Kind::Replace, *at, our, their, false});
                ++result.changed;
            } else if (otherText) {
                keepTheirsToo(their);
            } else {
                ++result.keptHere;
            }
            continue;
        }
        const auto before = base.before.constFind(their.id);
        if (before != base.before.cend() && *before == their)
            continue; // only the list changed it
        // Both changed it: the later change stays in place, and the other text is kept too.
        if (theirsLater) {
            result.changes.append({Change::Kind::Replace, *at, our, their, otherText});
            if (otherText)
                ++result.conflicts;
            else
                ++result.changed;
        } else if (otherText) {
            keepTheirsToo(their);
        }
    }
    result.keptHere += int(std::max<qsizetype>(0, index.size() - matched));
    return result;
}

Note copyOf(const Note& note) {
    Note copy = note;
    copy.id = QUuid::createUuid();
    return copy;
}

Applied apply(QList<Note>* notes, const Result& merged) {
    Applied applied;
    std::optional<QHash<QUuid, qsizetype>> index; // made at the first note not where it was
    const auto find = [&](const Change& change) -> qsizetype {
        if (change.index >= 0 && change.index < notes->size() &&
            notes->at(change.index).id == change.theirs.id)
            return change.index;
        if (!index) {
            index.emplace();
            index->reserve(notes->size());
            for (qsizetype i = notes->size() - 1; i >= 0; --i)
                index->insert(notes->at(i).id, i); // the first note with an id wins
        }
        return index->value(change.theirs.id, -1);
    };
    const auto append = [&](const Note& note) {
        notes->append(note);
        applied.indices.push_back(notes->size() - 1);
        applied.created.append(note.id);
        if (index)
            index->insert(note.id, notes->size() - 1);
    };
    for (const Change& change : merged.changes) {
        switch (change.kind) {
        case Change::Kind::Add:
            append(change.theirs);
            break;
        case Change::Kind::AddCopy:
            append(copyOf(change.theirs));
            break;
        case Change::Kind::Replace: {
            const qsizetype at = find(change);
            if (at < 0)
                break; // removed here since
            if (notes->at(at) == change.ours) {
                applied.before.append(notes->at(at));
                (*notes)[at] = change.theirs;
                applied.indices.push_back(at);
                if (change.keepOursToo)
                    append(copyOf(change.ours));
            } else if (notes->at(at).text != change.theirs.text) {
                append(copyOf(change.theirs));
                ++applied.conflicts;
            }
            break;
        }
        }
    }
    return applied;
}

} // namespace NotesMerge

#pragma once

#include "Platform/Timestamp.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <vector>

// How the records that another program wrote into one of Brimwell's lists ("notes.json",
// "todos.json": a sync tool bringing another machine's copy, a script) meet the list, record by
// record, by id, against the file as Brimwell last read or wrote it. Nothing is dropped on either
// side:
// - a record only the file holds was added there, and joins the list, unless the list emptied it
//   for good (in this session or an earlier one), or had it and removed it;
// - a version of a record that Brimwell itself had in this session is an older copy coming back
//   (a sync tool restoring an earlier file): the list's stays;
// - a record the file changed and the list did not since takes the file's version, unless that
//   carries an earlier date of last edit than the list's: then the list's, the later change, stays
//   in place and the file's text becomes a record of its own;
// - a record both changed keeps the later change (by its date of last edit; the list's on a tie, and
//   always for records without dates) in place, and the other text becomes a record of its own;
// - a record the file lacks stays: a file replaced by an older copy must not take records with it.
//
// Record: a value with `id` (QUuid), `text` (QString) and ==. Traits::lastEdited(record): its date
// of last edit, or nothing for records that carry none.
template <typename Record, typename Traits> class RecordMerge {
public:
    struct Change {
        enum class Kind {
            Add,     // theirs joins the list as it is
            AddCopy, // theirs joins the list as a record of its own, under a new id
            Replace, // theirs takes the place of ours, at index
        };
        Kind kind = Kind::Add;
        qsizetype index = -1; // Replace: where ours is in the list merged with
        Record ours;          // Replace: the version merged with
        Record theirs;
        bool keepOursToo = false; // Replace: ours was changed too, and stays as a record of its own
    };

    struct Result {
        QList<Change> changes;
        int added = 0;     // records only the file held
        int changed = 0;   // records only the file changed
        int conflicts = 0; // records both changed, with other texts
        int keptHere = 0;  // records the file lacked, or held in an older version, which stay as they are
    };

    // What the list changed since the file was last written: the records it edited or removed, as
    // they were there, and the ids of those it made; a record the list did not change since is in
    // neither. And every earlier version of the records the list changed in this session.
    struct Base {
        QHash<QUuid, Record> before;
        QSet<QUuid> created;
        QHash<QUuid, QList<Record>> seen;
        // Records emptied for good in earlier sessions.
        QSet<QUuid> purged;

        bool changed(const QUuid& id) const { return before.contains(id) || created.contains(id); }
        // The record is about to change (or go) from this version: a change since the file was written.
        void remember(const Record& version) {
            if (!changed(version.id))
                before.insert(version.id, version);
            rememberSeen(version);
        }
        // Only one of the versions the list had, not a change since the file was written.
        void rememberSeen(const Record& version) {
            // Enough for the edits of a session, bounded for a record edited for hours.
            constexpr qsizetype kVersionsKept = 16;
            QList<Record>& versions = seen[version.id];
            if (!versions.contains(version)) {
                if (versions.size() >= kVersionsKept)
                    versions.removeFirst();
                versions.append(version);
            }
        }
        void rememberNew(const QUuid& id) {
            if (!changed(id))
                created.insert(id);
        }
        // The file now holds the list: nothing has changed since.
        void written() {
            before.clear();
            created.clear();
        }
    };

    static Result merge(const QList<Record>& ours, const Base& base, const QList<Record>& theirs) {
        QHash<QUuid, qsizetype> index;
        index.reserve(ours.size());
        for (qsizetype i = ours.size() - 1; i >= 0; --i)
            index.insert(ours.at(i).id, i); // the first record with an id wins
        Result result;
        QSet<QUuid> taken;
        qsizetype matched = 0;
        const auto keepTheirsToo = [&result](const Record& their) {
            result.changes.append({Change::Kind::AddCopy, -1, {}, their, false});
            ++result.conflicts;
        };
        for (const Record& their : theirs) {
            if (taken.contains(their.id))
                continue; // a second record with one id in the file: the first one counts
            taken.insert(their.id);
            const auto versions = base.seen.constFind(their.id);
            const bool hadIt = versions != base.seen.cend();
            const auto at = index.constFind(their.id);
            if (at == index.cend()) {
                // Emptied or removed here (or as the file was read): it stays gone.
                if (hadIt || base.before.contains(their.id) || base.purged.contains(their.id))
                    continue;
                result.changes.append({Change::Kind::Add, -1, {}, their, false});
                ++result.added;
                continue;
            }
            ++matched;
            const Record& our = ours.at(*at);
            if (our == their)
                continue;
            if (hadIt && versions->contains(their)) {
                ++result.keptHere; // an older copy of it
                continue;
            }
            const bool otherText = our.text != their.text;
            if (!base.changed(their.id)) {
                if (!editedEarlier(their, our)) {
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
            if (editedEarlier(our, their)) {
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

    // A record of its own holding another version's text: a new id, the rest kept.
    static Record copyOf(const Record& record) {
        Record copy = record;
        copy.id = QUuid::createUuid();
        return copy;
    }

    // What applying a merge changed in a list: the records replaced or appended, by index, the
    // replaced ones as they were, and the ids of the new ones.
    struct Applied {
        std::vector<qsizetype> indices;
        QList<Record> before;
        QList<QUuid> created;
        int conflicts = 0; // records changed here since the merge was worked out
    };
    // Applies a merge to the list it was worked out with, or to that list changed since: a record
    // changed here meanwhile keeps that change, the later one, and the file's text becomes a record
    // of its own; a record removed meanwhile stays removed.
    static Applied apply(QList<Record>* records, const Result& merged) {
        Applied applied;
        std::optional<QHash<QUuid, qsizetype>> index; // made at the first record not where it was
        const auto find = [&](const Change& change) -> qsizetype {
            if (change.index >= 0 && change.index < records->size() &&
                records->at(change.index).id == change.theirs.id)
                return change.index;
            if (!index) {
                index.emplace();
                index->reserve(records->size());
                for (qsizetype i = records->size() - 1; i >= 0; --i)
                    index->insert(records->at(i).id, i); // the first record with an id wins
            }
            return index->value(change.theirs.id, -1);
        };
        const auto append = [&](const Record& record) {
            records->append(record);
            applied.indices.push_back(records->size() - 1);
            applied.created.append(record.id);
            if (index)
                index->insert(record.id, records->size() - 1);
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
                if (records->at(at) == change.ours) {
                    applied.before.append(records->at(at));
                    (*records)[at] = change.theirs;
                    applied.indices.push_back(at);
                    if (change.keepOursToo)
                        append(copyOf(change.ours));
                } else if (records->at(at).text != change.theirs.text) {
                    append(copyOf(change.theirs));
                    ++applied.conflicts;
                }
                break;
            }
            }
        }
        return applied;
    }

private:
    // Whether a was last edited before b; never for records without dates.
    static bool editedEarlier(const Record& a, const Record& b) {
        const std::optional<Timestamp> first = Traits::lastEdited(a);
        const std::optional<Timestamp> second = Traits::lastEdited(b);
        return first && second && *first < *second;
    }
};

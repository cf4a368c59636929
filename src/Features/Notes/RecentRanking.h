#pragma once

#include "Features/Notes/Note.h"

#include <QList>

#include <functional>
#include <vector>

// The first few notes of a list, newest first (by their last edit or by their creation; equal dates
// keep the list's order), among those a test admits, kept as the list changes one note at a time: a
// change of one note costs a few comparisons instead of a pass over a list of maybe a hundred
// thousand notes. Only a change it cannot follow (a ranked note leaving a full ranking, where an
// unranked note may take its place) makes the next read pass over the list again.
class RecentRanking {
public:
    enum class Order { lastEdited, created };
    using Admits = std::function<bool(const Note&)>;

    // Every note takes part when admits is empty.
    RecentRanking(int count, Order order, Admits admits = {});

    // The indices in the list of the ranked notes, first first; at most count of them.
    const std::vector<qsizetype>& indices(const QList<Note>& notes);
    // The note at index changed or was appended; no other note changed.
    void noteChanged(const QList<Note>& notes, qsizetype index);
    // Anything else changed (notes removed, many at once, another list): the next read passes over
    // the list.
    void reset();
    bool isCurrent() const { return m_current; }

    // Whether a ranks above b, at indexOfA and indexOfB in the list.
    static bool ranksAbove(Order order, const Note& a, qsizetype indexOfA, const Note& b, qsizetype indexOfB);

private:
    bool admits(const Note& note) const { return !m_admits || m_admits(note); }
    bool ranksAbove(const Note& a, qsizetype indexOfA, const Note& b, qsizetype indexOfB) const {
        return ranksAbove(m_order, a, indexOfA, b, indexOfB);
    }
    void rank(const QList<Note>& notes);

    int m_count;
    Order m_order;
    Admits m_admits;
    std::vector<qsizetype> m_indices;
    bool m_current = false;
};

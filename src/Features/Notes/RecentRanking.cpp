#include "Features/Notes/RecentRanking.h"

#include <algorithm>

RecentRanking::RecentRanking(int count, Order order, Admits admits)
    : m_count(std::max(count, 0)), m_order(order), m_admits(std::move(admits)) {}

bool RecentRanking::ranksAbove(Order order, const Note& a, qsizetype indexOfA, const Note& b,
                               qsizetype indexOfB) {
    const Timestamp da = order == Order::created ? a.createdAt : a.lastEdited();
    const Timestamp db = order == Order::created ? b.createdAt : b.lastEdited();
    if (da != db)
        return da > db;
    return indexOfA < indexOfB;
}

const std::vector<qsizetype>& RecentRanking::indices(const QList<Note>& notes) {
    if (!m_current)
        rank(notes);
    return m_indices;
}

void RecentRanking::rank(const QList<Note>& notes) {
    // One pass that keeps the best count seen so far: no list of every candidate is made.
    m_indices.clear();
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const Note& note = notes.at(i);
        if (qsizetype(m_indices.size()) == m_count &&
            (m_count == 0 || !ranksAbove(note, i, notes.at(m_indices.back()), m_indices.back())))
            continue;
        if (!admits(note))
            continue;
        const auto place = std::find_if(m_indices.begin(), m_indices.end(), [&](qsizetype ranked) {
            return ranksAbove(note, i, notes.at(ranked), ranked);
        });
        m_indices.insert(place, i);
        if (qsizetype(m_indices.size()) > m_count)
            m_indices.pop_back();
    }
    m_current = true;
}

void RecentRanking::noteChanged(const QList<Note>& notes, qsizetype index) {
    if (!m_current)
        return;
    if (index < 0 || index >= notes.size()) {
        reset();
        return;
    }
    // Every note the ranking leaves out ranks below every note it holds, and only this note changed:
    // the ranking follows from the notes it held and this one, unless a note it leaves out could now
    // take a place (this note left a full ranking, or fell to its end).
    const bool wasFull = qsizetype(m_indices.size()) == m_count;
    const auto old = std::find(m_indices.begin(), m_indices.end(), index);
    const bool wasRanked = old != m_indices.end();
    if (wasRanked)
        m_indices.erase(old);
    const Note& note = notes.at(index);
    if (!admits(note)) {
        if (wasRanked && wasFull)
            reset();
        return;
    }
    const auto place = std::find_if(m_indices.begin(), m_indices.end(), [&](qsizetype ranked) {
        return ranksAbove(note, index, notes.at(ranked), ranked);
    });
    if (place == m_indices.end() && wasFull) {
        // Below every other note of a full ranking: when it was ranked, a note left out may now rank
        // above it; when it was not, nothing changes.
        if (wasRanked)
            reset();
        return;
    }
    m_indices.insert(place, index);
    if (qsizetype(m_indices.size()) > m_count)
        m_indices.pop_back();
}

void RecentRanking::reset() {
    m_current = false;
    m_indices.clear();
}

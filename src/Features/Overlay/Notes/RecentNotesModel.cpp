#include "Features/Overlay/Notes/RecentNotesModel.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"

#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
QUuid parseNoteId(const QString& text) {
    return QUuid::fromString(text);
}

// Newest edit first; the store's index breaks ties, so equal dates keep the order of creation.
bool ranksAbove(const Note& a, qsizetype indexOfA, const Note& b, qsizetype indexOfB) {
    const Timestamp da = a.lastEdited();
    const Timestamp db = b.lastEdited();
    if (da != db)
        return da > db;
    return indexOfA < indexOfB;
}
} // namespace

RecentNotesModel::RecentNotesModel(TagFilter* tagFilter, const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_store(&dependencies.store), m_defaults(&dependencies.defaults),
      m_clock(&dependencies.clock), m_tagFilter(tagFilter), m_actions(dependencies.store, tagFilter) {
    Q_ASSERT(tagFilter);
    connect(&m_actions, &NoteListActions::pinned, this, &RecentNotesModel::notePinned);
    connect(&m_actions, &NoteListActions::removed, this, &RecentNotesModel::noteDeleted);
    m_editingNoteId = parseNoteId(m_defaults->stringValue(SettingsKey::editingNoteId));
    connect(m_store, &NoteStore::noteChanged, this, &RecentNotesModel::storeNoteChanged);
    connect(m_store, &NoteStore::notesChanged, this, &RecentNotesModel::storeChanged);
    connect(m_tagFilter, &TagFilter::tagChanged, this, [this] {
        invalidateVisible();
        Q_EMIT notesChanged();
    });
    connect(m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key != QLatin1String(SettingsKey::editingNoteId))
            return;
        const QUuid id = parseNoteId(m_defaults->stringValue(SettingsKey::editingNoteId));
        if (id == m_editingNoteId)
            return;
        m_editingNoteId = id;
        Q_EMIT editingNoteIdChanged(id);
    });
}

RecentNotesModel::~RecentNotesModel() = default;

bool RecentNotesModel::Ranked::isAbove(const Ranked& other) const {
    return ranksAbove(note, index, other.note, other.index);
}

bool RecentNotesModel::isListed(const Note& note) const {
    return note.isLive() && (!m_tagFilter || m_tagFilter->matches(note));
}

QList<Note> RecentNotesModel::visibleNotes() const {
    if (!m_visibleValid)
        computeVisible();
    QList<Note> visible;
    visible.reserve(m_visible.size());
    for (const Ranked& ranked : std::as_const(m_visible))
        visible.append(ranked.note);
    return visible;
}

bool RecentNotesModel::isWaitingForNotes() const {
    return !m_store->isLoaded();
}

void RecentNotesModel::computeVisible() const {
    // Shown while the store still reads its file (the panel at launch): no notes until it says it
    // has them, rather than waiting for them.
    if (isWaitingForNotes()) {
        m_visible.clear();
        return;
    }
    const QList<Note>& notes = m_store->notes();
    std::vector<int> candidates;
    candidates.reserve(notes.size());
    for (int i = 0; i < notes.size(); ++i) {
        if (isListed(notes[i]))
            candidates.push_back(i);
    }
    // With the index breaking ties, a partial sort gives exactly the head of a stable sort.
    const auto newerFirst = [&notes](int a, int b) { return ranksAbove(notes[a], a, notes[b], b); };
    const auto head = candidates.begin() + std::min<qsizetype>(visibleCount, candidates.size());
    std::partial_sort(candidates.begin(), head, candidates.end(), newerFirst);

    m_visible.clear();
    for (auto it = candidates.begin(); it != head; ++it)
        m_visible.append(Ranked{notes[*it], *it});
    m_visibleValid = true;
}

bool RecentNotesModel::updateVisible(const QUuid& id) {
    if (!m_visibleValid)
        return false;
    const auto old = std::find_if(m_visible.cbegin(), m_visible.cend(),
                                  [&id](const Ranked& ranked) { return ranked.note.id == id; });
    const bool wasVisible = old != m_visible.cend();
    // Every note that the list does not show ranks below every note it showed, and only this note
    // changed: the list follows from the notes it showed and this one, unless a note it does not
    // show could now take a place (this note left a full list, or fell to its end).
    const bool wasFull = m_visible.size() == visibleCount;
    QList<Ranked> visible = m_visible;
    if (wasVisible)
        visible.removeAt(old - m_visible.cbegin());
    const qsizetype index = m_store->indexOf(id);
    if (index < 0)
        return false;
    const Note& note = m_store->notes().at(index);
    if (!isListed(note)) {
        if (wasVisible && wasFull)
            return false;
        m_visible = visible;
        return true;
    }
    const Ranked changed{note, index};
    const auto place = std::find_if(visible.cbegin(), visible.cend(),
                                    [&changed](const Ranked& ranked) { return changed.isAbove(ranked); });
    if (place == visible.cend() && wasFull) {
        // Below every other note of a full list: when it was shown, a note the list does not show
        // may now rank above it; when it was not, nothing changes.
        return !wasVisible;
    }
    visible.insert(place - visible.cbegin(), changed);
    if (visible.size() > visibleCount)
        visible.removeLast();
    m_visible = visible;
    return true;
}

void RecentNotesModel::invalidateVisible() {
    m_visibleValid = false;
    m_visible.clear();
}

void RecentNotesModel::storeNoteChanged(const QUuid& id) {
    if (!updateVisible(id))
        invalidateVisible();
    m_noteChangeHandled = true;
}

void RecentNotesModel::storeChanged() {
    if (!std::exchange(m_noteChangeHandled, false))
        invalidateVisible();
    Q_EMIT notesChanged();
}

QUuid RecentNotesModel::editingNoteId() const {
    return m_editingNoteId;
}

void RecentNotesModel::setExplorerShown(bool shown) {
    if (shown == m_explorerShown)
        return;
    m_explorerShown = shown;
    Q_EMIT explorerShownChanged(shown);
}

void RecentNotesModel::selectNextNote(int delta) {
    if (m_explorerShown)
        return;
    const QList<Note> visible = visibleNotes();
    if (visible.isEmpty()) {
        setSelectedNoteId({});
        setHoverNoteId({});
        return;
    }
    setHoverNoteId({});
    const auto selected = std::find_if(visible.cbegin(), visible.cend(),
                                       [this](const Note& note) { return note.id == m_selectedNoteId; });
    // A first press of either key, or one after the selection went stale, starts at the top row.
    if (m_selectedNoteId.isNull() || selected == visible.cend()) {
        setSelectedNoteId(visible.first().id);
        return;
    }
    const qsizetype index = std::clamp<qsizetype>(selected - visible.cbegin() + delta, 0, visible.size() - 1);
    setSelectedNoteId(visible[index].id);
}

void RecentNotesModel::deleteSelectedNote() {
    if (m_selectedNoteId.isNull())
        return;
    const QList<Note> visible = visibleNotes();
    const auto selected = std::find_if(visible.cbegin(), visible.cend(),
                                       [this](const Note& note) { return note.id == m_selectedNoteId; });
    if (selected == visible.cend())
        return;
    const int index = int(selected - visible.cbegin());
    m_actions.remove(selected->id);
    // On the next turn, so the list is read after the store has published the deletion.
    QTimer::singleShot(0, this, [this, index] { reselectAfterDeletion(index); });
}

void RecentNotesModel::reselectAfterDeletion(int index) {
    const QList<Note> visible = visibleNotes();
    if (visible.isEmpty())
        setSelectedNoteId({});
    else if (index < visible.size())
        setSelectedNoteId(visible[index].id);
    else if (index - 1 >= 0 && index - 1 < visible.size())
        setSelectedNoteId(visible[index - 1].id);
    else
        setSelectedNoteId(visible.first().id);
}

void RecentNotesModel::openSelectedNote() {
    if (!m_explorerShown && hasSelection())
        Q_EMIT openRequested(m_selectedNoteId);
}

bool RecentNotesModel::hasSelection() const {
    if (m_selectedNoteId.isNull())
        return false;
    const QList<Note> visible = visibleNotes();
    return std::any_of(visible.cbegin(), visible.cend(),
                       [this](const Note& note) { return note.id == m_selectedNoteId; });
}

void RecentNotesModel::clearSelection() {
    setSelectedNoteId({});
}

void RecentNotesModel::tapNote(const QUuid& id) {
    // The tapped note is opened rather than selected, so the next Return types a line break.
    Q_EMIT openRequested(id);
    Q_EMIT revealRequested(id);
    setHoverNoteId(id);

    // The highlight stays on the tapped row unless another note was loaded meanwhile. Every tap
    // schedules its own check; none cancels another.
    Timer* check = m_clock->createTimer().release();
    check->setParent(this);
    connect(check, &Timer::timeout, this, [this, check, id] {
        check->deleteLater();
        if (editingNoteId() != id)
            setHoverNoteId({});
    });
    check->start(hoverCheckDelayMs);
}

void RecentNotesModel::setPointerInside(const QUuid& id, bool inside) {
    if (!m_selectedNoteId.isNull() && m_selectedNoteId != id)
        return;
    if (m_selectedNoteId == id)
        setHoverNoteId({});
    else
        setHoverNoteId(inside ? id : QUuid());
}

void RecentNotesModel::setSelectedNoteId(const QUuid& id) {
    if (id == m_selectedNoteId)
        return;
    m_selectedNoteId = id;
    Q_EMIT selectedNoteIdChanged(id);
}

void RecentNotesModel::setHoverNoteId(const QUuid& id) {
    if (id == m_hoverNoteId)
        return;
    m_hoverNoteId = id;
    Q_EMIT hoverNoteIdChanged(id);
}

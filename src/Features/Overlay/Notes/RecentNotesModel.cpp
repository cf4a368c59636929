/*
 * Holds the recent-notes list state: up to visibleCount live notes, ranked by the store's recent
 * order or, while a tag is set, by its own RecentRanking, plus the keyboard selection, the pointer
 * highlight and the editor's note id. A single noteChanged patches the ranking; any other
 * notesChanged, or a tag change, resets it. Selection, opening and deletion read visibleNotes()
 * afresh each time, so a selection whose note left the list counts as none.
 */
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
// Text QUuid cannot parse gives a null id, so an unreadable setting reads as no note in the editor
// rather than failing.
QUuid parseNoteId(const QString& text) {
    return QUuid::fromString(text);
}

} // namespace

RecentNotesModel::RecentNotesModel(TagFilter* tagFilter, const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_store(&dependencies.store), m_defaults(&dependencies.defaults),
      m_clock(&dependencies.clock), m_tagFilter(tagFilter), m_actions(dependencies.store, tagFilter),
      m_filtered(visibleCount, RecentRanking::Order::lastEdited, [this](const Note& note) {
          // Read through the QPointer at every check: once the filter is gone, every live note
          // passes.
          return note.isLive() && (!m_tagFilter || m_tagFilter->matches(note));
      }) {
    Q_ASSERT(tagFilter);
    connect(&m_actions, &NoteListActions::pinned, this, &RecentNotesModel::notePinned);
    connect(&m_actions, &NoteListActions::removed, this, &RecentNotesModel::noteDeleted);
    m_editingNoteId = parseNoteId(m_defaults->stringValue(SettingsKey::editingNoteId));
    connect(m_store, &NoteStore::noteChanged, this, &RecentNotesModel::storeNoteChanged);
    connect(m_store, &NoteStore::notesChanged, this, &RecentNotesModel::storeChanged);
    connect(m_tagFilter, &TagFilter::tagChanged, this, [this] {
        // A new tag changes which notes match, so the ranking is dropped whole and rebuilt on the
        // next visibleNotes() rather than patched.
        m_filtered.reset();
        Q_EMIT notesChanged();
    });
    connect(m_defaults, &Defaults::changed, this, [this](const QString& key) {
        // Only the editing-note key matters, and an unchanged id emits nothing, so the view
        // doesn't restyle and scroll again.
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

QList<Note> RecentNotesModel::visibleNotes() const {
    // Shown while the store still reads its file (the panel at launch): no notes until it says it
    // has them, rather than waiting for them.
    if (isWaitingForNotes())
        return {};
    const QList<Note>& notes = m_store->notes();
    const std::vector<qsizetype>& ranked =
        m_tagFilter && m_tagFilter->isActive() ? m_filtered.indices(notes) : m_store->recentlyEdited();
    QList<Note> visible;
    visible.reserve(visibleCount);
    for (const qsizetype index : ranked) {
        if (visible.size() == visibleCount)
            break;
        visible.append(notes.at(index));
    }
    return visible;
}

bool RecentNotesModel::isWaitingForNotes() const {
    return !m_store->isLoaded();
}

void RecentNotesModel::storeNoteChanged(const QUuid& id) {
    if (m_filtered.isCurrent())
        m_filtered.noteChanged(m_store->notes(), m_store->indexOf(id));
    m_noteChangeHandled = true;
}

void RecentNotesModel::storeChanged() {
    // std::exchange reads and clears the flag in one step, so only the first notesChanged after a
    // noteChanged keeps the ranking; any other drops it.
    if (!std::exchange(m_noteChangeHandled, false))
        m_filtered.reset();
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
    // Clamped, not wrapped: on index 3 of 5 with delta +2, 3+2=5 clamps to 4, the last row.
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
    // The row index is kept rather than the id, since the note is about to leave the list.
    const int index = int(selected - visible.cbegin());
    m_actions.remove(selected->id);
    // On the next turn, so the list is read after the store has published the deletion.
    QTimer::singleShot(0, this, [this, index] { reselectAfterDeletion(index); });
}

void RecentNotesModel::offerSelectedNoteActions() {
    if (hasSelection())
        Q_EMIT actionsRequested(m_selectedNoteId);
}

QList<RowAction> RecentNotesModel::noteActions(const QUuid& id) {
    return m_actions.rowActions(
        id, [this] { return m_selectedNoteId; }, [this] { deleteSelectedNote(); });
}

// Keeps the same row if the list still reaches it, else the one above: deleting row 4 of 5 leaves
// four rows, so index 3 is selected.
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
    // Looks the id up in a fresh visibleNotes(), so a selected note that left the list counts as
    // no selection.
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
        // After hoverCheckDelayMs the highlight is kept only if the editor now holds the tapped
        // note.
        if (editingNoteId() != id)
            setHoverNoteId({});
    });
    check->start(hoverCheckDelayMs);
}

void RecentNotesModel::setPointerInside(const QUuid& id, bool inside) {
    // With a selection, only the selected row's pointer counts and clears the highlight. With
    // none, entering lights a row and leaving clears it.
    if (!m_selectedNoteId.isNull() && m_selectedNoteId != id)
        return;
    if (m_selectedNoteId == id)
        setHoverNoteId({});
    else
        setHoverNoteId(inside ? id : QUuid());
}

void RecentNotesModel::setSelectedNoteId(const QUuid& id) {
    // Emits only on a real change, so the view's restyle, scroll and announcement run once per
    // move.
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

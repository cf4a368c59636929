/*
 * Carries out a note list's row actions on the note store and passes each one on as a signal for
 * the list model. rowActions builds the keyboard menu from the note's pin state at that moment.
 * Tag requests reach the shared filter only while it still exists; swipeLabels pairs pin with the
 * left swipe and delete with the right.
 */
#include "Features/Overlay/Notes/NoteListActions.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Views/Style/OverlayPalette.h"

NoteListActions::NoteListActions(NoteStore& store, TagFilter* tagFilter, QObject* parent)
    : QObject(parent), m_store(store), m_tagFilter(tagFilter) {}

void NoteListActions::pin(const QUuid& id) {
    // The signal follows the store call, so a listener reading the store sees the changed note.
    m_store.togglePin(id);
    Q_EMIT pinned(id);
}

void NoteListActions::remove(const QUuid& id) {
    m_store.softDelete(id);
    Q_EMIT removed(id);
}

QList<RowAction> NoteListActions::rowActions(const QUuid& id, std::function<QUuid()> selected,
                                             std::function<void()> removeSelected) {
    const std::optional<Note> note = m_store.note(id);
    // An id the store does not have gets an empty menu.
    if (!note)
        return {};
    return {{note->pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), [this, id] { pin(id); }},
            {QStringLiteral("Delete"),
             [this, id, selected = std::move(selected), removeSelected = std::move(removeSelected)] {
                 // selected() is asked when Delete runs, not when the menu is built, so a
                 // selection that moved meanwhile counts.
                 if (id == selected())
                     removeSelected();
                 else
                     remove(id);
             }}};
}

void NoteListActions::filterByTag(const QString& tag) {
    if (m_tagFilter)
        m_tagFilter->setTag(tag);
}

void NoteListActions::clearTagFilter() {
    if (m_tagFilter)
        m_tagFilter->clear();
}

SwipeLabels::Labels NoteListActions::swipeLabels(const QFont& font, const QColor& text, bool dark) {
    return {{QStringLiteral("pin.fill"), OverlayPalette::yellow(dark), QStringLiteral("Pin")},
            {QStringLiteral("trash.fill"), OverlayPalette::red(dark), QStringLiteral("Delete")},
            font,
            text};
}

#pragma once

#include "Features/Notes/Note.h"
#include "Features/Notes/RecentRanking.h"
#include "Features/Overlay/Notes/NoteListActions.h"
#include "Features/Overlay/Notes/NoteListKeyTarget.h"
#include "Features/Overlay/Notes/TagFilter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

class Clock;
class Defaults;
class NoteStore;

// The recent-notes list under the editor: the five live notes edited or created last, narrowed by
// the shared tag filter, with a keyboard selection and the pointer highlight. The overlay's key
// router calls selectNextNote(), deleteSelectedNote() and openSelectedNote(); the rows call the
// row actions. Opening a note is only asked for (openRequested) so the overlay can keep the typed
// draft first.
class RecentNotesModel : public QObject, public NoteListKeyTarget {
    Q_OBJECT
    Q_PROPERTY(QUuid selectedNoteId READ selectedNoteId NOTIFY selectedNoteIdChanged)
    Q_PROPERTY(QUuid hoverNoteId READ hoverNoteId NOTIFY hoverNoteIdChanged)
    Q_PROPERTY(QUuid editingNoteId READ editingNoteId NOTIFY editingNoteIdChanged)
    Q_PROPERTY(bool explorerShown READ isExplorerShown WRITE setExplorerShown NOTIFY explorerShownChanged)

public:
    static constexpr int visibleCount = 5;
    static constexpr int hoverCheckDelayMs = 600;

    struct Dependencies {
        NoteStore& store;
        Defaults& defaults;
        Clock& clock;
    };

    RecentNotesModel(TagFilter* tagFilter, const Dependencies& dependencies, QObject* parent = nullptr);
    ~RecentNotesModel() override;

    TagFilter* tagFilter() const { return m_tagFilter; }
    Clock& clock() const { return *m_clock; }

    // The notes the list shows and the keys act on: live notes matching the tag filter, newest
    // edit first (equal dates keep the order of creation), at most five. Pinning plays no part.
    // Without a filter they are the store's own recent notes, which it keeps as the list changes;
    // with one they are kept here, a change of one note updated from that note alone: neither a new
    // list nor a commit into a long one passes over all of it.
    QList<Note> visibleNotes() const;
    // Whether the store is still reading its notes; the list is empty until notesChanged.
    bool isWaitingForNotes() const;

    // Null when nothing is selected. The selection may name a note that is no longer visible.
    QUuid selectedNoteId() const { return m_selectedNoteId; }
    QUuid hoverNoteId() const { return m_hoverNoteId; }
    // The note loaded in the editor ("editingNoteId"), null for a new note or unreadable text.
    QUuid editingNoteId() const;

    bool isExplorerShown() const { return m_explorerShown; }
    void setExplorerShown(bool shown);

    // Keyboard commands.
    void selectNextNote(int delta) override;
    void deleteSelectedNote() override;
    void openSelectedNote() override;
    void offerSelectedNoteActions() override;
    // A visible note is selected (a stale selection does not count).
    bool hasSelection() const override;
    void clearSelection() override;

    // Row actions.
    void pinNote(const QUuid& id) { m_actions.pin(id); }
    void deleteNote(const QUuid& id) { m_actions.remove(id); }
    // A row's swipes, as the keyboard offers them.
    QList<RowAction> noteActions(const QUuid& id);
    void tapNote(const QUuid& id);
    void setPointerInside(const QUuid& id, bool inside);

    // The tag pills of the rows and the filter bar's "Clear".
    void filterByTag(const QString& tag) { m_actions.filterByTag(tag); }
    void clearTagFilter() { m_actions.clearTagFilter(); }

Q_SIGNALS:
    void selectedNoteIdChanged(const QUuid& id);
    void hoverNoteIdChanged(const QUuid& id);
    void editingNoteIdChanged(const QUuid& id);
    void explorerShownChanged(bool shown);
    // The visible notes may have changed (notes, tags or filter).
    void notesChanged();
    // The user asked to open this note in the editor.
    void openRequested(const QUuid& id);
    // A row tap asks for its row to be centred.
    void revealRequested(const QUuid& id);
    // The keys asked for the note's actions (noteActions) beside its row.
    void actionsRequested(const QUuid& id);
    // For the "Pinned" and "Deleted" toasts.
    void notePinned(const QUuid& id);
    void noteDeleted(const QUuid& id);

private:
    void storeNoteChanged(const QUuid& id);
    void storeChanged();

    void setSelectedNoteId(const QUuid& id);
    void setHoverNoteId(const QUuid& id);
    void reselectAfterDeletion(int index);

    NoteStore* m_store;
    Defaults* m_defaults;
    Clock* m_clock;
    QPointer<TagFilter> m_tagFilter;
    NoteListActions m_actions;
    QUuid m_selectedNoteId;
    QUuid m_hoverNoteId;
    QUuid m_editingNoteId;
    bool m_explorerShown = false;
    // The notes matching the tag filter while one is set.
    mutable RecentRanking m_filtered;
    // The store's notesChanged that follows a noteChanged already handled.
    bool m_noteChangeHandled = false;
};

#pragma once

#include "Features/Notes/Note.h"
#include "Features/Notes/NoteSearch.h"
#include "Features/Overlay/Notes/NoteListActions.h"
#include "Features/Overlay/Notes/NoteListKeyTarget.h"
#include "Features/Overlay/Notes/TagFilter.h"

#include <QAbstractListModel>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QUuid>

#include <vector>

class NoteStore;

// The notes explorer's list: every live note narrowed by the shared tag filter and the search
// text, pinned notes first, then by date in the chosen order. It also keeps the explorer's
// keyboard selection and pointer highlight. Opening a note is only asked for (openRequested), so the
// overlay can keep the typed draft first.
//
// Typing must stay fluid with many notes, so the model keeps the order of all notes between
// keystrokes (it changes only with the notes or the sort order), and its NoteSearch keeps whether
// each note matches. A keystroke then is one pass over the notes, or over the rows already shown
// when the new query extends the last one.
class ExplorerModel : public QAbstractListModel, public NoteListKeyTarget {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool sortDescending READ sortDescending WRITE setSortDescending NOTIFY sortDescendingChanged)
    Q_PROPERTY(QUuid selectedNoteId READ selectedNoteId NOTIFY selectedNoteIdChanged)
    Q_PROPERTY(QUuid hoverNoteId READ hoverNoteId NOTIFY hoverNoteIdChanged)

public:
    enum Role {
        NoteIdRole = Qt::UserRole + 1,
        TitleRole,
        BodyRole,
        DateTextRole,
        PinnedRole,
        TagsRole,
        ActiveRole,   // selected, or under the pointer
        SelectedRole, // the card the keys act on
    };

    // What the explorer shows in place of an empty list.
    struct EmptyState {
        QString symbol;
        QString title;
        QString subtitle;
        bool operator==(const EmptyState&) const = default;
    };

    ExplorerModel(TagFilter* tagFilter, NoteStore& store, QObject* parent = nullptr);
    ~ExplorerModel() override;

    // The title line: the first non-empty line, as written; "(Untitled)" when there is none.
    static QString title(const QString& text);
    // The preview: everything after the first line, trimmed; empty for a one-line text.
    static QString bodyText(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    TagFilter* tagFilter() const { return m_tagFilter; }
    // The notes shown, in order.
    QList<Note> filteredNotes() const;
    const Note& noteAt(int row) const;
    int rowOf(const QUuid& id) const; // -1 when the note is not shown
    EmptyState emptyState() const;

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool sortDescending() const { return m_sortDescending; }
    void setSortDescending(bool descending);
    void toggleSortOrder() { setSortDescending(!m_sortDescending); }

    QUuid selectedNoteId() const { return m_selectedNoteId; }
    QUuid hoverNoteId() const { return m_hoverNoteId; }
    // True while the selection moves to a neighbour of a note just deleted from the keyboard; that
    // move is not animated.
    bool isReselecting() const { return m_reselecting; }

    // Back to a fresh explorer: no search, newest first, no selection, no highlight. The tag
    // filter is the overlay's and stays.
    void reset();

    // Keyboard commands.
    void selectNextNote(int delta) override;
    void deleteSelectedNote() override;
    void openSelectedNote() override;
    void offerSelectedNoteActions() override;
    // A shown note is selected (a selection filtered out or deleted does not count).
    bool hasSelection() const override { return rowOf(m_selectedNoteId) >= 0; }
    void clearSelection() override { setSelectedNoteId({}); }

    // Card actions.
    void clickNote(const QUuid& id);
    void setPointerInside(const QUuid& id, bool inside);
    void pinNote(const QUuid& id) { m_actions.pin(id); }
    void deleteNote(const QUuid& id) { m_actions.remove(id); }
    // A card's swipes, as the keyboard offers them.
    QList<RowAction> noteActions(const QUuid& id);
    void filterByTag(const QString& tag) { m_actions.filterByTag(tag); }
    void clearTagFilter() { m_actions.clearTagFilter(); }

Q_SIGNALS:
    void queryChanged(const QString& query);
    void sortDescendingChanged(bool descending);
    void selectedNoteIdChanged(const QUuid& id);
    void hoverNoteIdChanged(const QUuid& id);
    void openRequested(const QUuid& id);
    // The keys asked for the note's actions (noteActions) beside its card.
    void actionsRequested(const QUuid& id);
    // The store's notes changed; the rows are about to follow.
    void notesAboutToChange();
    // For the "Pinned" and "Deleted" toasts.
    void notePinned(const QUuid& id);
    void noteDeleted(const QUuid& id);

private:
    void notesChanged();
    void sortAll();
    void refilter();
    void filterRows(const std::vector<int>& candidates);
    std::vector<int> filteredRows(const std::vector<int>& candidates);
    // Tell views of a change of notes as removed rows, or as one moved row; false when it was
    // neither (nothing is changed then).
    bool removeRowsLeaving(const std::vector<QUuid>& before, const std::vector<QUuid>& after,
                           std::vector<int>& rows);
    bool moveOneRow(const std::vector<QUuid>& before, const std::vector<QUuid>& after,
                    std::vector<int>& rows);
    void setSelectedNoteId(const QUuid& id);
    void setHoverNoteId(const QUuid& id);
    void emitActiveChanged(const QUuid& id);
    void reselectAfterDeletion(int index);

    NoteStore* m_store;
    QPointer<TagFilter> m_tagFilter;
    NoteListActions m_actions;
    QList<Note> m_notes; // the store's list when last read (shared, not copied)
    NoteSearch m_search;

    // What orders a note, as of the last ordering.
    struct SortKey {
        bool live = false;
        bool pinned = false;
        double date = 0.0;
        bool operator==(const SortKey&) const = default;
    };
    std::vector<SortKey> m_sortKeys;
    bool m_sortedDescending = true;
    static constexpr size_t maxResortedNotes = 256;
    std::vector<int> m_order; // every live note index, in display order
    std::vector<int> m_rows;  // the shown note indices, in display order
    QString m_rowsQuery;      // the folded query that m_rows was filtered with
    QString m_query;
    bool m_sortDescending = true;
    QUuid m_selectedNoteId;
    QUuid m_hoverNoteId;
    bool m_reselecting = false;
};

#pragma once

#include "Features/Overlay/Shared/RowActions.h"
#include "Services/Clipboard/ClipboardEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

class ClipboardManager;
class QDateTime;
class NoteStore;
class Pasteboard;

// What the clipboard history page decides, without a screen: the list it shows (pinned entries
// first), the keyboard selection and the row under the pointer, the keys, and what copying back,
// pinning and saving as a note do. Copying back and saving end by asking the host to close. The
// page's list view reads the rows from it; tests drive it directly.
class ClipboardPageModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY hoverIndexChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TextRole,
        PinnedRole,
        CopiedAtRole, // Timestamp
        SelectedRole,
        HoveredRole,
    };

    ClipboardPageModel(ClipboardManager& manager, Pasteboard& pasteboard, NoteStore& notes,
                       QObject* parent = nullptr);
    ~ClipboardPageModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The copy time as a row shows it: the locale's short date over its short time.
    static QString timeText(const QDateTime& copiedAt);

    const QList<ClipboardEntry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    int rowOf(const QUuid& id) const;

    int selectedIndex() const { return m_selected; } // -1: none
    int hoverIndex() const { return m_hover; }       // -1: none

    // The page came into view or went: selection and hover start empty.
    void appear();
    void disappear();

    // Up, Down, Return and Escape without modifiers, and the context-menu key or Shift+F10 for the
    // selected entry's actions; while an entry is shown whole, any key closes it. True when the key
    // was taken.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void navigateUp();
    void navigateDown();
    // Return: copies the selected entry back, when there is one.
    void copySelected();

    // Row actions. An id no longer listed does nothing; an empty text neither copies nor saves.
    void copyEntry(const QUuid& id);
    void togglePin(const QUuid& id);
    void saveAsNote(const QUuid& id);
    void setHovered(int row, bool hovering);
    void close();

    // A row's swipes and its hold, as the keyboard offers them: "Pin" ("Unpin" for a pinned
    // entry), "Save as Note" and "Show Whole Text".
    QList<RowAction> entryActions(const QUuid& id);
    // The entry whose whole text shows, opened from the keys as holding the pointer on it opens it
    // (null: none); the next key closes it.
    QUuid shownWhole() const { return m_shownWhole; }
    void showWhole(const QUuid& id);
    void closeWhole();

    // Puts text on the pasteboard and closes; an empty text does nothing.
    void copyToClipboard(const QString& text);

Q_SIGNALS:
    // animated: the key moved an existing selection (the first selection appears at once).
    void selectedIndexChanged(int index, bool animated);
    void hoverIndexChanged(int index);
    void emptyChanged(bool empty);
    // The selected row should be scrolled to the vertical centre.
    void scrollToRowRequested(int row);
    void closeRequested();
    // The keys asked for the entry's actions (entryActions) beside its row.
    void actionsRequested(int row);
    // The entry id was shown whole, or closed again (shownWhole() says which).
    void shownWholeChanged(const QUuid& id);

private:
    void reload();
    void setSelected(int index, bool animated);
    void setHover(int index);
    void notifyRow(int row);

    ClipboardManager& m_manager;
    Pasteboard& m_pasteboard;
    NoteStore& m_notes;
    QList<ClipboardEntry> m_entries;
    int m_selected = -1;
    int m_hover = -1;
    QUuid m_shownWhole;
};

#pragma once

#include "Features/Overlay/Shared/RowActions.h"
#include "Features/Overlay/Shared/SwipeLabels.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

class NoteStore;
class TagFilter;

// What both note lists (the recent notes and the explorer) do to a note from a swipe, a key or a
// tag: pin or unpin it, move it to the bin, filter the lists by a tag. One object per list model;
// the model passes its signals on.
class NoteListActions : public QObject {
    Q_OBJECT
public:
    NoteListActions(NoteStore& store, TagFilter* tagFilter, QObject* parent = nullptr);

    // Pins the note, or unpins it when it is pinned.
    void pin(const QUuid& id);
    // Moves the note to the bin (it can be restored from there).
    void remove(const QUuid& id);
    // The filter is shared by both lists and may be gone while the panel closes.
    void filterByTag(const QString& tag);
    void clearTagFilter();

    // What the keyboard offers for a note in place of its swipes: "Pin" ("Unpin" for a pinned
    // note) and "Delete". Deleting the note the list has selected (selected(), asked when it runs)
    // is the list's own delete (removeSelected), which moves the selection on as Ctrl+Backspace
    // does; another note is removed.
    QList<RowAction> rowActions(const QUuid& id, std::function<QUuid()> selected,
                                std::function<void()> removeSelected);

    // The labels a swiped note card uncovers: the pin symbol and "Pin" as it goes left (pin),
    // "Delete" and the bin as it goes right (remove).
    static SwipeLabels::Labels swipeLabels(const QFont& font, const QColor& text, bool dark);

Q_SIGNALS:
    void pinned(const QUuid& id);
    void removed(const QUuid& id);

private:
    NoteStore& m_store;
    QPointer<TagFilter> m_tagFilter;
};

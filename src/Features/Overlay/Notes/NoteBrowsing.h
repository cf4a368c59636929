#pragma once

#include <QObject>
#include <QUuid>

class NoteStore;
class NotesSurface;
class OverlayController;
class RecentNotesModel;
class TagFilter;

// Puts the note lists into one overlay's notes page: the tag-filter bar and the recent notes under
// the editor, and a fresh notes explorer each time the overlay opens it. Both lists share one tag
// filter for the life of that overlay. Opening a note from either list goes through the overlay's
// controller, which keeps typed text first; binning and pinning raise its toasts.
class NoteBrowsing : public QObject {
    Q_OBJECT

public:
    // The result belongs to the surface. Without a store, the lists show the draft's store.
    static NoteBrowsing* install(NotesSurface& surface, OverlayController& controller,
                                 NoteStore* store = nullptr);

    TagFilter* tagFilter() const { return m_filter; }
    RecentNotesModel* recentNotes() const { return m_recent; }

private:
    NoteBrowsing(NotesSurface& surface, OverlayController& controller, NoteStore& store);
    void open(const QUuid& id);

    OverlayController& m_controller;
    NoteStore& m_store;
    TagFilter* m_filter;
    RecentNotesModel* m_recent;
};

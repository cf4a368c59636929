#pragma once

#include <QObject>
#include <QUuid>

class Clock;
class Defaults;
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
    // What the lists work with: the notes they show, the "editingNoteId" setting and the clock of
    // their swipes.
    struct Seams {
        NoteStore& store;
        Defaults& defaults;
        Clock& clock;
    };

    // The result belongs to the surface.
    static NoteBrowsing* install(NotesSurface& surface, OverlayController& controller, const Seams& seams);

    TagFilter* tagFilter() const { return m_filter; }
    RecentNotesModel* recentNotes() const { return m_recent; }

private:
    NoteBrowsing(NotesSurface& surface, OverlayController& controller, const Seams& seams);
    void open(const QUuid& id);

    OverlayController& m_controller;
    NoteStore& m_store;
    Clock& m_clock;
    TagFilter* m_filter;
    RecentNotesModel* m_recent;
};

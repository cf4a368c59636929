/*
 * Wires the overlay's note browsing together: one TagFilter is shared by the recent-notes list,
 * the tag filter bar and every explorer built later. Open requests and the pin and delete toasts
 * from both models are routed to the OverlayController. The object is parented to the surface, so
 * it lives as long as the surface. Explorers are built on demand through a factory the surface
 * calls with a parent widget, and each new explorer's model is connected just like the recent
 * list.
 */
#include "Features/Overlay/Notes/NoteBrowsing.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/ExplorerModel.h"
#include "Features/Overlay/Notes/NotesExplorerView.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/Notes/RecentNotesModel.h"
#include "Features/Overlay/Notes/RecentNotesView.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Notes/TagFilterBar.h"
#include "Features/Overlay/OverlayController.h"

NoteBrowsing* NoteBrowsing::install(NotesSurface& surface, OverlayController& controller,
                                    const Seams& seams) {
    return new NoteBrowsing(surface, controller, seams);
}

NoteBrowsing::NoteBrowsing(NotesSurface& surface, OverlayController& controller, const Seams& seams)
    : QObject(&surface), m_controller(controller), m_store(seams.store), m_clock(seams.clock),
      m_filter(new TagFilter(this)),
      m_recent(new RecentNotesModel(
          m_filter, RecentNotesModel::Dependencies{seams.store, seams.defaults, seams.clock}, this)) {
    // The current state is set before connecting, so the model starts in step and then follows
    // each change.
    m_recent->setExplorerShown(controller.showExplorer());
    connect(&controller, &OverlayController::showExplorerChanged, m_recent,
            &RecentNotesModel::setExplorerShown);
    connect(m_recent, &RecentNotesModel::openRequested, this, &NoteBrowsing::open);
    connect(m_recent, &RecentNotesModel::noteDeleted, &controller, &OverlayController::displayDeletedToast);
    connect(m_recent, &RecentNotesModel::notePinned, &controller, &OverlayController::displayPinnedToast);

    surface.setTagFilterBar(new TagFilterBar(m_filter, surface.isDark()));
    auto* recent = new RecentNotesView(m_recent, surface.isDark());
    recent->setKeysWidget(surface.editorHost()->editorWidget());
    surface.setRecentNotes(recent, m_recent);
    // The lambda keeps this and the surface's dark flag as it was at install time. Each explorer
    // built later uses that flag and the shared filter and store.
    surface.setExplorerFactory([this, dark = surface.isDark()](QWidget* parent) {
        auto* explorer = new NotesExplorerView(m_filter, m_store, m_clock, dark, parent);
        ExplorerModel* model = explorer->model();
        connect(model, &ExplorerModel::openRequested, this, &NoteBrowsing::open);
        connect(model, &ExplorerModel::noteDeleted, &m_controller, &OverlayController::displayDeletedToast);
        connect(model, &ExplorerModel::notePinned, &m_controller, &OverlayController::displayPinnedToast);
        return NotesSurface::Explorer{explorer, model};
    });
}

void NoteBrowsing::open(const QUuid& id) {
    // The note is looked up again by id, so a request for a note the store no longer has opens
    // nothing.
    if (const std::optional<Note> note = m_store.note(id))
        m_controller.openNote(*note);
}

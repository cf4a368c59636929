#pragma once

#include "Features/Notes/Note.h"
#include "Features/Overlay/OverlayMode.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

// What an opener presets on the fresh root view it shows.
struct OverlayRequest {
    OverlayMode mode = OverlayMode::notes;
    OverlayMode previousMode = OverlayMode::notes;
    bool showExplorer = false;

    bool operator==(const OverlayRequest&) const = default;
};

// The one way to open the overlay: builds a fresh root view for a request and hands it to the
// overlay window controller. The menu commands, the tray menu, the global shortcuts and the start-up
// all come through here, so the root view is chosen in one place (setRootViewFactory).
class OverlayPresenter : public QObject {
    Q_OBJECT
public:
    using RootViewFactory = std::function<std::unique_ptr<QWidget>(const OverlayRequest&)>;

    using QObject::QObject;

    static OverlayPresenter& shared();
    static void setShared(OverlayPresenter* presenter); // nullptr drops the override

    // Until the overlay's own root view is installed here, the panel shows a plain editor of the
    // unsaved draft.
    void setRootViewFactory(RootViewFactory factory);
    std::unique_ptr<QWidget> buildRootView(const OverlayRequest& request) const;

    void show(const OverlayRequest& request = {});
    // Empties the draft and forgets the note being edited, then shows a fresh notes page.
    void showNewNote();
    // The note's id becomes "editingNoteId" and its text the draft (not stored yet), then a fresh
    // notes page shows it.
    void showNote(const Note& note);

    bool isOverlayVisible() const;
    void requestFocus();

Q_SIGNALS:
    void shown(const OverlayRequest& request);

private:
    RootViewFactory m_factory;
};

#pragma once

#include "Features/Notes/Note.h"
#include "Features/Overlay/OverlayMode.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class DraftController;
class OverlayWindowController;

// What an opener presets on the fresh root view it shows.
struct OverlayRequest {
    OverlayMode mode = OverlayMode::notes;
    OverlayMode previousMode = OverlayMode::notes;
    bool showExplorer = false;

    bool operator==(const OverlayRequest&) const = default;
};

// The one way to open the overlay: builds a fresh root view for a request and hands it to the
// overlay window controller. The menu commands, the tray menu, the global shortcuts and the start-up
// all come through here, so the root view is chosen in one place (the factory the composition root
// gives it).
class OverlayPresenter : public QObject {
    Q_OBJECT
public:
    using RootViewFactory = std::function<std::unique_ptr<QWidget>(const OverlayRequest&)>;

    OverlayPresenter(OverlayWindowController& window, DraftController& draft, RootViewFactory factory,
                     QObject* parent = nullptr);

    void setRootViewFactory(RootViewFactory factory);
    std::unique_ptr<QWidget> buildRootView(const OverlayRequest& request) const;

    void show(const OverlayRequest& request = {});
    // Empties the draft and forgets the note being edited, then shows a fresh notes page.
    void showNewNote();
    // Does what showNewNote() does short of showing: empties the draft, makes the panel and builds
    // the notes page, which the next showNewNote() then only has to show. The launch does this in
    // the wait before its first overlay. Any other showing drops the page built here.
    void prepareNewNote();
    // Once the panel is hidden, the notes page of the next plain showing (the shortcut's) is built
    // on an idle turn, so that the shortcut only has to show it; the page of the last showing goes
    // then. What a page reads when it is made can change while it waits: the composition root
    // drops it when a setting it read changes, and another is built; one made for another desktop
    // palette or font is made again when shown.
    void dropPrepared();
    // The note's id becomes "editingNoteId" and its text the draft (not stored yet), then a fresh
    // notes page shows it.
    void showNote(const Note& note);

    bool isOverlayVisible() const;
    void requestFocus();

Q_SIGNALS:
    void shown(const OverlayRequest& request);

private:
    void schedulePrepare();
    void prepareIfHidden();
    // Forgets the page made ahead (it stays in the panel); whether there was one.
    bool takePrepared();

    OverlayWindowController& m_window;
    DraftController& m_draft;
    RootViewFactory m_factory;
    // The notes page made ahead, waiting in the hidden panel.
    QPointer<QWidget> m_prepared;
    QPalette m_preparedPalette;
    QFont m_preparedFont;
    QTimer* m_prepareTimer;
    bool m_building = false;
};

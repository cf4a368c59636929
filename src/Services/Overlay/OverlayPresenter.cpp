#include "Services/Overlay/OverlayPresenter.h"

#include "Features/Overlay/DraftController.h"
#include "Platform/ShortcutTimeline.h"
#include "Services/Overlay/OverlayWindowController.h"

OverlayPresenter::OverlayPresenter(OverlayWindowController& window, DraftController& draft,
                                   RootViewFactory factory, QObject* parent)
    : QObject(parent), m_window(window), m_draft(draft), m_factory(std::move(factory)) {}

void OverlayPresenter::setRootViewFactory(RootViewFactory factory) {
    m_factory = std::move(factory);
}

std::unique_ptr<QWidget> OverlayPresenter::buildRootView(const OverlayRequest& request) const {
    return m_factory(request);
}

void OverlayPresenter::show(const OverlayRequest& request) {
    m_preparedNewNote.reset();
    std::unique_ptr<QWidget> rootView = buildRootView(request);
    ShortcutTimeline::mark("root view built");
    m_window.show(std::move(rootView));
    Q_EMIT shown(request);
}

void OverlayPresenter::showNewNote() {
    // What was typed and not yet committed goes into its note before the draft is emptied.
    m_draft.startNewNoteForgettingDraft();
    if (!m_preparedNewNote) {
        show();
        return;
    }
    m_window.show(std::move(m_preparedNewNote));
    Q_EMIT shown({});
}

void OverlayPresenter::prepareNewNote() {
    m_draft.startNewNoteForgettingDraft();
    m_window.preparePanel();
    m_preparedNewNote = buildRootView({});
}

void OverlayPresenter::showNote(const Note& note) {
    m_preparedNewNote.reset();
    m_draft.openNote(note);
    show();
}

bool OverlayPresenter::isOverlayVisible() const {
    return m_window.isOverlayVisible();
}

void OverlayPresenter::requestFocus() {
    m_window.requestFocus();
}

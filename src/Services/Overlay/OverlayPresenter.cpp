#include "Services/Overlay/OverlayPresenter.h"

#include "Features/Overlay/DraftController.h"
#include "Services/Overlay/DraftEditorView.h"
#include "Services/Overlay/OverlayWindowController.h"

#include <QApplication>

namespace {
OverlayPresenter* g_sharedOverride = nullptr;
} // namespace

OverlayPresenter& OverlayPresenter::shared() {
    if (g_sharedOverride)
        return *g_sharedOverride;
    static OverlayPresenter* instance = new OverlayPresenter(qApp);
    return *instance;
}

void OverlayPresenter::setShared(OverlayPresenter* presenter) {
    g_sharedOverride = presenter;
}

void OverlayPresenter::setRootViewFactory(RootViewFactory factory) {
    m_factory = std::move(factory);
}

std::unique_ptr<QWidget> OverlayPresenter::buildRootView(const OverlayRequest& request) const {
    if (m_factory)
        return m_factory(request);
    return std::make_unique<DraftEditorView>();
}

void OverlayPresenter::show(const OverlayRequest& request) {
    OverlayWindowController::shared().show(buildRootView(request));
    Q_EMIT shown(request);
}

void OverlayPresenter::showNewNote() {
    // What was typed and not yet committed goes into its note before the draft is emptied.
    DraftController::shared().startNewNoteForgettingDraft();
    show();
}

void OverlayPresenter::showNote(const Note& note) {
    DraftController::shared().openNote(note);
    show();
}

bool OverlayPresenter::isOverlayVisible() const {
    return OverlayWindowController::shared().isOverlayVisible();
}

void OverlayPresenter::requestFocus() {
    OverlayWindowController::shared().requestFocus();
}

#include "Services/Overlay/OverlayPresenter.h"

#include "Features/Overlay/DraftController.h"
#include "Platform/ShortcutTimeline.h"
#include "Services/Overlay/OverlayWindowController.h"

#include <QApplication>
#include <QScopedValueRollback>

#include <utility>

OverlayPresenter::OverlayPresenter(OverlayWindowController& window, DraftController& draft,
                                   RootViewFactory factory, QObject* parent)
    : QObject(parent), m_window(window), m_draft(draft), m_factory(std::move(factory)),
      m_prepareTimer(new QTimer(this)) {
    m_prepareTimer->setSingleShot(true);
    m_prepareTimer->setInterval(0);
    connect(m_prepareTimer, &QTimer::timeout, this, &OverlayPresenter::prepareIfHidden);
    connect(&m_window, &OverlayWindowController::overlayVisibleChanged, this, [this](bool visible) {
        if (!visible)
            schedulePrepare();
    });
}

void OverlayPresenter::setRootViewFactory(RootViewFactory factory) {
    m_factory = std::move(factory);
}

std::unique_ptr<QWidget> OverlayPresenter::buildRootView(const OverlayRequest& request) const {
    return m_factory(request);
}

void OverlayPresenter::schedulePrepare() {
    m_prepareTimer->start();
}

void OverlayPresenter::prepareIfHidden() {
    if (m_prepared || m_window.isOverlayVisible())
        return;
    m_window.releaseRootView();
    // What the page itself writes as it is made is no reason to make it again.
    const QScopedValueRollback building(m_building, true);
    m_prepared = m_window.stageRootView(buildRootView({}));
    m_preparedPalette = QApplication::palette();
    m_preparedFont = QApplication::font();
}

void OverlayPresenter::dropPrepared() {
    if (m_building || !takePrepared())
        return;
    m_window.releaseRootView();
    schedulePrepare();
}

bool OverlayPresenter::takePrepared() {
    return std::exchange(m_prepared, nullptr) != nullptr;
}

void OverlayPresenter::show(const OverlayRequest& request) {
    m_prepareTimer->stop();
    // A page made for another desktop palette or font (the desktop's theme changed while it
    // waited) is made again.
    const bool current =
        QApplication::palette() == m_preparedPalette && QApplication::font() == m_preparedFont;
    if (takePrepared() && request == OverlayRequest{} && current) {
        ShortcutTimeline::mark("root view ready");
        m_window.show(nullptr);
    } else {
        // No page of another showing stays alive beside this one.
        m_window.releaseRootView();
        std::unique_ptr<QWidget> rootView = buildRootView(request);
        ShortcutTimeline::mark("root view built");
        m_window.show(std::move(rootView));
    }
    Q_EMIT shown(request);
}

void OverlayPresenter::showNewNote() {
    // What was typed and not yet committed goes into its note before the draft is emptied.
    m_draft.startNewNoteForgettingDraft();
    show();
}

void OverlayPresenter::prepareNewNote() {
    m_draft.startNewNoteForgettingDraft();
    m_window.preparePanel();
    m_prepareTimer->stop();
    takePrepared();
    prepareIfHidden();
}

void OverlayPresenter::showNote(const Note& note) {
    takePrepared();
    m_draft.openNote(note);
    show();
}

bool OverlayPresenter::isOverlayVisible() const {
    return m_window.isOverlayVisible();
}

void OverlayPresenter::requestFocus() {
    m_window.requestFocus();
}

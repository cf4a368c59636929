#pragma once

#include "FakeWindowSystem.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Services/Overlay/OverlayPresenter.h"
#include "Services/Overlay/OverlayWindowController.h"

#include <QList>
#include <QPlainTextEdit>

#include <memory>

// The overlay shell of a test: a fake window manager, a real window controller, a presenter whose
// root views are plain editors recording how they were asked for, and a note store and draft
// controller in the test's HOME. Create it after the TestEnvironment and destroy it before.
class OverlayTestRig {
public:
    OverlayTestRig() {
        WindowSystem::setShared(&windowSystem);
        store = std::make_unique<NoteStore>();
        NoteStore::setShared(store.get());
        DraftController::Dependencies draftDependencies;
        draftDependencies.store = store.get();
        draft = std::make_unique<DraftController>(draftDependencies);
        DraftController::setShared(draft.get());
        OverlayWindowControllerDependencies dependencies;
        dependencies.windowSystem = &windowSystem;
        dependencies.storeDraft = [this] { store->autosaveDraft(); };
        controller = std::make_unique<OverlayWindowController>(dependencies);
        OverlayWindowController::setShared(controller.get());
        presenter = std::make_unique<OverlayPresenter>();
        presenter->setRootViewFactory([this](const OverlayRequest& start) {
            starts.append(start);
            return std::make_unique<QPlainTextEdit>();
        });
        OverlayPresenter::setShared(presenter.get());
    }
    ~OverlayTestRig() {
        OverlayPresenter::setShared(nullptr);
        presenter.reset();
        OverlayWindowController::setShared(nullptr);
        controller.reset();
        DraftController::setShared(nullptr);
        draft.reset();
        NoteStore::setShared(nullptr);
        store.reset();
        WindowSystem::setShared(nullptr);
    }

    QPlainTextEdit* editor() const { return qobject_cast<QPlainTextEdit*>(controller->rootView()); }

    FakeWindowSystem windowSystem;
    std::unique_ptr<NoteStore> store;
    std::unique_ptr<DraftController> draft;
    std::unique_ptr<OverlayWindowController> controller;
    std::unique_ptr<OverlayPresenter> presenter;
    QList<OverlayRequest> starts;
};

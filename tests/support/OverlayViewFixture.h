#pragma once

#include "FakeOverlayPanel.h"
#include "FakeWindowSystem.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/OverlayView.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/SettingsKeys.h"
#include "Services/Overlay/OverlayWindowController.h"

#include <QTextEdit>

#include <memory>

// The overlay's root view over a real note store, draft controller and to-do store, with a window
// controller on a fake window system (it keeps the pages' glass), in a fresh test environment.
// Test classes derive from it and call setUpOverlay() from init() and tearDownOverlay() from
// cleanup().
class OverlayViewFixture {
protected:
    void setUpOverlay() {
        m_env = std::make_unique<TestEnvironment>();
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_store = std::make_unique<NoteStore>(NoteStore::Dependencies{});
        m_draft =
            std::make_unique<DraftController>(DraftController::Dependencies{m_store.get(), nullptr, nullptr});
        m_todos = std::make_unique<TodoStore>();
        TodoStore::setShared(m_todos.get());
        OverlayWindowControllerDependencies window;
        window.windowSystem = &m_windowSystem;
        window.storeDraft = [] {};
        m_window = std::make_unique<OverlayWindowController>(window);
        OverlayWindowController::setShared(m_window.get());
        m_panel = FakeOverlayPanel();
    }

    void tearDownOverlay() {
        m_view.reset();
        TodoStore::setShared(nullptr);
        m_todos.reset();
        OverlayWindowController::setShared(nullptr);
        m_window.reset();
        m_draft.reset();
        m_store.reset();
        m_env.reset();
    }

    // A new root view, shown and active; where the keyboard goes is the caller's choice.
    OverlayView& makeView(const OverlayStart& start) {
        m_view = std::make_unique<OverlayView>(start, OverlayView::Dependencies{&m_panel, m_draft.get()});
        m_view->resize(520, 640);
        m_view->show();
        m_view->activateWindow();
        return *m_view;
    }

    QTextEdit* editor() const {
        return qobject_cast<QTextEdit*>(m_view->notesSurface()->editorHost()->editorWidget());
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<DraftController> m_draft;
    std::unique_ptr<TodoStore> m_todos;
    FakeWindowSystem m_windowSystem;
    std::unique_ptr<OverlayWindowController> m_window;
    std::unique_ptr<OverlayView> m_view;
    FakeOverlayPanel m_panel;
};

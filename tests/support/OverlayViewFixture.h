#pragma once

#include "FakeOverlayPanel.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/OverlayView.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/SettingsKeys.h"
#include "Services/Audio/Sound.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Views/Glass/OverlayAppearance.h"

#include <QTextEdit>

#include <memory>

// The overlay's root view over a real note store, draft controller and to-do store, with the
// glass's appearance, a silent sound and a fake panel, in a fresh test environment.
// Test classes derive from it and call setUpOverlay() from init() and tearDownOverlay() from
// cleanup().
class OverlayViewFixture {
protected:
    void setUpOverlay() {
        m_env = std::make_unique<TestEnvironment>();
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_draft = std::make_unique<DraftController>(
            DraftController::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
        m_todos = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), {}});
        m_appearance = std::make_unique<OverlayAppearance>(m_env->defaults(), m_env->scheme());
        m_sound = std::make_unique<Sound>(m_env->defaults(), m_soundPlayer);
        m_panel = FakeOverlayPanel();
    }

    void tearDownOverlay() {
        m_view.reset();
        m_sound.reset();
        m_appearance.reset();
        m_todos.reset();
        m_draft.reset();
        m_store.reset();
        m_env.reset();
    }

    // A new root view, shown and active; where the keyboard goes is the caller's choice.
    OverlayView& makeView(const OverlayStart& start) {
        m_view = std::make_unique<OverlayView>(start, context());
        m_view->resize(520, 640);
        m_view->show();
        m_view->activateWindow();
        return *m_view;
    }

    OverlayContext context() {
        return {m_env->defaults(), m_env->clock(), m_env->center(), *m_store,      *m_draft,     *m_todos,
                *m_sound,          m_panel,        m_env->scheme(), *m_appearance, m_env->keys()};
    }

    QTextEdit* editor() const {
        return qobject_cast<QTextEdit*>(m_view->notesSurface()->editorHost()->editorWidget());
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<DraftController> m_draft;
    std::unique_ptr<TodoStore> m_todos;
    SilentSoundPlayer m_soundPlayer;
    std::unique_ptr<Sound> m_sound;
    std::unique_ptr<OverlayAppearance> m_appearance;
    FakeOverlayPanel m_panel;
    std::unique_ptr<OverlayView> m_view;
};

#pragma once

#include "FakeHotkeyBackend.h"
#include "FakePasteboard.h"
#include "FakeWindowSystem.h"
#include "TestEnvironment.h"

#include "App/AppServices.h"
#include "Platform/StorageNotices.h"

#include <QList>
#include <QPlainTextEdit>

#include <functional>

// The application's services over a test environment, a fake window manager and fake global
// shortcuts, with a presenter whose root views are plain editors recording how they were asked for.
// Create it after the TestEnvironment and destroy it before.
class OverlayTestRig {
public:
    explicit OverlayTestRig(TestEnvironment& env)
        : platform{env.defaults(), env.clock(),        env.center(),      windowSystem, hotkeyBackend,
                   soundPlayer,    env.folderPicker(), env.fileManager(), pasteboard,   notifier,
                   focusedField,   storageNotices,     env.keys()},
          services(platform), store(&services.notes), draft(&services.draft), controller(&services.window),
          presenter(&services.presenter) {
        presenter->setRootViewFactory([this](const OverlayRequest& start) {
            starts.append(start);
            return std::make_unique<QPlainTextEdit>();
        });
    }

    QPlainTextEdit* editor() const { return qobject_cast<QPlainTextEdit*>(controller->rootView()); }
    // The services, as the composition root hands them to the delegate.
    std::function<AppServices&()> provider() {
        return [this]() -> AppServices& { return services; };
    }

    FakeWindowSystem windowSystem;
    FakeHotkeyBackend hotkeyBackend;
    SilentSoundPlayer soundPlayer;
    FakePasteboard pasteboard;
    FakeNotifier notifier;
    FakeFocusedTextField focusedField;
    StorageNotices storageNotices;
    PlatformSeams platform;
    AppServices services;
    NoteStore* store;
    DraftController* draft;
    OverlayWindowController* controller;
    OverlayPresenter* presenter;
    QList<OverlayRequest> starts;
};

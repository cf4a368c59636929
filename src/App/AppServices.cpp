#include "App/AppServices.h"

#include "Features/Overlay/OverlayView.h"

AppServices::AppServices(const PlatformSeams& seams)
    : platform(seams),
      notes({seams.defaults, seams.center, seams.clock, seams.folderPicker, seams.fileManager}),
      draft({notes, seams.defaults, seams.clock}), todos({seams.clock, {}}), shortcuts(seams.defaults),
      sound(seams.defaults, seams.soundPlayer), appearance(seams.defaults),
      window(
          {seams.defaults, seams.clock, seams.windowSystem, appearance, [this] { notes.autosaveDraft(); }}),
      presenter(window, draft,
                [this](const OverlayRequest& request) -> std::unique_ptr<QWidget> {
                    const OverlayStart start{request.mode, request.previousMode, request.showExplorer};
                    return std::make_unique<OverlayView>(start, overlayContext());
                }),
      hotkeys({shortcuts, seams.hotkeyBackend, seams.center, seams.clock}),
      statusBar(notes, seams.center, presenter) {}

AppServices::~AppServices() = default;

OverlayContext AppServices::overlayContext() {
    return {platform.defaults, platform.clock, platform.center, notes, draft, todos, sound, window,
            appearance};
}

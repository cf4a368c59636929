#include "App/BrimwellApp.h"
#include "App/LaunchTimeline.h"
#include "Platform/AppResources.h"
#include "Platform/EmojiFont.h"
#include "Platform/SessionBus.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    LaunchTimeline::start();
    // Global shortcuts and window states are X11 facilities: under Wayland, run on XWayland.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland" &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Frames go to the X server as plain images rather than through shared memory: before it paints
    // where the last frame went, a shared-memory backing store waits for the server to answer a round
    // trip, so every blink of the caret woke the interface thread twice, and a keystroke on a busy
    // machine waited for the server to be scheduled. The panel's frames are small enough to send.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");

    QApplication app(argc, argv);
    LaunchTimeline::mark("application object made");
    // Each takes tens of milliseconds, more on a busy machine, and neither is needed before the
    // launch is under way: they go on beside it. The emoji family is given to the application's
    // font just before the first window is made.
    SessionBus::connectAhead();
    const std::future<QString> emojiFamily = EmojiFont::chooseAhead();
    QApplication::setOrganizationName(QStringLiteral("Brimwell"));
    QApplication::setApplicationName(QStringLiteral("Brimwell"));
    QApplication::setDesktopFileName(QStringLiteral("brimwell"));
    AppResources::load();
    QApplication::setWindowIcon(AppResources::applicationIcon());

    BrimwellApp brimwell;
    const int exitCode =
        brimwell.run(QApplication::arguments().mid(1), QProcessEnvironment::systemEnvironment());
    if (!brimwell.becameTheInstance()) {
        // A launch that handed over to the running instance, or could not start, has nothing to
        // finish: it leaves now, without waiting for fontconfig or the session bus, which may still
        // be at work on their threads (seconds on a fresh home).
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}

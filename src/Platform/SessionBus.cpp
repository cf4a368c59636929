#include "Platform/SessionBus.h"

#include <QDBusConnection>
#include <QtConcurrent/QtConcurrentRun>

namespace SessionBus {

void connectAhead() {
    // The application waits for the global pool as it ends, so the attempt never outlives it.
    (void)QtConcurrent::run([] { QDBusConnection::sessionBus(); });
}

} // namespace SessionBus

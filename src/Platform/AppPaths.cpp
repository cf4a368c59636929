/*
 * Resolves Brimwell's user folders from Qt's standard locations. Nothing is created or cached:
 * each call resolves the paths anew.
 */
#include "Platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString writable(QStandardPaths::StandardLocation location, const QString& fallbackInHome) {
    const QString path = QStandardPaths::writableLocation(location);
    // When Qt reports no location, the folder is named under home instead, e.g. no Documents
    // location gives "<home>/Documents".
    return path.isEmpty() ? QDir::home().filePath(fallbackInHome) : path;
}
} // namespace

namespace AppPaths {

QString applicationSupportDirectory() {
    return writable(QStandardPaths::GenericDataLocation, QStringLiteral(".local/share"));
}

QString brimwellSupportDirectory() {
    return QDir(applicationSupportDirectory()).filePath(QStringLiteral("Brimwell"));
}

QString documentsDirectory() {
    return writable(QStandardPaths::DocumentsLocation, QStringLiteral("Documents"));
}

QString brimwellDocumentsDirectory() {
    return QDir(documentsDirectory()).filePath(QStringLiteral("Brimwell"));
}

QString desktopDirectory() {
    return writable(QStandardPaths::DesktopLocation, QStringLiteral("Desktop"));
}

QString settingsFilePath() {
    // The config file sits in a Brimwell folder under this location, ".config" under home when Qt
    // reports none.
    const QString config = writable(QStandardPaths::GenericConfigLocation, QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("Brimwell/Brimwell.conf"));
}

} // namespace AppPaths

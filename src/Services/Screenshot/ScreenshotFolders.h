#pragma once

#include "Platform/Timestamp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the folder poll needs of the folders screenshot tools save to: which names look like
// screenshots, whether a file is new enough to be one just taken, and a listing that tells
// "empty" from "unreadable".
namespace ScreenshotFolders {

// How long after it was made a file still counts as a new screenshot.
inline constexpr double newFileWindowSeconds = 5.0;

// Where Linux screenshot tools save, in the order they are looked at: the Pictures folder's
// "Screenshots" (GNOME, KDE), the Pictures folder itself, and the Desktop, as the user's XDG folders
// name them (~/.config/user-dirs.dirs).
QStringList standardFolders();

// The lower-cased name begins with "screen shot" or "screenshot" and ends in ".png", ".jpg" or
// ".jpeg".
bool isScreenshotName(const QString& fileName);

// The file's age is now minus the earlier of its creation time (when the file system keeps a
// valid one) and its modification time; a copied-in old file keeps its old modification time.
// A time in the future counts as new.
bool isNew(std::optional<Timestamp> created, Timestamp modified, Timestamp now);

struct Entry {
    QString name;
    QString path;
    std::optional<Timestamp> created;
    Timestamp modified;
    bool isRegularFile = false; // after following a symbolic link
};

// The screenshot-named entries of the folder, or nothing when it cannot be listed (missing,
// not a folder, no permission). Only names and file status are read: never the contents.
std::optional<QList<Entry>> list(const QString& folder);

struct Listing {
    QString folder;
    std::optional<QList<Entry>> entries; // nothing: missing or unreadable
};
// Each folder's listing, in order. A folder that is another one of the list under a second name
// (a link, or two XDG folders set to the same place) is left out, so that no file is seen twice.
QList<Listing> listAll(const QStringList& folders);

enum class Access {
    missing,   // nothing there, or not a folder: nothing to watch, nothing to ask for
    listable,
    unlistable // a folder that this user may not open
};
Access access(const QString& folder);

} // namespace ScreenshotFolders

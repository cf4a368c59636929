#pragma once

#include "Platform/Timestamp.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the folder watch needs of the folders screenshot tools save to: which names count as
// screenshots there, whether a file is new enough to be one just taken, and a look at a folder that
// tells "empty" from "unreadable" and reads the file status of names not seen before only.
namespace ScreenshotFolders {

// How long after it was made a file still counts as a new screenshot.
inline constexpr double newFileWindowSeconds = 5.0;

// Where Linux screenshot tools save, in the order they are looked at: the Pictures folder's own
// screenshot folder, under each of the names the tools give it ("Screenshots", and in other
// languages "Bildschirmfotos", "Captures d’écran"...), the Pictures folder itself, and the Desktop,
// as the user's XDG folders name them (~/.config/user-dirs.dirs).
QStringList standardFolders();

// A folder that screenshot tools keep for screenshots: its name is one of the names they give it.
// Every new picture in it counts, whatever its name.
bool isScreenshotFolder(const QString& folder);

// The lower-cased name begins with "screen shot" or "screenshot", or is a name the screenshot tools
// give in another language ("Bildschirmfoto vom 2024-05-01 10-00-00.png"), and it ends in ".png",
// ".jpg" or ".jpeg".
bool isScreenshotName(const QString& fileName);

// A picture file's name: not hidden (no leading dot), ending in ".png", ".jpg" or ".jpeg".
bool isPictureName(const QString& fileName);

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

// The file status of one entry of a folder (nothing when it is gone).
std::optional<Entry> entry(const QString& folder, const QString& name);

// Every name in the folder, or nothing when it cannot be listed (missing, not a folder, no
// permission).
std::optional<QSet<QString>> names(const QString& folder);

// What a look at a folder found.
struct Look {
    QString folder;
    // Every name in the folder now; nothing when it cannot be listed (missing, not a folder, no
    // permission).
    std::optional<QSet<QString>> names;
    // The names not among those known before that may be screenshots, with their file status.
    QList<Entry> fresh;
};

// Lists the folder and reads the file status of the names that count there and are not among the
// known ones; a name seen before is not looked at again. Never reads a file's contents.
Look look(const QString& folder, const QSet<QString>& known);

// The folders of the list that are another folder of the list under a second name (a link, or two
// XDG folders set to the same place) are left out, so that no file is seen twice.
QStringList distinct(const QStringList& folders);

enum class Access {
    missing, // nothing there, or not a folder: nothing to watch, nothing to ask for
    listable,
    unlistable // a folder that this user may not open
};
Access access(const QString& folder);

} // namespace ScreenshotFolders

#pragma once

#include "Platform/Timestamp.h"

#include <QList>
#include <QString>

#include <optional>

// What the Desktop poll needs of the Desktop folder: which names look like screenshots, whether
// a file is new enough to be one just taken, and a listing that tells "empty" from "unreadable".
namespace DesktopScreenshots {

// How long after it was made a file still counts as a new screenshot.
inline constexpr double newFileWindowSeconds = 5.0;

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

// Whether the folder can be listed at all.
bool canList(const QString& folder);

} // namespace DesktopScreenshots

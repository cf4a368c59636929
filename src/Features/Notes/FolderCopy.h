#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// The file work of the notes-folder change and the backup export. Plain functions over paths, safe
// to run on a worker thread.
namespace FolderCopy {

// Whether both paths name the same existing folder (same device and inode), whatever their
// spelling: trailing slashes, "..", symbolic links.
bool isSameFolder(const QString& a, const QString& b);
// Whether path is folder itself or lies somewhere inside it.
bool isSameOrInside(const QString& path, const QString& folder);

// What a copy did.
struct Outcome {
    bool copied = false; // every file and folder to copy is at the destination
    QStringList skipped; // what was left out, as paths inside the source, in the order met
};

// Copies the entries directly inside source into destination (created when missing), skipping
// hidden entries and the names in skipNames. Only regular files and folders are copied, a link as
// what it links to; anything else (a FIFO, a socket, a device, a dangling link, a link back into a
// folder being copied) is never opened, and is left out and named in skipped. Folders are copied
// with everything inside them, hidden files included, never descending into the destination itself.
//
// Each entry is first copied whole beside its place under a hidden name, every file's bytes and
// every folder synced to the disk. Only when all of them are do they take their places, an entry
// that exists at the destination being replaced in one exchange and then removed. Stops at the
// first failure, and as soon as *stop is set: then every entry the destination held stays as it
// was, the entries new to it that were copied whole stay, and no hidden copy is left behind.
Outcome copyContents(const QString& source, const QString& destination, const QStringList& skipNames = {},
                     const std::atomic_bool* stop = nullptr);

// Renames the item at path to "<name>.<label>-<yyyyMMdd-HHmmss>" (with "-2", "-3"... when taken).
// Returns false when the item exists and could not be renamed.
bool setAsideIfPresent(const QString& path, const QString& label, const QDateTime& now);

} // namespace FolderCopy

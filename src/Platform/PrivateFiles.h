#pragma once

#include <QString>

#include <sys/types.h>

// Brimwell's files hold the user's notes, tasks, clipboard and settings: they are the user's
// alone. Files are written 0600 and the folders Brimwell creates 0700; a file whose mode someone
// chose (anything but the usual defaults 0644, 0664 and 0666) keeps it.
namespace PrivateFiles {

inline constexpr mode_t fileMode = 0600;
inline constexpr mode_t folderMode = 0700;

// Creates the folder and any missing parents, each new one 0700; an existing folder is left as
// it is. False when the folder is not there afterwards.
bool makeFolder(const QString& path);

// An existing folder of Brimwell's own (under its Documents or data folder) that is about to hold
// its files loses its group and other permissions, as do the folders between it and that root; a
// folder elsewhere (a chosen notes folder) is left as it is. No permission is ever added: a folder
// the user made read-only stays read-only.
void tightenOwnFolder(const QString& path);

// The mode a file about to be (re)written at path gets: the old file's, less its group and other
// bits when it has the mode of a file nobody chose (0644, 0664, 0666); 0600 for a new file.
mode_t modeForWriting(const QString& path);
// What a file written in place of the one at path (after following links) keeps of it: its owner
// (where this process may give it) and its group, and its mode as modeForWriting() says, on the
// open file fd. The group and other bits go when the group cannot be kept, so a file shared with
// one group is never opened to another.
void keepOwnership(int fd, const QString& path);

// What stands at a path that Brimwell is about to read.
enum class Kind {
    missing,      // nothing
    regular,      // a regular file, after following links, within the size cap
    special,      // a folder, FIFO, socket, device, or a link to one, or links that go round
    tooLarge,     // a regular file larger than the cap
    danglingLink, // a link whose end is not there (not made yet, or on a drive not mounted)
};
Kind inspect(const QString& path, qint64 maximumSize);
// A sentence naming what was found, for logs and notices ("is not a regular file").
QString describe(Kind kind, qint64 maximumSize);

} // namespace PrivateFiles

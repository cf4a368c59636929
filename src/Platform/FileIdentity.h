#pragma once

#include <QString>

#include <optional>

struct stat;

// One version of a file, told from another without reading it: which file it is (device and inode),
// its size and when its contents last changed, to the nanosecond. Brimwell replaces a file with a
// new one at each write, so each of its writes has an identity of its own; another program that
// writes in place changes the size or the time.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;

    // The regular file at path, after following links; nothing when there is none.
    static std::optional<FileIdentity> of(const QString& path);
    static FileIdentity of(const struct stat& info);

    // Whether this version's contents changed later than other's.
    bool isNewerThan(const FileIdentity& other) const { return modifiedNs > other.modifiedNs; }
};

#include "Features/Notes/FolderCopy.h"

#include "Platform/AtomicFileWrite.h"
#include "Platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

bool exists(const QFileInfo& info) {
    return info.exists() || info.isSymLink();
}

bool removeItem(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// A hidden name beside path, free at the time: where a replacement is built, or an entry it
// replaces waits to be removed. Hidden, so that a copy cut short by a crash is never copied on.
QString freeNameBeside(const QString& path, const char* purpose) {
    const QFileInfo info(path);
    for (;;) {
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' +
                             QLatin1String(purpose) + u'-' +
                             QString::number(QRandomGenerator::global()->generate64(), 36);
        if (!exists(QFileInfo(name)))
            return name;
    }
}

// fsync of a folder, so that what was made or renamed in it lasts: 0, or the errno. A file system
// that cannot sync a folder (EINVAL) keeps its entries its own way.
int syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            error = errno == EINVAL ? 0 : errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system without the flag: checked just before a plain rename.
    if (exists(QFileInfo(to))) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

// Two entries change places at once. Where the file system cannot do that, in two renames: the
// one moved aside first is moved back if the second fails, so neither is ever lost.
bool exchange(const QString& a, const QString& b) {
    const QByteArray first = QFile::encodeName(a);
    const QByteArray second = QFile::encodeName(b);
    if (::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    const QString aside = freeNameBeside(b, "aside");
    if (!renameNoReplace(b, aside))
        return false;
    if (!renameNoReplace(a, b)) {
        const int error = errno;
        ::rename(QFile::encodeName(aside).constData(), second.constData());
        errno = error;
        return false;
    }
    if (!renameNoReplace(aside, a)) {
        // The old entry stays at its hidden name; the caller removes what is at a, which is gone.
        qCWarning(lcStorage) << "Left" << b << "as it was before at" << aside;
    }
    return true;
}

// An entry of the destination copied whole under a hidden name beside its place, which it takes
// only when every entry is copied.
struct Staged {
    QString built;         // the copy, under its hidden name; after it took its place, what it replaced
    QString target;        // its place
    bool replaced = false; // it took the place of an entry that was there
    bool placed = false;
};

constexpr size_t kChunkSize = size_t(1) << 20;

enum class Result { copied, skipped, failed, stopped };

// One copy: where it stops, and what it leaves out.
struct Copy {
    const std::atomic_bool* stop = nullptr;
    QString destinationPath; // where each entry ends up, named to the write faults of tests
    std::optional<Identity> destination;
    std::vector<Identity> folders; // the folders being copied, outermost first
    QStringList skipped;

    bool stopped() const { return stop && stop->load(); }

    Result skip(const QString& name, const char* why) {
        qCWarning(lcStorage) << "Not copying" << name << "-" << why;
        skipped.append(name);
        return Result::skipped;
    }

    // name: the entry's path inside the source, for the user.
    Result item(const QString& source, const QString& target, const QString& name) {
        if (stopped())
            return Result::stopped;
        const QByteArray native = QFile::encodeName(source);
        struct stat info {};
        // What a link leads to; nothing at its end is a dangling link.
        if (::stat(native.constData(), &info) != 0)
            return skip(name, "it leads nowhere");
        if (S_ISDIR(info.st_mode))
            return folder(source, target, name, Identity{info.st_dev, info.st_ino});
        if (S_ISREG(info.st_mode))
            return file(source, target, name);
        return skip(name, "it is not a file or a folder");
    }

    Result folder(const QString& source, const QString& target, const QString& name, Identity identity) {
        // Never copy the destination into itself, nor a folder into itself through a link.
        if (destination && identity == *destination)
            return Result::copied;
        if (std::find(folders.cbegin(), folders.cend(), identity) != folders.cend())
            return skip(name, "it links back to a folder being copied");
        const QFileInfo info(source);
        if (!info.isReadable() || !info.isExecutable()) {
            qCWarning(lcStorage) << "Cannot list" << source;
            return Result::failed;
        }
        if (!QDir().mkpath(target))
            return Result::failed;
        folders.push_back(identity);
        const QStringList entries = QDir(source).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        Result result = Result::copied;
        for (const QString& entry : entries) {
            const Result inner =
                item(QDir(source).filePath(entry), QDir(target).filePath(entry), name + u'/' + entry);
            if (inner == Result::failed || inner == Result::stopped) {
                result = inner;
                break;
            }
        }
        folders.pop_back();
        // Its entries last once the folder is on disk.
        if (result == Result::copied) {
            if (const int error = syncFolder(target)) {
                qCWarning(lcStorage) << "Cannot write" << target << ":" << qt_error_string(error);
                return Result::failed;
            }
        }
        return result;
    }

    Result file(const QString& source, const QString& target, const QString& name) {
        // Opened without blocking and checked again on the open file: what was looked at may have
        // been replaced by a FIFO meanwhile, which a plain open would wait on for good.
        const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (in < 0) {
            qCWarning(lcStorage) << "Cannot read" << source << ":" << qt_error_string(errno);
            return Result::failed;
        }
        struct stat info {};
        if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(in);
            return skip(name, "it is not a file or a folder");
        }
        const QByteArray targetName = QFile::encodeName(target);
        const int out = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                               info.st_mode & 0777);
        if (out < 0) {
            qCWarning(lcStorage) << "Cannot write" << target << ":" << qt_error_string(errno);
            ::close(in);
            return Result::failed;
        }
        const QString shown = QDir(destinationPath).filePath(name);
        Result result = transfer(in, out, source, target, shown);
        // Every byte on the disk before the copy may take the place of anything.
        if (result == Result::copied) {
            int error = AtomicFileWrite::injectedError(AtomicFileWrite::Step::Sync, shown);
            if (!error && ::fsync(out) != 0)
                error = errno;
            if (error) {
                qCWarning(lcStorage) << "Cannot write" << target << ":" << qt_error_string(error);
                result = Result::failed;
            }
        }
        ::close(in);
        if (::close(out) != 0 && result == Result::copied) {
            ::unlink(targetName.constData());
            return Result::failed;
        }
        if (result != Result::copied)
            ::unlink(targetName.constData());
        return result;
    }

    // The bytes of in into out, a piece at a time, so a large file never holds up a stop.
    // shown: where the file ends up.
    Result transfer(int in, int out, const QString& source, const QString& target, const QString& shown) {
        std::vector<char> buffer(kChunkSize);
        bool wroteAny = false;
        for (;;) {
            if (stopped())
                return Result::stopped;
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                qCWarning(lcStorage) << "Cannot read" << source << ":" << qt_error_string(errno);
                return Result::failed;
            }
            if (got == 0)
                return Result::copied;
            for (ssize_t done = 0; done < got;) {
                const int injected = AtomicFileWrite::injectedError(
                    wroteAny ? AtomicFileWrite::Step::LaterWrite : AtomicFileWrite::Step::FirstWrite, shown);
                const ssize_t put = injected ? (errno = injected, -1)
                                             : ::write(out, buffer.data() + done, size_t(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0) {
                    qCWarning(lcStorage)
                        << "Cannot write" << target << ":" << qt_error_string(put < 0 ? errno : ENOSPC);
                    return Result::failed;
                }
                wroteAny = true;
                done += put;
            }
        }
    }
};

// Each copy takes its place; what stood there goes. When one cannot, those that replaced an entry
// give its place back, and what is left of the copies is removed.
bool putInPlace(std::vector<Staged>& staged) {
    bool failed = false;
    for (Staged& entry : staged) {
        int error = AtomicFileWrite::injectedError(AtomicFileWrite::Step::Replace, entry.target);
        if (!error) {
            if (renameNoReplace(entry.built, entry.target)) {
                entry.placed = true;
            } else if (errno == EEXIST && exchange(entry.built, entry.target)) {
                entry.placed = entry.replaced = true;
            } else {
                error = errno;
            }
        }
        if (error) {
            qCWarning(lcStorage) << "Cannot replace" << entry.target << ":" << qt_error_string(error);
            failed = true;
            break;
        }
    }
    if (failed) {
        for (Staged& entry : staged) {
            if (entry.replaced && !exchange(entry.built, entry.target)) {
                qCWarning(lcStorage) << "Left" << entry.target << "as it was before at" << entry.built;
                continue;
            }
            if (!entry.placed || entry.replaced)
                removeItem(entry.built);
        }
        return false;
    }
    for (const Staged& entry : staged) {
        if (entry.replaced && !removeItem(entry.built))
            qCWarning(lcStorage) << "Cannot remove" << entry.built << "- what" << entry.target << "replaced";
    }
    return true;
}

// After a copy that failed or was stopped: the entries copied whole that have no entry of the
// destination to replace stay; every other copy is removed.
void keepWhatIsNew(const std::vector<Staged>& staged) {
    for (const Staged& entry : staged) {
        if (!renameNoReplace(entry.built, entry.target))
            removeItem(entry.built);
    }
}

} // namespace

namespace FolderCopy {

bool isSameFolder(const QString& a, const QString& b) {
    const auto first = identityOf(a);
    return first && first == identityOf(b);
}

bool isSameOrInside(const QString& path, const QString& folder) {
    const auto folderIdentity = identityOf(folder);
    if (!folderIdentity)
        return false;
    // Walk up from the deepest part of path that exists, with every symbolic link resolved.
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath())
        existing = QFileInfo(existing).absolutePath();
    QString current = QFileInfo(existing).canonicalFilePath();
    while (!current.isEmpty()) {
        if (identityOf(current) == folderIdentity)
            return true;
        if (current == QDir::rootPath())
            break;
        current = QFileInfo(current).absolutePath();
    }
    return false;
}

Outcome copyContents(const QString& source, const QString& destination, const QStringList& skipNames,
                     const std::atomic_bool* stop) {
    QDir().mkpath(destination);
    const QFileInfo sourceInfo(source);
    const std::optional<Identity> sourceIdentity = identityOf(source);
    if (!sourceIdentity || !sourceInfo.isDir() || !sourceInfo.isReadable() || !sourceInfo.isExecutable()) {
        qCWarning(lcStorage) << "Cannot list" << source;
        return {};
    }
    Copy copy;
    copy.stop = stop;
    copy.destinationPath = destination;
    copy.destination = identityOf(destination);
    copy.folders.push_back(*sourceIdentity);
    const QStringList entries =
        QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // Each entry is copied whole beside its place first; what the destination holds is replaced
    // only once all of them are, so a copy that fails or is stopped leaves it as it was.
    std::vector<Staged> staged;
    bool complete = true;
    for (const QString& entry : entries) {
        if (skipNames.contains(entry))
            continue;
        if (copy.stopped()) {
            complete = false;
            break;
        }
        const QString target = QDir(destination).filePath(entry);
        const QString built = freeNameBeside(target, "copying");
        const Result result = copy.item(QDir(source).filePath(entry), built, entry);
        if (result == Result::failed || result == Result::stopped) {
            if (result == Result::failed)
                qCWarning(lcStorage) << "Cannot copy" << QDir(source).filePath(entry) << "to" << target;
            removeItem(built);
            complete = false;
            break;
        }
        // Nothing is made for an entry left out, nor for the destination met inside the source.
        if (exists(QFileInfo(built)))
            staged.push_back({built, target});
    }
    if (complete)
        complete = putInPlace(staged);
    else
        keepWhatIsNew(staged);
    if (const int error = syncFolder(destination); error && complete) {
        qCWarning(lcStorage) << "Cannot write" << destination << ":" << qt_error_string(error);
        complete = false;
    }
    return {complete, copy.skipped};
}

bool setAsideIfPresent(const QString& path, const QString& label, const QDateTime& now) {
    if (!exists(QFileInfo(path)))
        return true;
    const QString keptAt = JsonFile::setAside(path, label, now);
    if (keptAt.isEmpty())
        return false;
    qCInfo(lcStorage) << "Kept" << path << "as" << keptAt;
    return true;
}

} // namespace FolderCopy

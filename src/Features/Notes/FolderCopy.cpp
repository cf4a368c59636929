#include "Features/Notes/FolderCopy.h"

#include "Platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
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

constexpr size_t kChunkSize = size_t(1) << 20;

enum class Result { copied, skipped, failed, stopped };

// One copy: where it stops, and what it leaves out.
struct Copy {
    const std::atomic_bool* stop = nullptr;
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
        const Result result = transfer(in, out, source, target);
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
    Result transfer(int in, int out, const QString& source, const QString& target) {
        std::vector<char> buffer(kChunkSize);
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
                const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0) {
                    qCWarning(lcStorage)
                        << "Cannot write" << target << ":" << qt_error_string(put < 0 ? errno : ENOSPC);
                    return Result::failed;
                }
                done += put;
            }
        }
    }
};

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
    copy.destination = identityOf(destination);
    copy.folders.push_back(*sourceIdentity);
    const QStringList entries =
        QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (skipNames.contains(entry))
            continue;
        if (copy.stopped())
            return {false, copy.skipped};
        const QString target = QDir(destination).filePath(entry);
        if (exists(QFileInfo(target)) && !removeItem(target)) {
            qCWarning(lcStorage) << "Cannot replace" << target;
            return {false, copy.skipped};
        }
        const Result result = copy.item(QDir(source).filePath(entry), target, entry);
        if (result == Result::failed || result == Result::stopped) {
            if (result == Result::failed)
                qCWarning(lcStorage) << "Cannot copy" << QDir(source).filePath(entry) << "to" << target;
            return {false, copy.skipped};
        }
    }
    return {true, copy.skipped};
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

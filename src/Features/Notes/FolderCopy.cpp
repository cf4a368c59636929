#include "Features/Notes/FolderCopy.h"

#include "Platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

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

bool copySymLink(const QString& source, const QString& target) {
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(source).constData(), buffer.data(), buffer.size());
    if (length < 0 || length >= buffer.size())
        return false;
    buffer.truncate(length);
    return ::symlink(buffer.constData(), QFile::encodeName(target).constData()) == 0;
}

bool copyItem(const QFileInfo& source, const QString& target, const std::optional<Identity>& destination);

bool copyFolder(const QString& source, const QString& target, const std::optional<Identity>& destination) {
    if (!QDir().mkpath(target))
        return false;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!copyItem(entry, QDir(target).filePath(entry.fileName()), destination))
            return false;
    }
    return true;
}

bool copyItem(const QFileInfo& source, const QString& target, const std::optional<Identity>& destination) {
    if (source.isSymLink())
        return copySymLink(source.filePath(), target);
    if (source.isDir()) {
        // Never copy the destination into itself.
        if (destination && identityOf(source.filePath()) == destination)
            return true;
        return copyFolder(source.filePath(), target, destination);
    }
    return QFile::copy(source.filePath(), target);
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

bool copyContents(const QString& source, const QString& destination, const QStringList& skipNames) {
    QDir().mkpath(destination);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir() || !sourceInfo.isReadable() || !sourceInfo.isExecutable()) {
        qCWarning(lcStorage) << "Cannot list" << source;
        return false;
    }
    const auto destinationIdentity = identityOf(destination);
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (skipNames.contains(entry.fileName()))
            continue;
        const QString target = QDir(destination).filePath(entry.fileName());
        if (exists(QFileInfo(target)) && !removeItem(target)) {
            qCWarning(lcStorage) << "Cannot replace" << target;
            return false;
        }
        if (!copyItem(entry, target, destinationIdentity)) {
            qCWarning(lcStorage) << "Cannot copy" << entry.filePath() << "to" << target;
            return false;
        }
    }
    return true;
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

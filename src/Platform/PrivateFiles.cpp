/*
 * Makes the POSIX calls behind the private-file rules. They create folders 0700 one level at a
 * time, strip group and other bits from folders under the application's own roots, set the mode,
 * owner and group of a rewritten file, and classify what stands at a path. Each works on the
 * encoded native path.
 */
#include "Platform/PrivateFiles.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

bool makeFolder(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    // Parents are made first by recursion, which ends at the root because its path is itself.
    // EEXIST is accepted for a folder made meanwhile; the final isDir rejects a file standing in
    // its place.
    if (parent != absolute && !makeFolder(parent))
        return false;
    const QByteArray native = QFile::encodeName(absolute);
    if (::mkdir(native.constData(), folderMode) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(absolute).isDir();
}

void tightenOwnFolder(const QString& path) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString& root :
         {AppPaths::brimwellDocumentsDirectory(), AppPaths::brimwellSupportDirectory()}) {
        const QString top = QDir::cleanPath(root);
        // The comparison adds a slash, so a sibling whose name merely begins with the root's name
        // is not taken as inside it.
        if (folder != top && !folder.startsWith(top + u'/'))
            continue;
        for (QString at = folder;; at = QFileInfo(at).path()) {
            const QByteArray native = QFile::encodeName(at);
            struct stat info = {};
            // lstat does not follow links. Only folders owned by this user that grant any group or
            // other bit are changed. 07700 keeps the owner and special bits, so 0755 becomes 0700.
            if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
                info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
                ::chmod(native.constData(), info.st_mode & 07700);
            if (at == top)
                break;
        }
        return;
    }
}

mode_t modeForWriting(const QString& path) {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return fileMode;
    const mode_t current = info.st_mode & 07777;
    switch (current) {
    case 0644:
    case 0664:
    case 0666:
        return fileMode; // what a file gets when nobody chose: Brimwell's older files
    default:
        return current;
    }
}

void keepOwnership(int fd, const QString& path) {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    mode_t mode = modeForWriting(path);
    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        return;
    // Only root may hand a file to another owner; uid -1 leaves the owner as it is. When the
    // differing group cannot be set, group and other bits go, so 0640 becomes 0600.
    const bool owner = ::geteuid() == 0 && made.st_uid != info.st_uid;
    if ((owner || made.st_gid != info.st_gid) &&
        ::fchown(fd, owner ? info.st_uid : uid_t(-1), info.st_gid) != 0 && made.st_gid != info.st_gid)
        mode &= ~mode_t(077);
    ::fchmod(fd, mode);
}

Kind inspect(const QString& path, qint64 maximumSize) {
    const QByteArray native = QFile::encodeName(path);
    struct stat link = {};
    if (::lstat(native.constData(), &link) != 0)
        return Kind::missing;
    struct stat target = {};
    if (::stat(native.constData(), &target) != 0)
        return S_ISLNK(link.st_mode) && errno == ENOENT ? Kind::danglingLink : Kind::special;
    if (!S_ISREG(target.st_mode))
        return Kind::special;
    return qint64(target.st_size) > maximumSize ? Kind::tooLarge : Kind::regular;
}

QString describe(Kind kind, qint64 maximumSize) {
    switch (kind) {
    case Kind::missing:
        return QStringLiteral("is missing");
    case Kind::regular:
        return QStringLiteral("is a regular file");
    case Kind::special:
        return QStringLiteral("is not a regular file");
    case Kind::danglingLink:
        return QStringLiteral("is a link to a file that is not there");
    case Kind::tooLarge:
        return QStringLiteral("is larger than %1").arg(QLocale::c().formattedDataSize(maximumSize));
    }
    return {};
}

} // namespace PrivateFiles

#include "Services/Screenshot/ScreenshotFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <dirent.h>

#include <cerrno>
#include <memory>

namespace ScreenshotFolders {

QStringList standardFolders() {
    const auto location = [](QStandardPaths::StandardLocation which, const QString& inHome) {
        const QString path = QStandardPaths::writableLocation(which);
        return QDir::cleanPath(path.isEmpty() ? QDir::home().filePath(inHome) : path);
    };
    const QString pictures = location(QStandardPaths::PicturesLocation, QStringLiteral("Pictures"));
    QStringList folders;
    for (const QString& folder : {QDir(pictures).filePath(QStringLiteral("Screenshots")), pictures,
                                  location(QStandardPaths::DesktopLocation, QStringLiteral("Desktop"))}) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

bool isScreenshotName(const QString& fileName) {
    const QString lower = fileName.toLower();
    const bool prefix =
        lower.startsWith(QLatin1String("screen shot")) || lower.startsWith(QLatin1String("screenshot"));
    const bool suffix = lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg")) ||
                        lower.endsWith(QLatin1String(".jpeg"));
    return prefix && suffix;
}

bool isNew(std::optional<Timestamp> created, Timestamp modified, Timestamp now) {
    Timestamp made = modified;
    if (created && *created < made)
        made = *created;
    return now.secondsSince(made) < newFileWindowSeconds;
}

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The names in the folder, or nothing when it cannot be opened or read to the end.
std::optional<QStringList> readNames(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(encoded.constData()));
    if (!dir)
        return std::nullopt;
    QStringList names;
    errno = 0;
    while (dirent* entry = readdir(dir.get())) {
        names.append(QFile::decodeName(entry->d_name));
        errno = 0;
    }
    if (errno != 0)
        return std::nullopt;
    return names;
}

} // namespace

std::optional<QList<Entry>> list(const QString& folder) {
    const std::optional<QStringList> names = readNames(folder);
    if (!names)
        return std::nullopt;
    QList<Entry> entries;
    for (const QString& name : *names) {
        if (!isScreenshotName(name))
            continue;
        Entry entry;
        entry.name = name;
        entry.path = folder + QLatin1Char('/') + name;
        const QFileInfo info(entry.path);
        entry.isRegularFile = info.isFile();
        if (!entry.isRegularFile) {
            entries.append(entry); // seen, never read
            continue;
        }
        const QDateTime birth = info.birthTime();
        if (birth.isValid())
            entry.created = Timestamp::fromDateTime(birth);
        entry.modified = Timestamp::fromDateTime(info.lastModified());
        entries.append(entry);
    }
    return entries;
}

QList<Listing> listAll(const QStringList& folders) {
    QList<Listing> listings;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty()) {
            if (seen.contains(canonical))
                continue;
            seen.insert(canonical);
        }
        listings.append({folder, list(folder)});
    }
    return listings;
}

Access access(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(encoded.constData()));
    if (dir)
        return Access::listable;
    return errno == ENOENT || errno == ENOTDIR ? Access::missing : Access::unlistable;
}

} // namespace ScreenshotFolders

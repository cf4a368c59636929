/*
 * Filters and lists the Desktop folder for screenshots. Listing goes through opendir and readdir,
 * so a folder that cannot be opened or read to the end gives nothing rather than an empty list.
 * list then keeps only screenshot-named entries and reads times through QFileInfo for regular
 * files alone.
 */
#include "Services/Screenshot/DesktopScreenshots.h"

#include <QFileInfo>

#include <dirent.h>

#include <memory>

namespace DesktopScreenshots {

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
    // The earlier time wins: a file created 10 s ago but modified 1 s ago is 10 s old, past the 5
    // s window, so it is not new.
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
    // readdir returns null both at the end and on error, so errno is cleared before each call and
    // only a nonzero errno after the loop marks a failed read.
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
        // Other entries are kept with no times read, so created stays empty and modified keeps its
        // default.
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

bool canList(const QString& folder) {
    return readNames(folder).has_value();
}

} // namespace DesktopScreenshots

/*
 * Decides which folders and names count as screenshots and lists folders for the watch. Names are
 * compared after NFC composition and lower-casing, against the English prefixes and the localised
 * file patterns. Those patterns are folded once on first use and matched by a small '*' wildcard
 * matcher. Listings use opendir and readdir directly, so a failed open or read yields nothing,
 * unlike an empty folder. look joins a listing with status reads of unknown names, using
 * isPictureName inside a screenshot folder and isScreenshotName elsewhere.
 */
#include "Services/Screenshot/ScreenshotFolders.h"

#include "Services/Screenshot/LocalisedScreenshotNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <dirent.h>

#include <cerrno>
#include <memory>

namespace ScreenshotFolders {

namespace {

// A name as it is compared: composed and lower-cased.
QString folded(QStringView name) {
    // Composing first makes a decomposed and a precomposed accented letter fold to the same text.
    return name.toString().normalized(QString::NormalizationForm_C).toLower();
}

// Whether the whole text matches the pattern, where '*' stands for any run of characters.
bool matches(QStringView pattern, QStringView text) {
    qsizetype p = 0;
    qsizetype t = 0;
    // star is the last '*' seen and resume the text position it has absorbed up to. On a mismatch
    // the star absorbs one more character and matching restarts just after it.
    qsizetype star = -1;
    qsizetype resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star >= 0) {
            // Example: with "a*c" against "abbc", 'c' fails at 1 and at 2, then resume moves to 3,
            // 'c' matches and p reaches the end, so the result is true.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "shot*" accepts "shot".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

const QList<QString>& foldedFilePatterns() {
    // Built once on the first call; the language guards this initialization, so a worker thread
    // may be the first caller.
    static const QList<QString> patterns = [] {
        QList<QString> all;
        for (const QStringView pattern : LocalisedScreenshotNames::filePatterns())
            all.append(folded(pattern));
        return all;
    }();
    return patterns;
}

bool hasPictureExtension(const QString& lower) {
    return lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg")) ||
           lower.endsWith(QLatin1String(".jpeg"));
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

std::optional<QSet<QString>> names(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(encoded.constData()));
    if (!dir)
        return std::nullopt;
    QSet<QString> names;
    errno = 0;
    while (dirent* entry = readdir(dir.get())) {
        const char* name = entry->d_name;
        // Skips "." and "..", clearing errno as after any other entry.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            errno = 0;
            continue;
        }
        names.insert(QFile::decodeName(name));
        errno = 0;
    }
    // readdir returns null at the end and on error alike, so only a nonzero errno here marks a
    // failed read.
    if (errno != 0)
        return std::nullopt;
    return names;
}

QStringList standardFolders() {
    const auto location = [](QStandardPaths::StandardLocation which, const QString& inHome) {
        const QString path = QStandardPaths::writableLocation(which);
        return QDir::cleanPath(path.isEmpty() ? QDir::home().filePath(inHome) : path);
    };
    const QString pictures = location(QStandardPaths::PicturesLocation, QStringLiteral("Pictures"));
    QStringList folders;
    // English first: most desktops make that one.
    folders.append(QDir(pictures).filePath(QStringLiteral("Screenshots")));
    for (const QStringView name : LocalisedScreenshotNames::folderNames())
        folders.append(QDir(pictures).filePath(name.toString()));
    folders.append(pictures);
    folders.append(location(QStandardPaths::DesktopLocation, QStringLiteral("Desktop")));
    // Only identical strings are removed, such as a Desktop set to the Pictures folder; other
    // aliases are left to distinct.
    folders.removeDuplicates();
    return folders;
}

bool isScreenshotFolder(const QString& folder) {
    const QString name = QFileInfo(folder).fileName();
    // The English name matches case-sensitively, and the localised ones after composition only,
    // with no lower-casing.
    if (name == u"Screenshots")
        return true;
    const QString composed = name.normalized(QString::NormalizationForm_C);
    const QList<QStringView>& names = LocalisedScreenshotNames::folderNames();
    return std::any_of(names.cbegin(), names.cend(), [&](QStringView each) { return each == composed; });
}

bool isScreenshotName(const QString& fileName) {
    // Hidden names are rejected before folding, whatever they end in.
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    const QString lower = folded(fileName);
    if (!hasPictureExtension(lower))
        return false;
    // The English prefixes are checked here because the localised patterns leave them out.
    if (lower.startsWith(QLatin1String("screen shot")) || lower.startsWith(QLatin1String("screenshot")))
        return true;
    const QList<QString>& patterns = foldedFilePatterns();
    return std::any_of(patterns.cbegin(), patterns.cend(),
                       [&](const QString& pattern) { return matches(pattern, lower); });
}

bool isPictureName(const QString& fileName) {
    return !fileName.startsWith(QLatin1Char('.')) && hasPictureExtension(fileName.toLower());
}

bool isNew(std::optional<Timestamp> created, Timestamp modified, Timestamp now) {
    Timestamp made = modified;
    if (created && *created < made)
        made = *created;
    return now.secondsSince(made) < newFileWindowSeconds;
}

std::optional<Entry> entry(const QString& folder, const QString& name) {
    Entry entry;
    entry.name = name;
    entry.path = folder + QLatin1Char('/') + name;
    const QFileInfo info(entry.path);
    // A name listed moments ago may be gone by now, which gives nothing.
    if (!info.exists())
        return std::nullopt;
    entry.isRegularFile = info.isFile();
    if (!entry.isRegularFile)
        return entry; // seen, never read
    const QDateTime birth = info.birthTime();
    if (birth.isValid())
        entry.created = Timestamp::fromDateTime(birth);
    entry.modified = Timestamp::fromDateTime(info.lastModified());
    return entry;
}

Look look(const QString& folder, const QSet<QString>& known) {
    Look result{folder, names(folder), {}};
    if (!result.names)
        return result;
    // Inside a screenshot folder any picture name counts; elsewhere the name itself must look like
    // a screenshot.
    const auto counts = isScreenshotFolder(folder) ? &isPictureName : &isScreenshotName;
    for (const QString& name : std::as_const(*result.names)) {
        if (known.contains(name) || !counts(name))
            continue;
        if (std::optional<Entry> found = entry(folder, name))
            result.fresh.append(std::move(*found));
    }
    return result;
}

QStringList distinct(const QStringList& folders) {
    QStringList kept;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        // canonicalFilePath is empty for a path that does not exist, so missing folders are always
        // kept. Of two names for one folder, the first in the list stays.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty()) {
            if (seen.contains(canonical))
                continue;
            seen.insert(canonical);
        }
        kept.append(folder);
    }
    return kept;
}

Access access(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(encoded.constData()));
    if (dir)
        return Access::listable;
    // errno still holds opendir's failure here. Any cause other than ENOENT or ENOTDIR, such as no
    // permission, counts as unlistable.
    return errno == ENOENT || errno == ENOTDIR ? Access::missing : Access::unlistable;
}

} // namespace ScreenshotFolders

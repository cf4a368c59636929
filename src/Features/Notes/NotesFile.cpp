#include "Features/Notes/NotesFile.h"

#include "Features/Notes/NotesFileReader.h"
#include "Features/Notes/NotesFormat.h"
#include "Features/Notes/NotesWriter.h"
#include "Platform/Clock.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

NotesFile::NotesFile(QString folderPath, QString mirrorPath, QString fallbackPath)
    : m_file(QDir(folderPath).filePath(fileName()), maximumSize), m_documentsCopyPath(mirrorPath),
      m_mirrorPath(mirrorPath), m_otherPath(std::move(mirrorPath)), m_fallbackPath(std::move(fallbackPath)),
      m_writer(std::make_shared<NotesWriter>()) {
    m_writer->setFallbackPath(m_fallbackPath);
}

void NotesFile::setFolder(const QString& folderPath) {
    m_file.setPath(QDir(folderPath).filePath(fileName()));
    m_mirrorPath = m_documentsCopyPath;
    m_otherPath = m_documentsCopyPath;
}

namespace {

// What a read that gave no bytes means for a load; nothing when it gave them.
std::optional<NotesFile::LoadResult> failedLoad(JsonFile::ReadStatus status) {
    switch (status) {
    case JsonFile::ReadStatus::Missing:
        return NotesFile::LoadResult::Missing;
    case JsonFile::ReadStatus::Unreadable:
        return NotesFile::LoadResult::Unusable;
    case JsonFile::ReadStatus::Read:
        break;
    }
    return std::nullopt;
}

// Whether two files hold the same bytes, compared a piece at a time. Only regular files are
// opened, without waiting: what stands there may have been replaced by a FIFO meanwhile.
bool sameBytes(const QString& a, const QString& b) {
    const auto open = [](const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info = {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd);
            return std::pair<int, qint64>(-1, 0);
        }
        return std::pair<int, qint64>(fd, fd >= 0 ? qint64(info.st_size) : 0);
    };
    const auto [first, firstSize] = open(a);
    const auto [second, secondSize] = open(b);
    bool same = first >= 0 && second >= 0 && firstSize == secondSize;
    constexpr size_t kPiece = size_t(256) << 10;
    std::vector<char> left(same ? kPiece : 0);
    std::vector<char> right(same ? kPiece : 0);
    const auto fill = [](int fd, char* into, size_t size) {
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, into + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        return got;
    };
    while (same) {
        const size_t gotLeft = fill(first, left.data(), kPiece);
        const size_t gotRight = fill(second, right.data(), kPiece);
        same = gotLeft == gotRight && std::memcmp(left.data(), right.data(), gotLeft) == 0;
        if (gotLeft < kPiece)
            break;
    }
    for (int fd : {first, second}) {
        if (fd >= 0)
            ::close(fd);
    }
    return same;
}

// Takes into notes those of theirs that it lacks and theirs' versions of the notes edited later
// there; how many of each.
std::pair<int, int> takeNewer(const QList<Note>& theirs, QList<Note>* notes) {
    QHash<QUuid, qsizetype> index;
    index.reserve(notes->size());
    for (qsizetype i = 0; i < notes->size(); ++i)
        index.insert(notes->at(i).id, i);
    int added = 0;
    int updated = 0;
    for (const Note& note : theirs) {
        const auto at = index.constFind(note.id);
        if (at == index.cend()) {
            index.insert(note.id, notes->size());
            notes->append(note);
            ++added;
        } else if (note.lastEdited() > notes->at(*at).lastEdited()) {
            (*notes)[*at] = note;
            ++updated;
        }
    }
    return {added, updated};
}

} // namespace

void NotesFile::setPurged(QSet<QUuid> ids) {
    m_purged = std::move(ids);
    m_writer->rememberPurged(m_purged);
}

NotesFile::LoadResult NotesFile::load(QList<Note>* notes) {
    m_keepMirrorAside = false;
    m_tookBack = false;
    LoadResult result = loadFile(notes);
    if (result == LoadResult::Loaded && !m_purged.isEmpty()) {
        // Still there: the file could not be written since the bin was emptied.
        const qsizetype dropped =
            notes->removeIf([this](const Note& note) { return m_purged.contains(note.id); });
        if (dropped > 0)
            qCInfo(lcStorage) << m_file.path() << "still held" << dropped
                              << "notes emptied from the recycle bin; they stay out";
    }
    // What the first write may replace: this version, or no file.
    const NotesWriter::KnownVersion known{m_file.path(), m_file.readIdentity()};
    takeBackFromOtherCopy(&result, notes);
    takeBackFromFallback(&result, notes);
    // The writer holds the list from now on, so that another program's change of the file is
    // merged as soon as it is seen, before Brimwell writes anything itself. The first write may
    // replace the version read.
    m_writer->write(QString(), QString(), *notes, NoteListChange::wholeList(), {}, known);
    m_writerHasList = true;
    m_known.reset();
    return result;
}

NotesFile::LoadResult NotesFile::loadFile(QList<Note>* notes) {
    JsonFile::ReadStatus status = JsonFile::ReadStatus::Missing;
    std::optional<NotesFormat::Decoded> read = NotesFileReader::read(m_file, &status);
    if (!read)
        return *failedLoad(status);
    NotesFormat::Decoded decoded = std::move(*read);
    switch (decoded.form) {
    case NotesFormat::Form::Current:
        *notes = std::move(decoded.notes);
        return LoadResult::Loaded;
    case NotesFormat::Form::Legacy:
        // Such notes keep only id, text and creation date here, so keep the original bytes.
        m_file.markPartlyRead(QStringLiteral("Some notes were read without their pins, tags or dates"));
        *notes = std::move(decoded.notes);
        return LoadResult::Loaded;
    case NotesFormat::Form::Partial:
        // Every note that decodes is shown; the original keeps the others.
        m_file.markPartlyRead(decoded.unreadable == 1
                                  ? QStringLiteral("1 note could not be read")
                                  : QStringLiteral("%1 notes could not be read").arg(decoded.unreadable));
        *notes = std::move(decoded.notes);
        return LoadResult::Loaded;
    case NotesFormat::Form::Undecodable:
        m_file.markUndecodable();
        return LoadResult::Unusable;
    }
    return LoadResult::Unusable;
}

void NotesFile::takeBackFromOtherCopy(LoadResult* result, QList<Note>* notes) {
    if (m_otherPath.isEmpty())
        return;
    const bool otherIsMirror = m_otherPath == m_mirrorPath;
    const bool partlyRead = *result == LoadResult::Loaded && m_file.hasUndecodableContent();
    // The usual case: the mirror holds the file's very bytes.
    if (*result == LoadResult::Loaded && !partlyRead && sameBytes(m_file.path(), m_otherPath))
        return;
    const std::optional<FileIdentity> fileVersion = m_file.readIdentity();
    JsonFile other(m_otherPath, maximumSize);
    JsonFile::ReadStatus status = JsonFile::ReadStatus::Missing;
    std::optional<NotesFormat::Decoded> read = NotesFileReader::read(other, &status);
    if (!read || read->form == NotesFormat::Form::Undecodable) {
        // A mirror that does not decode holds what it holds: it is kept before it is written over.
        m_keepMirrorAside = otherIsMirror && read.has_value();
        return;
    }
    QList<Note> theirs = std::move(read->notes);
    if (!m_purged.isEmpty())
        theirs.removeIf([this](const Note& note) { return m_purged.contains(note.id); });
    if (*result != LoadResult::Loaded) {
        if (theirs.isEmpty())
            return;
        *notes = theirs;
        const bool missing = *result == LoadResult::Missing && !m_file.foundUnusable();
        *result = LoadResult::Loaded;
        m_tookBack = true;
        qCWarning(lcStorage) << m_file.path() << (missing ? "is missing" : "could not be read")
                             << "- started from the" << theirs.size() << "notes of" << m_otherPath;
        if (otherIsMirror) {
            StorageNotices::report(
                QStringLiteral("taken back:") + m_file.path(),
                QStringLiteral("%1 %2, so the notes were taken from its copy %3")
                    .arg(m_file.path(),
                         missing ? QStringLiteral("was missing") : QStringLiteral("could not be read"),
                         m_otherPath));
        }
        return;
    }
    const std::optional<FileIdentity> otherVersion = other.readIdentity();
    const bool newer = otherVersion && fileVersion && otherVersion->isNewerThan(*fileVersion);
    if (!newer && !partlyRead) {
        // Left behind by the file's later writes: its own notes are not taken, but kept.
        QSet<QUuid> ids;
        ids.reserve(notes->size());
        for (const Note& note : std::as_const(*notes))
            ids.insert(note.id);
        m_keepMirrorAside =
            otherIsMirror && std::any_of(theirs.cbegin(), theirs.cend(),
                                         [&ids](const Note& note) { return !ids.contains(note.id); });
        return;
    }
    const auto [added, updated] = takeNewer(theirs, notes);
    if (added == 0 && updated == 0)
        return;
    m_tookBack = true;
    qCWarning(lcStorage) << "Took back" << added << "notes and" << updated << "newer versions from"
                         << m_otherPath;
    StorageNotices::report(
        QStringLiteral("taken back:") + m_otherPath,
        QStringLiteral("%1 held notes saved while %2 could not be written; they are back in the list")
            .arg(m_otherPath, m_file.path()));
}

void NotesFile::takeBackFromFallback(LoadResult* result, QList<Note>* notes) {
    if (m_fallbackPath.isEmpty() || !QFileInfo(m_fallbackPath).isFile())
        return;
    JsonFile fallback(m_fallbackPath, maximumSize);
    JsonFile::ReadStatus status = JsonFile::ReadStatus::Missing;
    std::optional<NotesFormat::Decoded> read = NotesFileReader::read(fallback, &status);
    if (!read || read->form != NotesFormat::Form::Current) {
        // What does not decode whole is kept as it is: the next write would remove it.
        const QString keptAt =
            JsonFile::setAside(m_fallbackPath, QStringLiteral("unreadable"), QDateTime::currentDateTime());
        if (!keptAt.isEmpty()) {
            qCWarning(lcStorage) << "The notes kept in" << m_fallbackPath
                                 << "could not be read whole; kept as" << keptAt;
            StorageNotices::report(QStringLiteral("kept:") + m_fallbackPath,
                                   QStringLiteral("The notes kept in %1 could not be read whole; they were "
                                                  "kept as %2")
                                       .arg(m_fallbackPath, keptAt));
        }
        if (!read || read->form == NotesFormat::Form::Undecodable)
            return;
    }
    QList<Note> theirs = std::move(read->notes);
    if (!m_purged.isEmpty())
        theirs.removeIf([this](const Note& note) { return m_purged.contains(note.id); });
    const auto [added, updated] = takeNewer(theirs, notes);
    if (added == 0 && updated == 0)
        return;
    *result = LoadResult::Loaded;
    m_tookBack = true;
    qCWarning(lcStorage) << "Took back" << added << "notes and" << updated << "newer versions from"
                         << m_fallbackPath;
    StorageNotices::report(
        QStringLiteral("taken back:") + m_fallbackPath,
        QStringLiteral("%1 held notes saved while neither %2 nor its copy could be written; they are back in "
                       "the list")
            .arg(m_fallbackPath, m_file.path()));
}

quint64 NotesFile::write(const QList<Note>& notes, const Clock& clock, const NoteListChange& requested) {
    // Until the writer holds a list (a store that writes before it ever loaded), it is given the
    // whole one.
    NoteListChange change = requested;
    if (!m_writerHasList) {
        change.whole = true;
        change.indices.clear();
    }
    m_writerHasList = true;
    // Before the first write after a load that found an older mirror holding other notes, on the
    // writer's thread (reading the mirror takes a while with a long list), the mirror is compared
    // again with the list about to be written: the list as loaded with the first change, which can
    // only add notes the mirror cannot hold.
    NotesWriter::BeforeWrite checkMirror;
    if (std::exchange(m_keepMirrorAside, false) && !m_mirrorPath.isEmpty()) {
        checkMirror = [mirrorPath = m_mirrorPath,
                       now = clock.now().toLocalDateTime()](const QList<Note>& written) {
            keepMirrorAsideIfItHoldsMore(mirrorPath, written, now);
        };
    }
    std::optional<NotesWriter::KnownVersion> known = std::exchange(m_known, std::nullopt);
    if (m_file.hasUndecodableContent()) {
        // The original is kept aside before anything replaces it; when it cannot be, neither file is
        // written, and the writer's list only follows, for the writes after this one.
        m_writer->waitUntilWritten();
        if (!m_file.keepAsideIfUnreadable(clock))
            return m_writer->write(QString(), QString(), notes, change, std::move(checkMirror),
                                   std::move(known));
        known = NotesWriter::KnownVersion{m_file.path(), std::nullopt};
    }
    return m_writer->write(m_file.path(), m_mirrorPath, notes, change, std::move(checkMirror),
                           std::move(known));
}

void NotesFile::keepMirrorAsideIfItHoldsMore(const QString& mirrorPath, const QList<Note>& loadedNotes,
                                             const QDateTime& now) {
    JsonFile mirror(mirrorPath, maximumSize);
    QByteArray bytes;
    if (mirror.read(&bytes, qsizetype(simdjson::SIMDJSON_PADDING)) != JsonFile::ReadStatus::Read)
        return; // missing, or kept aside already as not a file of ours
    const NotesFormat::Decoded decoded = NotesFormat::decode(std::move(bytes));
    QSet<QUuid> loaded;
    loaded.reserve(loadedNotes.size());
    for (const Note& note : loadedNotes)
        loaded.insert(note.id);
    // An undecodable mirror holds what it holds: it is kept as well.
    const bool holdsMore = decoded.form == NotesFormat::Form::Undecodable ||
                           std::any_of(decoded.notes.cbegin(), decoded.notes.cend(),
                                       [&loaded](const Note& note) { return !loaded.contains(note.id); });
    if (!holdsMore)
        return;
    const QString keptAt = JsonFile::setAside(mirrorPath, QStringLiteral("kept"), now);
    if (keptAt.isEmpty())
        return;
    qCWarning(lcStorage) << "The mirror" << mirrorPath << "held notes that were not loaded; kept as"
                         << keptAt;
    StorageNotices::report(QStringLiteral("mirror:") + mirrorPath,
                           QStringLiteral("The copy in Documents held notes that were not loaded; it was "
                                          "kept as %1")
                               .arg(keptAt));
}

void NotesFile::useMirrorAsFile() {
    if (m_mirrorPath.isEmpty())
        return;
    m_otherPath = m_file.path();
    m_file.setPath(m_mirrorPath);
    m_mirrorPath.clear();
}

void NotesFile::checkForOutsideChange() {
    // Before the first load the writer holds no list to merge with; the load reads the file itself.
    if (m_writerHasList)
        m_writer->check(m_file.path(), m_mirrorPath);
}

void NotesFile::acceptVersion(const QString& path, const FileIdentity& version) {
    m_known = NotesWriter::KnownVersion{path, version};
}

void NotesFile::waitUntilWritten() {
    m_writer->waitUntilWritten();
}

#include "Features/Notes/NotesFile.h"

#include "Features/Notes/NotesFileReader.h"
#include "Features/Notes/NotesFormat.h"
#include "Features/Notes/NotesWriter.h"
#include "Platform/Clock.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QSet>

#include <simdjson.h>

#include <algorithm>

NotesFile::NotesFile(QString folderPath, QString mirrorPath)
    : m_file(QDir(folderPath).filePath(fileName()), maximumSize), m_documentsCopyPath(mirrorPath),
      m_mirrorPath(std::move(mirrorPath)), m_writer(std::make_shared<NotesWriter>()) {}

void NotesFile::setFolder(const QString& folderPath) {
    m_file.setPath(QDir(folderPath).filePath(fileName()));
    m_mirrorPath = m_documentsCopyPath;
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

} // namespace

NotesFile::LoadResult NotesFile::load(QList<Note>* notes) {
    m_mirrorChecked = m_mirrorPath.isEmpty();
    // Decoded as it is read, so that the file, its parse and the notes are never held at once.
    NotesFileReader reader;
    if (const std::optional<LoadResult> failed = failedLoad(m_file.read(reader)))
        return *failed;
    std::optional<NotesFormat::Decoded> read = reader.finish();
    if (!read) {
        // Not a list the pieces could decide: the whole file gets the parsers' verdict.
        QByteArray bytes;
        if (const std::optional<LoadResult> failed =
                failedLoad(m_file.read(&bytes, qsizetype(simdjson::SIMDJSON_PADDING))))
            return *failed;
        read = NotesFormat::decode(std::move(bytes));
    }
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

quint64 NotesFile::write(const QList<Note>& notes, const Clock& clock, const NoteListChange& requested) {
    // Until the writer holds a list, it is given the whole one.
    const NoteListChange change = m_writerHasList ? requested : NoteListChange::wholeList();
    m_writerHasList = true;
    // Before the first write after a load, on the writer's thread (reading the mirror takes a while
    // with a long list), the mirror is compared with the list about to be written: the list as
    // loaded with the first change, which can only add notes the mirror cannot hold.
    NotesWriter::BeforeWrite checkMirror;
    if (!m_mirrorChecked) {
        m_mirrorChecked = true;
        const bool nothingLoaded = m_file.hasUndecodableContent();
        checkMirror = [mirrorPath = m_mirrorPath, now = clock.now().toLocalDateTime(),
                       nothingLoaded](const QList<Note>& written) {
            // After a file that did not decode whole, any note in the mirror may be one it lost.
            keepMirrorAsideIfItHoldsMore(mirrorPath, nothingLoaded ? QList<Note>() : written, now);
        };
    }
    if (!m_folderAvailable) {
        // Only the mirror holds the notes until the folder is back.
        return m_writer->write(QString(), m_mirrorPath, notes, change, std::move(checkMirror));
    }
    if (m_file.hasUndecodableContent()) {
        // The original is kept aside before anything replaces it; when it cannot be, neither file is
        // written, and the writer's list only follows, for the writes after this one.
        m_writer->waitUntilWritten();
        if (!m_file.keepAsideIfUnreadable(clock))
            return m_writer->write(QString(), QString(), notes, change, std::move(checkMirror));
    }
    return m_writer->write(m_file.path(), m_mirrorPath, notes, change, std::move(checkMirror));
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

void NotesFile::setFolderAvailable(bool available) {
    m_folderAvailable = available;
}

void NotesFile::useMirrorAsFile() {
    m_file.setPath(m_mirrorPath);
    m_mirrorPath.clear();
    m_mirrorChecked = true;
}

void NotesFile::waitUntilWritten() {
    m_writer->waitUntilWritten();
}

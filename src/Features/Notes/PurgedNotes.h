#pragma once

#include "Platform/JsonFileWriter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

// The ids of the notes emptied from the recycle bin, kept across starts ("purged-notes.json" in the
// data folder): an older copy of the notes that still holds one (a "notes.json" that could not be
// written while the bin was emptied, a sync tool bringing back an earlier file) never brings it
// back. The newest ids are kept, up to a bound well above any real bin.
class PurgedNotes {
public:
    static constexpr qsizetype kept = 50000;

    explicit PurgedNotes(QString path);
    ~PurgedNotes();

    static QString defaultPath();
    // Reads the file: the ids it holds. Any thread, once, before the first add().
    QSet<QUuid> load();
    // Adds the ids and writes the file on a thread of its own (now dates an unreadable original
    // kept aside).
    void add(const QList<QUuid>& ids, Timestamp now);
    void waitUntilWritten();
    // The process ends without its orderly quit: see JsonFileWriter::finishAtExit(). Any thread,
    // once load() has returned.
    void finishAtExit();

private:
    const QString m_path;
    QList<QUuid> m_ids; // oldest first
    std::unique_ptr<JsonFileWriter> m_writer;
};

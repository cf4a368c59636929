/*
 * Keeps the purged note ids in a JSON file. load() reads the ids once and hands the file to a
 * writer. add() appends ids, drops the oldest beyond the bound, and has that writer save them as a
 * compact array. add() calls load() itself when load() has not been called yet.
 */
#include "Features/Notes/PurgedNotes.h"

#include "Platform/AppPaths.h"
#include "Platform/JsonFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

PurgedNotes::PurgedNotes(QString path) : m_path(std::move(path)) {}

PurgedNotes::~PurgedNotes() = default;

QString PurgedNotes::defaultPath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("purged-notes.json"));
}

QSet<QUuid> PurgedNotes::load() {
    JsonFile file(m_path);
    QByteArray bytes;
    if (file.read(&bytes) == JsonFile::ReadStatus::Read) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        if (document.isArray()) {
            for (const QJsonValue& value : document.array()) {
                if (const std::optional<QUuid> id = JsonFile::parseUuid(value))
                    m_ids.append(*id);
            }
        } else {
            // The file was read but holds no array: it is flagged and none of its ids are taken.
            file.markUndecodable();
        }
    }
    m_writer = std::make_unique<JsonFileWriter>(std::move(file));
    return QSet<QUuid>(m_ids.cbegin(), m_ids.cend());
}

void PurgedNotes::add(const QList<QUuid>& ids, Timestamp now) {
    if (ids.isEmpty())
        return;
    if (!m_writer)
        load();
    m_ids.append(ids);
    // Oldest ids come first, so trimming the front keeps the newest: with 50,000 held and 3 added,
    // the first 3 go.
    if (m_ids.size() > kept)
        m_ids.remove(0, m_ids.size() - kept);
    m_writer->write(
        [ids = m_ids] {
            QJsonArray array;
            for (const QUuid& id : ids)
                array.append(JsonFile::uuidString(id));
            return JsonFile::encodeCompact(array);
        },
        now);
}

void PurgedNotes::waitUntilWritten() {
    if (m_writer)
        m_writer->waitUntilWritten();
}

void PurgedNotes::finishAtExit() {
    if (m_writer)
        m_writer->finishAtExit();
}

#include "Platform/JsonFile.h"

#include "Platform/Clock.h"
#include "Platform/HugePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcStorage, "com.brimwell.app.Storage")

JsonFile::JsonFile(QString path) : m_path(std::move(path)) {}

void JsonFile::setPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    m_keepAsideBeforeWrite = false;
}

JsonFile::ReadStatus JsonFile::read(QByteArray* bytes, qsizetype spareCapacity) {
    QFile file(m_path);
    if (!file.exists())
        return ReadStatus::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStorage) << "Cannot read" << m_path << ":" << file.errorString();
        m_keepAsideBeforeWrite = true;
        return ReadStatus::Unreadable;
    }
    const qsizetype expected = qsizetype(file.size());
    if (spareCapacity <= 0 && expected < qsizetype(HugePages::minimumSize)) {
        *bytes = file.readAll();
        return ReadStatus::Read;
    }
    QByteArray data;
    data.reserve(expected + std::max<qsizetype>(spareCapacity, 0));
    HugePages::request(data.constData(), size_t(data.capacity()));
    data.resize(expected);
    const qint64 got = file.read(data.data(), expected);
    data.resize(std::max<qint64>(got, 0));
    // Whatever was appended since the size was taken.
    data.append(file.readAll());
    *bytes = std::move(data);
    return ReadStatus::Read;
}

void JsonFile::markUndecodable() {
    qCWarning(lcStorage) << "Cannot decode" << m_path << "- it will be kept aside before the next write";
    m_keepAsideBeforeWrite = true;
}

bool JsonFile::write(const QByteArray& bytes, const Clock& clock) {
    if (m_keepAsideBeforeWrite && QFileInfo::exists(m_path)) {
        const QString keptAt = setAside(m_path, QStringLiteral("unreadable"), clock.now().toLocalDateTime());
        if (keptAt.isEmpty()) {
            qCWarning(lcStorage) << "Not writing" << m_path
                                 << "because the unreadable original could not be kept aside";
            return false;
        }
        qCWarning(lcStorage) << "Kept the unreadable" << m_path << "as" << keptAt;
    }
    m_keepAsideBeforeWrite = false;
    return writeAtomically(m_path, bytes, m_ownerOnly);
}

QByteArray JsonFile::encodeCompact(const QJsonArray& array) {
    QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // Compact JSON has "/" only inside strings, so every one of them is escaped.
    bytes.replace("/", "\\/");
    return bytes;
}

QString JsonFile::uuidString(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> JsonFile::parseUuid(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
}

QJsonValue JsonFile::timestampValue(Timestamp timestamp) {
    return QJsonValue(timestamp.secondsSinceReferenceDate());
}

std::optional<Timestamp> JsonFile::parseTimestamp(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return Timestamp(value.toDouble());
}

bool JsonFile::writeAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcStorage) << "Cannot create the folder of" << path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcStorage) << "Cannot write" << path << ":" << file.errorString();
        return false;
    }
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcStorage) << "Cannot make" << path << "private; not writing it";
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcStorage) << "Cannot write" << path << ":" << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QString JsonFile::setAside(const QString& path, const QString& label, const QDateTime& now) {
    const QString base = path + u'.' + label + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + u'-' + QString::number(n);
    if (!QFile::rename(path, target)) {
        qCWarning(lcStorage) << "Cannot rename" << path << "to" << target;
        return {};
    }
    return target;
}

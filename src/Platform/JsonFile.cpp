#include "Platform/JsonFile.h"

#include "Platform/AtomicFileWrite.h"
#include "Platform/Clock.h"
#include "Platform/HugePages.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StorageNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStorage, "com.brimwell.app.Storage")

JsonFile::JsonFile(QString path, qint64 maximumSize) : m_path(std::move(path)), m_maximumSize(maximumSize) {}

void JsonFile::setPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    m_keepAsideBeforeWrite = false;
    m_markedAt = QDateTime();
}

namespace {

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// Something that is not a file of ours stands where the file should be: it is renamed now, so
// Brimwell starts as with no file and never opens it.
void keepAsideNow(const QString& path, const QString& reason) {
    const QString keptAt =
        JsonFile::setAside(path, QStringLiteral("unreadable"), QDateTime::currentDateTime());
    if (keptAt.isEmpty()) {
        qCWarning(lcStorage) << path << reason << "and could not be kept aside; it is not read";
        StorageNotices::report(QStringLiteral("unusable:") + path,
                               QStringLiteral("%1 %2 and is not read").arg(path, reason));
        return;
    }
    qCWarning(lcStorage) << path << reason << "- kept aside as" << keptAt;
    StorageNotices::report(QStringLiteral("kept:") + path,
                           QStringLiteral("%1 %2; it was kept as %3").arg(fileNameOf(path), reason, keptAt));
}

} // namespace

int JsonFile::openForReading(ReadStatus* status, qsizetype* size) {
    m_readIdentity.reset();
    m_foundUnusable = false;
    const PrivateFiles::Kind kind = PrivateFiles::inspect(m_path, m_maximumSize);
    switch (kind) {
    case PrivateFiles::Kind::missing:
    case PrivateFiles::Kind::danglingLink:
        // A link whose file is not there yet (or whose drive is not mounted) stays a link: the
        // next write makes its file, where its folder is there.
        *status = ReadStatus::Missing;
        return -1;
    case PrivateFiles::Kind::special:
    case PrivateFiles::Kind::tooLarge:
        keepAsideNow(m_path, PrivateFiles::describe(kind, m_maximumSize));
        m_foundUnusable = true;
        *status = ReadStatus::Missing;
        return -1;
    case PrivateFiles::Kind::regular:
        break;
    }

    // Opened without blocking and checked again on the open file: what was inspected may have been
    // replaced since by a FIFO, which would block a plain open() for good.
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info = {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || qint64(info.st_size) > m_maximumSize) {
        const QString error = fd < 0 ? qt_error_string(errno) : QStringLiteral("it changed while opened");
        if (fd >= 0)
            ::close(fd);
        const QString keptAs = keepAsideLater();
        qCWarning(lcStorage) << "Cannot read" << m_path << ":" << error;
        StorageNotices::report(QStringLiteral("read:") + m_path,
                               QStringLiteral("Cannot read %1 (%2); it will be kept as %3 before it is "
                                              "written again")
                                   .arg(m_path, error, keptAs));
        *status = ReadStatus::Unreadable;
        return -1;
    }
    *status = ReadStatus::Read;
    *size = qsizetype(info.st_size);
    m_readIdentity = FileIdentity::of(info);
    return fd;
}

namespace {

// The most one read(2) asks for.
constexpr qsizetype kReadPiece = qsizetype(4) << 20;

// The bytes of fd into buffer, retried when interrupted: the count read, 0 at the end, -1 on error.
ssize_t readSome(int fd, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

JsonFile::ReadStatus JsonFile::read(QByteArray* bytes, qsizetype spareCapacity) {
    ReadStatus status = ReadStatus::Read;
    qsizetype expected = 0;
    const int fd = openForReading(&status, &expected);
    if (fd < 0)
        return status;

    QByteArray data;
    data.reserve(expected + std::max<qsizetype>(spareCapacity, 0));
    if (m_hugePages)
        HugePages::request(data.constData(), size_t(data.capacity()));
    data.resize(expected);
    qsizetype got = 0;
    bool failed = false;
    while (got < expected) {
        // A piece at a time: a signal is taken between two reads, and one read of hundreds of
        // megabytes would hold it (and so a quit) until its end.
        const ssize_t n = readSome(fd, data.data() + got, size_t(std::min(expected - got, kReadPiece)));
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (failed) {
        qCWarning(lcStorage) << "Cannot read" << m_path << ":" << qt_error_string(errno);
        m_keepAsideBeforeWrite = true;
        return ReadStatus::Unreadable;
    }
    data.resize(got);
    *bytes = std::move(data);
    return ReadStatus::Read;
}

JsonFile::ReadStatus JsonFile::read(ByteSink& sink) {
    // No more than the size checked against the cap, as read() takes: a file that grows meanwhile
    // is read as it was.
    ReadStatus status = ReadStatus::Read;
    qsizetype left = 0;
    const int fd = openForReading(&status, &left);
    if (fd < 0)
        return status;

    sink.begin(left);
    while (left > 0) {
        const std::span<char> room = sink.room();
        const ssize_t n =
            readSome(fd, room.data(), size_t(std::min<qsizetype>(qsizetype(room.size()), left)));
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            qCWarning(lcStorage) << "Cannot read" << m_path << ":" << qt_error_string(error);
            m_keepAsideBeforeWrite = true;
            return ReadStatus::Unreadable;
        }
        if (n == 0 || !sink.take(qsizetype(n)))
            break;
        left -= qsizetype(n);
    }
    ::close(fd);
    return ReadStatus::Read;
}

namespace {

// Where an unreadable file is kept aside: a file linked into place is kept aside where it is, so
// that the link stays a link.
QString linkedOriginal(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() && info.isFile() ? AtomicFileWrite::resolveLinks(path).value_or(path) : path;
}

} // namespace

QString JsonFile::keepAsideLater() {
    // Dated now, so the name told to the user is the name the file gets.
    if (!m_keepAsideBeforeWrite || !m_markedAt.isValid())
        m_markedAt = QDateTime::currentDateTime();
    m_keepAsideBeforeWrite = true;
    return freeNameBeside(linkedOriginal(m_path), QStringLiteral("unreadable"), m_markedAt);
}

void JsonFile::markUndecodable() {
    const QString keptAs = keepAsideLater();
    qCWarning(lcStorage) << "Cannot decode" << m_path << "- it will be kept as" << keptAs
                         << "before the next write";
    StorageNotices::report(QStringLiteral("undecodable:") + m_path,
                           QStringLiteral("%1 could not be read; it will be kept as %2 before anything is "
                                          "saved in its place")
                               .arg(m_path, keptAs));
}

void JsonFile::markPartlyRead(const QString& whatWasLost) {
    const QString keptAs = keepAsideLater();
    qCWarning(lcStorage) << m_path << ":" << whatWasLost << "- the original will be kept as" << keptAs
                         << "before the next write";
    StorageNotices::report(
        QStringLiteral("partly:") + m_path,
        QStringLiteral("%1 in %2; the original will be kept as %3").arg(whatWasLost, m_path, keptAs));
}

bool JsonFile::keepAsideIfUnreadable(const Clock& clock) {
    if (!m_keepAsideBeforeWrite)
        return true;
    if (QFileInfo::exists(m_path)) {
        const QString original = linkedOriginal(m_path);
        const QString toldAs = m_markedAt.isValid()
                                   ? freeNameBeside(original, QStringLiteral("unreadable"), m_markedAt)
                                   : QString();
        const QString keptAt = setAside(original, QStringLiteral("unreadable"),
                                        m_markedAt.isValid() ? m_markedAt : clock.now().toLocalDateTime());
        if (keptAt.isEmpty()) {
            qCWarning(lcStorage) << "Not writing" << m_path
                                 << "because the unreadable original could not be kept aside";
            StorageNotices::report(QStringLiteral("write:") + m_path,
                                   QStringLiteral("Not saving %1: its unreadable original could not be "
                                                  "kept aside")
                                       .arg(m_path));
            return false;
        }
        qCWarning(lcStorage) << "Kept the unreadable" << m_path << "as" << keptAt;
        m_lastKeptAside = keptAt;
        m_expected.reset(); // nothing stands in the file's place now
        // The user was told the name at the read; another one is news.
        if (keptAt != toldAs)
            StorageNotices::report(
                QStringLiteral("kept:") + m_path,
                QStringLiteral("The unreadable %1 was kept as %2").arg(fileNameOf(m_path), keptAt));
    }
    m_keepAsideBeforeWrite = false;
    m_markedAt = QDateTime();
    return true;
}

bool JsonFile::write(const QByteArray& bytes, const Clock& clock) {
    if (bytes.size() > m_maximumSize) {
        const QString cap = QLocale::c().formattedDataSize(m_maximumSize);
        qCWarning(lcStorage) << "Not writing" << m_path << "-" << bytes.size() << "bytes are over its cap of"
                             << cap;
        StorageNotices::report(QStringLiteral("too-large:") + m_path,
                               QStringLiteral("Not saving %1: it would be larger than %2, which Brimwell "
                                              "would not read back")
                                   .arg(fileNameOf(m_path), cap));
        return false;
    }
    m_lastKeptAside.clear();
    m_displaced.reset();
    m_changedMeanwhile = false;
    if (!keepAsideIfUnreadable(clock))
        return false;
    AtomicFileWrite file(m_path, m_ownerOnly);
    if (std::exchange(m_expectsVersion, false))
        file.expectVersion(m_expected);
    file.write(bytes);
    const bool committed = file.commit();
    m_writtenIdentity = file.writtenIdentity();
    m_displaced = file.displaced();
    m_changedMeanwhile = file.changedMeanwhile();
    return committed;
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

bool JsonFile::writeAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly,
                               std::optional<FileIdentity>* written) {
    AtomicFileWrite file(path, ownerOnly);
    file.write(bytes);
    const bool committed = file.commit();
    if (written)
        *written = file.writtenIdentity();
    return committed;
}

QString JsonFile::freeNameBeside(const QString& path, const QString& label, const QDateTime& now) {
    const QString base = path + u'.' + label + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + u'-' + QString::number(n);
    return target;
}

QString JsonFile::setAside(const QString& path, const QString& label, const QDateTime& now) {
    const QString target = freeNameBeside(path, label, now);
    // rename(2) itself: QFile::rename() falls back to copying, which would open a FIFO and block.
    if (QFileInfo::exists(target) ||
        ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        qCWarning(lcStorage) << "Cannot rename" << path << "to" << target;
        return {};
    }
    // What is kept aside is the user's as much as the file was: owner-only, whatever mode an older
    // version left on it. Only a regular file: a link's target is not ours to change.
    struct stat info = {};
    const QByteArray kept = QFile::encodeName(target);
    if (::lstat(kept.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & 07777) != PrivateFiles::fileMode)
        ::chmod(kept.constData(), PrivateFiles::fileMode);
    return target;
}

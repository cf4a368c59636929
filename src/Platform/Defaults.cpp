#include "Platform/Defaults.h"

#include "Platform/AppPaths.h"
#include "Platform/AtomicFileWrite.h"
#include "Platform/JsonFile.h"
#include "Platform/PrivateFiles.h"
#include "Platform/SettingsFile.h"
#include "Platform/StorageNotices.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// QSettings' INI form gives back "true"/"false" strings; accept those and real booleans alike.
bool toBool(const QVariant& value, bool fallback) {
    if (!value.isValid())
        return fallback;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"1")
            return true;
        if (text == u"false" || text == u"0")
            return false;
        return fallback;
    }
    return value.toBool();
}
void keepSettingsAside(const QString& path, const QString& reason) {
    const QString keptAt =
        JsonFile::setAside(path, QStringLiteral("unreadable"), QDateTime::currentDateTime());
    qCWarning(lcStorage) << "The settings file" << path << reason << "- kept aside as" << keptAt;
    StorageNotices::report(
        QStringLiteral("kept:") + path,
        keptAt.isEmpty() ? QStringLiteral("The settings file %1 %2 and is not read").arg(path, reason)
                         : QStringLiteral("The settings file %1; it was kept as %2 and the defaults apply")
                               .arg(reason, keptAt));
}

// Only a regular file within the cap reaches QSettings, which would otherwise block for good on a
// FIFO or read a link to /dev/zero until memory runs out. A file that is missing is made empty and
// private first: QSettings keeps the mode of the file it replaces.
std::unique_ptr<QSettings> openSettings(const QString& path) {
    PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    const PrivateFiles::Kind kind = PrivateFiles::inspect(path, Defaults::maximumFileSize);
    if (kind == PrivateFiles::Kind::special || kind == PrivateFiles::Kind::tooLarge ||
        kind == PrivateFiles::Kind::danglingLink)
        keepSettingsAside(path, PrivateFiles::describe(kind, Defaults::maximumFileSize));
    const QByteArray native = QFile::encodeName(path);
    if (const int fd =
            ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFiles::fileMode);
        fd >= 0)
        ::close(fd);
    else if (PrivateFiles::inspect(path, Defaults::maximumFileSize) == PrivateFiles::Kind::regular)
        ::chmod(native.constData(), PrivateFiles::modeForWriting(path));

    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() == QSettings::FormatError) {
        // QSettings would never write over it: keep it and start from the defaults.
        settings.reset();
        keepSettingsAside(path, QStringLiteral("could not be read"));
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return settings;
}

// A failed save is tried again after this long, if no change has written the file before.
constexpr int kRetryDelayMs = 10000;

} // namespace

// Holds what the file should hold and writes it whole, on the settings' writer thread, or under
// its lock from any thread for the last resort (storeFromAnyThread): one writer, so no write can
// undo another's change.
class Defaults::Writer : public QObject {
public:
    Writer(QString path, QVariantMap values) : m_path(std::move(path)), m_values(std::move(values)) {
        m_retry.setSingleShot(true);
        m_retry.setInterval(kRetryDelayMs);
        connect(&m_retry, &QTimer::timeout, this, [this] { retry(); });
    }

    // On the writer thread. True when the file holds every change so far.
    bool write(const std::vector<Change>& changes) {
        bool saved = false;
        {
            std::lock_guard lock(m_mutex);
            if (changes.empty() && !m_unsaved)
                return true;
            saved = applyAndSave(changes);
        }
        followUp(saved);
        return saved;
    }

    // Any thread; the retry, if one is due, stays the writer thread's.
    bool writeFromAnyThread(const std::vector<Change>& changes) {
        std::lock_guard lock(m_mutex);
        return applyAndSave(changes);
    }

private:
    void retry() {
        bool saved = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_unsaved)
                return;
            saved = applyAndSave({});
        }
        followUp(saved);
    }

    bool applyAndSave(const std::vector<Change>& changes) {
        for (const auto& [key, value] : changes) {
            if (value)
                m_values.insert(key, *value);
            else
                m_values.remove(key);
        }
        AtomicFileWrite file(m_path);
        file.write(SettingsFile::encode(m_values));
        m_unsaved = !file.commit();
        return !m_unsaved;
    }

    void followUp(bool saved) {
        if (saved)
            m_retry.stop();
        else
            m_retry.start();
    }

    const QString m_path;
    std::mutex m_mutex; // over m_values, m_unsaved and the file
    QVariantMap m_values;
    bool m_unsaved = false;
    QTimer m_retry{this};
};

Defaults::Defaults(const QString& filePath, QObject* parent) : QObject(parent) {
    std::unique_ptr<QSettings> file = openSettings(filePath);
    m_filePath = file->fileName();
    for (const QString& key : file->allKeys())
        m_values.insert(key, file->value(key));
    file.reset();
    m_file = new Writer(m_filePath, m_values);
    m_writer.setObjectName(QStringLiteral("settings writer"));
    m_file->moveToThread(&m_writer);
    connect(&m_writer, &QThread::finished, m_file, &QObject::deleteLater);
    m_writer.start(QThread::LowPriority);
}

Defaults::~Defaults() {
    // Also waits for changes handed over before: a thread that quits drops the work still queued.
    sync();
    m_writer.quit();
    m_writer.wait();
}

void Defaults::registerDefaults(const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool Defaults::contains(const QString& key) const {
    return m_values.contains(key) || m_registered.contains(key);
}

bool Defaults::containsStored(const QString& key) const {
    return m_values.contains(key);
}

QVariant Defaults::value(const QString& key, const QVariant& fallback) const {
    if (const auto stored = m_values.constFind(key); stored != m_values.cend())
        return *stored;
    return m_registered.value(key, fallback);
}

bool Defaults::boolValue(const QString& key, bool fallback) const {
    return toBool(value(key), fallback);
}

double Defaults::doubleValue(const QString& key, double fallback) const {
    bool ok = false;
    const double result = value(key).toDouble(&ok);
    return ok ? result : fallback;
}

int Defaults::intValue(const QString& key, int fallback) const {
    bool ok = false;
    const int result = value(key).toInt(&ok);
    return ok ? result : fallback;
}

QString Defaults::stringValue(const QString& key, const QString& fallback) const {
    const QVariant stored = value(key);
    return stored.isValid() ? stored.toString() : fallback;
}

void Defaults::setValue(const QString& key, const QVariant& value) {
    m_values.insert(key, value);
    record(key, value);
    Q_EMIT changed(key);
}

void Defaults::remove(const QString& key) {
    m_values.remove(key);
    record(key, std::nullopt);
    Q_EMIT changed(key);
}

void Defaults::record(const QString& key, std::optional<QVariant> value) {
    // Only the last change of a key before the hand-over is written.
    const auto same = std::find_if(m_pending.begin(), m_pending.end(),
                                   [&key](const Change& change) { return change.first == key; });
    if (same != m_pending.end())
        same->second = std::move(value);
    else
        m_pending.emplace_back(key, std::move(value));
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &Defaults::flush, Qt::QueuedConnection);
}

void Defaults::flush() {
    m_flushScheduled = false;
    if (m_pending.empty())
        return;
    QMetaObject::invokeMethod(
        m_file,
        [this, file = m_file, changes = std::exchange(m_pending, {})] {
            if (!file->write(changes))
                QMetaObject::invokeMethod(
                    this, [this] { reportFailure(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

bool Defaults::sync() {
    m_flushScheduled = false;
    bool written = false;
    // Behind every change handed over before: the writer takes them in order.
    QMetaObject::invokeMethod(
        m_file,
        [file = m_file, changes = std::exchange(m_pending, {}), &written] { written = file->write(changes); },
        Qt::BlockingQueuedConnection);
    if (written)
        return true;
    reportFailure();
    return false;
}

bool Defaults::storeFromAnyThread(const std::vector<Change>& changes) {
    return m_file->writeFromAnyThread(changes);
}

void Defaults::reportFailure() {
    qCWarning(lcStorage) << "Cannot save the settings to" << m_filePath;
    StorageNotices::report(QStringLiteral("write:") + m_filePath,
                           QStringLiteral("Cannot save the settings to %1").arg(m_filePath));
}

QString Defaults::filePath() const {
    return m_filePath;
}

/*
 * Sandbox for one test: the constructor points HOME and the XDG folders into a temporary folder,
 * creating each folder and remembering each variable's previous value or absence, and the
 * destructor restores them. Settings are opened only after the redirect, and posted notification
 * names collect until takePosted() takes them.
 */
#include "TestEnvironment.h"

#include "Platform/AppPaths.h"
#include "Platform/AppResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnvironment::TestEnvironment() {
    Q_ASSERT(m_home.isValid());
    const QString home = m_home.path();
    const QList<std::pair<QByteArray, QString>> variables = {
        {"HOME", home},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
    };
    for (const auto& [name, value] : variables) {
        // An unset variable is stored as nullopt rather than an empty value, so the destructor
        // unsets it instead of leaving it set but empty.
        m_savedVariables.append({name, qEnvironmentVariableIsSet(name.constData())
                                           ? std::optional<QByteArray>(qgetenv(name.constData()))
                                           : std::nullopt});
        qputenv(name.constData(), value.toLocal8Bit());
        QDir().mkpath(value);
    }
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/Desktop"));

    m_defaults = std::make_unique<Defaults>(AppPaths::settingsFilePath());
    // As main() does at start-up.
    AppResources::load();
    QObject::connect(&m_center, &NotificationCenter::posted,
                     [this](const QString& name) { m_posted.append(name); });
}

TestEnvironment::~TestEnvironment() {
    for (const auto& [name, value] : m_savedVariables) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString TestEnvironment::path(const QString& relative) const {
    return QDir(m_home.path()).filePath(relative);
}

std::unique_ptr<Defaults> TestEnvironment::reopenDefaults() const {
    // Syncs first so pending writes are in the file for the fresh instance to read.
    m_defaults->sync();
    return std::make_unique<Defaults>(m_defaults->filePath());
}

QStringList TestEnvironment::takePosted() {
    return std::exchange(m_posted, {});
}

// A missing or unreadable file gives empty bytes, the same as an empty file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Creates missing parent folders first; returns true only if every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

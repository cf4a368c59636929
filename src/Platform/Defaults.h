#pragma once

#include <QObject>
#include <QSettings>
#include <QVariantMap>

#include <memory>

// The user's settings: a QSettings INI file plus registered defaults. Registered values live only in
// memory and are never written; value() and contains() see them. Every write or removal emits
// changed(key). Writes reach the file together on the next turn of the event loop, and at once
// with sync(), which the application calls at quit and before another launch takes over. The file
// is private (0600); anything but a regular file within the size cap in its place is kept aside
// before QSettings opens it, and a failed save is told to the user.
class Defaults : public QObject {
    Q_OBJECT
public:
    // Uses the settings file at the given path (the app passes AppPaths::settingsFilePath()).
    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    ~Defaults() override;

    void registerDefaults(const QVariantMap& values);

    bool contains(const QString& key) const;       // stored or registered
    bool containsStored(const QString& key) const; // stored only
    QVariant value(const QString& key, const QVariant& fallback = {}) const;

    bool boolValue(const QString& key, bool fallback = false) const;
    double doubleValue(const QString& key, double fallback = 0.0) const;
    int intValue(const QString& key, int fallback = 0) const;
    QString stringValue(const QString& key, const QString& fallback = {}) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes pending changes; false (logged, and told once on the panel) when they could not be.
    bool sync();

    // A settings file larger than this is no settings file of Brimwell's: it is kept aside.
    static constexpr qint64 maximumFileSize = qint64(4) << 20;

    QString filePath() const;

Q_SIGNALS:
    void changed(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
    void scheduleSync();

    QVariantMap m_registered;
    bool m_syncScheduled = false;
};

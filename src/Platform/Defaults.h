#pragma once

#include <QObject>
#include <QSettings>
#include <QVariantMap>

#include <memory>

// The user's settings: a QSettings INI file plus registered defaults. Registered values live only in
// memory and are never written; value() and contains() see them. Every write or removal emits
// changed(key). Writes reach the file together on a later turn of the event loop (QSettings
// gathers them), and at once with sync(), which the application calls at quit and before another
// launch takes over.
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
    void sync();

    QString filePath() const;

Q_SIGNALS:
    void changed(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

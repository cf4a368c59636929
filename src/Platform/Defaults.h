#pragma once

#include <QObject>
#include <QThread>
#include <QVariantMap>

#include <optional>
#include <vector>

// The user's settings: a QSettings INI file plus registered defaults. Registered values live only in
// memory and are never written; value() and contains() see them. Every write or removal emits
// changed(key) and is seen by value() at once.
//
// The file is read once, here; writing it (a whole new file, forced to the disk) is a writer
// thread's job, so a setting changed while the user types never waits on the disk. Changes go to
// the writer together on the next turn of the event loop, or at once with flush(); sync() also
// waits until they are on the disk, which the application does at quit and before another launch
// takes over. The file is private (0600); anything but a regular file within the size cap in its
// place is kept aside before QSettings opens it, and a failed save is told to the user.
//
// QSettings reads the file; the writer thread writes it itself, whole, in QSettings' form
// (SettingsFile), with every write, the flush and the fdatasync checked: a save that fails (a full
// disk) leaves the file as it was, and the settings are written again at the next change, after
// a while, and at sync().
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
    // Hands the pending changes to the writer now, without waiting for it.
    void flush();
    // Writes pending changes and waits until they are on the disk; false (logged, and told once on
    // the panel) when they could not be.
    bool sync();

    // A value, or nothing for a removal.
    using Change = std::pair<QString, std::optional<QVariant>>;
    // The last resort when the process must end while the main thread is held up: writes these
    // changes into the file with everything handed to the writer before, under the writer's lock,
    // and waits for the disk. Any thread. What value() answers does not change.
    bool storeFromAnyThread(const std::vector<Change>& changes);

    // A settings file larger than this is no settings file of Brimwell's: it is kept aside.
    static constexpr qint64 maximumFileSize = qint64(4) << 20;

    QString filePath() const;

Q_SIGNALS:
    void changed(const QString& key);

private:
    void record(const QString& key, std::optional<QVariant> value);
    void reportFailure();

    QString m_filePath;
    QVariantMap m_values; // what the file holds, with the changes made since
    QVariantMap m_registered;
    std::vector<Change> m_pending;
    bool m_flushScheduled = false;
    // Lives in m_writer from the end of the constructor on, and is only used there.
    class Writer;
    Writer* m_file = nullptr;
    QThread m_writer;
};

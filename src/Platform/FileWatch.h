#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <memory>

class Clock;
class Timer;

// Tells when a file may have been written by another program while Brimwell runs: the file, its
// folder and a linked file's target's folder are watched (a sync tool renames a new file into
// place, a script writes in place), and a burst of changes is told once, settleMs after the last
// one. Brimwell's own writes are told too: the listener tells them apart by the file's version.
class FileWatch : public QObject {
    Q_OBJECT

public:
    FileWatch(Clock& clock, int settleMs, QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches this file from now on (an empty path: none).
    void watch(const QString& path);

Q_SIGNALS:
    void changed();

private:
    void noticed();
    void addPaths();

    QFileSystemWatcher m_watcher;
    std::unique_ptr<Timer> m_settle;
    const int m_settleMs;
    QString m_path;
};

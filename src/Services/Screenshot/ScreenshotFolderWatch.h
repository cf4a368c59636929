#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class Beat;
class Clock;
class QFileSystemWatcher;

// Tells which screenshot folders changed, on a beat of its own (1 s) and only after a change, so
// that folders at rest cost nothing however many files they hold. The folders that exist are
// watched by the system (inotify, through QFileSystemWatcher); one that does not exist yet is
// watched through the nearest folder above it that exists, so that its making is seen (GNOME makes
// ~/Pictures/Screenshots with the first screenshot). A folder the system cannot watch is looked at
// on every beat instead.
class ScreenshotFolderWatch : public QObject {
    Q_OBJECT
public:
    ScreenshotFolderWatch(Clock& clock, int beatMs, QObject* parent = nullptr);
    ~ScreenshotFolderWatch() override;

    // Watches these folders from now on; the beat counts from now.
    void start(const QStringList& folders);
    void stop();
    // Beats once more even without a change (a file still being written is tried again).
    void wakeAgain();

    bool isStarted() const { return m_started; }
    // How many changes the system has told since the start (tests wait on it).
    int changesNoticed() const { return m_noticed; }

Q_SIGNALS:
    // A tick of the beat after a change or a wakeAgain(): the folders of the list that changed,
    // appeared or went away since the last tick, and those that cannot be watched.
    void beat(const QStringList& changedFolders);

private:
    void noticed(const QString& path);
    void onTick();
    // Watches the folders that exist and the nearest existing folder above each missing one.
    void rewatch();

    Beat* m_beat;
    QFileSystemWatcher* m_watcher = nullptr;
    QStringList m_folders;
    QSet<QString> m_changed;     // folders of the list told changed since the last tick
    QSet<QString> m_missing;     // folders of the list that did not exist at the last tick
    QSet<QString> m_unwatched;   // paths the system would not watch
    bool m_aboveChanged = false; // a folder watched for a missing one changed
    bool m_started = false;
    int m_noticed = 0;
};

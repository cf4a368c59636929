/*
 * Turns directory-change signals from a system watcher into at most one beat signal per tick of a
 * Beat. Existing folders are watched directly and each missing one through its nearest existing
 * ancestor. noticed records changes and arms the beat; onTick reports what changed, appeared,
 * vanished or cannot be watched, and then rewatch realigns the watcher with the current missing
 * set. start creates the watcher that rewatch uses, and stop discards it with all per-folder
 * state.
 */
#include "Services/Screenshot/ScreenshotFolderWatch.h"

#include "Platform/Beat.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcScreenshots)

namespace {

bool isFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

// The nearest folder above a missing one that exists; empty when there is none.
QString nearestExistingAbove(const QString& folder) {
    // The climb starts at the parent: for a missing /home/u/Pictures/Screenshots with
    // /home/u/Pictures present, that parent is returned. At the root, absolutePath returns the
    // same path, which ends the climb.
    QString path = QFileInfo(folder).absolutePath();
    for (;;) {
        if (isFolder(path))
            return path;
        const QString above = QFileInfo(path).absolutePath();
        if (above == path)
            return {};
        path = above;
    }
}

} // namespace

ScreenshotFolderWatch::ScreenshotFolderWatch(Clock& clock, int beatMs, QObject* parent)
    : QObject(parent), m_beat(new Beat(clock, beatMs, this)) {
    connect(m_beat, &Beat::tick, this, &ScreenshotFolderWatch::onTick);
}

ScreenshotFolderWatch::~ScreenshotFolderWatch() = default;

void ScreenshotFolderWatch::start(const QStringList& folders) {
    stop();
    m_started = true;
    m_folders = folders;
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ScreenshotFolderWatch::noticed);
    m_beat->restart();
    // Missing folders are noted before rewatch, which then watches their ancestors instead.
    for (const QString& folder : std::as_const(m_folders)) {
        if (!isFolder(folder))
            m_missing.insert(folder);
    }
    rewatch();
    if (!m_unwatched.isEmpty())
        m_beat->arm();
}

void ScreenshotFolderWatch::stop() {
    m_started = false;
    m_beat->stop();
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_folders.clear();
    m_changed.clear();
    m_missing.clear();
    m_unwatched.clear();
}

void ScreenshotFolderWatch::wakeAgain() {
    if (m_started)
        m_beat->arm();
}

void ScreenshotFolderWatch::noticed(const QString& path) {
    ++m_noticed;
    // A change in a folder above a missing one only asks for a look whether it is there now.
    if (m_folders.contains(path))
        m_changed.insert(path);
    m_beat->arm();
}

void ScreenshotFolderWatch::onTick() {
    QStringList changed;
    for (const QString& folder : std::as_const(m_folders)) {
        bool report = m_changed.contains(folder) || m_unwatched.contains(folder);
        // Made since the last tick, or gone (a look then finds nothing and forgets what it knew).
        const bool exists = isFolder(folder);
        // Equal values mean the state flipped: a folder in m_missing now exists, or one not in it
        // is gone. Either way it is reported and m_missing is updated, so rewatch swaps between
        // the folder and its ancestor.
        if (exists == m_missing.contains(folder)) {
            report = true;
            if (exists)
                m_missing.remove(folder);
            else
                m_missing.insert(folder);
        }
        if (report)
            changed.append(folder);
    }
    m_changed.clear();
    rewatch();
    // What the system does not watch is looked at on every beat.
    if (!m_unwatched.isEmpty())
        m_beat->arm();
    Q_EMIT beat(changed);
}

void ScreenshotFolderWatch::rewatch() {
    QSet<QString> wanted;
    for (const QString& folder : std::as_const(m_folders)) {
        if (!m_missing.contains(folder))
            wanted.insert(folder);
        else if (const QString above = nearestExistingAbove(folder); !above.isEmpty())
            wanted.insert(above);
    }
    const QStringList watched = m_watcher->directories();
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            m_watcher->removePath(path);
    }
    // Paths no longer wanted leave the poll set as well, so they stop keeping the beat armed.
    for (auto it = m_unwatched.begin(); it != m_unwatched.end();) {
        if (wanted.contains(*it))
            ++it;
        else
            it = m_unwatched.erase(it);
    }
    for (const QString& path : std::as_const(wanted)) {
        if (watched.contains(path))
            continue;
        // A failed add is logged only the first time, since the path stays in m_unwatched until it
        // is added or no longer wanted.
        if (m_watcher->addPath(path)) {
            m_unwatched.remove(path);
        } else if (!m_unwatched.contains(path)) {
            qCInfo(lcScreenshots) << "The system does not watch" << path << "- it is looked at every second";
            m_unwatched.insert(path);
        }
    }
}

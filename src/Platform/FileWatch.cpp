/*
 * Watches a file and the folders it may be replaced in through QFileSystemWatcher. Every file or
 * folder notice adds the paths again and restarts the settle timer, and changed() is emitted only
 * from that timer's timeout. watch() drops every watched path before taking the new one.
 */
#include "Platform/FileWatch.h"

#include "Platform/Clock.h"

#include <QFileInfo>

FileWatch::FileWatch(Clock& clock, int settleMs, QObject* parent)
    : QObject(parent), m_settle(clock.createTimer()), m_settleMs(settleMs) {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::noticed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::noticed);
    connect(m_settle.get(), &Timer::timeout, this, &FileWatch::changed);
}

FileWatch::~FileWatch() = default;

void FileWatch::watch(const QString& path) {
    // Every path goes, including folders added for an earlier file or a link target.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_path = path;
    if (!path.isEmpty())
        addPaths();
}

void FileWatch::noticed() {
    // A file renamed into place is another file: it is watched from now on.
    addPaths();
    m_settle->start(m_settleMs);
}

void FileWatch::addPaths() {
    const QFileInfo file(m_path);
    QStringList folders{file.absolutePath()};
    // A linked file is replaced in its target's folder.
    if (const QString target = file.canonicalFilePath(); !target.isEmpty())
        folders.append(QFileInfo(target).absolutePath());
    const QStringList watched = m_watcher.directories();
    for (const QString& folder : std::as_const(folders)) {
        // A folder already watched is not added again; one that does not exist is skipped.
        if (QFileInfo(folder).isDir() && !watched.contains(folder))
            m_watcher.addPath(folder);
    }
    // The file itself only while it is a regular file; once one is renamed into place, the next
    // notice adds it.
    if (file.isFile() && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
}

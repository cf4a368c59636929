/*
 * Loads one module library on a worker thread and hands out its entry point. start() creates the
 * load future at most once, under the mutex, so whichever of preload(), factory() or whenLoaded()
 * comes first begins the load and every later caller shares the same future. load() tries the
 * folders in order, keeps the first library that loads and exports the entry point, and logs once
 * why none did. The destructor waits for a started load, so the worker never runs on a destroyed
 * object.
 */
#include "Platform/EngineModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLibrary>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcModules, "com.brimwell.app.Modules")

#ifndef BRIMWELL_MODULE_RELATIVE_DIR
#define BRIMWELL_MODULE_RELATIVE_DIR "../lib/brimwell"
#endif
#ifndef BRIMWELL_MODULE_INSTALL_DIR
#define BRIMWELL_MODULE_INSTALL_DIR "/usr/local/lib/brimwell"
#endif

EngineModule::EngineModule(QString fileName, QByteArray entryPoint, QStringList folders)
    : m_fileName(std::move(fileName)), m_entryPoint(std::move(entryPoint)), m_folders(std::move(folders)) {}

// The load's lambda captures this, so a started load is waited for before the members go; holding
// the mutex keeps start() from beginning one meanwhile.
EngineModule::~EngineModule() {
    // The library stays loaded: objects it made may still be on their way out.
    QMutexLocker lock(&m_mutex);
    if (m_started)
        m_load.waitForFinished();
}

// Without an application object there is no executable folder, so only the install folder is
// given. With the executable in /opt/x/bin: /opt/x/bin, /opt/x/lib/brimwell, then the install
// folder.
QStringList EngineModule::defaultFolders() {
    QStringList folders;
    if (QCoreApplication::instance()) {
        const QDir executable(QCoreApplication::applicationDirPath());
        folders << executable.absolutePath()
                << QDir::cleanPath(executable.filePath(QStringLiteral(BRIMWELL_MODULE_RELATIVE_DIR)));
    }
    const QString installed = QDir::cleanPath(QStringLiteral(BRIMWELL_MODULE_INSTALL_DIR));
    // Not listed twice when the relative folder already resolves to the install folder.
    if (!folders.contains(installed))
        folders << installed;
    return folders;
}

QFunctionPointer EngineModule::load() const {
    QStringList failures;
    for (const QString& folder : m_folders) {
        const QString path = QDir(folder).filePath(m_fileName);
        // A folder without the file adds no failure, so the "not found" warning appears only when
        // no folder had it.
        if (!QFileInfo(path).isFile())
            continue;
        // Every symbol is bound now, on this thread, rather than at the engine's first call.
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        // The first folder whose library exports the entry point wins; copies in later folders are
        // never opened.
        if (const QFunctionPointer entry = library.resolve(m_entryPoint.constData())) {
            qCDebug(lcModules) << "loaded" << path;
            return entry;
        }
        failures << QStringLiteral("%1 has no entry point %2 (a module of another version)")
                        .arg(path, QString::fromLatin1(m_entryPoint));
        library.unload();
    }
    // No failures means no folder held the file at all.
    if (failures.isEmpty())
        qCWarning(lcModules).noquote()
            << "The module" << m_fileName << "was not found in" << m_folders.join(QStringLiteral(", "))
            << "- the feature it serves is unavailable.";
    else
        qCWarning(lcModules).noquote()
            << "The module" << m_fileName << "could not be loaded:" << failures.join(QStringLiteral("; "))
            << "- the feature it serves is unavailable.";
    return nullptr;
}

QFuture<QFunctionPointer> EngineModule::start() {
    QMutexLocker lock(&m_mutex);
    if (!m_started) {
        m_started = true;
        // Assigned once, under the mutex; every caller gets a copy of the same future.
        m_load = QtConcurrent::run([this] { return load(); });
    }
    return m_load;
}

void EngineModule::preload() {
    start();
}

bool EngineModule::isSettled() const {
    QMutexLocker lock(&m_mutex);
    return m_started && m_load.isFinished();
}

QFunctionPointer EngineModule::factory() {
    QFuture<QFunctionPointer> load = start();
    // Blocks the calling thread until the worker's load has finished.
    return load.result();
}

void EngineModule::whenLoaded(QObject* context, std::function<void()> done) {
    const QFuture<QFunctionPointer> load = start();
    // Already settled: done runs at once, on the caller's thread.
    if (load.isFinished()) {
        done();
        return;
    }
    // Parented to context, so when context goes the watcher and its connection go with it and done
    // is dropped.
    auto* watcher = new QFutureWatcher<QFunctionPointer>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done();
    });
    // Set after connecting, so a load that finishes after the isFinished() check still reaches
    // done.
    watcher->setFuture(load);
}

#pragma once

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// One engine that Brimwell loads at run time, on first use, rather than at start-up: text
// recognition, speech or audio, each a module ("brimwell-tesseract.so"...) with the heavy libraries
// behind it. A module gives one entry point, a factory function named by the caller.
//
// The module is looked for beside the executable (the build tree), then in the install folder
// beside it ("../lib/brimwell"), then in the folder it was installed to. A module that cannot be
// found or loaded is reported once in the log, and its factory is null from then on: the feature
// is unavailable, as when its engine is missing.
//
// Thread-safe: preload() and whenLoaded() may be called from the interface thread, factory() from
// any thread.
class EngineModule {
public:
    // fileName: "brimwell-tesseract.so"; entryPoint: the factory's exported name.
    EngineModule(QString fileName, QByteArray entryPoint, QStringList folders = defaultFolders());
    ~EngineModule();

    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    // The folders looked in, in order.
    static QStringList defaultFolders();

    // Starts loading on a worker thread and returns at once; does nothing once started.
    void preload();
    // Calls done on context's thread once the module has been loaded or has failed to load (at once,
    // when that is known already); starts the load when it has not begun. Dropped when context goes.
    void whenLoaded(QObject* context, std::function<void()> done);
    // The entry point: waits for a load under way, or loads now when none was started. Null when
    // the module cannot be loaded.
    QFunctionPointer factory();
    // The module's entry point has been looked for (found or not).
    bool isSettled() const;

    QString fileName() const { return m_fileName; }

private:
    QFuture<QFunctionPointer> start();
    QFunctionPointer load() const;

    const QString m_fileName;
    const QByteArray m_entryPoint;
    const QStringList m_folders;
    mutable QMutex m_mutex;
    QFuture<QFunctionPointer> m_load;
    bool m_started = false;
};

// A module's factory as the function type it is exported as; null when unavailable.
template <typename Function> Function* moduleFactory(EngineModule& module) {
    return reinterpret_cast<Function*>(module.factory());
}

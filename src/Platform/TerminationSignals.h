#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal on the main thread (through a self-pipe), so
// the application quits the same orderly way as from its Quit menu item.
//
// A signal is honoured within a second whatever the main thread is doing: a watcher thread of its
// own sees it too, and when the main thread has not taken it up within graceMs, it runs the last
// resort (which stores what must not be lost, from any thread) and ends the process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultGraceMs = 800;

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Runs on the watcher thread, only when the main thread did not take the signal up in time;
    // the process then ends with status 0 after it.
    void setLastResort(std::function<void()> lastResort, int graceMs = defaultGraceMs);

Q_SIGNALS:
    void received(int signalNumber);

private:
    struct Watcher;

    void drain();
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<Watcher> m_watcher;
};

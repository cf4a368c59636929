#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal on the main thread (through a self-pipe), so
// the application quits the same orderly way as from its Quit menu item.
//
// Quitting ends the process within a second, whatever holds it up, save the writes of the user's
// data. From a signal, or from quitting() (the Quit item), a watcher thread of its own counts
// graceMs; should the process still be there then (its main thread held up before or during the
// orderly quit, or waiting at exit for a worker: a picture being read, a copy, a large file), the
// watcher runs the last resort unless what it stores is on disk already (disarmLastResort()), and
// ends the process once it returns. The last resort stores what must not be lost, from any thread,
// and takes as long as the disk needs for it: the bound is for the work that can be dropped. Before any last
// resort is given (the launch, which has nothing of the user's to keep yet) a quit ends the process at once.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultGraceMs = 700;

    explicit TerminationSignals(int graceMs = defaultGraceMs, QObject* parent = nullptr);
    // Once quitting has begun, the watcher outlives this object and keeps its bound over the rest
    // of the exit (touching nothing of this object).
    ~TerminationSignals() override;

    // Runs on the watcher thread, only when the process has not ended within graceMs of a signal
    // or of quitting(); the process then ends with status 0 after it. None: the process just ends.
    void setLastResort(std::function<void()> lastResort);
    // What the last resort stores is on disk: from now on the watcher only ends the process. Waits
    // for a last resort already running.
    void disarmLastResort();
    // Once quitting has begun: the process ends within ms from now at the latest.
    void endWithin(int ms);

    // Quitting has begun without a signal (the Quit item, Ctrl+Q): the same bound from now. Does
    // nothing while no watcher runs.
    static void quitting();

Q_SIGNALS:
    void received(int signalNumber);

private:
    struct Watcher;

    void drain();
    QSocketNotifier* m_notifier = nullptr;
    std::shared_ptr<Watcher> m_watcher;
};

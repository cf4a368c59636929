#include "Platform/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTermination, "com.brimwell.app.Termination")

namespace {

int g_pipe[2] = {-1, -1};
// The watcher's own pipe: the main thread's may sit unread while that thread is busy.
int g_watchPipe[2] = {-1, -1};
constexpr std::array<int, 3> handledSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr unsigned char stopWatching = 0;

void forwardSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
    if (g_watchPipe[1] >= 0)
        written = ::write(g_watchPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

struct TerminationSignals::Watcher {
    std::mutex mutex;
    std::condition_variable taken;
    bool signalTaken = false;
    std::function<void()> lastResort;
    int graceMs = defaultGraceMs;
    std::thread thread;

    void run() {
        for (;;) {
            unsigned char byte = 0;
            const ssize_t n = ::read(g_watchPipe[0], &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || byte == stopWatching)
                return;
            std::unique_lock lock(mutex);
            if (taken.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return signalTaken; }))
                continue; // the main thread quits in its orderly way
            qCWarning(lcTermination) << "Signal" << int(byte) << "not taken up by the main thread within"
                                     << graceMs << "ms; storing what must be kept and ending";
            if (lastResort)
                lastResort();
            ::_exit(0);
        }
    }
};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    if (m_watcher) {
        [[maybe_unused]] const ssize_t written = ::write(g_watchPipe[1], &stopWatching, 1);
        m_watcher->thread.join();
    }
}

void TerminationSignals::setLastResort(std::function<void()> lastResort, int graceMs) {
    if (m_watcher || !m_notifier)
        return;
    if (g_watchPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_watchPipe) != 0)
        return;
    ::fcntl(g_watchPipe[1], F_SETFL, O_NONBLOCK);
    m_watcher = std::make_unique<Watcher>();
    m_watcher->lastResort = std::move(lastResort);
    m_watcher->graceMs = graceMs;
    m_watcher->thread = std::thread([watcher = m_watcher.get()] { watcher->run(); });
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) != 1)
        return;
    if (m_watcher) {
        std::lock_guard lock(m_watcher->mutex);
        m_watcher->signalTaken = true;
    }
    if (m_watcher)
        m_watcher->taken.notify_all();
    Q_EMIT received(int(byte));
}

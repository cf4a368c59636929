#include "Platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
// The write end of the running watcher's own pipe (the main thread's may sit unread while that
// thread is busy), or -1 while none runs.
std::atomic_int g_watchPipe{-1};
constexpr std::array<int, 3> handledSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr unsigned char stopWatching = 0;
constexpr unsigned char quitRequested = 0xff;
// Whether quitting has begun: from then on the watcher keeps its bound until the process is gone.
std::atomic_bool g_quitting{false};

void tellWatcher(unsigned char byte) {
    const int fd = g_watchPipe.load();
    if (fd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(fd, &byte, 1);
}

void forwardSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    g_quitting = true;
    tellWatcher(byte);
    errno = savedErrno;
}

// To standard error without the logging machinery, which the exit may be taking down meanwhile.
void say(const char* text) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

} // namespace

struct TerminationSignals::Watcher {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::function<void()> lastResort;
    int graceMs = defaultGraceMs;
    int pipe[2] = {-1, -1};
    std::thread thread;

    void run() {
        for (;;) {
            unsigned char byte = 0;
            const ssize_t n = ::read(pipe[0], &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || byte == stopWatching)
                return;
            // Quitting has begun: the process is gone within graceMs, in order or not.
            std::unique_lock lock(mutex);
            if (wake.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return stopping; }))
                return;
            if (lastResort) {
                say("com.brimwell.app.Termination: not ended in time after quitting began; storing the "
                    "draft and ending\n");
                lastResort(); // under the lock: disarmLastResort() waits for it
            } else {
                say("com.brimwell.app.Termination: not ended in time after quitting began; what must be "
                    "kept is on disk, ending\n");
            }
            ::_exit(0);
        }
    }
};

TerminationSignals::TerminationSignals(int graceMs, QObject* parent) : QObject(parent) {
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    // One watcher at a time: it is process-wide, as the signals are.
    if (g_watchPipe.load() < 0) {
        auto watcher = std::make_shared<Watcher>();
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, watcher->pipe) == 0) {
            ::fcntl(watcher->pipe[1], F_SETFL, O_NONBLOCK);
            watcher->graceMs = graceMs;
            watcher->thread = std::thread([watcher] { watcher->run(); });
            m_watcher = std::move(watcher);
            g_watchPipe = m_watcher->pipe[1];
        }
    }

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
    if (!m_watcher)
        return;
    {
        std::lock_guard lock(m_watcher->mutex);
        m_watcher->lastResort = {};
        if (!g_quitting)
            m_watcher->stopping = true;
    }
    if (g_quitting) {
        // The rest of the exit (the services' and the application's teardown) stays bounded; the
        // thread holds its own reference to what it uses.
        m_watcher->thread.detach();
        return;
    }
    g_watchPipe = -1;
    m_watcher->wake.notify_all();
    [[maybe_unused]] const ssize_t written = ::write(m_watcher->pipe[1], &stopWatching, 1);
    m_watcher->thread.join();
    ::close(m_watcher->pipe[0]);
    ::close(m_watcher->pipe[1]);
}

void TerminationSignals::setLastResort(std::function<void()> lastResort) {
    if (!m_watcher)
        return;
    std::lock_guard lock(m_watcher->mutex);
    m_watcher->lastResort = std::move(lastResort);
}

void TerminationSignals::disarmLastResort() {
    if (!m_watcher)
        return;
    std::lock_guard lock(m_watcher->mutex);
    m_watcher->lastResort = {};
}

void TerminationSignals::quitting() {
    if (g_watchPipe.load() < 0)
        return;
    g_quitting = true;
    tellWatcher(quitRequested);
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) != 1)
        return;
    Q_EMIT received(int(byte));
}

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
#include <optional>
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
    using Clock = std::chrono::steady_clock;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // Whether a last resort was ever given: until then the launch has nothing of the user's to
    // keep, and a quit ends the process at once.
    bool launched = false;
    std::function<void()> lastResort;
    int graceMs = defaultGraceMs;
    std::optional<Clock::time_point> deadline; // once quitting has begun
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
            std::unique_lock lock(mutex);
            if (!launched) {
                say("com.brimwell.app.Termination: quit while starting; ending\n");
                ::_exit(0);
            }
            // Quitting has begun: the process is gone by the deadline, in order or not. It may
            // only come nearer (endWithin()).
            if (!deadline)
                deadline = Clock::now() + std::chrono::milliseconds(graceMs);
            while (!stopping && Clock::now() < *deadline)
                wake.wait_until(lock, *deadline);
            if (stopping)
                return;
            if (lastResort) {
                say("com.brimwell.app.Termination: not ended in time after quitting began; storing what "
                    "is not on disk yet, then ending\n");
                lastResort(); // under the lock: disarmLastResort() waits for it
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
    m_watcher->launched = true;
}

void TerminationSignals::endWithin(int ms) {
    if (!m_watcher || !g_quitting)
        return;
    {
        std::lock_guard lock(m_watcher->mutex);
        const auto soon = Watcher::Clock::now() + std::chrono::milliseconds(ms);
        if (!m_watcher->deadline || soon < *m_watcher->deadline)
            m_watcher->deadline = soon;
    }
    m_watcher->wake.notify_all();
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

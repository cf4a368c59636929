#include "Services/Clipboard/ClipboardWriter.h"

#include "Platform/Clock.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcClipboard)

namespace {

// The moment a write was asked for, as the clock JsonFile dates a kept-aside file with.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Timestamp now) : m_now(now) {}
    Timestamp now() const override { return m_now; }
    std::unique_ptr<Timer> createTimer() override { return nullptr; }

private:
    Timestamp m_now;
};

} // namespace

ClipboardWriter::ClipboardWriter(QString path) : m_path(std::move(path)), m_file(m_path) {
    m_file.setOwnerOnly(true);
    m_thread = std::thread([this] { run(); });
}

ClipboardWriter::~ClipboardWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ClipboardWriter::markUndecodable() {
    std::lock_guard lock(m_fileMutex);
    m_file.markUndecodable();
}

void ClipboardWriter::write(const QList<ClipboardEntry>& entries, Timestamp now) {
    {
        std::lock_guard lock(m_mutex);
        m_pending = Job{entries, now};
    }
    m_wake.notify_all();
}

void ClipboardWriter::waitUntilWritten() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

void ClipboardWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return; // stopping with nothing left to write
        Job job = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        const QByteArray bytes = ClipboardFile::encode(job.entries);
        job.entries.clear(); // the list's last reference goes here, not on the interface thread
        const FixedClock clock(job.now);
        bool written = false;
        {
            std::lock_guard fileLock(m_fileMutex);
            written = m_file.write(bytes, clock);
        }
        lock.lock();
        m_writing = false;
        if (!written)
            qCWarning(lcClipboard).noquote()
                << "Failed to save clipboard history:" << m_path << "could not be written";
        m_idle.notify_all();
    }
}

#include "Platform/JsonFileWriter.h"

#include "Platform/Clock.h"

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

JsonFileWriter::JsonFileWriter(JsonFile file) : m_path(file.path()), m_file(std::move(file)) {
    m_thread = std::thread([this] { run(); });
}

JsonFileWriter::~JsonFileWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void JsonFileWriter::markUndecodable() {
    std::lock_guard lock(m_fileMutex);
    m_file.markUndecodable();
}

void JsonFileWriter::write(Encoder encode, Timestamp now) {
    {
        std::lock_guard lock(m_mutex);
        m_pending = Job{std::move(encode), now};
    }
    m_wake.notify_all();
}

bool JsonFileWriter::waitUntilWritten() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
    return m_lastWritten;
}

void JsonFileWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return; // stopping with nothing left to write
        Job job = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        const QByteArray bytes = job.encode();
        job.encode = nullptr; // the list's last copy goes here, not on the interface thread
        bool written = false;
        {
            std::lock_guard fileLock(m_fileMutex);
            written = m_file.write(bytes, FixedClock(job.now));
        }
        lock.lock();
        m_writing = false;
        m_lastWritten = written;
        m_idle.notify_all();
    }
}

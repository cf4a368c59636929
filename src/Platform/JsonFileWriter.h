#pragma once

#include "Platform/JsonFile.h"
#include "Platform/Timestamp.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Encodes and writes one JSON file on a thread of its own, in the order asked, so an edit costs
// the interface thread neither the encoding of a long list nor the disk's wait. Each write holds
// the whole content (the encoder carries its own copy of the list), so one still waiting when a
// newer one arrives is simply replaced by it. The file keeps JsonFile's rules: atomic writes, and
// an original that could not be read kept aside before the first write.
//
// A write that fails (a full disk) leaves the file as it was; the bytes are kept and written again
// after retryInterval, and a newer write replaces them, until one succeeds. With a fallback path,
// they are also written there at once, so that they are on disk somewhere even if the process ends
// before the file can be written; the owner reads that copy back at its next start.
class JsonFileWriter {
public:
    using Encoder = std::function<QByteArray()>;
    static constexpr std::chrono::milliseconds defaultRetryInterval{10000};

    // file: as read by its owner, with whatever it marked (undecodable, partly read).
    explicit JsonFileWriter(JsonFile file, std::chrono::milliseconds retryInterval = defaultRetryInterval);
    ~JsonFileWriter(); // writes whatever is still waiting

    JsonFileWriter(const JsonFileWriter&) = delete;
    JsonFileWriter& operator=(const JsonFileWriter&) = delete;

    QString path() const { return m_path; }
    // Where the bytes go while the file cannot be written (its folder made read-only, a drive
    // gone): a copy in a folder of the owner's own. The next write of the file that succeeds
    // removes it. Set before the first write.
    void setFallbackPath(const QString& path) { m_fallbackPath = path; }
    // The file on disk turned out unreadable after all: keep it aside before writing over it.
    void markUndecodable();

    // encode runs on the writer's thread; now dates a kept-aside original. A failure is logged by
    // JsonFile and tried again later.
    void write(Encoder encode, Timestamp now);
    // Blocks until every write asked for so far is done; true when the last of them succeeded.
    bool waitUntilWritten();
    // Whether what was last asked for is on disk (false while a failed write waits to be retried).
    bool isWritten();

private:
    struct Job {
        Encoder encode;
        Timestamp now;
    };
    void run();
    bool writeNow(const QByteArray& bytes, Timestamp now);
    // With the file's lock held.
    void keepInFallback(const QByteArray& bytes);
    void removeFallback();

    const QString m_path;
    const std::chrono::milliseconds m_retryInterval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_lastWritten = true;
    // What the last write failed to put on disk, to be written again. Used on the writer's thread.
    std::optional<std::pair<QByteArray, Timestamp>> m_unwritten;
    // The file has a lock of its own, so a write waiting on the disk never holds up write().
    std::mutex m_fileMutex;
    JsonFile m_file;
    QString m_fallbackPath;
    QByteArray m_inFallback; // what the fallback holds, once written
    std::thread m_thread;
};

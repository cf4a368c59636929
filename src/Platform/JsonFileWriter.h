#pragma once

#include "Platform/JsonFile.h"
#include "Platform/Timestamp.h"

#include <QByteArray>
#include <QString>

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
class JsonFileWriter {
public:
    using Encoder = std::function<QByteArray()>;

    // file: as read by its owner, with whatever it marked (undecodable, partly read).
    explicit JsonFileWriter(JsonFile file);
    ~JsonFileWriter(); // writes whatever is still waiting

    JsonFileWriter(const JsonFileWriter&) = delete;
    JsonFileWriter& operator=(const JsonFileWriter&) = delete;

    QString path() const { return m_path; }
    // The file on disk turned out unreadable after all: keep it aside before writing over it.
    void markUndecodable();

    // encode runs on the writer's thread; now dates a kept-aside original. A failure is logged by
    // JsonFile and the next write tries again.
    void write(Encoder encode, Timestamp now);
    // Blocks until every write asked for so far is done; true when the last of them succeeded.
    bool waitUntilWritten();

private:
    struct Job {
        Encoder encode;
        Timestamp now;
    };
    void run();

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_lastWritten = true;
    // The file has a lock of its own, so a write waiting on the disk never holds up write().
    std::mutex m_fileMutex;
    JsonFile m_file;
    std::thread m_thread;
};

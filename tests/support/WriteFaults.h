#pragma once

#include "Platform/AtomicFileWrite.h"

#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Makes every write of one file fail at one step (ENOSPC, as a full disk) while it lives.
class FailingStep {
public:
    FailingStep(AtomicFileWrite::Step step, const QString& path, int error = ENOSPC) {
        const QString target = QFileInfo(path).absoluteFilePath();
        AtomicFileWrite::setFault(
            [this, step, target, error](AtomicFileWrite::Step at, const QString& written) {
                if (at != step || QFileInfo(written).absoluteFilePath() != target)
                    return 0;
                ++m_failures;
                return error;
            });
    }
    ~FailingStep() { AtomicFileWrite::setFault({}); }
    int failures() const { return m_failures; }

private:
    std::atomic<int> m_failures{0};
};

// Holds every write of one file at one step (the rename, say) until released, as a slow disk holds
// it, while it lives.
class HeldStep {
public:
    HeldStep(AtomicFileWrite::Step step, const QString& path) {
        const QString target = QFileInfo(path).absoluteFilePath();
        AtomicFileWrite::setFault([this, step, target](AtomicFileWrite::Step at, const QString& written) {
            if (at != step || QFileInfo(written).absoluteFilePath() != target)
                return 0;
            std::unique_lock lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            return 0;
        });
    }
    ~HeldStep() {
        release();
        AtomicFileWrite::setFault({});
    }
    bool waitUntilHeld() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_held; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

#pragma once

#include "Platform/AudioInput.h"
#include "Platform/PermissionGate.h"
#include "Services/Voice/SpeechRecognizer.h"

#include <QList>
#include <QMap>

// A microphone driven by the test: start() is recorded, and the test confirms or fails it and
// pushes buffers through the handler itself.
class FakeAudioInput final : public AudioInput {
    Q_OBJECT
public:
    void start(quint64 capture, BufferHandler handler) override {
        starts.append(capture);
        m_capture = capture;
        m_handler = std::move(handler);
    }
    void stop() override {
        ++stops;
        m_capture = 0;
        m_handler = {};
    }

    bool isOpen() const { return bool(m_handler); }
    quint64 capture() const { return m_capture; }
    void confirmStart() { Q_EMIT started(m_capture); }
    void failStart(const QString& message) { Q_EMIT failed(m_capture, message); }
    // Hands a buffer to the running capture as the microphone thread would.
    void push(const AudioBuffer& buffer) {
        if (m_handler)
            m_handler(buffer);
    }

    QList<quint64> starts;
    int stops = 0;

private:
    quint64 m_capture = 0;
    BufferHandler m_handler;
};

// A recogniser whose results the test makes up.
class FakeSpeechRecognizer final : public SpeechRecognizer {
    Q_OBJECT
public:
    bool isAvailable() const override { return available; }
    void prepare() override { ++prepared; }
    void begin(quint64 recording) override {
        begun.append(recording);
        open = recording;
    }
    void appendAudio(quint64 recording, const QVector<qint16>& samples) override {
        if (recording == open)
            audio += samples;
    }
    void endAudio(quint64 recording) override {
        ended.append(recording);
        if (recording == open)
            open = 0;
    }
    void cancel(quint64 recording) override {
        cancelled.append(recording);
        if (recording == open)
            open = 0;
    }

    void result(quint64 recording, const QString& text, bool final = false) {
        Q_EMIT resultChanged(recording, text, final);
    }
    void fail(quint64 recording, const QString& message) { Q_EMIT failed(recording, message); }

    bool available = true;
    int prepared = 0;
    quint64 open = 0;
    QList<quint64> begun;
    QList<quint64> ended;
    QList<quint64> cancelled;
    QVector<qint16> audio;
};

// A permission gate whose answers the test sets and gives.
class FakePermissionGate final : public PermissionGate {
public:
    Status status(Permission permission) const override {
        return statuses.value(permission, Status::authorized);
    }
    void request(Permission permission, QObject*, std::function<void(bool granted)> answer) override {
        requests.append(permission);
        m_pending.append({permission, std::move(answer)});
    }

    bool hasPendingRequest() const { return !m_pending.isEmpty(); }
    // Answers the oldest open request; a grant also makes the status authorized, as a real prompt does.
    void answer(bool granted) {
        auto [permission, reply] = m_pending.takeFirst();
        statuses[permission] = granted ? Status::authorized : Status::denied;
        reply(granted);
    }

    QMap<Permission, Status> statuses;
    QList<Permission> requests;

private:
    QList<std::pair<Permission, std::function<void(bool)>>> m_pending;
};

#pragma once

#include <QObject>

#include <functional>

// Whether the user lets the application listen to the microphone and recognise speech. Linux
// desktops have no such gate, so production grants everything; tests refuse through a fake.
class PermissionGate {
public:
    enum class Permission { speechRecognition, microphone };
    enum class Status { notDetermined, authorized, denied, restricted };

    virtual ~PermissionGate() = default;

    virtual Status status(Permission permission) const = 0;
    // Asks the user; answer runs later on context's thread, with whether the permission was granted.
    virtual void request(Permission permission, QObject* context,
                         std::function<void(bool granted)> answer) = 0;
};

class GrantingPermissionGate final : public PermissionGate {
public:
    Status status(Permission) const override { return Status::authorized; }
    void request(Permission, QObject* context, std::function<void(bool granted)> answer) override {
        QMetaObject::invokeMethod(
            context, [answer = std::move(answer)] { answer(true); }, Qt::QueuedConnection);
    }
};

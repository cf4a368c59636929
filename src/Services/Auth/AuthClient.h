#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// A signed-in user of the hosted backend.
struct AuthUser {
    QUuid id;
    std::optional<QString> email; // none when the user has no address
};

// A session of the backend's authentication client.
struct AuthSession {
    double expiresAt = 0.0; // seconds since 1970-01-01 00:00:00 UTC
    AuthUser user;
};

// The auth-state events of the authentication client, in the client's order.
enum class AuthChangeEvent {
    initialSession,
    passwordRecovery,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    userDeleted,
    mfaChallengeVerified,
};

namespace AuthChangeEvents {
QString name(AuthChangeEvent event);
} // namespace AuthChangeEvents

// What the sign-in state service needs of the hosted backend's authentication client. Every call
// and signal happens on the main thread.
class AuthClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Reads the session the client keeps. The completion runs later, exactly once: with the
    // session, or with nothing when there is none or it cannot be read.
    virtual void currentSession(std::function<void(std::optional<AuthSession>)> completion) = 0;

Q_SIGNALS:
    // The client's stream of auth-state changes, in order.
    void authStateChanged(AuthChangeEvent event, const std::optional<AuthSession>& session);
    // The client ended the stream; nothing more comes.
    void authStateChangesEnded();
};

#pragma once

#include "Services/Auth/AuthClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class Clock;
class NotificationCenter;
class SupabaseManager;
class Timer;

// Whether a user is signed in to the hosted backend, and who. It reads the client's stored session
// once when created, then follows the client's auth-state events; it posts authStateChanged when a
// user is found signed in and when a user signs out. Without a backend client (every run of
// Brimwell) it logs that once, stays signed out, and looks for a client again every second.
class AuthService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY stateChanged)
    Q_PROPERTY(QUuid currentUserId READ currentUserIdOrNull NOTIFY stateChanged)
    Q_PROPERTY(QString currentEmail READ currentEmailOrEmpty NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageOrEmpty NOTIFY stateChanged)

public:
    static constexpr int listenerRetryMs = 1000;
    // A session that ends sooner than this counts as expired.
    static constexpr double expiryMarginSeconds = 30.0;

    AuthService(SupabaseManager& backend, NotificationCenter& center, Clock& clock,
                QObject* parent = nullptr);
    ~AuthService() override;

    bool isSignedIn() const { return m_isSignedIn; }
    std::optional<QUuid> currentUserId() const { return m_currentUserId; }
    std::optional<QString> currentEmail() const { return m_currentEmail; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    // Whether a session ends less than 30 s after now (also when it already ended).
    bool isExpired(const AuthSession& session) const;
    // The listener is waiting for the next look for a client.
    bool isRetryPending() const;

Q_SIGNALS:
    void stateChanged();

private:
    void setupAuthStateListener();
    void stopListening();
    void checkExistingSession();
    void handleEvent(AuthChangeEvent event, const std::optional<AuthSession>& session);
    void signIn(const AuthUser& user, bool clearError);
    void clear();

    QUuid currentUserIdOrNull() const { return m_currentUserId.value_or(QUuid()); }
    QString currentEmailOrEmpty() const { return m_currentEmail.value_or(QString()); }
    QString errorMessageOrEmpty() const { return m_errorMessage.value_or(QString()); }

    SupabaseManager& m_backend;
    NotificationCenter& m_center;
    Clock& m_clock;
    std::unique_ptr<Timer> m_retry;
    // The running listener: its connections live as long as it does.
    std::unique_ptr<QObject> m_listener;
    QPointer<AuthClient> m_listenedClient;

    bool m_isSignedIn = false;
    std::optional<QUuid> m_currentUserId;
    std::optional<QString> m_currentEmail;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
};

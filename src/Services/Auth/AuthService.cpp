/*
 * Keeps the signed-in state (flag, user id, e-mail, error message) in step with the backend's
 * authentication client and emits stateChanged on each change. The constructor subscribes to the
 * client's auth-state stream first, retrying on a timer while the backend has no client yet, then
 * asks once for the session the client already holds. Both paths test sessions with isExpired and
 * end in signIn or clear; a sign-in, a sign-out or a found session also posts the authStateChanged
 * notification. The stream's connections hang off a private QObject, so deleting that object drops
 * them all at once.
 */
#include "Services/Auth/AuthService.h"

#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Services/Auth/SupabaseManager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "com.brimwell.app.Auth")

namespace {

// E-mail addresses never reach the log; a user without one is no secret.
QString privateEmail(const std::optional<QString>& email) {
    return email ? QStringLiteral("<private>") : QStringLiteral("no email");
}

} // namespace

QString AuthChangeEvents::name(AuthChangeEvent event) {
    switch (event) {
    case AuthChangeEvent::initialSession:
        return QStringLiteral("initialSession");
    case AuthChangeEvent::passwordRecovery:
        return QStringLiteral("passwordRecovery");
    case AuthChangeEvent::signedIn:
        return QStringLiteral("signedIn");
    case AuthChangeEvent::signedOut:
        return QStringLiteral("signedOut");
    case AuthChangeEvent::tokenRefreshed:
        return QStringLiteral("tokenRefreshed");
    case AuthChangeEvent::userUpdated:
        return QStringLiteral("userUpdated");
    case AuthChangeEvent::userDeleted:
        return QStringLiteral("userDeleted");
    case AuthChangeEvent::mfaChallengeVerified:
        return QStringLiteral("mfaChallengeVerified");
    }
    return {};
}

AuthService::AuthService(SupabaseManager& backend, NotificationCenter& center, Clock& clock, QObject* parent)
    : QObject(parent), m_backend(backend), m_center(center), m_clock(clock), m_retry(clock.createTimer()) {
    connect(m_retry.get(), &Timer::timeout, this, &AuthService::setupAuthStateListener);
    setupAuthStateListener();
    checkExistingSession();
}

AuthService::~AuthService() = default;

bool AuthService::isExpired(const AuthSession& session) const {
    // A session counts as over before it really ends: with expiresAt 1000 and now 990, 10 seconds
    // remain, so it is expired for any margin above 10.
    return session.expiresAt - m_clock.now().unixSeconds() < expiryMarginSeconds;
}

bool AuthService::isRetryPending() const {
    return m_retry->isActive();
}

void AuthService::setupAuthStateListener() {
    AuthClient* client = m_backend.client();
    if (!client) {
        // One pending look at a time, however often this runs.
        if (!m_retry->isActive())
            m_retry->start(listenerRetryMs);
        return;
    }
    // A client is there now, so a retry still queued would only subscribe a second time.
    m_retry->stop();
    // Assigning a new object deletes the previous one, which cuts its connections, so calling this
    // again never leaves two handlers for the same event.
    m_listener = std::make_unique<QObject>();
    m_listenedClient = client;
    qCInfo(lcAuth) << "Setting up auth state listener...";
    connect(client, &AuthClient::authStateChanged, m_listener.get(),
            [this](AuthChangeEvent event, const std::optional<AuthSession>& session) {
                qCInfo(lcAuth).noquote()
                    << QStringLiteral("Auth state changed: %1").arg(AuthChangeEvents::name(event));
                handleEvent(event, session);
            });
    // The stream is over; nothing restarts the listener and the state keeps its last values.
    connect(client, &AuthClient::authStateChangesEnded, m_listener.get(), [this] { stopListening(); });
    connect(client, &QObject::destroyed, m_listener.get(), [this] { stopListening(); });
}

void AuthService::stopListening() {
    // Called from the listener's own connections, so it goes once they have returned.
    if (!m_listener)
        return;
    if (m_listenedClient)
        QObject::disconnect(m_listenedClient, nullptr, m_listener.get(), nullptr);
    // m_listener is null from here on, so when the stream ends and the client is then destroyed,
    // the second call stops at the guard.
    m_listener.release()->deleteLater();
}

void AuthService::checkExistingSession() {
    AuthClient* client = m_backend.client();
    if (!client) {
        qCCritical(lcAuth) << "Cannot check session - Supabase client not initialized";
        return;
    }
    // The completion runs later, and the service may be gone by then; the QPointer turns that case
    // into a no-op.
    client->currentSession([self = QPointer<AuthService>(this)](std::optional<AuthSession> session) {
        if (!self)
            return;
        if (!session) {
            qCInfo(lcAuth) << "No existing session found";
            self->clear();
            return;
        }
        if (self->isExpired(*session)) {
            qCInfo(lcAuth) << "Session expired, signing out";
            self->clear();
            return;
        }
        // True drops any earlier error message.
        self->signIn(session->user, true);
        qCInfo(lcAuth).noquote()
            << QStringLiteral("✅ Existing session found for user: %1").arg(privateEmail(session->user.email));
        self->m_center.post(QString::fromLatin1(NotificationName::authStateChanged));
    });
}

void AuthService::handleEvent(AuthChangeEvent event, const std::optional<AuthSession>& session) {
    switch (event) {
    case AuthChangeEvent::initialSession:
    case AuthChangeEvent::signedIn:
        // With no session, the state is left as it was.
        if (!session)
            return;
        if (isExpired(*session)) {
            clear();
            qCCritical(lcAuth) << "Session expired, signing out";
            return;
        }
        signIn(session->user, true);
        qCInfo(lcAuth).noquote()
            << QStringLiteral("✅ User signed in: %1").arg(privateEmail(session->user.email));
        m_center.post(QString::fromLatin1(NotificationName::authStateChanged));
        return;
    case AuthChangeEvent::signedOut:
        clear();
        qCInfo(lcAuth) << "User signed out";
        m_center.post(QString::fromLatin1(NotificationName::authStateChanged));
        return;
    // A refresh keeps the error message and posts no notification; an expired session here is
    // ignored, not signed out.
    case AuthChangeEvent::tokenRefreshed:
        if (session && !isExpired(*session))
            signIn(session->user, false);
        return;
    case AuthChangeEvent::userUpdated:
        // Only the e-mail changes; the signed-in flag and user id stay as they are.
        if (session) {
            m_currentEmail = session->user.email;
            Q_EMIT stateChanged();
        }
        return;
    // These events leave the state untouched.
    case AuthChangeEvent::passwordRecovery:
    case AuthChangeEvent::userDeleted:
    case AuthChangeEvent::mfaChallengeVerified:
        return;
    }
}

void AuthService::signIn(const AuthUser& user, bool clearError) {
    m_isSignedIn = true;
    m_currentUserId = user.id;
    m_currentEmail = user.email;
    if (clearError)
        m_errorMessage.reset();
    Q_EMIT stateChanged();
}

// Clearing leaves m_errorMessage as it is and posts no notification; callers post it when they
// need to.
void AuthService::clear() {
    m_isSignedIn = false;
    m_currentUserId.reset();
    m_currentEmail.reset();
    Q_EMIT stateChanged();
}

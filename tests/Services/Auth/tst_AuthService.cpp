/*
 * Tests AuthService with a FakeAuthClient set on a SupabaseManager, using the TestEnvironment
 * clock and notification center, and a message handler that captures every log line of the Auth
 * category. init installs captureAuthLog and points g_authLog at m_log, and cleanup restores the
 * previous handler before the environment is freed. The fake answers currentSession only on a
 * later pass of the event loop, so tests wait with QTRY_ macros or processEvents before they send
 * events. The tests cover the retry while no client is set, the 30 second early expiry, each
 * change event, and that emails never reach the log.
 */
#include "TestEnvironment.h"

#include "Services/Auth/AuthService.h"
#include "Services/Auth/SupabaseManager.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// One captured message with its severity, so tests can count critical lines apart from the rest.
struct LogLine {
    QtMsgType type;
    QString message;
};

// Set only between init and cleanup, so captureAuthLog records nothing outside a test.
QList<LogLine>* g_authLog = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Auth category messages are kept and not passed on, and all other messages go to the handler that
// was installed before, if there was one.
void captureAuthLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_authLog && context.category && QByteArray(context.category) == "com.brimwell.app.Auth") {
        g_authLog->append({type, message});
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A client whose stored session and events the test decides.
class FakeAuthClient final : public AuthClient {
public:
    // What currentSession reports. It stays empty unless a test sets it before constructing the
    // service.
    std::optional<AuthSession> storedSession;
    int sessionReads = 0;

    // The completion is queued, never called inline, so it runs after the AuthService constructor
    // returns and only once the event loop turns. The count shows how many session reads the
    // service made.
    void currentSession(std::function<void(std::optional<AuthSession>)> completion) override {
        ++sessionReads;
        QMetaObject::invokeMethod(
            this, [this, completion] { completion(storedSession); }, Qt::QueuedConnection);
    }

    // The tests check the service state right after this call, without turning the event loop.
    void send(AuthChangeEvent event, const std::optional<AuthSession>& session) {
        Q_EMIT authStateChanged(event, session);
    }
};

// A fixed id, so currentUserId can be compared with it after events that carry another id.
const QUuid kUserId = QUuid::fromString(QStringLiteral("{6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}"));

} // namespace

class AuthServiceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    // Shared by every test. init resets its client to nullptr so no test sees the previous test's
    // client.
    SupabaseManager m_backend;
    QList<LogLine> m_log;

    // The expiry is the test clock's now plus secondsLeft. For example, session(29) ends 29 s
    // after now, and session(-5) ended 5 s ago.
    AuthSession session(double secondsLeft,
                        std::optional<QString> email = QStringLiteral("ada@example.com")) {
        return AuthSession{m_env->clock().now().unixSeconds() + secondsLeft, AuthUser{kUserId, email}};
    }

    QStringList logTexts() const {
        QStringList texts;
        for (const LogLine& line : m_log)
            texts.append(line.message);
        return texts;
    }

    int count(QtMsgType type) const {
        return int(
            std::count_if(m_log.cbegin(), m_log.cend(), [type](const LogLine& l) { return l.type == type; }));
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_backend.setClient(nullptr);
        m_log.clear();
        g_authLog = &m_log;
        // The previous handler is kept both to pass other categories on and to be reinstated in
        // cleanup.
        g_previousHandler = qInstallMessageHandler(captureAuthLog);
    }

    void cleanup() {
        // The handler is restored before the environment goes, so no capture outlives the test's
        // m_log.
        qInstallMessageHandler(g_previousHandler);
        g_authLog = nullptr;
        m_env.reset();
    }

    void withoutClientStaysSignedOutAndRetriesEverySecond() {
        AuthService service(m_backend, m_env->center(), m_env->clock());
        QCoreApplication::processEvents();

        QVERIFY(!service.isSignedIn());
        QVERIFY(!service.currentUserId());
        QVERIFY(!service.currentEmail());
        QVERIFY(!service.isLoading());
        QVERIFY(!service.errorMessage());
        // With no client, the service logs a single critical line at construction and reports no
        // user, email, loading state or error.
        QCOMPARE(logTexts(),
                 QStringList{QStringLiteral("Cannot check session - Supabase client not initialized")});
        QCOMPARE(count(QtCriticalMsg), 1);

        // One pending look at a time, renewed every second, silently.
        for (int second = 1; second <= 5; ++second) {
            QVERIFY(service.isRetryPending());
            QCOMPARE(m_env->clock().activeTimerCount(), 1);
            // Each advance fires the retry, which must renew itself as the one timer without
            // logging again or posting anything.
            m_env->clock().advance(AuthService::listenerRetryMs);
        }
        QVERIFY(service.isRetryPending());
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_env->takePosted().isEmpty());
    }

    void aClientAppearingIsPickedUpByTheRetry() {
        AuthService service(m_backend, m_env->center(), m_env->clock());
        FakeAuthClient client;
        m_backend.setClient(&client);
        // The client is set after construction, so only the retry that fires after listenerRetryMs
        // can pick it up.
        m_env->clock().advance(AuthService::listenerRetryMs);

        QVERIFY(!service.isRetryPending());
        QVERIFY(logTexts().contains(QStringLiteral("Setting up auth state listener...")));
        client.send(AuthChangeEvent::signedIn, session(3600));
        QVERIFY(service.isSignedIn());
        // A sign-in with an hour left is accepted and posts exactly one authStateChanged.
        QCOMPARE(m_env->takePosted(), QStringList{QStringLiteral("authStateChanged")});
    }

    void storedSessionExpiresThirtySecondsEarly_data() {
        QTest::addColumn<double>("secondsLeft");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("logged");

        // The rows sit on both sides of the boundary: 30 s left still counts as valid, 29 s is
        // treated as expired, and a past expiry also signs out.
        QTest::newRow("29 s left") << 29.0 << false << QStringLiteral("Session expired, signing out");
        QTest::newRow("30 s left") << 30.0 << true
                                   << QStringLiteral("✅ Existing session found for user: <private>");
        QTest::newRow("already over") << -5.0 << false << QStringLiteral("Session expired, signing out");
    }

    void storedSessionExpiresThirtySecondsEarly() {
        QFETCH(double, secondsLeft);
        QFETCH(bool, signedIn);
        QFETCH(QString, logged);

        FakeAuthClient client;
        client.storedSession = session(secondsLeft);
        m_backend.setClient(&client);
        AuthService service(m_backend, m_env->center(), m_env->clock());
        // Waits for the queued completion of the single session read started by the constructor.
        QTRY_COMPARE(client.sessionReads, 1);
        QTRY_VERIFY(logTexts().contains(logged));

        QCOMPARE(service.isSignedIn(), signedIn);
        QCOMPARE(service.currentUserId().has_value(), signedIn);
        QCOMPARE(service.currentEmail().has_value(), signedIn);
        QCOMPARE(m_env->takePosted(),
                 signedIn ? QStringList{QStringLiteral("authStateChanged")} : QStringList{});
        // The log shows the user only as <private>, never as the email.
        QVERIFY(!logTexts().join(u'\n').contains(QStringLiteral("ada@example.com")));
        QCOMPARE(count(QtCriticalMsg), 0);
    }

    void noStoredSession() {
        FakeAuthClient client;
        m_backend.setClient(&client);
        AuthService service(m_backend, m_env->center(), m_env->clock());
        QTRY_VERIFY(logTexts().contains(QStringLiteral("No existing session found")));
        QVERIFY(!service.isSignedIn());
        QVERIFY(m_env->takePosted().isEmpty());
    }

    void listenerEvents_data() {
        QTest::addColumn<int>("event");
        // NaN stands for no session, and the test then sends std::nullopt instead of a session.
        QTest::addColumn<double>("secondsLeft"); // NaN: no session
        QTest::addColumn<bool>("signedInBefore");
        QTest::addColumn<bool>("signedInAfter");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QString>("logged"); // after "Auth state changed: ..."

        const double none = qQNaN();
        using E = AuthChangeEvent;
        QTest::newRow("signed in, 30 s left") << int(E::signedIn) << 30.0 << false << true << true
                                              << QStringLiteral("✅ User signed in: <private>");
        QTest::newRow("signed in, 29 s left") << int(E::signedIn) << 29.0 << false << false << false
                                              << QStringLiteral("Session expired, signing out");
        QTest::newRow("initial session, valid") << int(E::initialSession) << 600.0 << false << true << true
                                                << QStringLiteral("✅ User signed in: <private>");
        // An initial session event with no session leaves a signed-in service as it was, posts
        // nothing and logs no second line.
        QTest::newRow("initial session, none")
            << int(E::initialSession) << none << true << true << false << QString();
        QTest::newRow("signed out while signed out")
            << int(E::signedOut) << none << false << false << true << QStringLiteral("User signed out");
        QTest::newRow("signed out") << int(E::signedOut) << 600.0 << true << false << true
                                    << QStringLiteral("User signed out");
        // A token refresh with a valid session signs the user in again but posts nothing, and a
        // refresh with under 30 s left signs nothing in.
        QTest::newRow("token refreshed after sign-out")
            << int(E::tokenRefreshed) << 600.0 << false << true << false << QString();
        QTest::newRow("token refreshed, expired")
            << int(E::tokenRefreshed) << 10.0 << false << false << false << QString();
        // A userDeleted event neither changes the state nor posts anything.
        QTest::newRow("user deleted") << int(E::userDeleted) << 600.0 << true << true << false << QString();
    }

    void listenerEvents() {
        QFETCH(int, event);
        QFETCH(double, secondsLeft);
        QFETCH(bool, signedInBefore);
        QFETCH(bool, signedInAfter);
        QFETCH(bool, posted);
        QFETCH(QString, logged);

        FakeAuthClient client;
        if (signedInBefore)
            client.storedSession = session(3600);
        m_backend.setClient(&client);
        AuthService service(m_backend, m_env->center(), m_env->clock());
        // Both waits are needed: the first for the stored session to be applied, the second to be
        // sure the single read has finished.
        QTRY_COMPARE(service.isSignedIn(), signedInBefore);
        QTRY_COMPARE(client.sessionReads, 1);
        // Drains what construction posted and logged, so only the sent event's effects are
        // compared below.
        QCoreApplication::processEvents();
        m_env->takePosted();
        m_log.clear();

        const auto e = AuthChangeEvent(event);
        client.send(e, qIsNaN(secondsLeft) ? std::nullopt : std::optional<AuthSession>(session(secondsLeft)));

        QCOMPARE(service.isSignedIn(), signedInAfter);
        QCOMPARE(service.currentUserId().has_value(), signedInAfter);
        QCOMPARE(m_env->takePosted(),
                 posted ? QStringList{QStringLiteral("authStateChanged")} : QStringList{});
        // Every event logs its name first, and the row's own line, if it has one, follows it.
        QStringList expected{QStringLiteral("Auth state changed: %1").arg(AuthChangeEvents::name(e))};
        if (!logged.isEmpty())
            expected.append(logged);
        QCOMPARE(logTexts(), expected);
    }

    void signedInWithoutEmailLogsNoEmail() {
        FakeAuthClient client;
        m_backend.setClient(&client);
        AuthService service(m_backend, m_env->center(), m_env->clock());
        QTRY_COMPARE(client.sessionReads, 1);
        QCoreApplication::processEvents();
        client.send(AuthChangeEvent::signedIn, session(600, std::nullopt));
        QVERIFY(service.isSignedIn());
        QVERIFY(!service.currentEmail());
        QVERIFY(logTexts().contains(QStringLiteral("✅ User signed in: no email")));
    }

    void userUpdatedChangesOnlyTheEmail() {
        FakeAuthClient client;
        client.storedSession = session(3600);
        m_backend.setClient(&client);
        AuthService service(m_backend, m_env->center(), m_env->clock());
        QTRY_VERIFY(service.isSignedIn());

        // This session is expired, has another id and has no email. A userUpdated event takes only
        // the email from it, so the user stays signed in as kUserId with no email.
        AuthSession other = session(-100, std::nullopt);
        other.user.id = QUuid::createUuid();
        client.send(AuthChangeEvent::userUpdated, other);
        QVERIFY(service.isSignedIn());
        QCOMPARE(service.currentUserId(), std::optional<QUuid>(kUserId));
        QVERIFY(!service.currentEmail());
    }

    void anEndedStreamLeavesTheStateAsItWas() {
        FakeAuthClient client;
        client.storedSession = session(3600);
        m_backend.setClient(&client);
        AuthService service(m_backend, m_env->center(), m_env->clock());
        QTRY_VERIFY(service.isSignedIn());

        // Once the stream has ended, the later signedOut no longer reaches the service, so the
        // stored sign-in remains.
        Q_EMIT client.authStateChangesEnded();
        QCoreApplication::processEvents();
        client.send(AuthChangeEvent::signedOut, std::nullopt);
        QVERIFY(service.isSignedIn());
    }
};

QTEST_GUILESS_MAIN(AuthServiceTest)
#include "tst_AuthService.moc"

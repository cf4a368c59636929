/*
 * Exercises the voice page's widgets and the orb geometry they draw from. init gives every test a
 * fresh VoiceManager built over fake audio input, recogniser and permission gate and the test
 * environment's clock. Each VoiceModeView is built on that manager through dependencies(), which
 * first writes the light or dark appearance mode. Tests drive the manager and the fakes (start,
 * confirm, fail, stop), then read what the page shows: the orb's symbol and rest state, the status
 * and error labels, their colours and layout, and what is announced to assistive technology. The
 * OrbGeometry tests call its functions directly with a level or a time in milliseconds.
 */
#include "FakeVoice.h"
#include "TestEnvironment.h"
#include "ToldEvents.h"

#include "Features/Overlay/Voice/OrbGeometry.h"
#include "Features/Overlay/Voice/OrbView.h"
#include "Features/Overlay/Voice/VoiceModeView.h"
#include "Features/Overlay/Voice/VoicePageModel.h"
#include "Platform/SettingsKeys.h"
#include "Services/Voice/VoiceManager.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QtTest>

class VoiceModeViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void orbSizes_data();
    void orbSizes();
    void outerWaveReachesBeyondTheFrame();
    void animationsStartAtRestAndRunOutOfStep();
    void symbolFollowsRecording();
    void refusalShowsStatusAndError();
    void aFailedMicrophoneRestsTheOrbAndInvitesNothing();
    void aReaderHearsThePageAndItsStatus();
    void statusColourFollowsTheScheme_data();
    void statusColourFollowsTheScheme();

private:
    // The page's dependencies, the overlay drawn dark or light.
    VoiceModeView::Dependencies dependencies(bool dark) {
        // The mode is written to the test defaults before the scheme is handed over; the dark and
        // light rows of statusColourFollowsTheScheme expect white and black status text from it.
        m_env->defaults().setValue(SettingsKey::appearanceMode,
                                   dark ? QStringLiteral("dark") : QStringLiteral("light"));
        return {*m_voice, m_env->scheme()};
    }

    // All five are rebuilt by init for every test function and data row, so each test starts from
    // new objects.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeAudioInput> m_input;
    std::unique_ptr<FakeSpeechRecognizer> m_recognizer;
    std::unique_ptr<FakePermissionGate> m_gate;
    std::unique_ptr<VoiceManager> m_voice;
};

void VoiceModeViewTest::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_input = std::make_unique<FakeAudioInput>();
    m_recognizer = std::make_unique<FakeSpeechRecognizer>();
    m_gate = std::make_unique<FakePermissionGate>();
    // The manager is constructed from the three fakes and the environment's clock; tests then
    // steer it both directly and through the fakes.
    m_voice = std::make_unique<VoiceManager>(*m_input, *m_recognizer, *m_gate, m_env->clock());
}

void VoiceModeViewTest::cleanup() {
    // Torn down in the reverse of init's order, the manager first, so it goes before the fakes and
    // environment it was built from.
    m_voice.reset();
    m_gate.reset();
    m_recognizer.reset();
    m_input.reset();
    m_env.reset();
}

void VoiceModeViewTest::orbSizes_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<QList<double>>("waves");
    QTest::addColumn<double>("glow");
    QTest::addColumn<double>("halo");
    QTest::addColumn<double>("core");
    QTest::addColumn<double>("shadowRadius");
    // The two rows pin the ends of the level range: from silent to loudest each wave grows by 45
    // (the three stay 35 apart), the glow by 60, the halo by 30, the core by 20 and the core's
    // shadow radius by 12.
    QTest::newRow("silent") << 0.0 << QList<double>{90, 125, 160} << 80.0 << 70.0 << 60.0 << 18.0;
    QTest::newRow("loudest") << 1.0 << QList<double>{135, 170, 205} << 140.0 << 100.0 << 80.0 << 30.0;
}

void VoiceModeViewTest::orbSizes() {
    QFETCH(double, level);
    QFETCH(QList<double>, waves);
    QFETCH(double, glow);
    QFETCH(double, halo);
    QFETCH(double, core);
    QFETCH(double, shadowRadius);
    // Default phases, so only the level differs between the rows.
    const OrbGeometry::Layers orb = OrbGeometry::layers(level, {});
    // The three wave circles are compared in the order of the listed diameters.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(orb.waves[size_t(i)].diameter, waves.at(i));
    QCOMPARE(orb.glow.diameter, glow);
    QCOMPARE(orb.halo.diameter, halo);
    QCOMPARE(orb.core.diameter, core);
    QCOMPARE(orb.coreShadowRadius, shadowRadius);
}

void VoiceModeViewTest::outerWaveReachesBeyondTheFrame() {
    OrbGeometry::Phases phases;
    // All three wave phases at 1.0, combined below with the loudest level.
    phases.waves = {1.0, 1.0, 1.0};
    const OrbGeometry::Circle outer = OrbGeometry::layers(1.0, phases).waves[2];
    // The drawn size is the diameter times the scale, which is what the widget must fit; the check
    // allows 0.1 either side of 266.3.
    const double drawn = outer.diameter * outer.scale;
    QVERIFY2(std::abs(drawn - 266.3) < 0.1, qPrintable(QString::number(drawn)));
    // The widget leaves room for it around the frame.
    OrbView view(true);
    QVERIFY(view.sizeHint().width() >= drawn);
}

void VoiceModeViewTest::animationsStartAtRestAndRunOutOfStep() {
    // phasesAt takes milliseconds since the animation began; at 0 every phase is at rest.
    const OrbGeometry::Phases start = OrbGeometry::phasesAt(0);
    QCOMPARE(start.pulse, 0.0);
    QCOMPARE(start.ripple1, 0.0);
    QCOMPARE(start.ripple2, 0.0);
    // The second ripple waits 0.6 s, half a cycle, so the two never coincide after that.
    QCOMPARE(OrbGeometry::phasesAt(599).ripple2, 0.0);
    const OrbGeometry::Phases later = OrbGeometry::phasesAt(900);
    QVERIFY(later.ripple2 > 0.0);
    // At 900 ms the second ripple has run for 300 ms, and its phase must differ from the first
    // ripple's by more than 0.1.
    QVERIFY(std::abs(later.ripple1 - later.ripple2) > 0.1);
    // The pulse goes out and back: at its far end after 0.5 s, at rest again after 1 s.
    QCOMPARE(OrbGeometry::phasesAt(500).pulse, 1.0);
    QCOMPARE(OrbGeometry::phasesAt(1000).pulse, 0.0);
    // The quarter points sit halfway, within 0.01, so the pulse passes through the middle on the
    // way out and again on the way back.
    QVERIFY(std::abs(OrbGeometry::phasesAt(250).pulse - 0.5) < 0.01);
    QVERIFY(std::abs(OrbGeometry::phasesAt(750).pulse - 0.5) < 0.01);
}

void VoiceModeViewTest::symbolFollowsRecording() {
    VoiceModeView page(dependencies(true), {});
    // Before any recording the orb shows the plain microphone symbol.
    QCOMPARE(page.orb()->symbolName(), QStringLiteral("mic"));
    m_voice->startRecording();
    // A start request alone changes nothing; only the audio input's confirmation switches the
    // symbol to the filled one.
    QCOMPARE(page.orb()->symbolName(), QStringLiteral("mic"));
    m_input->confirmStart();
    QCOMPARE(page.orb()->symbolName(), QStringLiteral("mic.fill"));
    // While recording, the status line still reads holdToSpeak.
    QCOMPARE(page.statusLabel()->text(), VoiceManager::holdToSpeak);
    m_voice->stopRecording();
    // Stopping brings back the plain symbol without any further step from the input.
    QCOMPARE(page.orb()->symbolName(), QStringLiteral("mic"));
}

void VoiceModeViewTest::refusalShowsStatusAndError() {
    // Denied before the page is built; no failStart follows, so the refusal alone must fill both
    // labels.
    m_gate->statuses[PermissionGate::Permission::microphone] = PermissionGate::Status::denied;
    VoiceModeView page(dependencies(false), {});
    // A shown page of fixed size is needed for the visibility and geometry checks below.
    page.resize(560, 420);
    page.show();
    QVERIFY(page.errorLabel()->isHidden());
    m_voice->startRecording();
    QCOMPARE(page.statusLabel()->text(), VoiceManager::micNotAuthorized);
    QCOMPARE(page.errorLabel()->text(), VoiceManager::enableMicrophone);
    QVERIFY(page.errorLabel()->isVisible());
    const QColor red = page.errorLabel()->palette().color(QPalette::WindowText);
    // The colour counts as red when its red channel exceeds twice both green and blue, whatever
    // exact shade the scheme picks.
    QVERIFY(red.red() > 2 * red.green() && red.red() > 2 * red.blue());
    // Error under the status, both inside the page, nothing clipped.
    QVERIFY(page.errorLabel()->geometry().top() > page.statusLabel()->geometry().bottom());
    QVERIFY(page.rect().contains(page.errorLabel()->geometry()));
    // heightForWidth gives the height the text needs at the label's current width; the label must
    // be at least that tall.
    QVERIFY(page.errorLabel()->height() >= page.errorLabel()->heightForWidth(page.errorLabel()->width()));
}

// Without a microphone there is nothing to hold the key for: the orb stops breathing and the line
// under it no longer asks the user to speak; the error says why.
void VoiceModeViewTest::aFailedMicrophoneRestsTheOrbAndInvitesNothing() {
    VoiceModeView page(dependencies(true), {});
    page.resize(560, 420);
    page.show();
    // Before any failure the orb is not resting.
    QVERIFY(!page.orb()->isResting());
    // Pixels in the accent's hue: far more green and blue than red.
    const auto accentPixels = [&page] {
        const QImage image = page.orb()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A pixel counts when its alpha is above 40 and both green and blue exceed red by
                // more than 60; a live orb must give over 1000 such pixels, a rested one none.
                count +=
                    pixel.alpha() > 40 && pixel.green() > pixel.red() + 60 && pixel.blue() > pixel.red() + 60;
            }
        }
        return count;
    };
    QVERIFY(accentPixels() > 1000);
    m_voice->startRecording();
    // The input fails with its noMicrophone message, which the page replaces with VoicePageModel's
    // title and advice instead of showing it as it is.
    m_input->failStart(QString::fromUtf16(AudioInput::noMicrophone));
    QVERIFY(page.errorLabel()->isVisible());
    // What is wrong, as a title, over what to do about it.
    QCOMPARE(page.statusLabel()->text(), QString::fromUtf16(VoicePageModel::noMicrophoneTitle));
    QCOMPARE(page.errorLabel()->text(), QString::fromUtf16(VoicePageModel::noMicrophoneAdvice));
    QVERIFY(page.orb()->isResting());
    // Grey and without a glow: nothing looks ready to listen.
    QCOMPARE(accentPixels(), 0);
    // On failure, the message prints the label's actual text.
    QVERIFY2(page.statusLabel()->text() != VoiceManager::holdToSpeak, qPrintable(page.statusLabel()->text()));
}

// The page takes the keyboard, named, so a screen reader says where the user is; each new status
// is said, and a failure with its reason.
void VoiceModeViewTest::aReaderHearsThePageAndItsStatus() {
    // Created before the page, so nothing said while the page comes up is missed.
    ToldEvents told;
    VoiceModeView page(dependencies(true), {});
    page.resize(560, 420);
    page.show();
    page.activateWindow();
    // The page must become the active window before it can take focus; QTRY_VERIFY then waits for
    // the focus to arrive.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QTRY_VERIFY(page.hasFocus());
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&page);
    QCOMPARE(node->role(), QAccessible::Pane);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Dictation"));
    // The page's accessible description carries the status label's text.
    QCOMPARE(node->text(QAccessible::Description), page.statusLabel()->text());

    m_voice->startRecording();
    m_input->failStart(QString::fromUtf16(AudioInput::noMicrophone));
    const QStringList said = told.said();
    QVERIFY(!said.isEmpty());
    // What is wrong, then what to do about it.
    const QString title = QString::fromUtf16(VoicePageModel::noMicrophoneTitle);
    // The last announcement joins the title and the advice with ". " between them.
    QCOMPARE(said.last(),
             title + QStringLiteral(". ") + QString::fromUtf16(VoicePageModel::noMicrophoneAdvice));
    // The description only has to start with the title.
    QVERIFY(node->text(QAccessible::Description).startsWith(title));
    // Nothing new, nothing said again.
    Q_EMIT m_voice->statusTextChanged(m_voice->statusText());
    QCOMPARE(told.said(), said);
}

void VoiceModeViewTest::statusColourFollowsTheScheme_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("expected");
    // Dark expects white status text and light expects black, each compared on rgb() alone.
    QTest::newRow("dark") << true << QColor(255, 255, 255);
    QTest::newRow("light") << false << QColor(0, 0, 0);
}

void VoiceModeViewTest::statusColourFollowsTheScheme() {
    QFETCH(bool, dark);
    QFETCH(QColor, expected);
    VoiceModeView page(dependencies(dark), {});
    const QColor colour = page.statusLabel()->palette().color(QPalette::WindowText);
    QCOMPARE(colour.rgb(), expected.rgb());
    // Alpha is checked apart from the colour: both schemes draw the status at about 0.7 opacity,
    // within 0.01.
    QVERIFY(std::abs(colour.alphaF() - 0.7) < 0.01);
}

QTEST_MAIN(VoiceModeViewTest)
#include "tst_VoiceModeView.moc"

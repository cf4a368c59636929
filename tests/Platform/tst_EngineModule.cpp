/*
 * Loads the text, speech and audio engines from the modules in the build tree through
 * EngineModule. It also checks the wrappers that create engines on first use:
 * LoadedSpeechRecognizer, LoadedSoundPlayer and LoadedAudioInput. moduleFactory turns a module's
 * entry point into a typed factory and gives null when the module cannot be used. Each wrapper
 * takes a lambda that calls it, so loading waits until the wrapper needs an engine. Failure rows
 * search a temporary folder instead, so a missing file or a non-library is found there.
 */
#include "TestEnvironment.h"
#include "TextPicture.h"

#include "Platform/AudioModule.h"
#include "Platform/EngineModule.h"
#include "Platform/LoadedAudioInput.h"
#include "Platform/LoadedSoundPlayer.h"
#include "Services/Text/TextRecognizer.h"
#include "Services/Voice/LoadedSpeechRecognizer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The only search path: the module build folder fixed at compile time.
const QStringList buildTree{QStringLiteral(BRIMWELL_MODULE_BUILD_DIR)};

// Records the resource path of each play instead of sounding it, and ignores the volume. It holds
// a reference, so the list must outlive it.
class RecordingOutput final : public SoundOutput {
public:
    explicit RecordingOutput(QStringList& played) : m_played(played) {}
    void play(const QString& resourcePath, double) override { m_played.append(resourcePath); }

private:
    QStringList& m_played;
};

// The lambda captures the module by reference, so the module must outlive the recognizer. A null
// factory yields a null engine instead of a call.
std::unique_ptr<LoadedSpeechRecognizer> speechFrom(EngineModule& module) {
    return std::make_unique<LoadedSpeechRecognizer>(&module, [&module](const SpeechEngine::Events& events) {
        SpeechModule::Entry* create = moduleFactory<SpeechModule::Entry>(module);
        return std::unique_ptr<SpeechEngine>(create ? create({}, events) : nullptr);
    });
}

} // namespace

// The engines the program loads on first use, loaded here from the modules built beside it, and
// what the features do when a module is missing or is not one.
class EngineModuleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void textModuleRecognisesAPicture() {
        EngineModule module(QString::fromLatin1(TextRecognitionModule::fileName),
                            TextRecognitionModule::entryPoint, buildTree);
        TextRecognitionModule::Entry* create = moduleFactory<TextRecognitionModule::Entry>(module);
        QVERIFY(create);
        const std::unique_ptr<TextRecognizer> recognizer(create());
        const RecognitionResult result =
            recognizer->recognize(TextPicture({QStringLiteral("Loaded on first use")}).render(), 0, {});
        QVERIFY2(!result.failed(), qPrintable(result.error));
        QCOMPARE(result.lines, QStringList{QStringLiteral("Loaded on first use")});
    }

    void speechModuleMakesARecogniser() {
        EngineModule module(QString::fromLatin1(SpeechModule::fileName), SpeechModule::entryPoint, buildTree);
        const std::unique_ptr<LoadedSpeechRecognizer> recognizer = speechFrom(module);
        // prepare starts loading; engineIfMade stays null until the engine exists, hence the
        // polling.
        recognizer->prepare();
        QTRY_VERIFY(recognizer->engineIfMade());
        QVERIFY(module.isSettled());
    }

    void audioModuleMakesItsParts() {
        EngineModule module(QString::fromLatin1(AudioModule::fileName), AudioModule::entryPoint, buildTree);
        AudioModule::Entry* entry = moduleFactory<AudioModule::Entry>(module);
        QVERIFY(entry);
        // The entry's result makes both the sound output and the capture, each owned here.
        const std::unique_ptr<SoundOutput> output(entry()->createSoundOutput());
        const std::unique_ptr<AudioCapture> capture(entry()->createCapture({}));
        QVERIFY(output);
        QVERIFY(capture);
    }

    // A save right after the panel appears, before the audio module is in: the sound is not lost.
    void soundAskedForWhileLoadingPlaysOnceLoaded() {
        EngineModule module(QString::fromLatin1(AudioModule::fileName), AudioModule::entryPoint, buildTree);
        QStringList played;
        LoadedSoundPlayer player(&module, [&] { return std::make_unique<RecordingOutput>(played); });
        // Asked for before the module is in, the sound is held and played once loading finishes,
        // by its path under :/sounds.
        player.play(QStringLiteral("Tink"), 0.32);
        QTRY_COMPARE(played, QStringList{QStringLiteral(":/sounds/Tink.wav")});
        player.play(QStringLiteral("Pop"), 0.32);
        // With the module loaded, the second play reaches the output at once, without polling.
        QCOMPARE(played.size(), 2);
    }

    void missingOrBrokenModuleLeavesTheFeatureUnavailable_data() {
        QTest::addColumn<QByteArray>("contents"); // empty: no file at all
        QTest::addColumn<QByteArray>("entryPoint");
        QTest::addColumn<QString>("message");
        // Missing: nothing is written to the folder. Not a library: the file exists but holds
        // plain text.
        QTest::newRow("missing") << QByteArray() << QByteArray(AudioModule::entryPoint) << "was not found in";
        QTest::newRow("not a library") << QByteArray("not a shared object")
                                       << QByteArray(AudioModule::entryPoint) << "could not be loaded";
    }

    void missingOrBrokenModuleLeavesTheFeatureUnavailable() {
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, entryPoint);
        QFETCH(QString, message);
        QTemporaryDir folder;
        if (!contents.isEmpty())
            QVERIFY(writeFile(folder.filePath(QString::fromLatin1(AudioModule::fileName)), contents));
        EngineModule module(QString::fromLatin1(AudioModule::fileName), entryPoint, {folder.path()});
        // The expected text is escaped so it matches literally as part of the warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(message)));
        LoadedAudioInput input(&module, [&module](const AudioCapture::Events& events) {
            AudioModule::Entry* entry = moduleFactory<AudioModule::Entry>(module);
            return std::unique_ptr<AudioCapture>(entry ? entry()->createCapture(events) : nullptr);
        });
        QSignalSpy failed(&input, &AudioInput::failed);
        input.prepare();
        // The request id 4 must come back as the failed signal's first argument, tying the failure
        // to that request.
        input.start(4, [](const AudioBuffer&) {});
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toULongLong(), quint64(4));
        QVERIFY(!moduleFactory<AudioModule::Entry>(module)); // reported once, settled
    }

    void moduleOfAnotherVersionIsRefused() {
        // Asks for an entry point name the module does not export, so the lookup fails after the
        // library loads.
        EngineModule module(QString::fromLatin1(SpeechModule::fileName), "brimwell_create_speech_engine_v0",
                            buildTree);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no entry point")));
        const std::unique_ptr<LoadedSpeechRecognizer> recognizer = speechFrom(module);
        // The recogniser already reports itself unavailable before any request.
        QVERIFY(!recognizer->isAvailable());
        QSignalSpy failed(recognizer.get(), &SpeechRecognizer::failed);
        // A request still ends in exactly one failed signal, not silence.
        recognizer->begin(2);
        QTRY_COMPARE(failed.size(), 1);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(EngineModuleTest)
#include "tst_EngineModule.moc"

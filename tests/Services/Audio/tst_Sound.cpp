/*
 * Tests Sound against a fake player that records each play and reports as available only the names
 * a test lists. init builds a fresh TestEnvironment, fake player and Sound for every test, and
 * cleanup frees them in the reverse order. The tests check which candidate name wins, the volume
 * passed, that the feedback setting silences playback, and that the real LoadedSoundPlayer finds
 * every candidate name.
 */
#include "TestEnvironment.h"

#include "Platform/LoadedSoundPlayer.h"
#include "Platform/SettingsKeys.h"
#include "Services/Audio/Sound.h"

#include <QTest>

namespace {

// hasSound answers only from the available list, and play appends the name and volume to played
// without sounding anything.
class FakeSoundPlayer final : public SoundPlayer {
public:
    bool hasSound(const QString& name) const override { return available.contains(name); }
    void play(const QString& name, double volume) override { played.append({name, volume}); }

    QStringList available;
    QList<std::pair<QString, double>> played;
};

} // namespace

class SoundTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_player = std::make_unique<FakeSoundPlayer>();
        m_sound = std::make_unique<Sound>(m_env->defaults(), *m_player);
    }
    void cleanup() {
        // Sound goes first because it was built from the player and the defaults that are freed
        // after it.
        m_sound.reset();
        m_player.reset();
        m_env.reset();
    }

    void playsTheFirstShippedSound_data() {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("played");
        // The rows expect the first available name in the order Submarine, Tink, Pop, and no play
        // at all when none is available.
        QTest::newRow("all") << QStringList{"Submarine", "Tink", "Pop"} << QStringLiteral("Submarine");
        QTest::newRow("no Submarine") << QStringList{"Tink", "Pop"} << QStringLiteral("Tink");
        QTest::newRow("only Pop") << QStringList{"Pop"} << QStringLiteral("Pop");
        QTest::newRow("none") << QStringList{} << QString();
    }
    void playsTheFirstShippedSound() {
        QFETCH(QStringList, available);
        QFETCH(QString, played);
        m_player->available = available;
        m_sound->playSuccess(); // no value stored at all: enabled
        if (played.isEmpty()) {
            QVERIFY(m_player->played.isEmpty());
            return;
        }
        QCOMPARE(m_player->played.size(), 1);
        QCOMPARE(m_player->played[0].first, played);
        // QCOMPARE on doubles is a fuzzy compare, so this checks the volume Sound passes, not its
        // bit pattern.
        QCOMPARE(m_player->played[0].second, 0.32);
    }

    void feedbackSettingSilencesIt() {
        // With every candidate available, only the setting decides whether anything plays.
        m_player->available = Sound::candidateNames();
        m_env->defaults().setValue(SettingsKey::feedbackEnabled, false);
        m_sound->playSuccess();
        QVERIFY(m_player->played.isEmpty());
        m_env->defaults().setValue(SettingsKey::feedbackEnabled, true);
        m_sound->playSuccess();
        QCOMPARE(m_player->played.size(), 1);
    }

    void theSoundsShipWithTheApplication() {
        // A real player is used here, so this fails if any candidate name lacks its sound.
        const LoadedSoundPlayer player(nullptr, {});
        for (const QString& name : Sound::candidateNames())
            QVERIFY2(player.hasSound(name), qPrintable(name));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeSoundPlayer> m_player;
    std::unique_ptr<Sound> m_sound;
};

QTEST_GUILESS_MAIN(SoundTest)
#include "tst_Sound.moc"

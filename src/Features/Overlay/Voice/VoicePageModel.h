#pragma once

#include <QObject>
#include <QString>

class VoiceManager;

// What the dictation page shows, without a screen: whether the microphone records, its level, the
// status line and the error. While dictation has failed the orb rests and the status line says so
// instead of inviting the user to speak. A microphone that is missing or fails is told in the
// page's own words: the status line names what is wrong, as a title, and the line under it says
// what to do. The page has no actions: it only follows the VoiceManager, which it never calls.
class VoicePageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool resting READ isResting NOTIFY errorChanged)

public:
    // Shown in place of the invitation to speak while dictation has failed.
    static constexpr char16_t unavailableStatus[] = u"Dictation is unavailable";
    // The titles of a microphone's failures, and what the user can do about them.
    static constexpr char16_t noMicrophoneTitle[] = u"No microphone";
    static constexpr char16_t noMicrophoneAdvice[] =
        u"Connect a microphone, or switch one on in your system's sound settings, then hold the "
        u"voice shortcut again.";
    static constexpr char16_t microphoneFailedTitle[] = u"The microphone does not work";
    static constexpr char16_t microphoneFailedAdvice[] =
        u"Check that it is connected and switched on in your system's sound settings, then hold the "
        u"voice shortcut again.";

    explicit VoicePageModel(VoiceManager& voice, QObject* parent = nullptr);

    bool isRecording() const;
    // The microphone's level, 0 to 1.
    double level() const;
    QString status() const;
    // Empty while dictation works.
    QString error() const;
    // The orb stops breathing while dictation has failed.
    bool isResting() const { return !error().isEmpty(); }

Q_SIGNALS:
    void recordingChanged(bool recording);
    void levelChanged(double level);
    void statusChanged();
    // The error and, with it, whether the orb rests.
    void errorChanged();

private:
    // What the page says of the speech service's error: a title for the status line (none: the
    // service's status stands) and the line under it.
    struct Failure {
        QString title;
        QString text;
    };
    Failure failure() const;

    VoiceManager& m_voice;
};

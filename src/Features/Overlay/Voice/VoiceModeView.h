#pragma once

#include <QWidget>

class OrbView;
class QLabel;
class VoiceManager;

// The overlay page shown while the user dictates: the orb swelling with the microphone level, the
// speech service's status under it and its error, when there is one, in red below. It has no
// buttons and takes no keys; everything it shows comes from the VoiceManager.
class VoiceModeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 24;
    static constexpr int verticalPadding = 32;
    static constexpr int errorSidePadding = 24;
    // Shown in place of the invitation to speak while dictation has failed.
    static constexpr char16_t unavailableStatus[] = u"Dictation is unavailable";

    VoiceModeView(VoiceManager& voice, bool dark, QWidget* parent = nullptr);

    OrbView* orb() const { return m_orb; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* errorLabel() const { return m_error; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showError(const QString& error);
    void showStatus();
    void arrange();

    VoiceManager& m_voice;
    OrbView* m_orb = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
};

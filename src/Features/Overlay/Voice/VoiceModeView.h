#pragma once

#include <QWidget>

#include <functional>

class ColorScheme;
class OrbView;
class QLabel;
class VoiceManager;
class VoicePageModel;

// The overlay page shown while the user dictates: the orb swelling with the microphone level, the
// speech service's status under it and its error, when there is one, in red below. It has no
// buttons, takes no keys and has no close action of its own (the root view leaves it on the key's
// release or Escape), so it never calls onClose; everything it shows comes from VoicePageModel.
// It holds the keyboard itself, named "Dictation" for a screen reader, which hears each new status
// and error said.
class VoiceModeView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        VoiceManager& voice;
        const ColorScheme& scheme;
    };

    static constexpr int spacing = 24;
    static constexpr int verticalPadding = 32;
    static constexpr int errorSidePadding = 24;
    VoiceModeView(const Dependencies& dependencies, std::function<void()> onClose, QWidget* parent = nullptr);

    VoicePageModel& model() { return *m_model; }
    OrbView* orb() const { return m_orb; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* errorLabel() const { return m_error; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showError();
    void showStatus();
    void arrange();
    void announce();

    VoicePageModel* m_model = nullptr;
    OrbView* m_orb = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
    QString m_announced; // the last status and error said to a screen reader
};

#pragma once

#include <QObject>
#include <QTimer>

// Stops the text caret blinking once the user has left the keyboard and pointer alone for a while,
// as GTK desktops do, so a panel left open does not wake twice a second for nothing. The caret
// stays drawn; the next caret move or change of focus starts the blinking again. A desktop that
// does not blink at all is left as it is.
class CaretBlink final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 10000;

    explicit CaretBlink(int timeoutMs = defaultTimeoutMs, QObject* parent = nullptr);
    ~CaretBlink() override;

    bool isBlinking() const;

private:
    void wake();
    void rest();

    int m_flashTime;
    QTimer m_idle;
};

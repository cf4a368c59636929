#pragma once

#include <QObject>

#include <memory>

class Clock;
class Timer;

// When a control's hint label shows: 0.2 s after the pointer came to rest on the control, never
// while hints are off, and no longer once the pointer left. Passing over a control quickly shows
// nothing.
class HoverHint : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    static constexpr int delayMs = 200;

    explicit HoverHint(Clock& clock, QObject* parent = nullptr);
    ~HoverHint() override;

    bool isShown() const { return m_shown; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void pointerEntered();
    void pointerLeft();

Q_SIGNALS:
    void shownChanged(bool shown);

private:
    void setShown(bool shown);

    std::unique_ptr<Timer> m_delay;
    bool m_enabled = true;
    bool m_shown = false;
};

#pragma once

#include <QObject>

// While a shortcut recorder takes keys, everything else that answers to shortcut keys stands
// aside, or the chord being recorded would fire instead of being recorded: the global grabs (an
// X11 grab wins over the focused recorder), push-to-talk and in-application key commands such as
// the picture paste. The recorders pause and resume; the composition root connects pausedChanged
// to each of those. Pauses are counted, so every pause() needs its resume().
class HotkeyPause : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paused READ isPaused NOTIFY pausedChanged)
public:
    using QObject::QObject;
    ~HotkeyPause() override;

    void pause();
    void resume();
    bool isPaused() const { return m_count > 0; }

Q_SIGNALS:
    // On the first pause and on the last resume.
    void pausedChanged(bool paused);

private:
    int m_count = 0;
};

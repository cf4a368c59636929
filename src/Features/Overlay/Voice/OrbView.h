#pragma once

#include "Features/Overlay/Voice/OrbGeometry.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// The voice page's breathing orb. Its frame is OrbGeometry::frameSize square; the widget is larger
// so the outer waves and the glow can reach beyond that frame, as they should.
class OrbView : public QWidget {
    Q_OBJECT
public:
    static constexpr int overhang = 40; // room around the frame for the outer waves

    OrbView(bool dark, QWidget* parent = nullptr);

    // The level moves to a new value over a short ease-out; 0 is taken at once.
    void setLevel(double level);
    double shownLevel() const { return m_level; }
    void setRecording(bool recording);
    // A resting orb neither breathes nor ripples, and is grey without a glow: dictation cannot be
    // had (the microphone or the speech engine failed), so nothing invites speaking.
    void setResting(bool resting);
    bool isResting() const { return m_resting; }
    // The symbol in the middle: "mic.fill" while recording, else "mic".
    QString symbolName() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_dark;
    bool m_recording = false;
    bool m_resting = false;
    double m_level = 0.0;
    QVariantAnimation m_levelAnimation;
    QElapsedTimer m_clock; // the animations' time base, from the page coming up
    QTimer m_frames;
};

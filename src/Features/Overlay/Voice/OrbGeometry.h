#pragma once

#include <QPointF>
#include <QtGlobal>

#include <array>

// The voice page's orb, worked out from the microphone level L (0...1) and the phase of its six
// repeating animations. Each phase runs from 0 (the animation's resting state) to 1 (its far state).
namespace OrbGeometry {

inline constexpr double frameSize = 200.0;

struct Phases {
    double pulse = 0.0;   // the core breathes
    double ripple1 = 0.0; // two ripples grow and fade, half a cycle apart
    double ripple2 = 0.0;
    std::array<double, 3> waves{}; // the level waves quiver
};

struct Circle {
    double diameter = 0.0; // before scaling
    double scale = 1.0;
    double opacity = 1.0;      // of the whole layer
    double paintOpacity = 1.0; // of its paint
};

struct Layers {
    std::array<Circle, 3> waves;   // outlines, 1.5 wide
    std::array<Circle, 2> ripples; // outlines, 1.5 wide
    Circle glow;                   // blurred by glowBlur
    Circle halo;                   // radial gradient from paintOpacity to haloEdgeOpacity
    Circle core;                   // radial gradient, with a shadow
    double coreGradientRadius = 0.0;
    double coreMiddleOpacity = 0.0;
    double coreShadowRadius = 0.0;
    double coreShadowOpacity = 0.0;
    Circle highlight;
};

inline constexpr double lineWidth = 1.5;
inline constexpr double glowBlur = 25.0;
inline constexpr double haloBlur = 5.0;
inline constexpr double haloInnerRadius = 8.0;
inline constexpr double haloOuterRadius = 45.0;
inline constexpr double haloEdgeOpacity = 0.05;
inline constexpr double highlightRadius = 18.0;
inline constexpr QPointF highlightOffset{-5.0, -5.0};
inline constexpr QPointF highlightCentre{0.35, 0.35}; // in the highlight's unit square

double waveScale(int wave, double level, double phase);
double waveOpacity(int wave, double level, double phase);
Layers layers(double level, const Phases& phases);

// The animations' phases elapsedMs after the page came up: the pulse eases in and out over 0.5 s
// and back; each ripple eases out over 1.2 s and starts again, the second 0.6 s late; the waves
// ease in and out and back over 0.2, 0.22 and 0.25 s, starting 0, 0.07 and 0.14 s late.
Phases phasesAt(qint64 elapsedMs);

} // namespace OrbGeometry

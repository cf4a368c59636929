/*
 * Turns a microphone level and six animation phases into the sizes, scales and opacities of the
 * orb's layers. phasesAt() maps elapsed time to phases through eased repeating curves. layers()
 * clamps the level and combines it with those phases through linear mixes, using waveScale() and
 * waveOpacity() for each wave. The code is pure arithmetic and shares no state beyond two static
 * easing curves.
 */
#include "Features/Overlay/Voice/OrbGeometry.h"

#include <QEasingCurve>

#include <cmath>

namespace OrbGeometry {

namespace {

// Linear interpolation: mix(1.0, 1.6, 0.5) gives 1.3.
double mix(double from, double to, double phase) {
    return from + (to - from) * phase;
}

// Scale and opacity factors of each wave at rest and at its far state.
struct WaveFactors {
    double scaleRest, scaleFar, opacityRest, opacityFar;
};
// One row per wave, innermost first; the outer waves rest smaller and dimmer but swing further.
constexpr std::array<WaveFactors, 3> waveFactors{{
    {1.0, 1.08, 0.7, 1.0},
    {0.96, 1.12, 0.5, 0.75},
    {0.92, 1.16, 0.3, 0.55},
}};

// A repeating animation that goes there and back, each way taking durationMs.
double backAndForth(qint64 elapsedMs, qint64 delayMs, int durationMs) {
    // Before its delay has passed, the animation sits at rest (0).
    if (elapsedMs < delayMs)
        return 0.0;
    const double cycles = double(elapsedMs - delayMs) / durationMs;
    const double within = cycles - std::floor(cycles);
    // Odd-numbered passes run backwards: with durationMs 500, 700 ms is 0.4 into the second pass,
    // which eases to 0.32 and gives 0.68.
    const bool returning = (qint64(std::floor(cycles)) % 2) == 1;
    static const QEasingCurve easeInOut(QEasingCurve::InOutQuad);
    const double eased = easeInOut.valueForProgress(within);
    return returning ? 1.0 - eased : eased;
}

// A repeating animation that starts over each time, taking durationMs.
double onceOver(qint64 elapsedMs, qint64 delayMs, int durationMs) {
    if (elapsedMs < delayMs)
        return 0.0;
    const double cycles = double(elapsedMs - delayMs) / durationMs;
    static const QEasingCurve easeOut(QEasingCurve::OutQuad);
    // Only the fraction of the current cycle matters, so the value drops back to 0 at each
    // restart: 1800 ms into a 1200 ms cycle is 0.5, eased out to 0.75.
    return easeOut.valueForProgress(cycles - std::floor(cycles));
}

} // namespace

double waveScale(int wave, double level, double phase) {
    // Louder input enlarges every wave by up to 12%.
    const double base = 1.0 + 0.12 * level;
    // A wave index outside 0 to 2 gets only the level's base, unmodulated by phase.
    if (wave < 0 || wave > 2)
        return base;
    const WaveFactors& factors = waveFactors[size_t(wave)];
    return base * mix(factors.scaleRest, factors.scaleFar, phase);
}

double waveOpacity(int wave, double level, double phase) {
    // The opacity base runs from 0.25 in silence to 0.8 at full level.
    const double base = 0.25 + 0.55 * level;
    if (wave < 0 || wave > 2)
        return base;
    const WaveFactors& factors = waveFactors[size_t(wave)];
    return base * mix(factors.opacityRest, factors.opacityFar, phase);
}

Layers layers(double level, const Phases& phases) {
    // The level is clamped to 0...1, so every size and opacity below stays within the range its
    // formula implies.
    const double l = std::clamp(level, 0.0, 1.0);
    Layers result;
    for (int i = 0; i < 3; ++i) {
        Circle& wave = result.waves[size_t(i)];
        // Each wave ring is 35 wider than the one inside it, and all of them grow by 45 with the
        // level: wave 2 at level 0.5 is 90 + 70 + 22.5 = 182.5 before scaling.
        wave.diameter = 90.0 + 35.0 * i + 45.0 * l;
        wave.scale = waveScale(i, l, phases.waves[size_t(i)]);
        wave.opacity = waveOpacity(i, l, phases.waves[size_t(i)]);
        wave.paintOpacity = 0.15 + 0.35 * l;
    }
    const std::array<double, 2> ripplePhases{phases.ripple1, phases.ripple2};
    for (size_t i = 0; i < 2; ++i) {
        Circle& ripple = result.ripples[i];
        ripple.diameter = 130.0;
        // Over one phase a ripple grows to 1.6 times its size while fading from 0.4 to nothing.
        ripple.scale = mix(1.0, 1.6, ripplePhases[i]);
        ripple.opacity = mix(0.4, 0.0, ripplePhases[i]);
        ripple.paintOpacity = 0.2;
    }
    result.glow = {80.0 + 60.0 * l, 1.0, 1.0, 0.08 + 0.15 * l};
    result.halo = {70.0 + 30.0 * l, 1.0, 1.0, 0.4 + 0.3 * l};
    result.core = {60.0 + 20.0 * l, mix(1.0, 1.04, phases.pulse), 1.0, 1.0};
    result.coreGradientRadius = 30.0 + 8.0 * l;
    result.coreMiddleOpacity = 0.85 + 0.15 * l;
    result.coreShadowRadius = 18.0 + 12.0 * l;
    result.coreShadowOpacity = 0.5 + 0.4 * l;
    result.highlight = {35.0, 1.0, 1.0, 0.5};
    return result;
}

Phases phasesAt(qint64 elapsedMs) {
    Phases phases;
    phases.pulse = backAndForth(elapsedMs, 0, 500);
    phases.ripple1 = onceOver(elapsedMs, 0, 1200);
    phases.ripple2 = onceOver(elapsedMs, 600, 1200);
    phases.waves[0] = backAndForth(elapsedMs, 0, 200);
    phases.waves[1] = backAndForth(elapsedMs, 70, 220);
    phases.waves[2] = backAndForth(elapsedMs, 140, 250);
    return phases;
}

} // namespace OrbGeometry

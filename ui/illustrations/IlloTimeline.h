#pragma once

#include <QPointF>
#include <span>

// The motions of the onboarding illustrations as pure functions of the time since a scene
// came on screen: every part repeats the same 6-second cycle, so parts shown together stay
// in step without sharing a clock. "Still" (paused, or the user asked for reduced motion)
// gives each part its final, fully visible rest state.
namespace Illo {

inline constexpr double cycleSeconds = 6.0;

// Cubic-Bézier timing curves, as CSS cubic-bezier() maps a keyframe's elapsed fraction.
enum class Ease { linear, flight, rise, fall, settle };
[[nodiscard]] double eased(Ease curve, double fraction);

// One keyframe of a track: the value reached at its end, over `duration` seconds.
struct Keyframe {
    double value;
    double duration;
    Ease curve;
};
// A track's value at `seconds` into its cycle; the first keyframe starts from `start`.
[[nodiscard]] double trackValue(double start, std::span<const Keyframe> keyframes, double seconds);

struct FlyPose {
    double x = 0; // offset from the flight's start
    double y = 0;
    double scale = 1;
    double opacity = 1;
    friend bool operator==(const FlyPose &, const FlyPose &) = default;
};

// A view carried along an arc from `from` to `to`, landing with a bounce.
struct Fly {
    QPointF from;
    QPointF to;
    double scale = 1; // at rest
    double apex = 0; // offset from from.y at the top of the arc; negative is up
};
[[nodiscard]] FlyPose flyPose(const Fly &fly, double seconds, bool still);

struct AppearPose {
    double opacity = 1;
    double scale = 1;
    friend bool operator==(const AppearPose &, const AppearPose &) = default;
};
// Hidden early in every cycle, back from `hiddenUntil` to `inBy` (fractions of the cycle,
// 0.25 ≤ hiddenUntil ≤ inBy ≤ 1).
[[nodiscard]] AppearPose appearPose(double hiddenUntil, double inBy, double seconds, bool still);

// A short press-and-release pulse once per cycle.
[[nodiscard]] double pressScale(double seconds, bool still);

} // namespace Illo

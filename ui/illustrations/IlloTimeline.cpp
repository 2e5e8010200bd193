/*
 * Computes poses from keyframe tables: flyPose, appearPose and pressScale each build tracks and
 * sample them with trackValue, which shapes the progress inside a frame with eased. Nothing is
 * kept between calls except the constant curve table, so the same time gives the same pose. The
 * durations of each track add up to cycleSeconds, and changing one means making up the difference
 * in the same track.
 */
#include "IlloTimeline.h"

#include <QEasingCurve>
#include <array>
#include <cmath>

namespace Illo {

namespace {

QEasingCurve bezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

double eased(Ease curve, double fraction)
{
    // Built once and indexed by the enumerator minus one, since linear has no curve here. The
    // order must match Ease: flight, rise, fall, settle.
    static const std::array<QEasingCurve, 4> curves { bezier({ 0.45, 0 }, { 0.3, 1 }),
        bezier({ 0.25, 0.6 }, { 0.5, 1 }), bezier({ 0.5, 0 }, { 0.75, 0.45 }), bezier({ 0.2, 0.7 }, { 0.3, 1 }) };
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (curve == Ease::linear || fraction == 0 || fraction == 1)
        return fraction;
    return curves[size_t(curve) - 1].valueForProgress(fraction);
}

double trackValue(double start, std::span<const Keyframe> keyframes, double seconds)
{
    // fmod keeps the sign of its input, so -1 s gives -1 and is moved to 5 s.
    double t = std::fmod(seconds, cycleSeconds);
    if (t < 0)
        t += cycleSeconds;
    double from = start;
    for (const Keyframe &frame : keyframes) {
        // t is the time left after the earlier frames. For pressScale at 1.41 s, the first frame
        // uses up 1.32, leaving 0.09 of 0.18, so the value is eased halfway from 1 to 0.9.
        if (t < frame.duration)
            return from + (frame.value - from) * eased(frame.curve, frame.duration > 0 ? t / frame.duration : 1);
        t -= frame.duration;
        from = frame.value;
    }
    return from;
}

FlyPose flyPose(const Fly &fly, double seconds, bool still)
{
    const double dx = fly.to.x() - fly.from.x();
    const double dy = fly.to.y() - fly.from.y();
    const double s = fly.scale;
    const FlyPose rest { dx, dy, s, 1 };
    if (still)
        return rest;
    // The cycle opens on the landed pose, returns to the start during 1.44 to 1.5 s while opacity
    // is 0, fades in there until 2.04, flies until 3.84 and then rests.
    const Keyframe x[] = { { dx, 1.44, Ease::linear }, { 0, 0.06, Ease::linear }, { 0, 0.54, Ease::linear },
        { dx, 1.8, Ease::flight }, { dx, 2.16, Ease::linear } };
    const Keyframe y[] = { { dy, 1.44, Ease::linear }, { 0, 0.06, Ease::linear }, { 0, 0.54, Ease::linear },
        { fly.apex, 0.9, Ease::rise }, { dy, 0.9, Ease::fall }, { dy, 2.16, Ease::linear } };
    const Keyframe scale[] = { { s, 1.44, Ease::linear }, { 0.85, 0.06, Ease::linear }, { 1.0, 0.54, Ease::settle },
        { 1 + 0.115 * (s - 1), 1.8, Ease::settle }, { 1.06 * s, 0.48, Ease::settle }, { 0.978 * s, 0.42, Ease::settle },
        { s, 0.42, Ease::settle }, { s, 0.84, Ease::linear } };
    const Keyframe opacity[] = { { 1, 1.08, Ease::linear }, { 0, 0.36, Ease::settle }, { 0, 0.06, Ease::linear },
        { 1, 0.54, Ease::settle }, { 1, 3.96, Ease::linear } };
    return { trackValue(rest.x, x, seconds), trackValue(rest.y, y, seconds), trackValue(rest.scale, scale, seconds),
        trackValue(rest.opacity, opacity, seconds) };
}

AppearPose appearPose(double hiddenUntil, double inBy, double seconds, bool still)
{
    if (still)
        return {};
    const double h = hiddenUntil * cycleSeconds;
    const double i = inBy * cycleSeconds;
    // The third duration is why hiddenUntil starts at 0.25: h is then 1.5 s, and the scale track's
    // h - 1.5 is exactly zero instead of negative.
    const Keyframe opacity[] = { { 1, 1.08, Ease::linear }, { 0, 0.36, Ease::settle }, { 0, h - 1.44, Ease::linear },
        { 1, i - h, Ease::settle }, { 1, cycleSeconds - i, Ease::linear } };
    const Keyframe scale[] = { { 1, 1.44, Ease::linear }, { 0.85, 0.06, Ease::linear }, { 0.85, h - 1.5, Ease::linear },
        { 1, i - h, Ease::settle }, { 1, cycleSeconds - i, Ease::linear } };
    return { trackValue(1, opacity, seconds), trackValue(1, scale, seconds) };
}

double pressScale(double seconds, bool still)
{
    if (still)
        return 1;
    const Keyframe scale[] = { { 1, 1.32, Ease::linear }, { 0.9, 0.18, Ease::settle }, { 1, 0.36, Ease::settle },
        { 1, 4.14, Ease::linear } };
    return trackValue(1, scale, seconds);
}

} // namespace Illo

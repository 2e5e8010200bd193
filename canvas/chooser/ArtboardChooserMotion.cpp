/*
 * Hands out the chooser's shared animation values as references to function-local statics, each
 * built on first use, so the references stay valid until the program's statics are destroyed.
 */
#include "canvas/chooser/ArtboardChooserMotion.h"

#include <QPointF>

QEasingCurve ArtboardChooserMotion::chooserCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment starts at an implied (0, 0); its end must be (1, 1) for the spline to be a
    // complete easing curve.
    curve.addCubicBezierSegment(QPointF(0.2, 0.8), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

namespace {

const ArtboardChooserMotion &reducedChooserMotion()
{
    static const ArtboardChooserMotion motion { QEasingCurve(QEasingCurve::OutQuad), std::chrono::milliseconds(120) };
    return motion;
}

} // namespace

const ArtboardChooserMotion &ArtboardChooserMotion::page(bool reduceMotion)
{
    static const ArtboardChooserMotion motion { chooserCurve(), std::chrono::milliseconds(300) };
    // The flag is read on each call, so a changed setting takes effect with the next one.
    return reduceMotion ? reducedChooserMotion() : motion;
}

const ArtboardChooserMotion &ArtboardChooserMotion::selection(bool reduceMotion)
{
    static const ArtboardChooserMotion motion { chooserCurve(), std::chrono::milliseconds(420) };
    return reduceMotion ? reducedChooserMotion() : motion;
}

#include "model/devices/CalloutScreenQuarterTurns.h"

#include <cmath>

ScreenQuarterTurns calloutScreenQuarterTurns(Float3 rotationEuler)
{
    // Device rotations enter with y and z negated.
    const Quatf q = Quatf::fromEulerRadians(rotationEuler.x, -rotationEuler.y, -rotationEuler.z).normalized();
    const Float3 up = q.act({ 0, 1, 0 });
    // A screen seen nearly edge-on has no meaningful turn.
    if (!(std::hypot(up.x, up.y) > 0.5f))
        return {};
    const float turns = std::round(std::atan2(-up.x, up.y) / float(M_PI / 2));
    const int reduced = ((int(turns) % 4) + 4) % 4;
    return { reduced, turns };
}

/*
 * Adds up frame times per artboard, as fractions of the duration, until progress reaches 1.
 */
#include "canvas/view/EntranceProgressClock.h"

#include <algorithm>

double EntranceProgressClock::advance(const QUuid &id, double now, double duration)
{
    const double last = lastFrame.value(id, now);
    lastFrame.insert(id, now);
    // The first frame adds 0, a 0.5 s hitch only 1/30 s, and time running backwards 0.
    const double dt = std::clamp(now - last, 0.0, 1.0 / 30);
    const double p = std::min(1.0, progress.value(id, 0) + dt / duration);
    progress.insert(id, p);
    return p;
}

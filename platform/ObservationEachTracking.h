#pragma once

#include "platform/Observation.h"

// Like ObservationTracking::track(), but tells `onChange` of every change of what `apply`
// read, with its key, until the token ends: a reader can tell what kind of change it owes
// a redraw.
class ObservationEachTracking
{
public:
    [[nodiscard]] static Cancellable track(const std::function<void()> &apply,
        std::function<void(ObservationKey key)> onChange,
        ObservationRegistrar::Phase phase = ObservationRegistrar::Phase::WillSet);
    // Also names the object that changed, so that a reader of many objects can follow
    // a change of one of them without reading them all again.
    [[nodiscard]] static Cancellable track(const std::function<void()> &apply,
        std::function<void(ObservationKey key, const ObservationRegistrar &object)> onChange,
        ObservationRegistrar::Phase phase = ObservationRegistrar::Phase::WillSet);
};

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
};

#pragma once

#include "model/devices/VXDuoRuntime.h"

#include <gtest/gtest.h>

// Forces the foldable's availability for one test and restores the real lookup after it.
class DuoAvailability
{
public:
    explicit DuoAvailability(bool available) { VXDuoRuntime::overrideAvailabilityForTesting(available); }
    ~DuoAvailability() { VXDuoRuntime::overrideAvailabilityForTesting(std::nullopt); }
    DuoAvailability(const DuoAvailability &) = delete;
    DuoAvailability &operator=(const DuoAvailability &) = delete;
};

#pragma once

#include "model/devices/VXDuoConfiguration.h"

#include <gtest/gtest.h>

// Forces the foldable's availability for one test and restores the real lookup after it.
class DuoAvailability
{
public:
    explicit DuoAvailability(bool available) { VXDuoConfiguration::overrideAvailabilityForTesting(available); }
    ~DuoAvailability() { VXDuoConfiguration::overrideAvailabilityForTesting(std::nullopt); }
    DuoAvailability(const DuoAvailability &) = delete;
    DuoAvailability &operator=(const DuoAvailability &) = delete;
};

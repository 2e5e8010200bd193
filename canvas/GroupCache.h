#pragma once

#include "canvas/ArtboardGroup.h"

#include <cstdint>
#include <vector>

// The canvas's artboard groups, valid while the hash of their inputs is unchanged.
// Filled in place while the canvas paints; filling it is no state change.
struct GroupCache {
    std::uint64_t inputsHash = 0;
    std::vector<ArtboardGroup> groups;
    bool isValid = false;
};

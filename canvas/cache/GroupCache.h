#pragma once

#include "canvas/ArtboardGroup.h"

#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

// The canvas's artboard groups, valid while the hash of their inputs is unchanged.
// Filled in place while the canvas paints; filling it is no state change.
struct GroupCache {
    std::uint64_t inputsHash = 0;
    std::vector<ArtboardGroup> groups;
    // The boards grouped, in the order shown, each with the hash of its own inputs: the
    // boards a loading batch appends or an edit changes are all that is grouped again.
    std::vector<std::pair<const VXArtboard *, std::uint64_t>> boards;
    // The groups' keys in the order they first appear among the boards.
    QStringList keys;
    bool isValid = false;
};

#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class VXArtboard;

// Whether `list` begins with the boards `known` holds, each the very same board: held
// weakly, a board gone shows even where another has taken its address. Readers that keep
// what they read of a list use it to tell boards only appended from any other change.
inline bool startsWithKnownBoards(
    const std::vector<std::weak_ptr<VXArtboard>> &known, const std::vector<std::shared_ptr<VXArtboard>> &list)
{
    if (list.size() < known.size())
        return false;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (known[i].owner_before(list[i]) || list[i].owner_before(known[i]))
            return false;
    }
    return true;
}

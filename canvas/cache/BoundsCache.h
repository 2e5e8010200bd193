#pragma once

#include <QRectF>
#include <cstdint>

// The content's world rectangle, valid while the hash of its inputs is unchanged.
struct BoundsCache {
    std::uint64_t inputsHash = 0;
    QRectF bounds;
    bool isValid = false;
};

#pragma once

#include <cstdint>

// A board's frame counters at one moment; a frame newer than the baseline moved them.
struct LiveExportBaseline {
    // Composites applied.
    std::uint64_t seq = 0;
    // Texture generation.
    std::uint64_t gen = 0;
    // Readbacks encoded.
    std::uint64_t enc = 0;
    friend bool operator==(const LiveExportBaseline &, const LiveExportBaseline &) = default;
};

#pragma once

#include "render/board/InboundStripPlacement.h"

#include <memory>

struct ReadbackTexture;
struct RegisteredBoard;

// The neighbour that lends a board a strip, the readback it is cut from, and where.
struct InboundSpanSource {
    std::shared_ptr<RegisteredBoard> source;
    std::shared_ptr<ReadbackTexture> texture;
    InboundStripPlacement placement;
};

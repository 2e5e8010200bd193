#pragma once

#include "render/board/LiveCompositor.h"

#include <optional>
#include <vector>

// The columns of a board's own texture that its picture shows, when not all of them.
struct SpanCenterCrop {
    int x = 0;
    int width = 0;
    // The board's content: the texture less both span extents.
    int contentWidth = 0;
    friend bool operator==(const SpanCenterCrop &, const SpanCenterCrop &) = default;
};

// How a board's picture is put together from its own widened texture and the strips
// its neighbours lend it, the leading strip first.
struct SpanCompositeLayout {
    std::optional<SpanCenterCrop> centerCrop;
    int contentWidth = 0;
    std::vector<LiveCompositor::SpanStrip> inboundStrips;

    // The crop in the compositor's terms for a texture of the given width.
    [[nodiscard]] LiveCompositor::CenterCrop compositorCrop(int textureWidth) const
    {
        if (!centerCrop)
            return { 0, textureWidth, contentWidth, true };
        return { centerCrop->x, centerCrop->width, centerCrop->contentWidth, false };
    }
};

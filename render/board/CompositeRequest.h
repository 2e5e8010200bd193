#pragma once

#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXShadowStyle.h"
#include "render/board/LiveCompositor.h"

#include <QImage>
#include <QUuid>
#include <optional>
#include <vector>

// The inputs of one composite of a board, captured on the main thread and handed to
// the compositor on the composite queue.
struct CompositeRequest {
    QImage texture;
    QUuid artboardID;
    std::optional<VXArtboardBackgroundStyle> backgroundStyle;
    std::optional<VXShadowStyle> shadowStyle;
    std::optional<OverlayPicture> overlayImage;
    std::vector<LiveCompositor::SpanStrip> inboundStrips;
    LiveCompositor::CenterCrop centerCrop;
    bool applyBackgroundOverride = true;
    // The width the picture is reduced to once composited; 0 keeps it at full size.
    int pictureWidth = 0;
};

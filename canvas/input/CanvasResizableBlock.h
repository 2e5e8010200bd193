#pragma once

#include "model/core/VXImageBlock.h"

#include <QRectF>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CanvasGeometry;
class VXArtboard;

// The image or shape block that shows resize handles: the active image block of the one
// selected, shown artboard, while nothing else runs on the canvas and the artboard's
// images are its own. Text blocks have no handles.
struct CanvasResizableBlock {
    std::shared_ptr<VXArtboard> artboard;
    VXImageBlock block;
    // Unrotated, in view points.
    QRectF rect;

    // `aspectOf` gives a block's picture height ÷ width.
    [[nodiscard]] static std::optional<CanvasResizableBlock> find(const CanvasGeometry &geometry,
        const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QUuid> &singleSelectedID,
        const QSet<QUuid> &visibleIDs, const std::optional<QUuid> &activeImageBlockID,
        const std::function<double(const VXImageBlock &)> &aspectOf);
};

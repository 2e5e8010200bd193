/*
 * Narrows the selection down to one image block and its rectangle. The selected artboard must be
 * visible and in the list, hold the active block and not have its image linked to a source; the
 * first condition that fails ends the search with no block.
 */
#include "canvas/input/CanvasResizableBlock.h"

#include "canvas/input/CanvasBlockOverlayGeometry.h"
#include "canvas/view/CanvasGeometry.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

std::optional<CanvasResizableBlock> CanvasResizableBlock::find(const CanvasGeometry &geometry,
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QUuid> &singleSelectedID,
    const QSet<QUuid> &visibleIDs, const std::optional<QUuid> &activeImageBlockID,
    const std::function<double(const VXImageBlock &)> &aspectOf)
{
    if (!singleSelectedID || !visibleIDs.contains(*singleSelectedID) || !activeImageBlockID)
        return std::nullopt;
    const auto artboard
        = std::find_if(artboards.begin(), artboards.end(), [&](const auto &a) { return a->id() == *singleSelectedID; });
    if (artboard == artboards.end())
        return std::nullopt;
    const auto &blocks = (*artboard)->imageBlocks();
    const auto block
        = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == *activeImageBlockID; });
    if (block == blocks.end() || CanvasBlockOverlayGeometry::isImageLinkedToSource(**artboard))
        return std::nullopt;
    const QRectF rect = geometry.imageBlockRect(*block, **artboard, aspectOf(*block));
    // Negated so that NaN sizes fail as well as empty ones.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return std::nullopt;
    // The artboard is shared, but the block is a copy taken now.
    return CanvasResizableBlock { *artboard, *block, rect };
}

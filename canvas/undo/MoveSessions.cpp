/*
 * Turns a drag of text or image layers into one undo step. The begin methods store the layers'
 * positions in the coordinator's move state, and the end methods take that session out, read the
 * positions again and register a swap step if a layer really moved. The state lives in the
 * coordinator because MoveSessions objects can be short-lived: the steps create one just to write
 * values back. Text and image sessions are separate, so ending one leaves the other open.
 */
#include "canvas/undo/MoveSessions.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <cmath>

namespace {

// Smaller changes are the jitter of a click, not a move.
constexpr double moveThreshold = 0.0001;

} // namespace

// Reads the current offsets, both for the start and for the end of a drag. Ids without a block are
// left out, and a missing artboard gives an empty result.
MoveSessions::TextOffsets MoveSessions::textOffsets(const QUuid &artboardID, const QList<QUuid> &blockIDs) const
{
    TextOffsets offsets;
    if (const auto artboard = m_coordinator.findArtboard(artboardID)) {
        for (const QUuid &id : blockIDs) {
            const auto &blocks = artboard->textBlocks();
            if (const auto it = std::ranges::find(blocks, id, &VXTextBlock::id); it != blocks.end())
                offsets.insert(id, it->paddingTop);
        }
    }
    return offsets;
}

MoveSessions::ImagePositions MoveSessions::imagePositions(const QUuid &artboardID, const QList<QUuid> &blockIDs) const
{
    ImagePositions positions;
    if (const auto artboard = m_coordinator.findArtboard(artboardID)) {
        for (const QUuid &id : blockIDs) {
            const auto &blocks = artboard->imageBlocks();
            if (const auto it = std::ranges::find(blocks, id, &VXImageBlock::id); it != blocks.end())
                positions.insert(id, { it->xPct, it->yPct });
        }
    }
    return positions;
}

// Nothing is stored when the artboard can't be found, and a session already open then stays as it
// is.
void MoveSessions::beginTextMove(const QUuid &artboardID, const QList<QUuid> &blockIDs)
{
    if (!m_coordinator.viewModel() || !m_coordinator.findArtboard(artboardID))
        return;
    m_coordinator.moveSessions().text = TextMove { artboardID, blockIDs, textOffsets(artboardID, blockIDs) };
}

void MoveSessions::endTextMove(const QUuid &artboardID)
{
    // The session is taken out before the checks, so it is closed even when the artboard differs
    // or no longer exists; such an end registers nothing.
    const std::optional<TextMove> session = std::exchange(m_coordinator.moveSessions().text, std::nullopt);
    if (!m_coordinator.viewModel() || !session || session->artboardID != artboardID
        || !m_coordinator.findArtboard(artboardID))
        return;
    const TextOffsets final = textOffsets(artboardID, session->blockIDs);
    // A block counts only if it was found at both ends of the drag, so one removed meanwhile can't
    // make a step. An offset going from 10 to 10.00005 is below the threshold and leaves none; 10
    // to 12.5 makes a step whose undo writes 10 and whose redo writes 12.5.
    const bool moved = std::ranges::any_of(final.keys(), [&](const QUuid &id) {
        return session->originals.contains(id)
            && std::abs(final.value(id) - session->originals.value(id)) > moveThreshold;
    });
    if (!moved)
        return;
    m_coordinator.registerSwapStep<TextOffsets>(QStringLiteral("Move Text"), session->originals, final,
        [artboardID](UndoCoordinator &c, VXCanvasViewModel &, const TextOffsets &offsets) {
            MoveSessions(c).applyTextOffsets(artboardID, offsets);
            return true;
        });
}

void MoveSessions::beginImageMove(const QUuid &artboardID, const QList<QUuid> &blockIDs)
{
    if (!m_coordinator.viewModel() || !m_coordinator.findArtboard(artboardID))
        return;
    m_coordinator.moveSessions().image = ImageMove { artboardID, blockIDs, imagePositions(artboardID, blockIDs) };
}

// Follows the same order as endTextMove(): close the session, check it, compare, register.
void MoveSessions::endImageMove(const QUuid &artboardID)
{
    const std::optional<ImageMove> session = std::exchange(m_coordinator.moveSessions().image, std::nullopt);
    if (!m_coordinator.viewModel() || !session || session->artboardID != artboardID
        || !m_coordinator.findArtboard(artboardID))
        return;
    const ImagePositions final = imagePositions(artboardID, session->blockIDs);
    const bool moved = std::ranges::any_of(final.keys(), [&](const QUuid &id) {
        if (!session->originals.contains(id))
            return false;
        const auto [x0, y0] = session->originals.value(id);
        const auto [x1, y1] = final.value(id);
        // Movement on one axis is enough: from (10, 20) to (10, 20.5) x differs by 0 and y by 0.5,
        // so the layer moved.
        return std::abs(x1 - x0) > moveThreshold || std::abs(y1 - y0) > moveThreshold;
    });
    if (!moved)
        return;
    m_coordinator.registerSwapStep<ImagePositions>(QStringLiteral("Move Image"), session->originals, final,
        [artboardID](UndoCoordinator &c, VXCanvasViewModel &, const ImagePositions &positions) {
            MoveSessions(c).applyImagePositions(artboardID, positions);
            return true;
        });
}

// Changes a copy of the current blocks, and in it only `paddingTop`, so other edits made since the
// drag survive an undo. Offsets whose block is gone are ignored.
void MoveSessions::applyTextOffsets(const QUuid &artboardID, const TextOffsets &offsets)
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    if (!artboard)
        return;
    auto blocks = artboard->textBlocks();
    for (VXTextBlock &block : blocks) {
        if (offsets.contains(block.id))
            block.paddingTop = std::clamp(offsets.value(block.id), 0.0, 100.0);
    }
    // The list is set only when a value differs, while the sync and publish below run either way.
    if (blocks != artboard->textBlocks())
        artboard->setTextBlocks(std::move(blocks));
    m_coordinator.syncAndPublish(*artboard);
}

// Writes x and y with separate calls for each block, then syncs and publishes once for the whole
// set. An x of 250 is stored as 200, and one of -130 as -100.
void MoveSessions::applyImagePositions(const QUuid &artboardID, const ImagePositions &positions)
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    if (!artboard)
        return;
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        artboard->setImageBlockValue(std::clamp(it.value().first, -100.0, 200.0), &VXImageBlock::xPct, it.key());
        artboard->setImageBlockValue(std::clamp(it.value().second, -100.0, 200.0), &VXImageBlock::yPct, it.key());
    }
    m_coordinator.syncAndPublish(*artboard);
}

/*
 * Walks the view model's artboards rather than the map, so ids that match no artboard are ignored.
 */
#include "canvas/writes/ArtboardPositionWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/ArtboardSync.h"
#include "model/core/VXArtboard.h"

void ArtboardPositionWrites::setArtboardPositions(const QHash<QUuid, Float3> &positions)
{
    if (positions.isEmpty())
        return;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto it = positions.constFind(artboard->id());
        // An artboard already in its place is neither written nor synced, which makes repeating
        // the same call cheap.
        if (it == positions.cend() || artboard->position() == *it)
            continue;
        artboard->setPosition(*it);
        ArtboardSync(m_viewModel).syncAndAnnounce(*artboard, std::nullopt);
    }
}

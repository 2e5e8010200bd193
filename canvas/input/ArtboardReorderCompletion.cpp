#include "canvas/input/ArtboardReorderCompletion.h"

#include "canvas/UndoCoordinating.h"
#include "canvas/input/CanvasArtboardReorderSession.h"

bool ArtboardReorderCompletion::finish(std::shared_ptr<CanvasArtboardReorderSession> &held,
    const std::shared_ptr<CanvasArtboardReorderSession> &finished, UndoCoordinating *coordinator,
    const std::function<void(const QUuid &)> &selectArtboard)
{
    if (!held || held != finished)
        return false;
    if (finished->orderChanged() && !finished->cancelled() && coordinator)
        coordinator->reorderArtboards(finished->finalBaseOrder(), finished->originalBaseIDs());
    if (!finished->cancelled() && selectArtboard)
        selectArtboard(finished->draggedID());
    held.reset();
    return true;
}

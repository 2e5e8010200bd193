/*
 * Commits, selects and then releases a finished reorder session.
 */
#include "canvas/input/ArtboardReorderCompletion.h"

#include "canvas/input/CanvasArtboardReorderSession.h"
#include "canvas/undo/UndoCoordinator.h"

bool ArtboardReorderCompletion::finish(std::shared_ptr<CanvasArtboardReorderSession> &held,
    const std::shared_ptr<CanvasArtboardReorderSession> &finished, UndoCoordinator &coordinator,
    const std::function<void(const QUuid &)> &selectArtboard)
{
    // A second call for the same session also stops here, because `held` is empty by then.
    if (!held || held != finished)
        return false;
    if (finished->orderChanged() && !finished->cancelled())
        coordinator.reorderArtboards(finished->finalBaseOrder(), finished->originalBaseIDs());
    if (!finished->cancelled() && selectArtboard)
        selectArtboard(finished->draggedID());
    // Released last: `finished` may refer to the same pointer and would become null with it.
    held.reset();
    return true;
}

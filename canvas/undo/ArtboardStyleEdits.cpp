/*
 * Copies styles through ArtboardStyleWrites and splits the changes it returns into a before list
 * and an after list, which a single swap step writes back on undo and redo.
 */
#include "canvas/undo/ArtboardStyleEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardStyleWrites.h"

int ArtboardStyleEdits::pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &pairs)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return 0;
    const auto changes = ArtboardStyleWrites(*viewModel).copyStyle(pairs);
    if (changes.empty())
        return 0;
    ArtboardStyleWrites::RestoreList before;
    ArtboardStyleWrites::RestoreList after;
    for (const auto &change : changes) {
        before.emplace_back(change.artboardID, change.before);
        after.emplace_back(change.artboardID, change.after);
    }
    // The callback builds its writer from the view model it is handed, so the step keeps no
    // reference to the one used for the copy.
    m_coordinator.registerSwapStep<ArtboardStyleWrites::RestoreList>(QStringLiteral("Copy Style"), std::move(before),
        std::move(after), [](UndoCoordinator &, VXCanvasViewModel &vm, const ArtboardStyleWrites::RestoreList &states) {
            ArtboardStyleWrites(vm).applyStyleChanges(states);
            return true;
        });
    return int(changes.size());
}

#include "canvas/undo/ArtboardStyleEdits.h"

#include "canvas/ArtboardStyleOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"

int ArtboardStyleEdits::pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &pairs)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return 0;
    const auto changes = ArtboardStyleOperations(*viewModel).copyStyle(pairs);
    if (changes.empty())
        return 0;
    ArtboardStyleOperations::RestoreList before;
    ArtboardStyleOperations::RestoreList after;
    for (const auto &change : changes) {
        before.emplace_back(change.artboardID, change.before);
        after.emplace_back(change.artboardID, change.after);
    }
    m_coordinator.registerSwapStep<ArtboardStyleOperations::RestoreList>(QStringLiteral("Copy Style"),
        std::move(before), std::move(after),
        [](UndoCoordinator &, VXCanvasViewModel &vm, const ArtboardStyleOperations::RestoreList &states) {
            ArtboardStyleOperations(vm).applyStyleChanges(states);
            return true;
        });
    return int(changes.size());
}

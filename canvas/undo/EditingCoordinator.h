#pragma once

#include "canvas/undo/UndoCoordinator.h"

#include <memory>

class VXCanvasViewModel;

// The coordinator an editor's verbs go through: the window's, or, for an editor built
// without one, a coordinator of its own with no undo manager, so that its edits apply with
// the same guards and register nothing. There is no second road around the verbs.
[[nodiscard]] inline std::shared_ptr<UndoCoordinator> editingCoordinator(
    std::shared_ptr<UndoCoordinator> windowCoordinator, const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    return windowCoordinator ? std::move(windowCoordinator) : UndoCoordinator::make(viewModel);
}

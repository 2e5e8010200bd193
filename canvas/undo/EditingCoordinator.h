#pragma once

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"

#include <memory>

// The coordinator an editor's verbs go through: the window's, or, for an editor built
// without one, a coordinator of its own with no undo manager, so that its edits apply with
// the same guards and register nothing. There is no second road around the verbs.
[[nodiscard]] inline std::shared_ptr<UndoCoordinator> editingCoordinator(
    std::shared_ptr<UndoCoordinator> windowCoordinator, const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    if (windowCoordinator)
        return windowCoordinator;
    // Its merge timers run on the document's own clock, as the window's coordinator's do.
    auto services = UndoCoordinator::Services::standard();
    if (viewModel && viewModel->services().scheduler)
        services.scheduler = viewModel->services().scheduler;
    return UndoCoordinator::make(viewModel, std::move(services));
}

#pragma once

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"

#include <memory>

// A coordinator with no undo manager: its verbs apply with every guard and register
// nothing. Its merge timers run on the document's own clock, as the window's do.
[[nodiscard]] inline std::shared_ptr<UndoCoordinator> coordinatorWithoutUndo(
    const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    auto services = UndoCoordinator::Services::standard();
    if (viewModel && viewModel->services().scheduler)
        services.scheduler = viewModel->services().scheduler;
    return UndoCoordinator::make(viewModel, std::move(services));
}

// The coordinator an editor's verbs go through: the window's, or, for an editor built
// without one, a coordinator of its own with no undo manager, so that its edits apply with
// the same guards and register nothing. There is no second road around the verbs.
[[nodiscard]] inline std::shared_ptr<UndoCoordinator> editingCoordinator(
    std::shared_ptr<UndoCoordinator> windowCoordinator, const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    return windowCoordinator ? std::move(windowCoordinator) : coordinatorWithoutUndo(viewModel);
}

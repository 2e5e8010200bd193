#pragma once

#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"

#include <memory>

// A document window's undo front end over its history, bound as the window binds it, for
// the App Store texts' steps.
struct DocumentUndo {
    explicit DocumentUndo(const std::shared_ptr<UndoManager> &manager)
    {
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);
    }

    std::shared_ptr<VXCanvasViewModel> viewModel = GlimmetDocument::startViewModel(std::make_shared<FakeRenderEngine>(),
        {}, false, VXCanvasViewModel::Services { Scheduler::mainThread(), nullptr });
    std::shared_ptr<UndoCoordinator> coordinator
        = UndoCoordinator::make(viewModel, { Scheduler::mainThread(), {}, {} });
};

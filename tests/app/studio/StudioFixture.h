#pragma once

#include "app/AutomationScript.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXSelection.h"
#include "platform/ManualScheduler.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/canvas/viewmodel/FakeUndoCoordinator.h"

#include <gtest/gtest.h>

// A document's view model over a fake engine, with its timers on a manual clock.
class StudioFixture : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<FakeUndoCoordinator> undo = std::make_shared<FakeUndoCoordinator>();
    std::shared_ptr<VXCanvasViewModel> viewModel
        = VXCanvasViewModel::make(engine, { scheduler, std::make_shared<FakeThumbnailQueue>() });

    void addArtboards(int count) { AutomationScript::addPlainArtboards(*viewModel, count); }
    void select(int index)
    {
        viewModel->assignSelection({ VXSelection::artboard(viewModel->artboards()[index]->id()) });
    }
};

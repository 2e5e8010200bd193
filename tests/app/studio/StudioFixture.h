#pragma once

#include "app/shell/AutomationScript.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXSelection.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <gtest/gtest.h>

// A document's view model over a fake engine, with its timers on a manual clock, and the
// window's real coordinator and undo manager (bound where a test binds them).
class StudioFixture : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> viewModel
        = GlimmetDocument::startViewModel(engine, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });

    void addArtboards(int count) { AutomationScript::addPlainArtboards(*viewModel, count); }
    // Numbers the artboards in their order and lays them out in rows, as a saved document
    // has them, so that an edit's relayout moves nothing its undo must put back.
    void arrangeAsSaved()
    {
        for (size_t i = 0; i < viewModel->artboards().size(); ++i)
            viewModel->artboards()[i]->setSequenceIndex(qint64(i) + 1);
        ArtboardRowWrites(*viewModel).layoutArtboardRows();
    }
    void select(int index)
    {
        viewModel->assignSelection({ VXSelection::artboard(viewModel->artboards()[index]->id()) });
    }
};

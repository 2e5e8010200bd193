/*
 * Gives view-model tests a fixture whose scheduler, thumbnail queue and render engine are built
 * afresh for each test and handed to the view model. A test builds artboards with the static
 * helpers, passes them to open() and, when it needs undo, passes the result to coordinate(). One
 * manual scheduler serves the view model, the undo manager and the coordinator, so they all follow
 * the same clock.
 */
#pragma once

#include "FakeRenderEngine.h"
#include "FakeThumbnailQueue.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "platform/Observation.h"
#include "platform/UndoManager.h"
#include "tests/support/ChangeRecorder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

// A view model over fakes, the window's real coordinator and undo manager where a test
// asks for them, and helpers to build artboards and devices.
class VM2Test : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    // Must stay below scheduler: members are initialised in declaration order, and this one takes
    // the scheduler in its constructor.
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    // Null until coordinate() runs, and replaced if it runs again.
    std::shared_ptr<UndoCoordinator> undo;

    VXCanvasViewModel::Services services() const { return { scheduler, queue }; }
    std::shared_ptr<VXCanvasViewModel> open(VXCanvasViewModel::ArtboardList artboards)
    {
        return GlimmetDocument::startViewModel(engine, std::move(artboards), false, services());
    }
    // Gives the view model a coordinator bound to `manager`, as its window does.
    void coordinate(const std::shared_ptr<VXCanvasViewModel> &vm)
    {
        undo = UndoCoordinator::make(vm, { scheduler, {}, {} });
        undo->bindUndoManager(manager);
        vm->setUndoCoordinator(undo);
    }

    static std::shared_ptr<VXArtboard> base(std::vector<std::shared_ptr<VXModelInstance>> models = {})
    {
        VXArtboard::Init init;
        init.size = { 1.6f, 3.2f };
        init.models = std::move(models);
        return VXArtboard::make(std::move(init));
    }
    static std::shared_ptr<VXArtboard> variant(const std::shared_ptr<VXArtboard> &of, const QString &language = "de")
    {
        // Only the new artboard records the link, through parentID; the parent is just read, so a
        // test that needs both must list both itself.
        VXArtboard::Init init;
        init.size = of->size();
        init.parentID = of->id();
        init.variation = VXVariation { VXVariationKind::language, language };
        return VXArtboard::make(std::move(init));
    }
    static std::shared_ptr<VXModelInstance> device(const QString &assetName = QStringLiteral("Generic"))
    {
        return std::make_shared<VXModelInstance>(assetName);
    }
    // Selects whole artboards by identifier; a repeated artboard ends up as one entry.
    static QSet<VXSelection> selectionOf(std::initializer_list<std::shared_ptr<VXArtboard>> artboards)
    {
        QSet<VXSelection> set;
        for (const auto &a : artboards)
            set.insert(VXSelection::artboard(a->id()));
        return set;
    }
};

/*
 * Checks how file drags over the canvas mark the artboard under the pointer and keep the render
 * engine running. Entering begins a temporary resume on the fake engine. Leaving, dropping beside
 * the artboards or destroying the handler ends it at once, while a drop on an artboard ends it
 * after a delay on the manual clock. The tests read the shared view state, an update counter and
 * the engine's call log, where one begin must be matched by exactly one end.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasFileDrops.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class CanvasFileDropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VXArtboard::Init init;
        init.size = { 1, 2 };
        artboard = VXArtboard::make(std::move(init));
        viewModel = GlimmetDocument::startViewModel(engine, { artboard }, false, { scheduler, queue });
        state.visibleArtboardIDs = { artboard->id() };
        drops = std::make_unique<CanvasFileDrops>(viewModel, state, scheduler,
            CanvasFileDrops::Host { [this] { return engine.get(); }, [this] { ++updates; } });
        // The tile's position is worked out from the camera and the visible IDs, so the IDs must
        // be set first. The second point lies 100000 to the right, clear of the tile.
        onTile = CanvasGeometry(state.camera, viewModel->artboards(), state.visibleArtboardIDs)
                     .tileScreenRect(*artboard)
                     .center();
        beside = onTile + QPointF(100000, 0);
    }
    [[nodiscard]] QStringList holds() const
    {
        // Keeps just the begin and end calls of the temporary resume, in order, so other engine
        // calls cannot upset the comparisons.
        QStringList calls = engine->calls;
        calls.removeIf([](const QString &call) { return !call.contains(QStringLiteral("TemporaryResume")); });
        return calls;
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXArtboard> artboard;
    std::shared_ptr<VXCanvasViewModel> viewModel;
    CanvasViewState state { scheduler->clock() };
    // Declared after the engine, state and view model, so it is destroyed before them and a hold
    // given back at that time still finds them alive.
    std::unique_ptr<CanvasFileDrops> drops;
    int updates = 0;
    QPointF onTile;
    QPointF beside;
    // Not a local file: the drop places nothing, so only the canvas's part shows.
    const QList<QUrl> remote { QUrl(QStringLiteral("https://example.com/shot.png")) };
};

TEST_F(CanvasFileDropsTest, TheArtboardUnderTheDragIsTheDropTargetUntilTheDragLeaves)
{
    drops->enter(onTile);
    EXPECT_EQ(state.dropTargetArtboardID, artboard->id());
    EXPECT_EQ(updates, 1);
    drops->move(onTile + QPointF(1, 1));
    EXPECT_EQ(updates, 1);
    drops->move(beside);
    EXPECT_FALSE(state.dropTargetArtboardID);
    EXPECT_EQ(updates, 2);
    // Coming back onto the tile begins no second hold: the log below has a single pair for the
    // whole drag.
    drops->move(onTile);
    drops->leave();
    EXPECT_FALSE(state.dropTargetArtboardID);
    EXPECT_FALSE(drops->isHoldingEngine());
    EXPECT_EQ(holds(), (QStringList { "beginTemporaryResume", "endTemporaryResume" }));
}

TEST_F(CanvasFileDropsTest, TheEngineKeepsRenderingAMomentAfterADropOnAnArtboard)
{
    drops->enter(onTile);
    drops->drop(remote, onTile);
    EXPECT_FALSE(state.dropTargetArtboardID);
    EXPECT_TRUE(drops->isHoldingEngine());
    scheduler->advance(CanvasFileDrops::holdAfterDrop - 1ms);
    EXPECT_TRUE(drops->isHoldingEngine());
    scheduler->advance(1ms);
    EXPECT_FALSE(drops->isHoldingEngine());
    EXPECT_EQ(holds(), (QStringList { "beginTemporaryResume", "endTemporaryResume" }));
}

TEST_F(CanvasFileDropsTest, ANewDragInTheMomentAfterADropKeepsTheEngineHeld)
{
    drops->enter(onTile);
    drops->drop(remote, onTile);
    scheduler->advance(500ms);
    // The new drag cancels the pending release, so 5 s later the hold is still there; leaving then
    // ends it without a delay.
    drops->enter(onTile);
    scheduler->advance(5s);
    EXPECT_TRUE(drops->isHoldingEngine());
    drops->leave();
    EXPECT_FALSE(drops->isHoldingEngine());
    EXPECT_EQ(holds(), (QStringList { "beginTemporaryResume", "endTemporaryResume" }));
}

TEST_F(CanvasFileDropsTest, ADropBesideEveryArtboardEndsTheHoldAtOnce)
{
    drops->enter(beside);
    EXPECT_FALSE(state.dropTargetArtboardID);
    drops->drop(remote, beside);
    EXPECT_FALSE(drops->isHoldingEngine());
    EXPECT_EQ(holds(), (QStringList { "beginTemporaryResume", "endTemporaryResume" }));
}

TEST_F(CanvasFileDropsTest, ACanvasClosedDuringADragGivesTheHoldBack)
{
    drops->enter(onTile);
    drops->drop(remote, onTile);
    drops.reset();
    EXPECT_EQ(holds(), (QStringList { "beginTemporaryResume", "endTemporaryResume" }));
    // Runs the clock on after the handler is gone: the release pending from the drop must not end
    // the hold a second time.
    scheduler->advance(5s);
    EXPECT_EQ(holds(), (QStringList { "beginTemporaryResume", "endTemporaryResume" }));
}

} // namespace

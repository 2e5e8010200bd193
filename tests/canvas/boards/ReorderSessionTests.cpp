/*
 * Checks dragging a tile within a row of artboards, first as a bare session, then as a finished
 * drop written to a document. The session tests press a tile, move the pointer with update, call
 * end, and tick a made-up clock until the phase goes from settling to ready. The completion tests
 * pass a ready session to finish, which writes a changed order through the undo coordinator and
 * empties the held pointer. Both halves use the same row, whose ids name the tiles and the
 * artboards alike, so the document's order can be compared with the session's.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/ArtboardReorderCompletion.h"
#include "canvas/input/CanvasArtboardReorderSession.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using Session = CanvasArtboardReorderSession;
using Phase = Session::Phase;

// Three tiles 100 wide, 20 apart, pressed in the middle of the first one's title.
struct Row {
    // Declared before bases, which copies them: members initialise in this order. With equal lists
    // each tile stands for its own artboard.
    QList<QUuid> ids { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid() };
    QList<QUuid> bases = ids;

    // Callers may pass other rects for uneven rows, but need three of them, as the loop indexes 0
    // to 2.
    QList<Session::Item> items(QList<QRectF> rects = { { 0, 0, 100, 200 }, { 120, 0, 100, 200 }, { 240, 0, 100, 200 } })
    {
        QList<Session::Item> list;
        for (int i = 0; i < 3; ++i)
            list.push_back({ ids[i], bases[i], rects[i], std::nullopt });
        return list;
    }
    // The press is above the tiles, whose tops are at 0. It stays over tile 0 unless the caller
    // passes a point along with dragged.
    Session press(int dragged = 0, QPointF at = { 50, -10 }) { return Session(items(), ids[dragged], at); }
};

// Ticks until the session is ready, at most a second of 60 Hz frames.
void settle(Session &session, double &now, bool reduceMotion = false)
{
    // Running out of frames is not reported, so a caller has to check the phase. now belongs to
    // the caller and keeps the time reached.
    for (int frame = 0; frame < 60 && session.phase() != Phase::ready; ++frame) {
        now += 1.0 / 60;
        session.tick(now, reduceMotion);
    }
}

// Travel is the straight-line distance from the press at (50, -10), and exactly 5 already starts
// the drag: 4.9 along one axis is still pending, while 3 across and 4 down make 5.
TEST(ReorderSessionTest, TheDragStartsAtFivePointsOfTravelInAnyDirection)
{
    struct Case {
        QPointF to;
        Phase phase;
    };
    const std::vector<Case> cases {
        { { 54.9, -10 }, Phase::pending },
        { { 55, -10 }, Phase::dragging },
        { { 53, -6 }, Phase::dragging }, // 3-4-5
        { { 50, -14.9 }, Phase::pending },
    };
    for (const Case &c : cases) {
        Row row;
        Session session = row.press();
        session.update(c.to);
        EXPECT_EQ(session.phase(), c.phase) << c.to.x() << "," << c.to.y();
    }
}

// The dragged tile passes a neighbour once its centre is strictly beyond the neighbour's. At dx =
// 120 the centre is 170, level with tile 1, which stays after it; at 121 they swap; at 241 the
// centre is 291, past tile 2's 290 as well.
TEST(ReorderSessionTest, TheOrderFollowsTheDraggedTilesCentreAndATieCountsAfter)
{
    struct Case {
        double dx;
        QList<int> order;
    };
    // Dragged tile 0 has its centre at 50; tile 1's is at 170, tile 2's at 290.
    const std::vector<Case> cases {
        { 120, { 0, 1, 2 } }, // exactly on tile 1's centre
        { 121, { 1, 0, 2 } },
        { 241, { 1, 2, 0 } },
        { -500, { 0, 1, 2 } },
    };
    for (const Case &c : cases) {
        Row row;
        Session session = row.press();
        session.update({ 50 + c.dx, -10 });
        QList<QUuid> expected;
        // The cases hold tile indexes, because the ids are created anew for each row.
        for (int i : c.order)
            expected << row.ids[i];
        EXPECT_EQ(session.orderedIDs(), expected) << c.dx;
        EXPECT_EQ(session.orderChanged(), c.order != QList<int>({ 0, 1, 2 }));
    }
}

TEST(ReorderSessionTest, SlotsPackTheNewOrderFromTheRowsLeftEdgeWithTheFirstGap)
{
    Row row;
    Session session = row.press();
    session.update({ 50 + 241, -10 });
    EXPECT_EQ(session.gap(), 20);
    // This is the slot the tile will settle into, not its place under the pointer, where its left
    // edge would be at 241.
    EXPECT_EQ(session.draggedItemRect(), QRectF(240, 0, 100, 200));
    double now = 0;
    session.end(false);
    // With motion on, the tiles ease toward their slots, so the exact rects are compared after the
    // session is ready.
    settle(session, now);
    ASSERT_EQ(session.phase(), Phase::ready);
    EXPECT_EQ(session.rect(row.ids[1]), QRectF(0, 0, 100, 200));
    EXPECT_EQ(session.rect(row.ids[2]), QRectF(120, 0, 100, 200));
    EXPECT_EQ(session.rect(row.ids[0]), QRectF(240, 0, 100, 200));
    EXPECT_EQ(session.rect(QUuid::createUuid()), std::nullopt);

    // Overlapping tiles have no gap: their slots touch.
    Session overlapping(
        row.items({ { 0, 0, 100, 200 }, { 90, 0, 100, 200 }, { 200, 0, 100, 200 } }), row.ids[0], { 50, -10 });
    // Tile 1 begins at 90, before tile 0 ends at 100, and the distance of -10 counts as 0.
    EXPECT_EQ(overlapping.gap(), 0);
    // The centre reaches 250, level with tile 2's, and the tie leaves tile 2 after it. The order
    // is 1, 0, 2, so the dragged tile's slot begins at 100, where tile 1's ends.
    overlapping.update({ 50 + 200, -10 });
    EXPECT_EQ(overlapping.draggedItemRect(), QRectF(100, 0, 100, 200));
}

// Pointer height counts toward starting the drag but not toward the tile's place: 310 points down
// leave its left edge at 0, and its top follows lift, reaching -8 at a lift of 1.
TEST(ReorderSessionTest, VerticalMotionNeverReordersAndTheTileRisesAtMostEightPoints)
{
    Row row;
    Session session = row.press();
    session.update({ 50, 300 });
    ASSERT_EQ(session.phase(), Phase::dragging);
    EXPECT_FALSE(session.orderChanged());
    double now = 0;
    // Two seconds of frames bring the eased lift within 1e-6 of 1.
    for (int frame = 0; frame < 120; ++frame)
        session.tick(now += 1.0 / 60, false);
    EXPECT_NEAR(session.lift(), 1, 1e-6);
    const QRectF dragged = *session.rect(row.ids[0]);
    EXPECT_DOUBLE_EQ(dragged.left(), 0);
    EXPECT_NEAR(dragged.top(), -8, 1e-5);
}

// The outcome is fixed when end is called, from the last pointer position and the escape flag; the
// ticks after it move the tiles. The zone includes its edges, so (380, 244) still counts as on the
// row, while half a point further out cancels the drag.
TEST(ReorderSessionTest, WhereTheDropLandsDecidesBetweenKeepingAndRestoringTheOrder)
{
    struct Case {
        const char *name;
        QPointF dropAt;
        bool escape;
        bool cancelled;
        bool orderChanged;
    };
    // The row spans 0…340 by 0…200; the drop zone reaches 40 beyond its ends, 44 above and below.
    const std::vector<Case> cases {
        { "moved and dropped on the row", { 292, 100 }, false, false, true },
        { "dropped back in place", { 60, 100 }, false, false, false },
        { "dropped just inside the zone", { 380, 244 }, false, false, true },
        { "dropped past the end", { 380.5, 100 }, false, true, false },
        { "dropped below the row", { 292, 244.5 }, false, true, false },
        { "escape", { 292, 100 }, true, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Row row;
        Session session = row.press();
        // Takes the centre to 292, past tile 2's 290, so the order has already changed when the
        // next update picks the drop point.
        session.update({ 292, 100 });
        session.update(c.dropAt);
        session.end(c.escape);
        EXPECT_EQ(session.phase(), Phase::settling);
        EXPECT_EQ(session.cancelled(), c.cancelled);
        double now = 0;
        settle(session, now);
        EXPECT_EQ(session.phase(), Phase::ready);
        EXPECT_EQ(session.orderChanged(), c.orderChanged);
        EXPECT_EQ(session.lift(), 0);
        if (c.cancelled) {
            EXPECT_EQ(session.rect(row.ids[0]), QRectF(0, 0, 100, 200));
        }
    }
}

// The first end is final. A later escape would otherwise cancel the drop, and a move back to x = 0
// would bring back the old order, yet the tile keeps the last slot.
TEST(ReorderSessionTest, AnEndedSessionIgnoresFurtherEndsAndPointerMoves)
{
    Row row;
    Session session = row.press();
    session.update({ 292, -10 });
    session.end(false);
    session.end(true);
    session.update({ 0, -10 });
    EXPECT_FALSE(session.cancelled());
    EXPECT_TRUE(session.orderChanged());
    EXPECT_EQ(session.draggedItemRect(), QRectF(240, 0, 100, 200));
}

// With reduced motion a tick puts the tiles straight into their slots and holds lift at 0, so one
// millisecond after end is enough to be ready.
TEST(ReorderSessionTest, ReduceMotionSkipsTheLiftAndSettlesOnTheFirstTick)
{
    Row row;
    Session session = row.press();
    session.update({ 292, -10 });
    session.tick(1, true);
    EXPECT_EQ(session.lift(), 0);
    EXPECT_EQ(session.rect(row.ids[1]), QRectF(0, 0, 100, 200));
    session.end(false);
    session.tick(1.001, true);
    EXPECT_EQ(session.phase(), Phase::ready);
}

// A tick closes a share of 1 - exp(-28 * dt) of what lift still lacks. The first tick has no
// earlier one to measure from and counts as 1/60 s, giving about 0.373; the next comes 0.2 s later
// but counts as 1/30 s, giving about 0.753.
TEST(ReorderSessionTest, ALateFrameAdvancesTheEasingByOneThirtiethOfASecondAtMost)
{
    Row row;
    Session session = row.press();
    session.update({ 60, -10 });
    session.tick(10, false);
    const double afterFirst = session.lift();
    EXPECT_NEAR(afterFirst, 1 - std::exp(-28.0 / 60), 1e-9);
    session.tick(10.2, false);
    EXPECT_NEAR(session.lift(), afterFirst + (1 - afterFirst) * (1 - std::exp(-28.0 / 30)), 1e-9);
    // A pending session only notes the time.
    Session pending = row.press();
    pending.tick(10, false);
    EXPECT_EQ(pending.lift(), 0);
}

TEST(ReorderSessionTest, ASettleEndsAfterFourTenthsOfASecondEvenWhileTilesStillMove)
{
    // Tiles so wide that the easing alone would take longer than the limit.
    Row row;
    const double w = 100000;
    Session session(
        row.items({ { 0, 0, w, 200 }, { w + 20, 0, w, 200 }, { 2 * w + 40, 0, w, 200 } }), row.ids[0], { 50, -10 });
    // The centres of tiles 0 and 2 are 2 * w + 40 apart, so one point more puts the dragged tile
    // last.
    session.update({ 50 + 2 * w + 41, -10 });
    session.end(false);
    ASSERT_FALSE(session.cancelled());
    double now = 0;
    int frames = 0;
    // The cap of 100 ends the loop if the session never gets ready. 0.4 s is 24 steps of 1/60 s
    // and the first tick comes at 0, so the 25th tick is the one near the limit.
    while (session.phase() != Phase::ready && frames < 100) {
        session.tick(now, false);
        now += 1.0 / 60;
        ++frames;
    }
    EXPECT_GE(frames, 24);
    EXPECT_LE(frames, 25);
    // When time runs out the tile is put exactly on its slot, however far it still had to go.
    EXPECT_EQ(session.rect(row.ids[1]), QRectF(0, 0, w, 200));
}

// Ordering works on the tiles' own ids and the base ids follow along: with tile 0 in the last
// slot, bases[0] comes last.
TEST(ReorderSessionTest, AVariantsTileCommitsItsBaseArtboard)
{
    Row row;
    row.bases = { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid() };
    Session session = row.press();
    session.update({ 292, -10 });
    EXPECT_EQ(session.originalBaseIDs(), row.bases);
    EXPECT_EQ(session.finalBaseOrder(), (QList<QUuid> { row.bases[1], row.bases[2], row.bases[0] }));
}

// The row's tiles are the screenshots of one group in a document with a window's undo
// history.
class ReorderCompletionTest : public ::testing::Test
{
protected:
    Row row;
    // One scheduler serves the view model, the undo manager and the coordinator. It is declared
    // before manager, whose initialiser reads it.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    QList<QUuid> selected;
    // Stands for the owner's current drag. finish empties it if it is the session being finished
    // and leaves a newer one alone.
    std::shared_ptr<Session> held;

    void SetUp() override
    {
        VXCanvasViewModel::ArtboardList artboards;
        for (int i = 0; i < 3; ++i) {
            VXArtboard::Init init;
            // The artboards take the row's ids, so the order a session yields names boards that
            // exist in the document.
            init.id = row.ids[i];
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            init.sequenceIndex = i + 1;
            init.position = { float(i) * 2, 0, 0 };
            artboards.push_back(VXArtboard::make(std::move(init)));
        }
        viewModel = GlimmetDocument::startViewModel(std::make_shared<FakeRenderEngine>(), std::move(artboards), false,
            { scheduler, std::make_shared<FakeThumbnailQueue>() });
        // The coordinator is built on the view model and then handed back to it, so the view model
        // has to come first.
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);
    }
    [[nodiscard]] QList<QUuid> order() const
    {
        // Needs artboard 0 in the document, since its group key picks the row to read.
        const auto first = viewModel->artboard(row.ids[0]);
        return ArtboardRowWrites(*viewModel).baseArtboards(SelectionReads::groupKey(*first));
    }

    // Plays a whole drag and returns it ready. Tiles are 120 apart, so the press is level with the
    // dragged tile's centre, and one tick with reduced motion settles it. toX has to be at least 5
    // from the press for the drag to start.
    std::shared_ptr<Session> drop(int dragged, double toX, bool escape = false)
    {
        auto session = std::make_shared<Session>(row.items(), row.ids[dragged], QPointF(dragged * 120 + 50, -10));
        session->update({ toX, -10 });
        session->end(escape);
        session->tick(0, true);
        return session;
    }
    bool finish(const std::shared_ptr<Session> &session, UndoCoordinator &undo)
    {
        return ArtboardReorderCompletion::finish(held, session, undo, [this](const QUuid &id) { selected << id; });
    }
};

TEST_F(ReorderCompletionTest, AMovedTileIsOneUndoStepAndSelectsTheDraggedArtboard)
{
    held = drop(0, 292);
    EXPECT_EQ(held->phase(), Phase::ready);
    // The argument is held itself, taken by reference, so the session passed on is the very
    // pointer that finish empties.
    EXPECT_TRUE(finish(held, *coordinator));
    // Runs what is still queued before the document and the undo history are read.
    scheduler->runPending();
    const QList<QUuid> moved { row.ids[1], row.ids[2], row.ids[0] };
    EXPECT_EQ(order(), moved);
    EXPECT_EQ(selected, QList<QUuid> { row.ids[0] });
    EXPECT_FALSE(held);
    ASSERT_TRUE(manager->canUndo());
    manager->undo();
    EXPECT_EQ(order(), row.ids);
    EXPECT_FALSE(manager->canUndo()) << "one step";
    manager->redo();
    EXPECT_EQ(order(), moved);
}

// The cases share one document and history, which works because none of them writes. In the first,
// tile 1 goes from 170 to 180: far enough to drag, too little to swap.
TEST_F(ReorderCompletionTest, ADropInPlaceACancelAndAReplacedDragWriteNothing)
{
    struct Case {
        const char *name;
        double toX;
        bool escape;
        bool replaced;
        bool selects;
    };
    const std::vector<Case> cases {
        { "dropped where it began", 180, false, false, true },
        { "cancelled", 400, true, false, false },
        { "replaced by a newer drag", 400, false, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selected.clear();
        auto session = drop(1, c.toX, c.escape);
        // A replaced drag finishes while held already points to another session, which must
        // survive.
        held = c.replaced ? drop(2, 0) : session;
        // The result tells whether the session was still the held one, not whether an order was
        // written: a cancelled drop gives true as well.
        EXPECT_EQ(finish(session, *coordinator), !c.replaced);
        scheduler->runPending();
        EXPECT_EQ(order(), row.ids);
        EXPECT_FALSE(manager->canUndo());
        EXPECT_EQ(selected, c.selects ? QList<QUuid> { row.ids[1] } : QList<QUuid> {});
        EXPECT_EQ(bool(held), c.replaced);
    }
}

} // namespace

/*
 * Drives resizes through mouse and key events on a shown canvas and checks what reaches the
 * artboard, the undo list and the fake engine. A test makes a block active to get its handle box,
 * presses on a handle, moves, releases, and reads the block back from the artboard. One manual
 * scheduler is shared by the view model, the undo classes and the canvas, so queued work waits
 * until a test runs or advances it, and undo steps are read after that. Without a selected
 * artboard and an active block there are no handles to press.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/blocks/CanvasBlockInteraction.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Holds one artboard with an image block and a shape block, both showing the same picture file.
// The file lives in the temporary folder, which has to outlast the canvas that draws it.
class CanvasBlockResizeWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Twice as wide as high, so an image box must have an aspect of 0.5; the corner test
        // relies on this.
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString path = folder.filePath(QStringLiteral("wide.png"));
        ASSERT_TRUE(picture.save(path));
        image.ref = ImageRef::fromUrl(QUrl::fromLocalFile(path));
        // Percentages of the tile: the first two place the block's centre, the third is its width
        // relative to the tile's width.
        image.xPct = 50;
        image.yPct = 40;
        image.scalePct = 40;
        VXShapeRecipe recipe;
        recipe.kindRaw = QStringLiteral("rectangle");
        // Baked into the picture, as a shape is once drawn.
        recipe.bakedAssetName = QStringLiteral("wide.png");
        shape.shape = recipe;
        shape.ref = image.ref;
        shape.xPct = 50;
        shape.yPct = 75;
        shape.scalePct = 40;
        VXArtboard::Init init;
        init.name = QStringLiteral("Board");
        init.sizePresetID = QStringLiteral("app_store_iphone");
        init.size = { 1.65f, 3.585f };
        init.sequenceIndex = 1;
        init.imageBlocks = { image, shape };
        artboard = VXArtboard::make(std::move(init));
        viewModel = GlimmetDocument::startViewModel(engine, { artboard }, false, { scheduler, queue });
        // The coordinator is built on the view model and needs its undo manager before the canvas
        // receives it, because the tests read their steps from that manager.
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        canvas = std::make_unique<VXCanvasExperimental>(viewModel, coordinator, false, nullptr, scheduler);
        canvas->resize(1000, 900);
        canvas->show();
        canvas->evaluateNow();
        // Handles are offered only on a selected artboard, so without this selection handlesBox
        // would return an empty rectangle in every test.
        SelectionWrites(*viewModel).setSelection({ VXSelection::artboard(artboard->id()) });
    }
    void TearDown() override
    {
        // The widget goes first, so that work still queued runs when no canvas is left.
        canvas.reset();
        scheduler->runPending();
    }

    // Refers into the artboard's own list, so a test that compares with the starting state takes a
    // copy before it drags. The id has to belong to a block on the artboard, as the search result
    // is dereferenced directly.
    const VXImageBlock &stored(const QUuid &id) const
    {
        return *std::ranges::find(artboard->imageBlocks(), id, &VXImageBlock::id);
    }
    // Also makes the block active, which is what brings its handles up, so call it before
    // pressing. An empty rectangle means that no block can be resized; tests that need handles
    // assert a size first.
    QRectF handlesBox(const QUuid &id)
    {
        viewModel->setActiveImageBlockID(id);
        const auto block = canvas->blocks().resizableImageBlock();
        return block ? block->rect : QRectF();
    }
    // A move names no button of its own and reports the held one in buttons, while a press or
    // release names the left button, as Qt does for real input. sendEvent delivers at once, so the
    // effect can be checked on the next line.
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            buttons, modifiers);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void press(QPointF at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    // The left button counts as held, so this is a drag; a plain hover has to be sent as an event
    // without buttons.
    void moveTo(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseMove, at, Qt::LeftButton, modifiers);
    }
    void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    void escape()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &key);
    }
    QRectF tile() const { return canvas->tileScreenRect(*artboard); }

    QTemporaryDir folder;
    VXImageBlock image;
    VXImageBlock shape;
    std::shared_ptr<VXArtboard> artboard;
    // Declared ahead of the services, the undo manager and the rest, because members are
    // initialised in this order and the undo manager is given the scheduler in its initialiser.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ScopedServices<UiServices> ui { [this](UiServices &s) {
        s.scheduler = scheduler;
        s.reduceMotion = [] { return true; };
    } };
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<UndoCoordinator> coordinator;
    std::unique_ptr<VXCanvasExperimental> canvas;
};

TEST_F(CanvasBlockResizeWidgetTest, DraggingAnImageCornerResizesItAsOneUndoStep)
{
    const VXImageBlock before = stored(image.id);
    const QRectF box = handlesBox(image.id);
    ASSERT_GT(box.width(), 0);
    // The picture is twice as wide as high.
    EXPECT_NEAR(box.height(), box.width() / 2, 1e-6);
    // Rendering the widget runs its paint code with the handles up, before any press.
    canvas->grab();
    const QPointF corner = box.bottomRight();
    // Two pixels right of the corner and one below it still hits the handle. That offset is kept,
    // so a pointer at +62 later means a corner at +60.
    press(corner + QPointF(2, 1));
    ASSERT_TRUE(canvas->blocks().session());
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeFDiagCursor);
    moveTo(corner + QPointF(30, 1));
    // The vertical position is the same as at the press, so the height alone asks for no change;
    // the width has the larger scale and the height follows it.
    moveTo(corner + QPointF(62, 1));
    // The live box: the top-left corner stays and the aspect holds.
    const QRectF live = canvas->blocks().session()->box;
    EXPECT_NEAR(live.width(), box.width() + 60, 1e-6);
    EXPECT_NEAR(live.height(), (box.width() + 60) / 2, 1e-6);
    EXPECT_EQ(live.topLeft(), box.topLeft());
    // Painted once more in the middle of the drag, now with the live box.
    canvas->grab();
    release(corner + QPointF(62, 1));
    // For an image the session ends with the release itself, and the ghost covers the block from
    // then on.
    EXPECT_FALSE(canvas->blocks().session());
    EXPECT_TRUE(canvas->blocks().textGhost().overlay());

    const QRectF t = tile();
    const VXImageBlock &resized = stored(image.id);
    // The live box is in canvas pixels, so it is turned back into percentages of the tile to
    // compare it with the stored block.
    EXPECT_NEAR(resized.scalePct, (box.width() + 60) / t.width() * 100, 1e-6);
    EXPECT_NEAR(resized.xPct, (live.center().x() - t.left()) / t.width() * 100, 1e-6);
    EXPECT_NEAR(resized.yPct, (live.center().y() - t.top()) / t.height() * 100, 1e-6);

    scheduler->runPending();
    ASSERT_TRUE(manager->canUndo());
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Resize Image"));
    manager->undo();
    EXPECT_EQ(stored(image.id), before);
    // Two moves and a release made a single step: after one undo nothing is left.
    EXPECT_FALSE(manager->canUndo());
    // The ghost goes once the engine has had time to show the new picture.
    scheduler->advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(canvas->blocks().textGhost().overlay());
}

TEST_F(CanvasBlockResizeWidgetTest, AShapeEdgeResizesOneSideAndStaysUntilItsBakeIsDone)
{
    const VXImageBlock before = stored(shape.id);
    const QRectF box = handlesBox(shape.id);
    ASSERT_GE(std::min(box.width(), box.height()), 28);
    std::function<void()> bakeDone;
    // Replaces the wait for the bake with one that only keeps the callback, so the test decides
    // when the bake counts as finished.
    canvas->blocks().setShapeBakeWait([&](std::function<void()> done) { bakeDone = std::move(done); });
    const QPointF right(box.right(), box.center().y());
    press(right);
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeHorCursor);
    // The 30 pixels downwards must have no effect, as a side handle changes only the width of a
    // free shape.
    moveTo(right + QPointF(50, 30));
    release(right + QPointF(50, 30));

    const VXImageBlock &resized = stored(shape.id);
    const QRectF t = tile();
    EXPECT_NEAR(resized.scalePct, (box.width() + 50) / t.width() * 100, 1e-6);
    // Aspect is height over width. The height stays while the width grows by 50, so a box of 200
    // by 100 would go from 0.5 to 0.4.
    EXPECT_NEAR(resized.shape->aspect, box.height() / (box.width() + 50), 1e-6);
    EXPECT_NEAR(resized.yPct, before.yPct, 1e-9);
    // Committed, the box stays drawn and ignores the pointer until the bake has finished.
    ASSERT_TRUE(canvas->blocks().session());
    EXPECT_TRUE(canvas->blocks().session()->isCommitting);
    // Escape ends a drag that is still running, but here the new size is already stored, so
    // neither the key nor the move may end the session.
    escape();
    moveTo(right);
    EXPECT_TRUE(canvas->blocks().session());
    // The callback was handed over by the release; calling it takes the session away at once,
    // without the scheduler.
    ASSERT_TRUE(bakeDone);
    bakeDone();
    EXPECT_FALSE(canvas->blocks().session());

    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Resize Shape"));
    manager->undo();
    EXPECT_EQ(stored(shape.id), before);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CanvasBlockResizeWidgetTest, EscapeAndAStillClickLeaveTheBlockAndNoStep)
{
    const VXImageBlock before = stored(image.id);
    const QRectF box = handlesBox(image.id);
    // Cleared after the block became active, so the count at the end covers only the two resizes
    // below.
    engine->calls.clear();
    press(box.topLeft());
    moveTo(box.topLeft() - QPointF(40, 40));
    escape();
    EXPECT_FALSE(canvas->blocks().session());
    // The button comes up after Escape has ended the session, so this release must not commit the
    // moved box.
    release(box.topLeft() - QPointF(40, 40));
    press(box.bottomLeft());
    // Pressed and released on the same spot, the box equals its start, so there is nothing to
    // store or undo.
    release(box.bottomLeft());
    EXPECT_EQ(stored(image.id), before);
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
    // Each ended resize gives the engine the block back.
    const QString id = FakeRenderEngine::key(artboard->id());
    // Two resizes were begun and ended, one by Escape and one by a still click, and together they
    // account for four calls for this artboard.
    EXPECT_EQ(engine->callsNamed(QStringLiteral("syncBoard")).count(id), 4);
}

TEST_F(CanvasBlockResizeWidgetTest, HandlesExistOnlyForTheActiveBlockOfAnEditableArtboard)
{
    // The artboard is selected by SetUp, but no block is active yet.
    EXPECT_FALSE(canvas->blocks().resizableImageBlock());
    const QRectF box = handlesBox(image.id);
    ASSERT_GT(box.width(), 0);
    // A handle is drawn only while its block is the active one.
    const auto colourAt = [&](QPointF at) { return canvas->grab().toImage().pixelColor(at.toPoint()); };
    const QColor blue(0, 122, 255);
    // Each reading renders the canvas anew, so it shows the state after the latest change of the
    // active block.
    EXPECT_EQ(colourAt(box.bottomRight()), blue);
    viewModel->setActiveImageBlockID(std::nullopt);
    EXPECT_NE(colourAt(box.bottomRight()), blue);
    viewModel->setActiveImageBlockID(image.id);
    // The pointer over a corner shows the resize cursor; away from it the arrow comes back.
    QMouseEvent hover(QEvent::MouseMove, box.topRight(), canvas->mapToGlobal(box.topRight()), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    // Sent with no button held, so it is a hover and starts no resize.
    QApplication::sendEvent(canvas.get(), &hover);
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeBDiagCursor);
    QMouseEvent away(
        QEvent::MouseMove, box.center(), canvas->mapToGlobal(box.center()), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.get(), &away);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    // Inside the picture the block counts as hovered, for its outline.
    EXPECT_EQ(canvas->blocks().hoveredImageBlockID(), image.id);
    EXPECT_FALSE(canvas->blocks().hoveredTextBlockID());
    // An armed shape tool takes the handles away even though the artboard is still selected.
    viewModel->setArmedShapeTool(VXShapeKind::rectangle);
    EXPECT_FALSE(canvas->blocks().resizableImageBlock());
    viewModel->setArmedShapeTool(std::nullopt);
    // The tool is disarmed first, so the empty selection alone accounts for the missing handles.
    SelectionWrites(*viewModel).setSelection({});
    EXPECT_FALSE(canvas->blocks().resizableImageBlock());
}

// An undo from the Edit menu may come while the button is still down: the resize ends at
// its start without a step, and the undone step can still be redone.
TEST_F(CanvasBlockResizeWidgetTest, AnUndoDuringAResizeEndsItAtItsStartWithoutAStep)
{
    const VXImageBlock before = stored(image.id);
    const QRectF box = handlesBox(image.id);
    // Gives the undo list an earlier step, so that the undo during the drag has something to take
    // back.
    ArtboardListEdits(*coordinator).renameArtboard(artboard->id(), QStringLiteral("Renamed"));
    scheduler->runPending();
    ASSERT_TRUE(manager->canUndo());
    const QPointF corner = box.bottomRight();
    press(corner + QPointF(2, 1));
    ASSERT_TRUE(canvas->blocks().session());
    moveTo(corner + QPointF(62, 1));
    // Does two things at once: it ends the running session and takes back the rename.
    manager->undo();
    EXPECT_FALSE(canvas->blocks().session());
    // The button is still down as far as the canvas knows, so late moves and the release arrive
    // with no session and must change nothing.
    moveTo(corner + QPointF(90, 1));
    release(corner + QPointF(90, 1));
    scheduler->runPending();
    EXPECT_EQ(stored(image.id), before);
    EXPECT_FALSE(manager->canUndo());
    // Had the late release registered a step, there would be something to undo here.
    EXPECT_EQ(manager->redoActionName(), QStringLiteral("Rename"));
}

} // namespace

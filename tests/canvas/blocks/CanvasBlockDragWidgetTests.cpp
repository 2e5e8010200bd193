/*
 * Sends synthetic mouse and key events to a shown canvas widget and checks what they do to the
 * artboard, the active block, the camera and the undo history. Gesture positions are worked out
 * from the tile's current place on screen, so they stay right after the camera or a block has
 * moved. Events are delivered synchronously, while deferred work waits in a manual scheduler until
 * a test runs it. For that reason the name of the last undo step is read through a helper that
 * first empties the queue.
 */
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/CanvasTextGhost.h"
#include "canvas/input/CanvasPaddingRails.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/blocks/CanvasBlockDrags.h"
#include "canvas/ui/blocks/CanvasBlockInteraction.h"
#include "canvas/ui/editing/InlineCanvasTextEditor.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// One iPhone screenshot with a headline and a picture, selected, on a canvas whose view
// model has a real undo coordinator.
class CanvasBlockDragTest : public ::testing::Test, protected CanvasWidgetServices
{
protected:
    CanvasBlockDragTest()
        : CanvasWidgetServices(true)
    {
    }
    // Declared ahead of `bakes`, whose callback writes here, so the folder outlives the callback.
    QTemporaryDir folder;
    // Each bake writes an empty file; the canvas only needs the block.
    ScopedServices<CanvasServices> bakes { [this](CanvasServices &s) {
        // Stands in for the real bake: of the arguments only the aspect is used, and it travels in
        // the returned recipe to the placed block, where the drawing test reads it. The string
        // alternative of the variant reports a failure.
        s.bakeNewShape = [this](VXShapeKind, const std::optional<VXShapeRecipe> &, double aspect, int,
                             double) -> std::variant<CanvasServices::NewShapeBake, QString> {
            // A fresh name for each bake keeps two shapes from sharing a file.
            const QString path = folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return QStringLiteral("cannot write");
            VXShapeRecipe recipe;
            recipe.aspect = aspect;
            return CanvasServices::NewShapeBake { path, recipe };
        };
    } };
    std::shared_ptr<VXArtboard> board;
    std::shared_ptr<VXCanvasViewModel> vm;
    // Uses the same manual scheduler as the coordinator and the canvas, so one runPending() drives
    // all three.
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::unique_ptr<VXCanvasExperimental> canvas;
    QUuid textID;
    QUuid imageID;

    // Builds the board, then the view model, then the coordinator, and the canvas last, so the
    // canvas starts on a view model that can already record undo steps. One test calls this again
    // for each of its cases, so it must replace the board, view model, coordinator and canvas
    // outright. The undo manager is kept and bound to the new coordinator.
    void SetUp() override
    {
        VXTextBlock text = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Headline"));
        // The paddings are percentages of the tile. The tests compare against these starting
        // values, 10 at the top and 5 at the sides.
        text.paddingTop = 10;
        text.sidePaddingMode = VXSidePaddingMode::uniform;
        text.paddingSides = 5;
        textID = text.id;
        VXImageBlock image;
        // Unreadable, so laid out square.
        image.ref = ImageRef::fromUrl(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.png"))));
        image.xPct = 50;
        image.yPct = 70;
        image.scalePct = 30;
        imageID = image.id;
        VXArtboard::Init init;
        init.name = QStringLiteral("Board");
        init.sizePresetID = QStringLiteral("app_store_iphone");
        init.size = { 1.65f, 3.585f };
        init.sequenceIndex = 1;
        init.textBlocks = { text };
        init.imageBlocks = { image };
        board = VXArtboard::make(std::move(init));
        vm = GlimmetDocument::startViewModel(engine, { board }, false, { scheduler, queue });
        coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        vm->setUndoCoordinator(coordinator);
        canvas = std::make_unique<VXCanvasExperimental>(vm, nullptr, false, nullptr, scheduler);
        canvas->resize(1000, 900);
        canvas->show();
        canvas->evaluateNow();
        // A fixed scale and offset, set after the first evaluation, give the tests the same
        // starting tile whatever view the canvas chose when shown.
        canvas->camera().setScale(0.5);
        canvas->camera().setOffset({ 300, 450 });
        // Selects the board but makes no block active, which is why a first press on a block has
        // something to activate.
        SelectionWrites(*vm).setSelection({ VXSelection::artboard(board->id()) });
    }
    // The canvas goes first, while the view model and scheduler it uses still exist; whatever it
    // left queued then runs without it.
    void TearDown() override
    {
        canvas.reset();
        scheduler->runPending();
    }

    // `buttons` is the state after the event: the left button for a press or a move within a drag,
    // none for a release. The call returns once the canvas has handled the event, so its state can
    // be checked on the next line.
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(canvas.get(), &event);
    }
    // Moves in four equal steps, as a hand would, instead of one jump: a drag of (0, 40) passes
    // 10, 20, 30 and 40. The release repeats the last position and so adds no distance.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }
    // A move with no button held, which the canvas takes as hovering and not as part of a drag.
    void hover(QPointF at)
    {
        QMouseEvent event(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void escape()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &key);
    }
    // Read from the canvas on each call. Keep a copy to compare positions from before and after a
    // pan.
    QRectF tile() const { return canvas->tileScreenRect(*board); }
    // EXPECT_TRUE is used because the ASSERT macros cannot return from a function with a result.
    // Without a layout the test is marked failed and carries on with an empty rectangle.
    QRectF headline() const
    {
        const auto layout = InlineTextEditorLayout::make(*board, textID, tile());
        EXPECT_TRUE(layout);
        return layout ? layout->blockFrame : QRectF();
    }
    // The centre of the first image block on screen, since its position is stored as percentages
    // of the tile: at the start, 50 puts it midway across and 70 puts it 70 % of the way down.
    QPointF picture() const
    {
        const VXImageBlock &image = board->imageBlocks().front();
        return { tile().left() + tile().width() * image.xPct / 100, tile().top() + tile().height() * image.yPct / 100 };
    }
    const VXTextBlock &text() const { return board->textBlocks().front(); }
    // Runs the queued work before looking, as a step may still be waiting there. An empty string
    // means that there is nothing to undo. Calling this therefore moves the test forward as well
    // as reading from it.
    QString lastStep()
    {
        scheduler->runPending();
        return manager->canUndo() ? manager->undoActionName() : QString();
    }
};

TEST_F(CanvasBlockDragTest, TheFirstPressOnATextBlockActivatesItAndTheNextOneMovesItUpAndDown)
{
    // The first press only activates: the drag that follows pans the canvas.
    const QPointF offset = canvas->camera().offset();
    drag(headline().center(), headline().center() + QPointF(0, 40));
    EXPECT_EQ(vm->activeTextBlockID(), textID);
    EXPECT_EQ(vm->inspectorActiveSection(), VXDetailSection::text);
    EXPECT_DOUBLE_EQ(text().paddingTop, 10);
    // The camera took the movement that the text block did not.
    EXPECT_NE(canvas->camera().offset(), offset);
    EXPECT_TRUE(lastStep().isEmpty());

    const QRectF before = tile();
    send(QEvent::MouseButtonPress, headline().center(), Qt::LeftButton);
    EXPECT_TRUE(canvas->drags().isDraggingTextBlock());
    // Only up and down: the sideways movement is ignored.
    send(QEvent::MouseMove, headline().center() + QPointF(30, 72), Qt::LeftButton);
    // headline() is read again here, after the move, so the release lands on the block's new place
    // 72 points lower and adds no movement of its own.
    send(QEvent::MouseButtonRelease, headline().center(), Qt::NoButton);
    EXPECT_EQ(tile(), before);
    // The distance is turned into a percentage of the tile's height: on a tile 720 points high, 72
    // points would add 10.
    EXPECT_NEAR(text().paddingTop, 10 + 72 / before.height() * 100, 1e-6);
    EXPECT_FALSE(canvas->drags().isDraggingTextBlock());
    // The drawn copy of the text stays up after the release, when the drag itself is already over.
    EXPECT_TRUE(canvas->blocks().textGhost().overlay());
    EXPECT_EQ(lastStep(), "Move Text");
    manager->undo();
    EXPECT_DOUBLE_EQ(text().paddingTop, 10);
}

TEST_F(CanvasBlockDragTest, AnImageBlockMovesAnywhereAsOneStepAndStopsAtItsLimits)
{
    // A press and release in one place make the block active, so that the drags below move it.
    send(QEvent::MouseButtonPress, picture(), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, picture(), Qt::NoButton);
    EXPECT_EQ(vm->activeImageBlockID(), imageID);
    EXPECT_EQ(vm->inspectorActiveSection(), VXDetailSection::images);
    const double w = tile().width();
    // A tenth of the tile's width is 10 points of percentage, which takes x from 50 to 60 and
    // leaves y alone.
    drag(picture(), picture() + QPointF(w * 0.1, 0));
    EXPECT_NEAR(board->imageBlocks().front().xPct, 60, 1e-6);
    EXPECT_NEAR(board->imageBlocks().front().yPct, 70, 1e-6);
    EXPECT_EQ(lastStep(), "Move Image");
    // Far away the block stops at 200 %.
    drag(picture(), picture() + QPointF(w * 3, 0));
    // Three tile widths from 60 would come to 360.
    EXPECT_DOUBLE_EQ(board->imageBlocks().front().xPct, 200);
    // One undo for each drag: x goes from 200 back to 60, then to 50.
    manager->undo();
    manager->undo();
    EXPECT_DOUBLE_EQ(board->imageBlocks().front().xPct, 50);
}

TEST_F(CanvasBlockDragTest, ARailDragIsOneSidePaddingStep)
{
    vm->setActiveTextBlockID(textID);
    const double left = CanvasPaddingRails::positions(text(), tile()).first;
    // Close to the bottom edge, away from the headline near the top and the picture at 70 %, so
    // the press meets the rail and not a block.
    const double y = tile().bottom() - 40;
    // Ends 45 % into the tile, further than the padding may go, to reach the limit checked below.
    drag({ left, y }, { tile().left() + tile().width() * 0.45, y });
    // A uniform padding stops at 40 %.
    EXPECT_DOUBLE_EQ(text().paddingSides, 40);
    EXPECT_EQ(lastStep(), "Change Side Padding");
    manager->undo();
    EXPECT_DOUBLE_EQ(text().paddingSides, 5);
    // The drag sent four moves, yet a single undo empties the history.
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CanvasBlockDragTest, TheArmedShapeToolDrawsOneShapeFromTheDraggedRectangle)
{
    vm->setArmedShapeTool(VXShapeKind::ellipse);
    const QPointF from = tile().center() - QPointF(0, 200);
    const double w = tile().width();
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The rectangle is 20 % of the tile wide and half as high as it is wide. It starts at the
    // middle and grows to the right, so its centre lies at 50 + 10 = 60 %. These are the scale,
    // aspect and x expected further down.
    send(QEvent::MouseMove, from + QPointF(w * 0.2, w * 0.1), Qt::LeftButton);
    // The shape tool takes the press even over a block; nothing is selected or moved.
    ASSERT_TRUE(canvas->drags().shapeDraw());
    EXPECT_FALSE(canvas->drags().isDraggingTextBlock());
    // Paints the widget while the shape is half drawn, so the drawing code for that state runs
    // too. The picture itself is not compared.
    canvas->grab();
    send(QEvent::MouseButtonRelease, from + QPointF(w * 0.2, w * 0.1), Qt::NoButton);
    EXPECT_FALSE(vm->armedShapeTool());
    EXPECT_EQ(vm->inspectorActiveSection(), VXDetailSection::shapes);
    // The new block does not arrive within the release event, so the loop keeps handling events
    // until it does. The deadline turns a shape that never comes into a failure at the size check
    // instead of a hang.
    QDeadlineTimer deadline(TestSupport::hangBound);
    while (board->imageBlocks().size() < 2 && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    // Must stop the test on failure: with one block, back() would be the picture and the checks
    // below would look at the wrong block.
    ASSERT_EQ(board->imageBlocks().size(), 2u);
    const VXImageBlock &shape = board->imageBlocks().back();
    ASSERT_TRUE(shape.shape);
    EXPECT_NEAR(shape.scalePct, 20, 1e-6);
    EXPECT_NEAR(shape.shape->aspect, 0.5, 1e-6);
    EXPECT_NEAR(shape.xPct, 60, 1e-6);
    EXPECT_EQ(vm->activeImageBlockID(), shape.id);
    EXPECT_EQ(lastStep(), "Add Shape");
}

TEST_F(CanvasBlockDragTest, ARightClickOnATextBlockOffersItsActionsAndDeleteRemovesIt)
{
    // The menu is returned without being opened, so its actions can be read without a popup
    // waiting for input. The same call also makes the clicked block active, and the delete below
    // depends on that.
    const auto menu = canvas->handleRightClick(headline().center());
    ASSERT_TRUE(menu);
    EXPECT_EQ(vm->activeTextBlockID(), textID);
    QStringList titles;
    for (const QAction *action : menu->actions())
        titles << action->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Duplicate")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Copy Style to")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Rename")));

    EXPECT_TRUE(canvas->handleDeleteKey());
    EXPECT_TRUE(board->textBlocks().empty());
    EXPECT_FALSE(vm->activeTextBlockID());
    // With the text block gone and none active, the key finds nothing to delete and says so.
    EXPECT_FALSE(canvas->handleDeleteKey());
}

TEST_F(CanvasBlockDragTest, TheArmedToolShowsACrosshairAndEscapeDropsTheShapeThenDisarmsTheTool)
{
    const QPointF from = tile().center() - QPointF(0, 200);
    hover(from);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    vm->setArmedShapeTool(VXShapeKind::rectangle);
    // The pointer is moved again after arming, as the cursor is judged here on a hover.
    hover(from);
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
    // Off the artboards the tool cannot draw.
    hover({ 5, 5 });
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    hover(from);
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);

    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPointF(60, 40), Qt::LeftButton);
    ASSERT_TRUE(canvas->drags().shapeDraw());
    escape();
    // Only the shape goes: the tool stays armed for another.
    EXPECT_FALSE(canvas->drags().shapeDraw());
    EXPECT_EQ(vm->armedShapeTool(), VXShapeKind::rectangle);
    // The button was still down when Escape was pressed, so the release arrives after the shape
    // has gone and must not place one.
    send(QEvent::MouseButtonRelease, from + QPointF(60, 40), Qt::NoButton);
    // Lets queued events run first, so that a shape wrongly started by the release could still
    // show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(board->imageBlocks().size(), 1u);
    EXPECT_TRUE(lastStep().isEmpty());

    // Nothing is being drawn now, so this Escape reaches the tool itself.
    hover(from);
    escape();
    EXPECT_FALSE(vm->armedShapeTool());
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    // False means that there was nothing left to cancel.
    EXPECT_FALSE(canvas->cancelInteraction());
}

TEST_F(CanvasBlockDragTest, HoverAndPressesPickTheSameOfTwoTextBlocksThatShareAnIndex)
{
    // Two blocks in one place: the later one is drawn on top and takes the pointer.
    VXTextBlock twin = text();
    // A new id is the sole difference between the two blocks, so place and index are equal and
    // only the order in the list can decide.
    twin.id = QUuid::createUuid();
    auto blocks = board->textBlocks();
    blocks.push_back(twin);
    board->setTextBlocks(blocks);
    const QPointF at = headline().center();
    hover(at);
    EXPECT_EQ(canvas->blocks().hoveredTextBlockID(), twin.id);
    // Hovering and pressing must agree with this lookup. It is made again after the next
    // setTextBlocks(), because the list it looked into has then been replaced.
    const VXTextBlock *hit = canvas->drags().textBlockHit(*board, at);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, twin.id);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(vm->activeTextBlockID(), twin.id);

    // A higher index wins wherever the block stands in the list.
    blocks.front().index = 1;
    board->setTextBlocks(blocks);
    // One point to the side is a new pointer position that is still on the headline.
    hover(at + QPointF(1, 0));
    EXPECT_EQ(canvas->blocks().hoveredTextBlockID(), textID);
    hit = canvas->drags().textBlockHit(*board, at);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, textID);
}

TEST_F(CanvasBlockDragTest, TheInlineEditorSpansTheBlocksFullWidthFrame)
{
    const QRectF frame = headline();
    const auto layout = InlineTextEditorLayout::make(*board, textID, tile());
    ASSERT_TRUE(layout);
    // The headline is far narrower than the space between its paddings.
    ASSERT_LT(layout->textRect.width() + 40, frame.width());
    // The editor is 4 points wider than the block on either side: a block 300 wide gets an editor
    // of 308 about the same centre.
    EXPECT_NEAR(layout->frame.width(), frame.width() + 8, 1e-6);
    EXPECT_NEAR(layout->frame.center().x(), frame.center().x(), 1e-6);
    canvas->handleDoubleClick(frame.center());
    ASSERT_TRUE(canvas->textEditor());
    // Widget geometry is in whole pixels, so the frame is rounded outwards: edges at 10.3 and 20.6
    // become 10 and 21.
    EXPECT_EQ(canvas->textEditor()->geometry(), layout->frame.toAlignedRect());
    canvas->cancelTextEditing();
}

TEST_F(CanvasBlockDragTest, ADragThatPannedPastTheLimitsSpringsBackOnRelease)
{
    // Turns animation on for this test whatever the system prefers; otherwise the spring checked
    // below might not run.
    ScopedServices<UiServices> motion { [](UiServices &s) { s.reduceMotion = [] { return false; }; } };
    // Near the left edge and low on the tile, clear of both blocks, so that the drag pans.
    const QPointF from(tile().left() + 20, tile().top() + tile().height() * 0.9);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 6; ++step)
        send(QEvent::MouseMove, from + QPointF(500 * step, 0), Qt::LeftButton);
    CanvasCamera &camera = canvas->camera();
    // Worked out anew on each call, because it depends on the camera's current offset and that
    // changes while the spring runs.
    const auto inside = [&] { return camera.clampedOffset(camera.offset(), camera.scale()); };
    // Without an overshoot there would be nothing to spring back, and the rest would prove
    // nothing.
    ASSERT_GT(camera.offset().x(), inside().x());
    send(QEvent::MouseButtonRelease, from + QPointF(3000, 0), Qt::NoButton);
    EXPECT_TRUE(camera.isAnimating());
    // Scheduler time and the canvas frame advance together, 16 ms at a time. The limit of 120
    // frames, just under two seconds, ends the loop even if the animation does not.
    for (int frame = 0; frame < 120 && camera.isAnimating(); ++frame) {
        scheduler->advance(std::chrono::milliseconds(16));
        canvas->frameTick();
    }
    EXPECT_NEAR(camera.offset().x(), inside().x(), 0.5);
}

// An undo while a block is being dragged (from the Edit menu, or by an agent) changes what
// the drag started from: the drag ends where it began, without a step, the undo runs as
// asked and the rest of the press moves nothing.
TEST_F(CanvasBlockDragTest, AnUndoDuringABlockDragEndsTheDragWhereItBegan)
{
    struct Case {
        const char *name;
        bool image;
    };
    for (const Case &c : { Case { "image", true }, Case { "text", false } }) {
        SCOPED_TRACE(c.name);
        // Each case gets a new board and canvas, paired with the TearDown() at the end of the loop
        // body. The framework's own calls come on top, so both functions must bear being run
        // again.
        SetUp();
        // These lambdas read the board when called, so the same names serve before the drag,
        // during it and after the undo.
        const auto position = [&] { return c.image ? board->imageBlocks().front().xPct : text().paddingTop; };
        const auto grip = [&] { return c.image ? picture() : headline().center(); };
        // A tenth of the tile along the axis the block moves on, which adds 10 to its percentage
        // in either case.
        const QPointF shift = c.image ? QPointF(tile().width() * 0.1, 0) : QPointF(0, tile().height() * 0.1);
        // Active, then one drag: the step the undo will take back.
        send(QEvent::MouseButtonPress, grip(), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, grip(), Qt::NoButton);
        const double start = position();
        drag(grip(), grip() + shift);
        ASSERT_EQ(lastStep(), c.image ? "Move Image" : "Move Text");
        const double moved = position();
        ASSERT_NEAR(moved, start + 10, 1e-6);

        const QPointF from = grip();
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + shift, Qt::LeftButton);
        ASSERT_NEAR(position(), moved + 10, 1e-6);
        // By now the image has gone from 50 to 60 and on to 70, the text from 10 to 20 and on to
        // 30. The undo must drop the open drag and the finished step together, back to 50 or 10
        // and not to the middle value.
        manager->undo();
        EXPECT_DOUBLE_EQ(position(), start) << "the undo applies to the block as it was before the drag";
        EXPECT_FALSE(canvas->drags().isDraggingImageBlock() || canvas->drags().isDraggingTextBlock());
        // The button is still held as far as the canvas knows, so a further move and the release
        // are sent to show that neither revives the drag.
        send(QEvent::MouseMove, from + shift * 2, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + shift * 2, Qt::NoButton);
        scheduler->runPending();
        EXPECT_DOUBLE_EQ(position(), start) << "the rest of the press moves nothing";
        EXPECT_FALSE(manager->canUndo()) << "the ended drag left no step";
        ASSERT_TRUE(manager->canRedo()) << "and the undone step can still be redone";
        manager->redo();
        EXPECT_NEAR(position(), moved, 1e-6);
        TearDown();
    }
}

// The Edit menu keeps the inline editor open, so an undo can come while it is. The typed
// text is a pending edit: it becomes a step of its own first, and that is what the undo
// takes back; the editor closes rather than type into a block the next undo removes.
TEST_F(CanvasBlockDragTest, AnUndoWhileTypingTakesBackTheTypingAndClosesTheEditor)
{
    VXTextBlock added = VXTextBlock::makeDefault(QStringLiteral("caption"), 1, QStringLiteral("Caption"));
    added.paddingTop = 60;
    // Goes through the coordinator so that adding the block is a step of its own beneath the
    // typing.
    TextBlockEdits(*coordinator).addTextBlock(board->id(), added, std::nullopt, {});
    ASSERT_EQ(lastStep(), "Add Text Block");
    canvas->beginTextEditing(board->id(), added.id);
    ASSERT_TRUE(canvas->textEditor());
    // Changes the editor's text without closing the editor, so at the undo the edit has not yet
    // been committed.
    canvas->textEditor()->setPlainText(QStringLiteral("Typed"));

    manager->undo();
    EXPECT_FALSE(canvas->textEditor());
    // A copy, which must outlive the iterator found in it.
    const auto blocks = board->textBlocks();
    const auto found = std::ranges::find(blocks, added.id, &VXTextBlock::id);
    ASSERT_NE(found, blocks.end()) << "the first undo takes back the typing only";
    EXPECT_EQ(found->string, "Caption");
    EXPECT_EQ(manager->redoActionName(), "Edit Text");
    manager->undo();
    EXPECT_EQ(board->textBlocks().size(), 1u);
    // The first redo brings the block back with its old text, the second one puts the typing back
    // in.
    manager->redo();
    manager->redo();
    const auto again = board->textBlocks();
    const auto back = std::ranges::find(again, added.id, &VXTextBlock::id);
    ASSERT_NE(back, again.end());
    EXPECT_EQ(back->string, "Typed");
}

} // namespace

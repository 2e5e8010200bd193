#include "CanvasPictures.h"
#include "CanvasTestBoards.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/context/CanvasContextAction.h"
#include "canvas/operations/ContextMenuOperations.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/titles/CanvasGroupAddButton.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasZoomRequest.h"
#include "canvas/writes/SelectionWrites.h"
#include "platform/ManualScheduler.h"
#include "render/engine/RenderQualityChanged.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/PaintedRegion.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

const QString canvasExperimentalIphone = QStringLiteral("app_store_iphone");

// A press and release of the left button, as the window system delivers them.
void click(QWidget *widget, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &release);
}

class CanvasWidgetTest : public ::testing::Test, protected CanvasWidgetServices
{
protected:
    CanvasWidgetTest()
        : CanvasWidgetServices(false)
    {
    }

    // Two rows of three iPhone screenshots, numbered in reading order.
    static VXCanvasViewModel::ArtboardList twoRows()
    {
        VXCanvasViewModel::ArtboardList list;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                list.push_back(CanvasTestBoards::board(canvasExperimentalIphone,
                    { float(column) * 1.8f, -float(row) * 3.9f, 0 }, { 1.65f, 3.585f }, row * 3 + column + 1,
                    QStringLiteral("Screen %1").arg(row * 3 + column + 1)));
            }
        }
        return list;
    }

    std::shared_ptr<VXCanvasViewModel> open(VXCanvasViewModel::ArtboardList artboards)
    {
        return GlimmetDocument::startViewModel(engine, std::move(artboards), false, { scheduler, queue });
    }

    std::unique_ptr<VXCanvasExperimental> show(const std::shared_ptr<VXCanvasViewModel> &viewModel,
        QSize size = { 1200, 800 }, std::function<void(const QUuid &)> onAdd = {})
    {
        auto canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, std::move(onAdd), scheduler);
        canvas->resize(size);
        canvas->show();
        canvas->evaluateNow();
        return canvas;
    }

    // Frames 1/60 s apart until nothing moves.
    void settle(VXCanvasExperimental &canvas, int maxFrames = 600)
    {
        for (int frame = 0; frame < maxFrames && canvas.isFrameTimerActive(); ++frame) {
            scheduler->advance(std::chrono::milliseconds(16));
            canvas.frameTick();
            QCoreApplication::sendPostedEvents();
            canvas.grab();
            QCoreApplication::sendPostedEvents();
        }
    }

    static QPointF centreOf(VXCanvasExperimental &canvas, const VXArtboard &artboard)
    {
        return canvas.tileScreenRect(artboard).center();
    }
};

TEST_F(CanvasWidgetTest, ShowsEveryArtboardOfTheGroupAsATile)
{
    const auto artboards = twoRows();
    auto viewModel = open(artboards);
    auto canvas = show(viewModel);
    EXPECT_EQ(canvas->visibleArtboardIDs().size(), 6);
    QStringList registered = engine->callsNamed("registerBoard");
    registered.removeDuplicates();
    EXPECT_EQ(registered.size(), 6);

    const QColor colours[] = { QColor(255, 94, 58), QColor(88, 86, 214), QColor(52, 199, 89), QColor(255, 204, 0),
        QColor(0, 122, 255), QColor(175, 82, 222) };
    for (size_t i = 0; i < artboards.size(); ++i)
        engine->artboardImageStore().setImage(artboards[i]->id(), CanvasPictures::board(colours[i]));
    canvas->zoomToFit();
    settle(*canvas);
    SelectionWrites(*viewModel).setSelection({ VXSelection::artboard(artboards[4]->id()) });
    canvas->evaluateNow();
    const QImage grab = canvas->grab().toImage();
    grab.save(QCoreApplication::applicationDirPath() + QStringLiteral("/canvas-two-rows.png"));

    for (size_t i = 0; i < artboards.size(); ++i) {
        const QRectF tile = canvas->tileScreenRect(*artboards[i]);
        ASSERT_TRUE(QRectF(canvas->rect()).contains(tile)) << i;
        const QPoint probe = (tile.topLeft() + QPointF(tile.width() * 0.5, tile.height() * 0.1)).toPoint();
        const QColor seen = grab.pixelColor(probe * grab.devicePixelRatio());
        EXPECT_LE(std::abs(seen.red() - colours[i].red()), 3) << i;
        EXPECT_LE(std::abs(seen.green() - colours[i].green()), 3) << i;
        EXPECT_LE(std::abs(seen.blue() - colours[i].blue()), 3) << i;
    }
    // Panning reuses the boards scaled for this zoom step.
    const int scaled = canvas->painter().scaledImageCount();
    canvas->camera().setOffset(canvas->camera().offset() + QPointF(5, 3));
    canvas->grab();
    EXPECT_EQ(canvas->painter().scaledImageCount(), scaled);

    // The second row lies below the first.
    EXPECT_GT(canvas->tileScreenRect(*artboards[3]).top(), canvas->tileScreenRect(*artboards[0]).bottom());
}

TEST_F(CanvasWidgetTest, IdleCanvasRunsNoFrameTimer)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel);
    settle(*canvas);
    EXPECT_FALSE(canvas->isFrameTimerActive());
    canvas->zoomToFit();
    EXPECT_TRUE(canvas->isFrameTimerActive());
    settle(*canvas);
    EXPECT_FALSE(canvas->isFrameTimerActive());
    // Hovering and repainting move nothing.
    canvas->handleHover(QPointF(600, 400));
    canvas->grab();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(canvas->isFrameTimerActive());
}

// A reaction run at once (as the first show runs one) leaves the one queued before it
// nothing to do. That one ran after the window's first frame and drew the canvas again.
TEST_F(CanvasWidgetTest, AReactionRunAtOnceLeavesTheQueuedOneNothingToDo)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel);
    for (int turn = 0; turn < 500 && !(canvas->windowHandle() && canvas->windowHandle()->isExposed()); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle(*canvas);
    QCoreApplication::processEvents();
    // Queued, as the studio's engine queues one before the window shows; then run at once.
    canvas->setRenderEngine(engine);
    canvas->evaluateNow();
    canvas->repaint();
    PaintedRegion painted(canvas.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.painted.isEmpty()) << painted.painted.boundingRect().width();
}

TEST_F(CanvasWidgetTest, ZoomCommandsStayWithinTheLimits)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel);
    ASSERT_EQ(canvas->camera().scale(), 0.5);
    canvas->zoom(1);
    EXPECT_DOUBLE_EQ(canvas->camera().scale(), 0.6);
    for (int i = 0; i < 100; ++i)
        canvas->zoom(-1);
    EXPECT_DOUBLE_EQ(canvas->camera().scale(), 0.2);
    for (int i = 0; i < 100; ++i)
        canvas->zoom(1);
    EXPECT_DOUBLE_EQ(canvas->camera().scale(), 8);
    canvas->zoomToFit();
    settle(*canvas);
    EXPECT_GE(canvas->camera().scale(), 0.2);
    EXPECT_LE(canvas->camera().scale(), 8);
    for (const auto &artboard : viewModel->artboards())
        EXPECT_TRUE(QRectF(canvas->rect()).contains(canvas->tileScreenRect(*artboard)));
}

TEST_F(CanvasWidgetTest, ZoomRequestsReachOnlyTheirOwnWindow)
{
    auto first = open(twoRows());
    auto second = open(twoRows());
    auto firstCanvas = show(first);
    auto secondCanvas = show(second);
    const double firstScale = firstCanvas->camera().scale();
    const double secondScale = secondCanvas->camera().scale();
    CanvasZoomRequest::post(CanvasZoomRequest::Kind::zoomIn, *first);
    EXPECT_GT(firstCanvas->camera().scale(), firstScale);
    EXPECT_EQ(secondCanvas->camera().scale(), secondScale);
    CanvasZoomRequest::post(CanvasZoomRequest::Kind::zoomOut, *second);
    EXPECT_LT(secondCanvas->camera().scale(), secondScale);
}

TEST_F(CanvasWidgetTest, ClicksSelectShiftExtendsAndMarqueeCovers)
{
    const auto artboards = twoRows();
    auto viewModel = open(artboards);
    auto canvas = show(viewModel);
    canvas->zoomToFit();
    settle(*canvas);
    const auto selected = [&] { return viewModel->selection(); };
    const auto only = [](std::initializer_list<std::shared_ptr<VXArtboard>> list) {
        QSet<VXSelection> set;
        for (const auto &a : list)
            set.insert(VXSelection::artboard(a->id()));
        return set;
    };

    click(canvas.get(), centreOf(*canvas, *artboards[0]));
    EXPECT_EQ(selected(), only({ artboards[0] }));
    click(canvas.get(), centreOf(*canvas, *artboards[2]), Qt::ShiftModifier);
    EXPECT_EQ(selected(), only({ artboards[0], artboards[2] }));
    click(canvas.get(), centreOf(*canvas, *artboards[0]), Qt::ShiftModifier);
    EXPECT_EQ(selected(), only({ artboards[2] }));

    // A click on the empty canvas clears the selection.
    click(canvas.get(), QPointF(3, 3));
    EXPECT_TRUE(selected().isEmpty());

    // A marquee from the empty corner over the first column of both rows.
    const QRectF a = canvas->tileScreenRect(*artboards[0]);
    const QRectF d = canvas->tileScreenRect(*artboards[3]);
    const QPointF from(a.left() - 8, a.top() - 40);
    const QPointF to(d.left() + 10, d.top() + 10);
    canvas->handleMouseDown(from, {});
    canvas->handleMouseDragged({ 2, 2 }, from + QPointF(2, 2), {});
    canvas->handleMouseDragged(QSizeF(to.x() - from.x(), to.y() - from.y()), to, {});
    EXPECT_TRUE(canvas->state().didDragMarquee);
    canvas->handleMouseUp();
    EXPECT_EQ(selected(), only({ artboards[0], artboards[3] }));

    // Shift keeps what was selected and adds what the marquee covers.
    const QRectF c = canvas->tileScreenRect(*artboards[2]);
    const QPointF right(c.right() + 8, c.top() - 40);
    canvas->handleMouseDown(right, Qt::ShiftModifier);
    canvas->handleMouseDragged({ -10, 10 }, c.center(), Qt::ShiftModifier);
    canvas->handleMouseUp();
    EXPECT_EQ(selected(), only({ artboards[0], artboards[3], artboards[2] }));

    // A marquee dragged straight along the row is a line, and still takes what it crosses.
    const QRectF b = canvas->tileScreenRect(*artboards[1]);
    const QPointF left(a.left() - 8, a.center().y());
    canvas->handleMouseDown(left, {});
    canvas->handleMouseDragged(QSizeF(b.center().x() - left.x(), 0), QPointF(b.center().x(), left.y()), {});
    canvas->handleMouseUp();
    EXPECT_EQ(selected(), only({ artboards[0], artboards[1] }));
}

struct WheelCase {
    const char *name;
    QPoint pixelDelta;
    QPoint angleDelta;
    Qt::ScrollPhase phase;
    QPointF moved;
};

TEST_F(CanvasWidgetTest, WheelsPanByPointsOrTwelvePointLines)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel, { 400, 300 });
    const WheelCase cases[] = {
        { "trackpad", { 7, -5 }, { 0, 0 }, Qt::ScrollUpdate, { 7, -5 } },
        { "wheel line", { 0, 0 }, { 0, -120 }, Qt::NoScrollPhase, { 0, -12 } },
        { "two lines sideways", { 0, 0 }, { 240, 0 }, Qt::NoScrollPhase, { 24, 0 } },
    };
    for (const auto &c : cases) {
        canvas->camera().setOffset(canvas->camera().clampedOffset({ -300, -300 }, canvas->camera().scale()));
        canvas->haltCameraMotion();
        const QPointF before = canvas->camera().offset();
        QWheelEvent event(QPointF(200, 150), QPointF(200, 150), c.pixelDelta, c.angleDelta, Qt::NoButton,
            Qt::NoModifier, c.phase, false);
        QApplication::sendEvent(canvas.get(), &event);
        EXPECT_EQ(canvas->camera().offset() - before, c.moved) << c.name;
        scheduler->advance(std::chrono::milliseconds(100));
        settle(*canvas);
    }
}

// Ctrl+wheel zooms and keeps the point under the pointer in place; Shift turns an upright
// wheel sideways; a plain wheel keeps panning.
TEST_F(CanvasWidgetTest, CtrlWheelZoomsAboutThePointerAndShiftWheelPansSideways)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel);
    CanvasCamera &camera = canvas->camera();
    const auto wheel = [&](QPointF at, QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(
            at, canvas->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.get(), &event);
    };
    const auto worldAt = [&](QPointF view) { return (view - camera.offset()) / camera.scale(); };
    camera.setScale(0.5);
    camera.setOffset(camera.clampedOffset({ 100, 300 }, 0.5));
    canvas->haltCameraMotion();

    const QPointF pointer(420, 330);
    const QPointF under = worldAt(pointer);
    wheel(pointer, {}, { 0, 120 }, Qt::ControlModifier);
    EXPECT_NEAR(camera.scale(), 0.55, 1e-9);
    EXPECT_NEAR(worldAt(pointer).x(), under.x(), 1e-6);
    EXPECT_NEAR(worldAt(pointer).y(), under.y(), 1e-6);
    // A smooth wheel zooms by its pixels, out as well as in.
    wheel(pointer, { 0, -50 }, {}, Qt::ControlModifier);
    EXPECT_NEAR(camera.scale(), 0.5, 1e-9);
    EXPECT_NEAR(worldAt(pointer).x(), under.x(), 1e-6);
    // Never past the limits.
    for (int i = 0; i < 80; ++i)
        wheel(pointer, {}, { 0, 120 }, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(camera.scale(), CanvasCamera::maximumScale);

    camera.setScale(0.5);
    camera.setOffset(camera.clampedOffset({ 100, 300 }, 0.5));
    canvas->haltCameraMotion();
    QPointF before = camera.offset();
    wheel(pointer, {}, { 0, -120 }, Qt::ShiftModifier);
    EXPECT_EQ(camera.offset() - before, QPointF(-12, 0));
    EXPECT_DOUBLE_EQ(camera.scale(), 0.5);
    scheduler->advance(std::chrono::milliseconds(100));
    settle(*canvas);
    before = camera.offset();
    wheel(pointer, {}, { 0, -120 }, Qt::NoModifier);
    EXPECT_EQ(camera.offset() - before, QPointF(0, -12));
    EXPECT_DOUBLE_EQ(camera.scale(), 0.5);
}

TEST_F(CanvasWidgetTest, PhaselessWheelPastTheLimitSpringsBackAfterItsLastEvent)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel, { 400, 300 });
    CanvasCamera &camera = canvas->camera();
    const QPointF limit = camera.clampedOffset({ 1e6, 1e6 }, camera.scale());
    camera.setOffset(limit);
    for (int i = 0; i < 5; ++i) {
        QWheelEvent event(QPointF(200, 150), QPointF(200, 150), {}, { 0, 1200 }, Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.get(), &event);
    }
    EXPECT_GT(camera.offset().y(), limit.y());
    scheduler->advance(std::chrono::milliseconds(50));
    EXPECT_FALSE(camera.panSpringY());
    scheduler->advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(camera.panSpringY());
    settle(*canvas);
    EXPECT_EQ(camera.offset().y(), limit.y());
}

TEST_F(CanvasWidgetTest, PinchZoomsAboutThePointerAndSpringsBackFromBelowTheFloor)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel);
    const auto pinch = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(600, 400),
            QPointF(600, 400), QPointF(600, 400), value, QPointF(), 0);
        QApplication::sendEvent(canvas.get(), &event);
    };
    CanvasCamera &camera = canvas->camera();
    camera.setScale(7.5);
    pinch(Qt::ZoomNativeGesture, 0.2);
    EXPECT_DOUBLE_EQ(camera.scale(), 8);

    camera.setScale(0.21);
    pinch(Qt::ZoomNativeGesture, -0.5);
    EXPECT_NEAR(camera.scale(), 0.2 - 0.02 * (1 - 1 / (0.095 / 0.007 + 1)), 1e-9);
    EXPECT_GT(camera.scale(), 0.18);
    pinch(Qt::EndNativeGesture, 0);
    EXPECT_TRUE(camera.flight());
    settle(*canvas);
    EXPECT_DOUBLE_EQ(camera.scale(), 0.2);
}

TEST_F(CanvasWidgetTest, FocusBeforeLayoutWaitsForTheFirstUsableSize)
{
    const auto artboards = twoRows();
    auto viewModel = open(artboards);
    auto canvas = show(viewModel, { 0, 0 });
    ASSERT_TRUE(viewModel->focusCallback());
    viewModel->focusCallback()(artboards[5]->id());
    EXPECT_FALSE(canvas->camera().flight());
    canvas->resize(1200, 800);
    ASSERT_TRUE(canvas->camera().flight());
    settle(*canvas);
    const QPointF centre = canvas->tileScreenRect(*artboards[5]).center();
    EXPECT_NEAR(centre.x(), 600, 1);
    EXPECT_NEAR(centre.y(), 400, 1);
}

TEST_F(CanvasWidgetTest, NewArtboardEntersThenRegistersWithTheEngine)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel);
    settle(*canvas);
    auto added
        = CanvasTestBoards::board(canvasExperimentalIphone, { 3 * 1.8f, 0, 0 }, { 1.65f, 3.585f }, 7, "Screen 7");
    viewModel->addRecentlyCreatedArtboardIDs({ added->id() });
    viewModel->appendArtboards({ added });
    engine->calls.clear();
    canvas->evaluateNow();
    EXPECT_TRUE(canvas->state().entrance.contains(added->id()));
    EXPECT_TRUE(canvas->isFrameTimerActive());
    EXPECT_FALSE(engine->callsNamed("registerBoard").contains(FakeRenderEngine::key(added->id())));
    settle(*canvas, 200);
    EXPECT_TRUE(engine->callsNamed("registerBoard").contains(FakeRenderEngine::key(added->id())));
    // Until its first image arrives the card stays.
    EXPECT_TRUE(canvas->state().entrance.awaitingFirstBake.contains(added->id()));
    engine->artboardImageStore().setImage(added->id(), CanvasPictures::board(Qt::red));
    canvas->grab();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(canvas->state().entrance.contains(added->id()));
    settle(*canvas);
    EXPECT_FALSE(canvas->isFrameTimerActive());
}

// 75 ms after a new artboard appears the camera flies to the newest visible one in 0.25 s
// at the zoom it has; an artboard whose creator keeps the camera is not flown to.
TEST_F(CanvasWidgetTest, ANewArtboardIsPannedTo75MsLaterAtTheSameZoom)
{
    for (const bool keepCamera : { false, true }) {
        SCOPED_TRACE(keepCamera ? "camera kept" : "camera moves");
        auto viewModel = open(twoRows());
        auto canvas = show(viewModel);
        settle(*canvas);
        CanvasCamera &camera = canvas->camera();
        const double scale = camera.scale();
        auto added
            = CanvasTestBoards::board(canvasExperimentalIphone, { 3 * 1.8f, 0, 0 }, { 1.65f, 3.585f }, 7, "Screen 7");
        viewModel->addRecentlyCreatedArtboardIDs({ added->id() });
        if (keepCamera)
            viewModel->addCameraPreservingArtboardIDs({ added->id() });
        viewModel->appendArtboards({ added });
        canvas->evaluateNow();
        camera.stopAnimations();
        scheduler->advance(std::chrono::milliseconds(74));
        EXPECT_FALSE(camera.flight());
        scheduler->advance(std::chrono::milliseconds(1));
        if (keepCamera) {
            EXPECT_FALSE(camera.flight());
            continue;
        }
        ASSERT_TRUE(camera.flight());
        EXPECT_DOUBLE_EQ(camera.flight()->duration, 0.25);
        EXPECT_DOUBLE_EQ(camera.flight()->endScale, scale);
        // The newest visible artboard ends in the middle of the view.
        const QRectF world = CanvasGeometry::worldRect(*added);
        const QPointF centre = world.center() * scale + camera.flight()->endOffset;
        EXPECT_NEAR(centre.x(), canvas->width() / 2.0, 1);
        EXPECT_NEAR(centre.y(), canvas->height() / 2.0, 1);
    }
}

TEST_F(CanvasWidgetTest, AddTilesFollowTheGroupAndCallBack)
{
    std::optional<QUuid> asked;
    const auto artboards = twoRows();
    auto viewModel = open(artboards);
    auto canvas = show(viewModel, { 1200, 800 }, [&](const QUuid &id) { asked = id; });
    canvas->zoomToFit();
    settle(*canvas);
    canvas->evaluateNow();
    auto *button
        = canvas->findChild<QAbstractButton *>(QStringLiteral("canvas.addArtboard.") + canvasExperimentalIphone);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, artboards.back()->id());
    canvas->setAddingArtboard(true);
    asked.reset();
    button->click();
    EXPECT_FALSE(asked);
}

// The canvas draws its add tiles in its own frame; they look as the buttons would have
// painted themselves, at rest, under the pointer and while an artboard is being added.
TEST_F(CanvasWidgetTest, TheCanvasDrawsItsAddTilesAsTheButtonsWouldPaintThemselves)
{
    auto viewModel = open(twoRows());
    auto canvas = show(viewModel);
    canvas->zoomToFit();
    settle(*canvas);
    canvas->evaluateNow();
    auto *button
        = canvas->findChild<CanvasGroupAddButton *>(QStringLiteral("canvas.addArtboard.") + canvasExperimentalIphone);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isDrawnByHost());
    const auto tile = [&](bool drawnByHost) {
        button->setDrawnByHost(drawnByHost);
        QImage frame(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        canvas->render(&frame);
        button->setDrawnByHost(true);
        return frame.copy(button->geometry());
    };
    const QImage resting = tile(true);
    EXPECT_EQ(resting, tile(false));
    // Qt marks the button under the pointer as it delivers the pointer's entry.
    button->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hovered = tile(true);
    EXPECT_NE(hovered, resting);
    EXPECT_EQ(hovered, tile(false));
    canvas->setAddingArtboard(true);
    const QImage disabled = tile(true);
    EXPECT_NE(disabled, hovered);
    EXPECT_NE(disabled, resting);
    EXPECT_EQ(disabled, tile(false));
}

// The boards move away while the pointer, last on their group's add tile, rests beside the
// canvas, the window's columns having moved under it: hiding the tile tells the canvas the
// pointer has left, and the canvas syncs its tiles again from inside the hide. The tile
// goes, and comes back with its boards.
TEST_F(CanvasWidgetTest, AnAddTileHiddenAsThePointerLeavesTheCanvasGoesAndComesBack)
{
    auto viewModel = open(twoRows());
    QWidget window;
    window.resize(1500, 800);
    auto *canvas = new VXCanvasExperimental(viewModel, nullptr, false, {}, scheduler, &window);
    canvas->setGeometry(0, 0, 1200, 800);
    QWidget beside(&window);
    beside.setGeometry(1200, 0, 300, 800);
    window.show();
    canvas->zoomToFit();
    settle(*canvas);
    canvas->evaluateNow();
    const QString name = QStringLiteral("canvas.addArtboard.") + canvasExperimentalIphone;
    auto *button = canvas->findChild<CanvasGroupAddButton *>(name);
    ASSERT_NE(button, nullptr);
    // The pointer comes to rest on the tile, as the window system tells the window...
    const QPoint onTile = button->mapTo(&window, button->rect().center());
    QEnterEvent enter(onTile, onTile, window.mapToGlobal(onTile));
    QApplication::sendEvent(window.windowHandle(), &enter);
    ASSERT_TRUE(button->underMouse());
    // ...and is beside the canvas, without having moved, when the tile goes.
    const QPoint pointerBefore = QCursor::pos();
    QCursor::setPos(beside.mapToGlobal(beside.rect().center()));

    const QPointF home = canvas->camera().offset();
    canvas->camera().setOffset(home + QPointF(3 * canvas->width(), 0));
    canvas->evaluateNow();
    EXPECT_FALSE(canvas->underMouse());
    EXPECT_TRUE(beside.underMouse());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(canvas->findChildren<CanvasGroupAddButton *>(name).isEmpty());

    canvas->camera().setOffset(home);
    canvas->evaluateNow();
    const auto back = canvas->findChildren<CanvasGroupAddButton *>(name);
    ASSERT_EQ(back.size(), 1);
    EXPECT_TRUE(back.front()->isVisible());
    QCursor::setPos(pointerBefore);
}

// The pointer's entry eases the tile into its hovered look (and its "Add Artboard" in) instead of
// switching at once; leaving eases it back from wherever it got to.
TEST(CanvasGroupAddButtonHover, EntryAndExitEaseBetweenTheLooks)
{
    CanvasGroupAddButton button(QStringLiteral("group"), QStringLiteral("iPhone"));
    button.resize(300, 300);
    ASSERT_TRUE(button.showsText());
    const QImage resting = button.look(1).toImage();
    button.setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    QVariantAnimation *animation = button.hoverAnimation();
    ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(button.hoverProgress(), 0);
    animation->setCurrentTime(animation->duration() / 3);
    const double part = button.hoverProgress();
    EXPECT_GT(part, 0.1);
    EXPECT_LT(part, 0.95);
    const QImage between = button.look(1).toImage();
    animation->setCurrentTime(animation->duration());
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(button.hoverProgress(), 1);
    const QImage hovered = button.look(1).toImage();
    EXPECT_NE(between, resting);
    EXPECT_NE(between, hovered);
    EXPECT_NE(hovered, resting);

    // Leaving halfway through a new entry starts from that point, not from the full look.
    animation->setCurrentTime(0);
    QCoreApplication::sendEvent(&button, &enter);
    animation->setCurrentTime(animation->duration() / 3);
    const double reached = button.hoverProgress();
    button.setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_NEAR(button.hoverProgress(), reached, 1e-9);
    animation->setCurrentTime(animation->duration());
    EXPECT_DOUBLE_EQ(button.hoverProgress(), 0);
    EXPECT_EQ(button.look(1).toImage(), resting);
}

} // namespace

namespace {

TEST_F(CanvasWidgetTest, ArrowKeysStepThroughTheRowAndCentreTheTarget)
{
    const auto artboards = twoRows();
    auto viewModel = open(artboards);
    auto canvas = show(viewModel);
    const auto select = [&](const std::shared_ptr<VXArtboard> &artboard) {
        SelectionWrites(*viewModel).setSelection({ VXSelection::artboard(artboard->id()) });
    };
    const auto selectedID = [&] { return viewModel->selection().begin()->artboardID; };
    // Artboards 0 and 3 share x; the stable order keeps 0 before 3.
    const struct {
        size_t from;
        VXCanvasExperimental::ArrowDirection direction;
        size_t to;
    } cases[] = {
        { 1, VXCanvasExperimental::ArrowDirection::right, 4 },
        { 4, VXCanvasExperimental::ArrowDirection::right, 2 },
        { 0, VXCanvasExperimental::ArrowDirection::left, 0 },
        { 5, VXCanvasExperimental::ArrowDirection::right, 5 },
    };
    for (const auto &c : cases) {
        select(artboards[c.from]);
        canvas->handleArrowKey(c.direction);
        EXPECT_EQ(selectedID(), artboards[c.to]->id()) << c.from;
        settle(*canvas);
    }
    // The last move, from 4 to 2, centred 2.
    const QPointF centre = canvas->tileScreenRect(*artboards[2]).center();
    EXPECT_NEAR(centre.x(), 600, 1);
    EXPECT_NEAR(centre.y(), 400, 1);

    viewModel->assignSelection({});
    canvas->handleArrowKey(VXCanvasExperimental::ArrowDirection::right);
    EXPECT_TRUE(viewModel->selection().isEmpty());
}

TEST_F(CanvasWidgetTest, RightClickOffersTheTargetsActionsAndKeepsAMultipleSelection)
{
    const auto artboards = twoRows();
    auto viewModel = open(artboards);
    auto canvas = show(viewModel);
    canvas->zoomToFit();
    settle(*canvas);
    QSet<VXSelection> three;
    for (size_t i : { 0, 1, 2 })
        three.insert(VXSelection::artboard(artboards[i]->id()));
    SelectionWrites(*viewModel).setSelection(three);

    auto menu = canvas->handleRightClick(canvas->tileScreenRect(*artboards[1]).center());
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(viewModel->selection(), three);

    menu = canvas->handleRightClick(canvas->tileScreenRect(*artboards[4]).center());
    ASSERT_TRUE(menu);
    EXPECT_EQ(viewModel->selection(), QSet<VXSelection> { VXSelection::artboard(artboards[4]->id()) });

    const auto forArtboard = ContextMenuOperations(*viewModel).contextMenuActions(artboards[4]->id());
    const auto titles = [](const std::vector<CanvasContextAction> &actions) {
        QStringList list;
        for (const auto &action : actions) {
            if (action.type != CanvasActionType::separator)
                list << action.title;
        }
        return list;
    };
    QStringList shown;
    for (auto *action : menu->actions()) {
        if (!action->isSeparator())
            shown << action->text();
    }
    EXPECT_EQ(shown, titles(forArtboard));

    const auto onCanvas = canvas->handleRightClick(QPointF(3, 3));
    const auto canvasActions = ContextMenuOperations(*viewModel).canvasContextMenuActions();
    EXPECT_EQ(bool(onCanvas), !titles(canvasActions).isEmpty());
}

} // namespace

namespace {

TEST_F(CanvasWidgetTest, RenderQualityChangeRedrawsTheShownBoardsOnly)
{
    auto artboards = twoRows();
    // Another size: another screenshot group, not shown.
    artboards.push_back(CanvasTestBoards::board(QStringLiteral("app_store_ipad"), { 20, 0, 0 }, { 2, 2.6f }, 1, "Pad"));
    auto viewModel = open(artboards);
    auto canvas = show(viewModel);
    engine->calls.clear();
    RenderQualityChanged::post();
    QStringList dirty = engine->callsNamed("markDirty");
    EXPECT_EQ(dirty.size(), 6);
    EXPECT_FALSE(dirty.contains(FakeRenderEngine::key(artboards.back()->id())));
}

TEST_F(CanvasWidgetTest, SwitchingTheGroupEndsAReorderOfTheOldOne)
{
    auto artboards = twoRows();
    artboards.push_back(CanvasTestBoards::board(QStringLiteral("app_store_ipad"), { 20, 0, 0 }, { 2, 2.6f }, 1, "Pad"));
    auto viewModel = open(artboards);
    auto canvas = show(viewModel);
    const auto titles = canvas->titleTargets();
    ASSERT_FALSE(titles.empty());
    ASSERT_TRUE(titles.front().canReorder);
    canvas->handleMouseDown(titles.front().screenRect.center(), {});
    ASSERT_TRUE(canvas->reorderSession());
    const QSet<VXSelection> pad { VXSelection::artboard(artboards.back()->id()) };
    SelectionWrites(*viewModel).setSelection(pad);
    canvas->evaluateNow();
    EXPECT_TRUE(canvas->visibleArtboardIDs().contains(artboards.back()->id()));
    EXPECT_FALSE(canvas->reorderSession());
    // The release of that press selects nothing of the old group.
    canvas->handleMouseUp();
    EXPECT_EQ(viewModel->selection(), pad);
}

TEST_F(CanvasWidgetTest, AFocusRequestDropsATitleDragBeforeTheCameraFlies)
{
    auto artboards = twoRows();
    auto viewModel = open(artboards);
    auto canvas = show(viewModel);
    const auto titles = canvas->titleTargets();
    ASSERT_FALSE(titles.empty());
    ASSERT_TRUE(titles.front().canReorder);
    const QPointF from = titles.front().screenRect.center();
    canvas->handleMouseDown(from, {});
    canvas->handleMouseDragged({ 30, 0 }, from + QPointF(30, 0), {});
    ASSERT_TRUE(canvas->reorderSession());
    // The navigator, or an agent, brings another artboard into view.
    viewModel->focusCallback()(artboards[2]->id());
    EXPECT_FALSE(canvas->reorderSession());
    EXPECT_TRUE(canvas->camera().flight());
}

TEST_F(CanvasWidgetTest, EscapeEndsAMarqueeAndKeepsItsSelection)
{
    const auto artboards = twoRows();
    auto viewModel = open(artboards);
    auto canvas = show(viewModel);
    canvas->zoomToFit();
    settle(*canvas);
    EXPECT_FALSE(canvas->cancelInteraction());
    const QRectF a = canvas->tileScreenRect(*artboards[0]);
    canvas->handleMouseDown(a.topLeft() - QPointF(8, 40), {});
    canvas->handleMouseDragged({ 20, 60 }, a.center(), {});
    EXPECT_TRUE(canvas->cancelInteraction());
    EXPECT_FALSE(canvas->state().marqueeStart);
    EXPECT_EQ(viewModel->selection(), QSet<VXSelection> { VXSelection::artboard(artboards[0]->id()) });
}

} // namespace

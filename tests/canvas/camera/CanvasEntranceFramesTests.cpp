// The frames of a new board's entrance in a shown window: after each, the window shows
// what a whole paint of the canvas draws, and only the entering board's card and title
// were repainted; once the card only waits for the board's first image the frames stop,
// and the image replaces the card without them, as does an image at hand at the commit;
// an entrance off the canvas paints nothing and still hands its board to the engine.
#include "CanvasPictures.h"
#include "CanvasTestBoards.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/view/CanvasViewState.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"
#include "tests/support/PaintedRegion.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

const QString entranceIphone = QStringLiteral("app_store_iphone");
const QColor cardColour = QColor::fromRgbF(0.2f, 0.7f, 0.3f);

class CanvasEntranceFramesTest : public ::testing::Test, protected CanvasWidgetServices
{
protected:
    CanvasEntranceFramesTest()
        : CanvasWidgetServices(false)
    {
        // A row of iPhone screenshots with a gap at the fourth place, each composited.
        VXCanvasViewModel::ArtboardList list;
        for (const int column : { 0, 1, 2, 4, 5 }) {
            list.push_back(CanvasTestBoards::board(entranceIphone, { float(column) * 1.8f, 0, 0 }, { 1.65f, 3.585f },
                column + 1, QStringLiteral("Screen %1").arg(column + 1)));
            engine->artboardImageStore().setImage(list.back()->id(), CanvasPictures::board(QColor(90, 110, 200)));
        }
        boards = list;
        viewModel = GlimmetDocument::startViewModel(engine, std::move(list), false, { scheduler, queue });
        canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        // The boards are drawn as the canvas opens, so the first render ends at once: the
        // user has panned before, or the pan hint's prompt would paint over the frames.
        canvas->setPanHintSource([] { return true; });
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
        canvas->zoomToFit();
        // The window is exposed, so that each frame's paint reaches it.
        QCoreApplication::processEvents();
        for (int tick = 0; tick < 600 && canvas->isFrameTimerActive(); ++tick)
            frame();
    }

    ~CanvasEntranceFramesTest() override
    {
        canvas.reset();
        viewModel->tearDown();
        scheduler->runPending();
    }

    // A new board with a green background at `column` of the row; the camera stays.
    std::shared_ptr<VXArtboard> add(int column)
    {
        auto board = CanvasTestBoards::board(entranceIphone, { float(column) * 1.8f, 0, 0 }, { 1.65f, 3.585f },
            column + 1, QStringLiteral("Screen %1").arg(column + 1));
        board->setBackgroundStyle(VXArtboardBackgroundStyle::color(
            Color::rgba(cardColour.redF(), cardColour.greenF(), cardColour.blueF(), 1)));
        viewModel->addRecentlyCreatedArtboardIDs({ board->id() });
        viewModel->addCameraPreservingArtboardIDs({ board->id() });
        viewModel->appendArtboards({ board });
        canvas->evaluateNow();
        QCoreApplication::sendPostedEvents();
        return board;
    }

    // One tick of the frame timer 1/60 s on, and the paint it asked for as the event
    // loop's next turn.
    void frame()
    {
        scheduler->advance(std::chrono::milliseconds(16));
        canvas->frameTick();
        QCoreApplication::sendPostedEvents();
    }

    // A point of the board's tile above the picture's band, in the window's pixels.
    QPoint inTile(const VXArtboard &artboard) const
    {
        const QRectF tile = canvas->tileScreenRect(artboard);
        return (QPointF(tile.center().x(), tile.top() + tile.height() * 0.15) * canvas->devicePixelRatioF()).toPoint();
    }

    VXCanvasViewModel::ArtboardList boards;
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::unique_ptr<VXCanvasExperimental> canvas;
};

TEST_F(CanvasEntranceFramesTest, AfterEveryFrameOfAnEntranceTheWindowShowsWhatAWholePaintDraws)
{
    const auto added = add(3);
    ASSERT_TRUE(canvas->rect().contains(canvas->tileScreenRect(*added).toAlignedRect()));
    ASSERT_TRUE(canvas->isFrameTimerActive());
    QImage before = CanvasPictures::expectShownAsPainted(*canvas, "added");
    PaintedRegion recorder(canvas.get());
    int frames = 0;
    int changed = 0;
    for (; frames < 120 && canvas->state().entrance.needsFrames(); ++frames) {
        const std::string when = "frame " + std::to_string(frames);
        recorder.painted = QRegion();
        frame();
        // The neighbours' tiles are left as they were.
        for (const auto &board : boards)
            EXPECT_FALSE(recorder.painted.contains(canvas->tileScreenRect(*board).center().toPoint())) << when;
        // The pass that ends the card's play gives the tile its title from the next frame
        // on; a whole paint after it, being that next frame, draws the title already.
        if (canvas->state().entrance.awaitingCommit.contains(added->id()))
            continue;
        const QImage shown = CanvasPictures::expectShownAsPainted(*canvas, when);
        changed += shown != before ? 1 : 0;
        before = shown;
    }
    // The card grows over 0.3 s of frames and the title comes with its end.
    EXPECT_GE(changed, 9);
    EXPECT_TRUE(CanvasPictures::isNearColour(before.pixel(inTile(*added)), cardColour.rgb()));
    EXPECT_TRUE(engine->callsNamed("registerBoard").contains(FakeRenderEngine::key(added->id())));
    EXPECT_TRUE(canvas->state().entrance.awaitingFirstBake.contains(added->id()));
}

TEST_F(CanvasEntranceFramesTest, ACardWaitingForItsFirstImageTakesNoFramesAndTheImageReplacesIt)
{
    const auto added = add(3);
    for (int tick = 0; tick < 120 && canvas->state().entrance.needsFrames(); ++tick)
        frame();
    ASSERT_TRUE(canvas->state().entrance.awaitingFirstBake.contains(added->id()));
    // The tick after the commit finds nothing that moves and stops the timer.
    PaintedRegion recorder(canvas.get());
    frame();
    EXPECT_FALSE(canvas->isFrameTimerActive());
    EXPECT_TRUE(recorder.painted.isEmpty());
    const QImage waiting = CanvasPictures::expectShownAsPainted(*canvas, "waiting");
    EXPECT_TRUE(CanvasPictures::isNearColour(waiting.pixel(inTile(*added)), cardColour.rgb()));

    engine->artboardImageStore().setImage(added->id(), CanvasPictures::board(Qt::red));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(canvas->state().entrance.contains(added->id()));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(canvas->isFrameTimerActive());
    const QImage shown = CanvasPictures::expectShownAsPainted(*canvas, "image arrived");
    EXPECT_TRUE(CanvasPictures::isNearColour(shown.pixel(inTile(*added)), QColor(Qt::red).rgb()));
}

// An image that came while the card played is in the store at the commit: no arrival
// repaints for it, and the next frame still replaces the card.
TEST_F(CanvasEntranceFramesTest, AnImageAtHandAtTheCommitReplacesTheCardInTheNextFrame)
{
    const auto added = add(3);
    frame();
    frame();
    ASSERT_TRUE(canvas->state().entrance.animating.contains(added->id()));
    engine->artboardImageStore().setImage(added->id(), CanvasPictures::board(Qt::red));
    QCoreApplication::sendPostedEvents();
    for (int tick = 0; tick < 120 && canvas->isFrameTimerActive(); ++tick)
        frame();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(canvas->state().entrance.contains(added->id()));
    EXPECT_FALSE(canvas->isFrameTimerActive());
    const QImage shown = CanvasPictures::expectShownAsPainted(*canvas, "committed");
    EXPECT_TRUE(CanvasPictures::isNearColour(shown.pixel(inTile(*added)), QColor(Qt::red).rgb()));
}

TEST_F(CanvasEntranceFramesTest, AnEntranceOffTheCanvasPaintsNothingAndStillRegistersItsBoard)
{
    const auto added = add(40);
    ASSERT_FALSE(canvas->rect().intersects(canvas->tileScreenRect(*added).toAlignedRect()));
    ASSERT_TRUE(canvas->isFrameTimerActive());
    const QImage before = CanvasPictures::expectShownAsPainted(*canvas, "added");
    PaintedRegion recorder(canvas.get());
    int frames = 0;
    for (; frames < 300 && canvas->isFrameTimerActive(); ++frames)
        frame();
    EXPECT_TRUE(recorder.painted.isEmpty());
    // Left pending for over 2 s, then handed to the engine without its animation.
    EXPECT_GT(frames, 2000 / 16);
    EXPECT_TRUE(engine->callsNamed("registerBoard").contains(FakeRenderEngine::key(added->id())));
    EXPECT_TRUE(canvas->state().entrance.awaitingFirstBake.contains(added->id()));
    EXPECT_EQ(CanvasPictures::expectShownAsPainted(*canvas, "registered"), before);
}

} // namespace

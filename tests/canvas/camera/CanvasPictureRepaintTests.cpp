// A board's new picture in a shown window, as the engine hands one over after an edit:
// the window shows what a whole paint of the canvas draws, only the board's tile was
// repainted where it is on the canvas, and nothing where it is not; a board about to
// scroll in has its picture drawn ahead, and shows the new one once it is on the canvas.
#include "CanvasPictures.h"
#include "CanvasTestBoards.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"
#include "tests/support/PaintedRegion.h"

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString repaintIphone = QStringLiteral("app_store_iphone");
const QColor shownColour(90, 110, 200);
const QColor newColour(200, 60, 40);
// A tile's shadow and outline reach this far beyond it.
constexpr int shadowReach = 16;

class CanvasPictureRepaintTest : public ::testing::Test, protected CanvasWidgetServices
{
protected:
    CanvasPictureRepaintTest()
        : CanvasWidgetServices(false)
    {
        // A row of twelve composited iPhone screenshots, about four views long at the
        // zoom the test looks at it with.
        VXCanvasViewModel::ArtboardList list;
        for (int column = 0; column < 12; ++column) {
            list.push_back(CanvasTestBoards::board(repaintIphone, { float(column) * 1.8f, 0, 0 }, { 1.65f, 3.585f },
                column + 1, QStringLiteral("Screen %1").arg(column + 1)));
            engine->artboardImageStore().setImage(list.back()->id(), CanvasPictures::board(shownColour));
        }
        boards = list;
        viewModel = GlimmetDocument::startViewModel(engine, std::move(list), false, { scheduler, queue });
        canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
        settle();
        // The first boards fill the view from its left edge.
        const QRectF first = CanvasGeometry::worldRect(*boards.front());
        canvas->camera().setScale(0.5);
        canvas->camera().setOffset(QPointF(40 - first.left() * 0.5, 400 - first.center().y() * 0.5));
        settle();
    }

    ~CanvasPictureRepaintTest() override
    {
        canvas.reset();
        viewModel->tearDown();
        scheduler->runPending();
    }

    // Runs the loading batches, the frames and the queued work, the sprites drawn ahead
    // among it, until none is left.
    void settle()
    {
        for (int tick = 0; tick < 600 && (canvas->isFrameTimerActive() || viewModel->isLoading()); ++tick) {
            scheduler->advance(std::chrono::milliseconds(16));
            canvas->frameTick();
            QCoreApplication::sendPostedEvents();
        }
        for (int turn = 0; turn < 20; ++turn) {
            scheduler->runPending();
            QCoreApplication::processEvents();
        }
    }

    QRect tile(const VXArtboard &artboard) const { return canvas->tileScreenRect(artboard).toAlignedRect(); }
    bool onCanvas(const VXArtboard &artboard) const { return canvas->rect().contains(tile(artboard)); }
    // Off the canvas by less than a view: the next to scroll in.
    bool besideCanvas(const VXArtboard &artboard) const
    {
        return !canvas->rect().intersects(tile(artboard)) && tile(artboard).left() < 2 * canvas->width();
    }
    bool farOff(const VXArtboard &artboard) const { return tile(artboard).left() > 3 * canvas->width(); }
    std::shared_ptr<VXArtboard> boardWhere(const std::function<bool(const VXArtboard &)> &where) const
    {
        for (const auto &board : boards) {
            if (where(*board))
                return board;
        }
        return nullptr;
    }
    // A point of the board's tile above the picture's band, in the window's pixels.
    QPoint inTile(const VXArtboard &artboard) const
    {
        const QRectF rect = canvas->tileScreenRect(artboard);
        return (QPointF(rect.center().x(), rect.top() + rect.height() * 0.15) * canvas->devicePixelRatioF()).toPoint();
    }
    // Moves the view so that the board's tile lies where the first board's lay.
    void scrollTo(const VXArtboard &artboard)
    {
        const double shift = canvas->tileScreenRect(artboard).left() - canvas->tileScreenRect(*boards.front()).left();
        canvas->camera().setOffset(canvas->camera().offset() - QPointF(shift, 0));
        settle();
    }

    VXCanvasViewModel::ArtboardList boards;
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::unique_ptr<VXCanvasExperimental> canvas;
};

TEST_F(CanvasPictureRepaintTest, APictureOnTheCanvasRepaintsItsTileAloneAndShowsAsAWholePaint)
{
    const auto board = boardWhere([&](const VXArtboard &b) { return onCanvas(b); });
    ASSERT_TRUE(board);
    const auto neighbour = boards[1];
    ASSERT_TRUE(onCanvas(*neighbour));
    CanvasPictures::expectShownAsPainted(*canvas, "before");
    // A new picture, then none: the board waits for its next one.
    for (const std::optional<QColor> &picture : { std::optional(newColour), std::optional<QColor>() }) {
        const std::string when = picture ? "new picture" : "picture taken away";
        PaintedRegion recorder(canvas.get());
        if (picture)
            engine->artboardImageStore().setImage(board->id(), CanvasPictures::board(*picture));
        else
            engine->artboardImageStore().removeImage(board->id());
        // The paint it asks for; the window system's own exposures that may follow are not its.
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(recorder.painted.isEmpty()) << when;
        EXPECT_TRUE(tile(*board)
                        .adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach)
                        .contains(recorder.painted.boundingRect()))
            << when;
        EXPECT_FALSE(recorder.painted.contains(tile(*neighbour).center())) << when;
        settle();
        const QImage shown = CanvasPictures::expectShownAsPainted(*canvas, when);
        EXPECT_EQ(CanvasPictures::isNearColour(shown.pixel(inTile(*board)), newColour.rgb()), picture.has_value())
            << when;
        EXPECT_FALSE(CanvasPictures::isNearColour(shown.pixel(inTile(*board)), shownColour.rgb())) << when;
        EXPECT_TRUE(CanvasPictures::isNearColour(shown.pixel(inTile(*neighbour)), shownColour.rgb())) << when;
    }
}

// An edit of a title changes a few lines of the board's picture: the canvas repaints only
// the rows they land on, and shows what a whole paint draws.
TEST_F(CanvasPictureRepaintTest, APictureWithAFewLinesChangedRepaintsTheirRowsAndShowsAsAWholePaint)
{
    const VXArtboard &board = *boards.front();
    CanvasPictures::expectShownAsPainted(*canvas, "before");
    const QRect drawn = tile(board);
    for (const int line : { 20, 400, 700 }) {
        SCOPED_TRACE(line);
        QImage edited = engine->artboardImageStore().image(board.id());
        QPainter(&edited).fillRect(QRect(40, line - 8, 250, 12), newColour);
        PaintedRegion recorder(canvas.get());
        engine->artboardImageStore().setImage(board.id(), edited);
        QCoreApplication::sendPostedEvents();
        const QRect painted = recorder.painted.boundingRect();
        EXPECT_FALSE(painted.isEmpty());
        EXPECT_LT(painted.height(), drawn.height() / 4) << "the rows of the changed lines";
        const double y = drawn.top() + drawn.height() * double(line) / edited.height();
        EXPECT_TRUE(painted.contains(QPoint(drawn.center().x(), int(y)))) << "the changed lines";
        settle();
        const QImage shown = CanvasPictures::expectShownAsPainted(*canvas, "a few lines changed");
        const QPoint at = (QPointF(drawn.left() + drawn.width() * 0.5, y - 2 * drawn.height() / 717.0)
            * canvas->devicePixelRatioF())
                              .toPoint();
        EXPECT_TRUE(CanvasPictures::isNearColour(shown.pixel(at), newColour.rgb()));
    }
}

// The engine's settle passes hand over a board's unchanged picture again, as a new image:
// while a large document loads, making its tile anew each time held the batches back.
TEST_F(CanvasPictureRepaintTest, APictureOfTheSamePixelsKeepsTheTileAndOtherPixelsShow)
{
    const VXArtboard &board = *boards.front();
    const QImage before = CanvasPictures::expectShownAsPainted(*canvas, "before");
    const int scaled = canvas->painter().scaledImageCount();
    engine->artboardImageStore().setImage(board.id(), CanvasPictures::board(shownColour));
    settle();
    EXPECT_EQ(CanvasPictures::expectShownAsPainted(*canvas, "the same pixels"), before);
    EXPECT_EQ(canvas->painter().scaledImageCount(), scaled);

    engine->artboardImageStore().setImage(board.id(), CanvasPictures::board(newColour));
    settle();
    const QImage shown = CanvasPictures::expectShownAsPainted(*canvas, "other pixels");
    EXPECT_TRUE(CanvasPictures::isNearColour(shown.pixel(inTile(board)), newColour.rgb()));
    EXPECT_EQ(canvas->painter().scaledImageCount(), scaled + 1);
}

TEST_F(CanvasPictureRepaintTest, APictureOffTheCanvasPaintsNothingAndShowsOnceItsBoardScrollsIn)
{
    struct Case {
        const char *name;
        std::function<bool(const VXArtboard &)> where;
        // Its picture is drawn ahead of the frame that scrolls it in.
        bool drawnAhead;
    };
    const Case cases[] = {
        { "beside the canvas", [&](const VXArtboard &b) { return besideCanvas(b); }, true },
        { "far off", [&](const VXArtboard &b) { return farOff(b); }, false },
    };
    for (const Case &c : cases) {
        const auto board = boardWhere(c.where);
        ASSERT_TRUE(board) << c.name;
        const QImage before = CanvasPictures::expectShownAsPainted(*canvas, c.name);
        const int scaled = canvas->painter().scaledImageCount();
        PaintedRegion recorder(canvas.get());
        engine->artboardImageStore().setImage(board->id(), CanvasPictures::board(newColour));
        settle();
        EXPECT_TRUE(recorder.painted.isEmpty()) << c.name;
        EXPECT_EQ(CanvasPictures::expectShownAsPainted(*canvas, c.name), before) << c.name;
        EXPECT_EQ(canvas->painter().scaledImageCount() - scaled, c.drawnAhead ? 1 : 0) << c.name;

        const QRectF at = canvas->tileScreenRect(*boards.front());
        scrollTo(*board);
        ASSERT_TRUE(onCanvas(*board)) << c.name;
        EXPECT_TRUE(
            CanvasPictures::isNearColour(CanvasPictures::onScreen(*canvas).pixel(inTile(*board)), newColour.rgb()))
            << c.name;
        // Back to where the row starts for the next case.
        canvas->camera().setOffset(
            canvas->camera().offset() + QPointF(at.left() - canvas->tileScreenRect(*boards.front()).left(), 0));
        settle();
    }
}

// An agent renames boards between the frame and the pictures it asks to have drawn ahead:
// those are drawn all the same, from where the boards lay at the frame, and show once
// their board scrolls in.
TEST_F(CanvasPictureRepaintTest, ARenameBeforeThePicturesAheadLeavesThemDrawnAhead)
{
    const auto board = boardWhere([&](const VXArtboard &b) { return besideCanvas(b); });
    ASSERT_TRUE(board);
    const int scaled = canvas->painter().scaledImageCount();
    PaintedRegion recorder(canvas.get());
    engine->artboardImageStore().setImage(board->id(), CanvasPictures::board(newColour));
    boards.back()->setName(QStringLiteral("Renamed"));
    board->setName(QStringLiteral("Renamed too"));
    settle();
    EXPECT_EQ(canvas->painter().scaledImageCount() - scaled, 1);
    // Neither renamed board's title is on the canvas, nor is the new picture.
    EXPECT_TRUE(recorder.painted.isEmpty());

    scrollTo(*board);
    ASSERT_TRUE(onCanvas(*board));
    EXPECT_TRUE(CanvasPictures::isNearColour(CanvasPictures::onScreen(*canvas).pixel(inTile(*board)), newColour.rgb()));
}

} // namespace

/*
 * Checks the arithmetic that places boards on the canvas and moves the camera, on plain values
 * without opening a window. Board positions become world rectangles, the camera's scale and offset
 * turn those into screen rectangles, and hit tests and title labels build on the result. Zoom
 * steps, fits and group viewports are checked as numbers first and then, for some, on a camera
 * whose flights run on a hand-advanced clock. The grid and entrance cases stand alone and share no
 * state with the board fixture.
 */
#include "CanvasTestBoards.h"
#include "canvas/ArtboardGroups.h"
#include "canvas/cache/GridPathCache.h"
#include "canvas/view/CanvasCamera.h"
#include "canvas/view/CanvasCameraCommands.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/EntranceAnimationState.h"
#include "canvas/view/EntranceProgressClock.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXImageBlock.h"
#include "platform/Clock.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The geometry is built over the empty list and set and still finds boards added later, so tests
// may fill both at any time. Members initialise in the order they are declared: the clock has to
// precede the camera, and the camera, list and set have to precede the geometry that is given
// them.
class CanvasGeometryTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    CanvasCamera camera { clock };
    CanvasGeometry::ArtboardList artboards;
    QSet<QUuid> visible;
    CanvasGeometry geometry { camera, artboards, visible };

    // List order is stacking order, so a later call lies on top. With `shown` false the board is
    // in the list but missing from the visible set, which is how a test makes a board that must
    // not be hit.
    std::shared_ptr<VXArtboard> add(std::shared_ptr<VXArtboard> artboard, bool shown = true)
    {
        artboards.push_back(artboard);
        if (shown)
            visible.insert(artboard->id());
        return artboard;
    }
};

TEST_F(CanvasGeometryTest, WorldRectsTurnTheModelsUpwardYDownwards)
{
    // One model unit is 400 world units and the position is the board's centre. For the second
    // case the centre is (400, -200) and the size 200 by 200, so the rectangle starts at (300,
    // -300).
    const struct {
        Float3 position;
        Float2 size;
        QRectF expected;
    } cases[] = {
        { { 0, 0, 0 }, { 1, 2 }, { -200, -400, 400, 800 } },
        { { 1, 0.5f, 0 }, { 0.5f, 0.5f }, { 300, -300, 200, 200 } },
        // A second row lies below the first in the model's coordinates, so further down on screen.
        { { 0, -2, 0 }, { 1, 1 }, { -200, 600, 400, 400 } },
    };
    for (const auto &c : cases) {
        const auto artboard = CanvasTestBoards::board(std::nullopt, c.position, c.size);
        EXPECT_EQ(CanvasGeometry::worldRect(*artboard), c.expected);
    }
}

TEST_F(CanvasGeometryTest, SecondRowIsDrawnBelowTheFirst)
{
    // The first board ends at 400. The second is centred at 2.5 * 400 = 1000 and is 800 high, so
    // it starts at 600.
    const auto first = add(CanvasTestBoards::board(std::nullopt, { 0, 0, 0 }, { 1, 2 }));
    const auto second = add(CanvasTestBoards::board(std::nullopt, { 0, -2.5f, 0 }, { 1, 2 }));
    camera.setScale(1);
    EXPECT_GT(geometry.tileScreenRect(*second).top(), geometry.tileScreenRect(*first).bottom());
}

TEST_F(CanvasGeometryTest, TileRectsGoThroughTheCamera)
{
    // The world rectangle starts at (200, -200) and is 400 wide; halved and then shifted by the
    // offset it starts at (110, -80) and is 200 wide. Scaling after the shift would halve the
    // offset too.
    const auto artboard = add(CanvasTestBoards::board(std::nullopt, { 1, 0, 0 }, { 1, 1 }));
    camera.setScale(0.5);
    camera.setOffset({ 10, 20 });
    EXPECT_EQ(geometry.tileScreenRect(*artboard), QRectF(10 + 200 * 0.5, 20 - 200 * 0.5, 200, 200));
}

TEST_F(CanvasGeometryTest, TitleLabelsShowTheIndexAndKeepAMinimumWidth)
{
    // A fixed 7 per character keeps the widths independent of the fonts installed. The first label
    // has 11 characters once the name is trimmed and the index padded to two digits, hence 77.
    geometry.setTextWidth([](const QString &text, double) { return text.size() * 7.0; });
    camera.setScale(1);
    const auto named = add(CanvasTestBoards::board(std::nullopt, { 0, 0, 0 }, { 1, 1 }, 3, " Hero "));
    const auto bare = add(CanvasTestBoards::board(std::nullopt, { 0, 0, 0 }, { 1, 1 }, std::nullopt, ""));
    EXPECT_EQ(CanvasGeometry::titleLabelText(*named), QString::fromUtf8("03  \u00B7  Hero"));
    EXPECT_EQ(CanvasGeometry::titleLabelText(*bare), "Artboard");
    const QRectF tile = geometry.tileScreenRect(*named);
    const QRectF label = geometry.titleLabelRect(*named);
    EXPECT_EQ(label.left(), tile.left() + 18);
    EXPECT_EQ(label.height(), 13 + 8);
    EXPECT_EQ(label.bottom(), tile.top() - 6);
    EXPECT_EQ(label.width(), 11 * 7.0);

    // The text would measure 13 * 7 = 91, but the tile is only 0.05 * 400 = 20 wide, so the label
    // is held down to its minimum of 24 and not to the tile's width.
    const auto narrow = add(CanvasTestBoards::board(std::nullopt, { 0, 0, 0 }, { 0.05f, 1 }, 1, "Narrow"));
    EXPECT_EQ(geometry.titleLabelRect(*narrow).width(), 24);
}

TEST_F(CanvasGeometryTest, HitTestsPreferLaterBoardsAndTitleBandsFromTheThreshold)
{
    // At scale 1 the first board spans x from -200 to 200 and the second from -100 to 300. The
    // third covers the second exactly but is not visible, so a hit at the origin has to pass it
    // over.
    const auto under = add(CanvasTestBoards::board(std::nullopt, { 0, 0, 0 }, { 1, 1 }));
    const auto over = add(CanvasTestBoards::board(std::nullopt, { 0.25f, 0, 0 }, { 1, 1 }));
    add(CanvasTestBoards::board(std::nullopt, { 0.25f, 0, 0 }, { 1, 1 }), false);
    camera.setScale(1);
    EXPECT_EQ(geometry.artboardAt({ 0, 0 }), over);
    EXPECT_EQ(geometry.artboardAt({ -190, 0 }), under);
    EXPECT_EQ(geometry.artboardAt({ 5000, 0 }), nullptr);

    const struct {
        double scale;
        bool hits;
    } bands[] = { { 0.21, false }, { 0.22, true }, { 1, true } };
    for (const auto &band : bands) {
        camera.setScale(band.scale);
        const QRectF tile = geometry.tileScreenRect(*under);
        // Five above the tile and one in from its left edge is outside the label's own rectangle,
        // which starts 18 in and ends 6 above. The band that takes hits is therefore larger than
        // the label. The second board starts further right, so it cannot take this point.
        const QPointF aboveTile(tile.left() + 1, tile.top() - 5);
        EXPECT_EQ(geometry.artboardAt(aboveTile) == under, band.hits) << band.scale;
    }
}

TEST_F(CanvasGeometryTest, RotatedImageBlocksHitByTheirOutline)
{
    auto artboard = CanvasTestBoards::board(std::nullopt, { 0, 0, 0 }, { 1, 1 });
    VXImageBlock block;
    block.xPct = 50;
    block.yPct = 50;
    block.scalePct = 50;
    block.rotationDeg = 45;
    artboard->setImageBlocks({ block });
    add(artboard);
    camera.setScale(1);
    // The block is 200 square, so turned by 45 degrees its corners reach about 141 from the centre
    // along the axes. A point is inside when |x| + |y| stays below that: 130 is, 95 + 95 = 190 is
    // not.
    const auto square = [](const VXImageBlock &) { return 1.0; };
    const QRectF rect = geometry.imageBlockRect(artboard->imageBlocks().front(), *artboard, 1);
    EXPECT_EQ(rect, QRectF(-100, -100, 200, 200));
    // Inside the turned square, outside the upright one.
    EXPECT_NE(geometry.imageBlockHit(*artboard, { 0, -130 }, square), nullptr);
    // The upright square's corner lies outside the turned one.
    EXPECT_EQ(geometry.imageBlockHit(*artboard, { -95, -95 }, square), nullptr);
}

TEST(CanvasGeometryWeights, AppKitWeightsFollowTheTable)
{
    // The values are compared exactly and are not evenly spaced, so they have to be looked up and
    // cannot be interpolated between weights.
    const std::pair<FontWeight, double> table[]
        = { { FontWeight::ultraLight, -0.8 }, { FontWeight::thin, -0.6 }, { FontWeight::light, -0.4 },
              { FontWeight::regular, 0 }, { FontWeight::medium, 0.23 }, { FontWeight::semibold, 0.3 },
              { FontWeight::bold, 0.4 }, { FontWeight::heavy, 0.56 }, { FontWeight::black, 0.62 } };
    for (const auto &[weight, value] : table)
        EXPECT_EQ(CanvasGeometry::appKitWeight(weight), value) << toString(weight).toStdString();
}

TEST(CanvasZoomSteps, StepsMoveByTenPercentWithinTheLimits)
{
    // A step goes to the next multiple of 10% in its direction, so from 1.03 a step down gives 1
    // and not 0.9. The ends are 0.2 and 8: a step that would pass one stops there.
    const struct {
        double from;
        int step;
        double to;
    } cases[] = { { 1, 1, 1.1 }, { 1, -1, 0.9 }, { 1.1, 1, 1.2 }, { 1.1, -1, 1 }, { 1.03, 1, 1.1 }, { 1.03, -1, 1 },
        { 1.05, -1, 1 }, { 0.2, -1, 0.2 }, { 7.95, 1, 8 }, { 8, 1, 8 } };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(CanvasCameraCommands::zoomStepTarget(c.from, c.step), c.to) << c.from << " by " << c.step;

    // A scale that is a rounding error short of a multiple must count as being on it. Otherwise a
    // step would be spent on reaching that multiple, and ten steps would end short of 200%.
    double scale = 1;
    for (int i = 0; i < 10; ++i)
        scale = CanvasCameraCommands::zoomStepTarget(scale, 1);
    EXPECT_EQ(CanvasCameraCommands::zoomPercentText(scale), "200%");
    for (int i = 0; i < 10; ++i)
        scale = CanvasCameraCommands::zoomStepTarget(scale, -1);
    EXPECT_EQ(CanvasCameraCommands::zoomPercentText(scale), "100%");
}

TEST(CanvasZoomSteps, IndicatorTextRoundsHalvesAway)
{
    // 12.5 tells the rounding rules apart: rounding halves to even would give 12%.
    const std::pair<double, const char *> cases[]
        = { { 0.125, "13%" }, { 0.995, "100%" }, { 8, "800%" }, { 0.5, "50%" }, { 1.234, "123%" } };
    for (const auto &[scale, text] : cases)
        EXPECT_EQ(CanvasCameraCommands::zoomPercentText(scale), text);
}

TEST(CanvasZoomSteps, ZoomByKeepsTheCentreAndStopsFlights)
{
    auto clock = std::make_shared<ManualClock>();
    CanvasCamera camera(clock);
    camera.setScale(1);
    camera.setContentBounds({ -5000, -5000, 10000, 10000 }, { 1200, 800 });
    // The flight lasts 1 s and is interrupted halfway, so the first zoom starts from a scale
    // between the two ends. The second starts from rest, which lets the test read the scale and
    // the world point under the centre beforehand.
    camera.fly(3, { 400, 0 }, 1);
    clock->advanceSeconds(0.5);
    const QPointF centre(600, 400);
    CanvasCameraCommands(camera).zoomBy(1, { 1200, 800 }, { -5000, -5000, 10000, 10000 });
    EXPECT_FALSE(camera.isAnimating());
    const double from = camera.scale();
    const QPointF world = camera.worldPoint(centre);
    CanvasCameraCommands(camera).zoomBy(1, { 1200, 800 }, { -5000, -5000, 10000, 10000 });
    EXPECT_DOUBLE_EQ(camera.scale(), CanvasCameraCommands::zoomStepTarget(from, 1));
    EXPECT_NEAR(camera.screenPoint(world).x(), centre.x(), 1e-9);
    EXPECT_NEAR(camera.screenPoint(world).y(), centre.y(), 1e-9);
}

TEST(CanvasZoomSteps, FitFliesOnceAndCentresTheRectangle)
{
    auto clock = std::make_shared<ManualClock>();
    CanvasCamera camera(clock);
    const QRectF rect(0, 0, 1000, 500);
    const auto fit = CanvasCameraCommands::fitViewport(rect, { 1200, 800 });
    ASSERT_TRUE(fit);
    // The width decides the scale: 1000 * 1.02 = 1020 of the 1200 available. The offset brings the
    // rectangle's centre, 500, to the view's centre, 600.
    EXPECT_DOUBLE_EQ(fit->scale, 1.02);
    EXPECT_DOUBLE_EQ(fit->offset.x(), 600 - 500 * 1.02);
    EXPECT_FALSE(CanvasCameraCommands::fitViewport(rect, { 2, 800 }));
    EXPECT_FALSE(CanvasCameraCommands::fitViewport({ 0, 0, 0, 10 }, { 1200, 800 }));

    CanvasCameraCommands commands(camera);
    commands.flyToFit(rect, { 1200, 800 }, false);
    ASSERT_TRUE(camera.flight());
    EXPECT_EQ(camera.flight()->duration, 0.35);
    // The clock passes the flight's 0.35 s, and the tick then puts the camera at its end. With the
    // camera already at the fit, asking for it again starts no flight.
    clock->advanceSeconds(0.4);
    camera.tick(camera.now());
    EXPECT_DOUBLE_EQ(camera.scale(), 1.02);
    commands.flyToFit(rect, { 1200, 800 }, false);
    EXPECT_FALSE(camera.isAnimating());

    // A different rectangle is needed here, since the fit already reached would start nothing. The
    // immediate form still creates a flight, with a duration of 0.
    commands.flyToFit({ 0, 0, 2000, 500 }, { 1200, 800 }, true);
    ASSERT_TRUE(camera.flight());
    EXPECT_EQ(camera.flight()->duration, 0);
}

TEST(CanvasZoomSteps, DefaultGroupViewportPutsTheLeftEdgeAtFifteenPercent)
{
    // At scale 0.5 the left edge, 100, lies at 50, and the offset moves it to 150, which is 15% of
    // 1000. Vertically the rectangle's centre, 200, goes to the middle of the view at 300. Without
    // rectangles the result is the default viewport.
    const auto viewport = CanvasCameraCommands::defaultGroupViewport({ { 100, -200, 400, 800 } }, { 1000, 600 });
    EXPECT_EQ(viewport.scale, 0.5);
    EXPECT_EQ(viewport.offset, QPointF(150 - 50, 300 - 100));
    EXPECT_EQ(CanvasCameraCommands::defaultGroupViewport({}, { 1000, 600 }), CanvasCamera::Viewport {});
}

TEST(CanvasGrid, SpacingStaysBetween18And72AndPanningKeepsThePath)
{
    // The spacing is 40 times the scale, doubled or halved until it is between 18 and 72. At 2 it
    // would be 80 and is halved to 40; at 0.2 it is 8, then 16, then 32. The radius is 4% of the
    // spacing.
    const struct {
        double scale;
        double spacing;
        double radius;
    } cases[] = { { 0.5, 20, 0.8 }, { 1, 40, 1.6 }, { 2, 40, 1.6 }, { 0.2, 32, 1.28 } };
    for (const auto &c : cases) {
        EXPECT_EQ(GridPathCache::spacingFor(c.scale), c.spacing) << c.scale;
        EXPECT_DOUBLE_EQ(GridPathCache::dotRadius(c.spacing), c.radius);
    }
    // The update returns whether the path was rebuilt. It takes the spacing and the size but no
    // offset, so a pan has nothing to pass that could force a rebuild.
    GridPathCache cache;
    EXPECT_TRUE(cache.update(40, { 800, 600 }));
    EXPECT_FALSE(cache.update(40, { 800, 600 }));
    EXPECT_TRUE(cache.update(40, { 900, 600 }));
}

// The grid is painted dot by dot for speed; it must stay the picture of the path.
TEST(CanvasGrid, TheDotsPaintThePathsPixels)
{
    for (const double spacing : { 18.0, 27.3, 72.0 }) {
        GridPathCache cache;
        cache.update(spacing, { 300, 200 });
        const auto paint = [&](bool oneByOne) {
            QImage image(340, 240, QImage::Format_RGB32);
            image.fill(QColor(240, 240, 240));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(2 * spacing, 2 * spacing);
            // The colour is translucent, so a dot painted twice would come out darker than in the
            // filled path.
            const QColor dot(0, 0, 0, 26);
            if (oneByOne) {
                // An ellipse would also be outlined with the painter's default pen, which filling
                // a path never does.
                painter.setPen(Qt::NoPen);
                painter.setBrush(dot);
                for (const QRectF &rect : cache.dots)
                    painter.drawEllipse(rect);
            } else {
                painter.fillPath(cache.path(), dot);
            }
            return image;
        };
        const QImage dots = paint(true);
        // The path's origin lands here and holds a dot. Without this check two blank images would
        // pass as equal.
        EXPECT_NE(dots.pixel(int(2 * spacing), int(2 * spacing)), qRgb(240, 240, 240)) << spacing;
        EXPECT_EQ(dots, paint(false)) << spacing;
    }
}

TEST(CanvasEntrance, ProgressAdvancesAtMostOneThirtiethPerFrame)
{
    EntranceProgressClock clock;
    const QUuid id = QUuid::createUuid();
    // The first call only notes the time. The next comes 2 s later but counts as 1/30 s, so a
    // stalled frame cannot skip the animation. The last adds its full 0.01 s, which shows that
    // time is measured from 12 and the excess dropped, not carried over.
    EXPECT_EQ(clock.advance(id, 10, 0.3), 0);
    EXPECT_DOUBLE_EQ(clock.advance(id, 12, 0.3), (1.0 / 30) / 0.3);
    EXPECT_NEAR(clock.advance(id, 12.01, 0.3), (1.0 / 30 + 0.01) / 0.3, 1e-9);
}

TEST(CanvasEntrance, StaleEntriesAndMembership)
{
    EntranceAnimationState state;
    const QUuid animating = QUuid::createUuid();
    const QUuid pending = QUuid::createUuid();
    const QUuid baking = QUuid::createUuid();
    // The animating entry is older than the pending one, 2.2 s against 2.1 s, yet only the pending
    // one is reported stale. The entry awaiting its first bake carries no time at all.
    state.animating.insert(animating, 100 - 2.2);
    state.pending.insert(pending, 100 - 2.1);
    state.awaitingFirstBake.insert(baking);
    EXPECT_EQ(state.staleIDs(100), QList<QUuid> { pending });
    EXPECT_TRUE(state.contains(baking));
    EXPECT_EQ(state.allIDs(), (QSet<QUuid> { animating, pending, baking }));
    state.remove(baking);
    EXPECT_FALSE(state.contains(baking));
}

} // namespace

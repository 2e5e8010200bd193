/*
 * Checks the pure geometry behind the canvas overlays with plain numbers: which boards get an
 * outline, where underlines, strokes, snapshots and size labels go, and when a tile counts as
 * visible. No canvas, engine or scheduler takes part. Artboards are built only where a function
 * reads one, and the tests share no state, so they can run in any order.
 */
#include "canvas/input/CanvasBlockOverlayGeometry.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXShapeRecipe.h"

#include <gtest/gtest.h>

namespace {

using G = CanvasBlockOverlayGeometry;

// Without a variation the result is a base board, with one it is a variant. The id is left to the
// artboard, so two calls give boards that can be told apart.
std::shared_ptr<VXArtboard> board(std::optional<VXVariation> variation = std::nullopt)
{
    VXArtboard::Init init;
    init.size = { 1, 2 };
    init.variation = std::move(variation);
    return VXArtboard::make(std::move(init));
}

TEST(CanvasBlockOverlayGeometryTest, TheSelectedBoardComesFirstAndTheHoveredOneOnlyWhenShownAndDifferent)
{
    const auto a = board();
    const auto b = board();
    const std::vector<std::shared_ptr<VXArtboard>> all { a, b };
    const QSet<QUuid> both { a->id(), b->id() };
    struct Case {
        const char *name;
        std::optional<QUuid> selected;
        std::optional<QUuid> hovered;
        QSet<QUuid> visible;
        // Boards in the expected order with their selected flag. The pointers are borrowed from
        // `a` and `b`, which outlive the table.
        std::vector<std::pair<VXArtboard *, bool>> expected;
    };
    const Case cases[] = {
        { "selected and hovered apart", a->id(), b->id(), both, { { a.get(), true }, { b.get(), false } } },
        { "one board selected and hovered is taken once", a->id(), a->id(), both, { { a.get(), true } } },
        { "hovered alone", std::nullopt, b->id(), both, { { b.get(), false } } },
        { "a hovered board not shown", a->id(), b->id(), { a->id() }, { { a.get(), true } } },
        { "a hovered id that names nothing", std::nullopt, QUuid::createUuid(), both, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto boards = G::outlineBoards(all, c.selected, c.hovered, c.visible);
        // Stops here on a wrong count, since the loop indexes `expected` by the position in
        // `boards`.
        ASSERT_EQ(boards.size(), c.expected.size());
        for (size_t i = 0; i < boards.size(); ++i) {
            EXPECT_EQ(boards[i].artboard.get(), c.expected[i].first);
            EXPECT_EQ(boards[i].selected, c.expected[i].second);
        }
    }
}

TEST(CanvasBlockOverlayGeometryTest, OnlyVariantsFollowTheirSourceAndEachKindByItsOwnFlag)
{
    const auto base = board();
    EXPECT_FALSE(G::isTextLinkedToSource(*base));
    EXPECT_FALSE(G::isImageLinkedToSource(*base));
    const auto variant = board(VXVariation { VXVariationKind::language, QStringLiteral("de") });
    EXPECT_TRUE(G::isTextLinkedToSource(*variant));
    EXPECT_TRUE(G::isImageLinkedToSource(*variant));
    // A new variant has both links on; switching off the one for images must leave the text link
    // alone.
    variant->setLinkImages(false);
    EXPECT_TRUE(G::isTextLinkedToSource(*variant));
    EXPECT_FALSE(G::isImageLinkedToSource(*variant));
}

TEST(CanvasBlockOverlayGeometryTest, TheUnderlineFollowsTheAlignmentAndIsAtLeastTwelvePoints)
{
    const QRectF frame(100, 50, 200, 30);
    struct Case {
        double width;
        VXHorizontalAlignment alignment;
        double x0;
        double length;
    };
    // The frame runs from 100 to 300. A width of 80 centred starts at 100 + (200 - 80) / 2 = 160,
    // and trailing at 300 - 80 = 220. Widths 0 and 5 are raised to 12 before they are placed,
    // hence 194 and 288.
    const Case cases[] = {
        { 80, VXHorizontalAlignment::leading, 100, 80 },
        { 80, VXHorizontalAlignment::center, 160, 80 },
        { 80, VXHorizontalAlignment::trailing, 220, 80 },
        { 0, VXHorizontalAlignment::center, 194, 12 },
        { 5, VXHorizontalAlignment::trailing, 288, 12 },
    };
    for (const Case &c : cases) {
        const QLineF line = G::textUnderline(frame, c.width, c.alignment);
        EXPECT_DOUBLE_EQ(line.x1(), c.x0);
        EXPECT_DOUBLE_EQ(line.x2() - line.x1(), c.length);
        // Two points below the frame's bottom edge: 50 + 30 + 2.
        EXPECT_DOUBLE_EQ(line.y1(), 82);
        EXPECT_DOUBLE_EQ(line.y2(), 82);
    }
    // The outline stands 2 points off on all four sides, so 20 becomes 24.
    EXPECT_EQ(G::outlineRect(QRectF(10, 10, 20, 20)), QRectF(8, 8, 24, 24));
}

TEST(CanvasBlockOverlayGeometryTest, TheSnapshotScalesAboutTheBlockSoItFillsTheLiveBox)
{
    const QRectF tile(0, 0, 400, 800);
    const QRectF start(100, 100, 100, 50);
    // Doubled about the top-left corner: the snapshot doubles and its block lands in the box.
    const auto rect = G::snapshotRect(tile, start, QRectF(100, 100, 200, 100));
    ASSERT_TRUE(rect);
    // The block's corner at 100 moves to 200 when the tile doubles, so the tile has to start at
    // 100 - 200 = -100 to bring it back to 100.
    EXPECT_EQ(*rect, QRectF(-100, -100, 800, 1600));
    const QRectF blockInSnapshot(rect->x() + start.x() * 2, rect->y() + start.y() * 2, 200, 100);
    EXPECT_EQ(blockInSnapshot, QRectF(100, 100, 200, 100));
    EXPECT_EQ(G::snapshotRect(tile, start, start), tile);
    // A starting block with no width gives no factor to scale by, so there is no rectangle.
    EXPECT_FALSE(G::snapshotRect(tile, QRectF(10, 10, 0, 10), start));
}

TEST(CanvasBlockOverlayGeometryTest, ShapeStrokesScaleToTheCanvasAndStopAtHalfTheSmallerSide)
{
    VXShapeRecipe rectangle;
    rectangle.kindRaw = QStringLiteral("rectangle");
    rectangle.cornerRadiusPx = 40;
    rectangle.strokeWidthPx = 8;
    // 800 pixels shown 400 points wide: half a point per pixel.
    auto s = G::shapeStroke(rectangle, QRectF(0, 0, 100, 100), 400, 800);
    EXPECT_DOUBLE_EQ(s.cornerRadius, 20);
    EXPECT_DOUBLE_EQ(s.strokeWidth, 4);
    // The box is 6 high, so radius 20 and stroke 4 are both cut to half of that, 3.
    s = G::shapeStroke(rectangle, QRectF(0, 0, 100, 6), 400, 800);
    EXPECT_DOUBLE_EQ(s.cornerRadius, 3);
    EXPECT_DOUBLE_EQ(s.strokeWidth, 3);
    VXShapeRecipe ellipse = rectangle;
    ellipse.kindRaw = QStringLiteral("ellipse");
    ellipse.strokeWidthPx = 0;
    s = G::shapeStroke(ellipse, QRectF(0, 0, 100, 100), 400, 800);
    // The recipe still carries the rectangle's radius of 40, but an ellipse has no corners to
    // round.
    EXPECT_DOUBLE_EQ(s.cornerRadius, 0);
    EXPECT_DOUBLE_EQ(s.strokeWidth, 0);
}

TEST(CanvasBlockOverlayGeometryTest, TheSizeLabelShowsArtboardPixelsBelowTheLowestCorner)
{
    // Halves round up here: 100.25 × 2 = 200.5 is shown as 201, and 50.25 × 2 = 100.5 as 101.
    EXPECT_EQ(G::sizeLabelText(QSizeF(100.25, 50.25), 2), QStringLiteral("201 × 101"));
    EXPECT_EQ(G::sizeLabelText(QSizeF(10, 20), 1.5), QStringLiteral("15 × 30"));
    const QRectF box(0, 0, 100, 40);
    EXPECT_DOUBLE_EQ(G::rotatedBottom(box, 0), 40);
    // The box turns about its centre at (50, 20). Standing upright it reaches half its width below
    // that, 20 + 50 = 70.
    EXPECT_NEAR(G::rotatedBottom(box, 90), 70, 1e-9);
    EXPECT_NEAR(G::rotatedBottom(box, 180), 40, 1e-9);
    // The text of 60 × 14 gains 6 points at either end and 2 above and below, is centred on x = 50
    // and starts 8 below the bottom: 40 + 8 = 48.
    EXPECT_EQ(G::sizeLabelCapsule(box, 40, 8, QSizeF(60, 14)), QRectF(14, 48, 72, 18));
    VXArtboard::Init init;
    init.size = { 1.6f, 3.2f };
    // 1.6 units at 800 pixels each. The size is held as a float, and the strict comparison leaves
    // no room for its rounding error.
    EXPECT_DOUBLE_EQ(G::pixelWidth(*VXArtboard::make(std::move(init))), 1280);
}

TEST(CanvasBlockOverlayGeometryTest, ATileCountsAsOnCanvasWhenAnyPartOfItIs)
{
    const QSizeF canvas(800, 600);
    // This tile reaches 10 points into the canvas on both axes. The ones below merely touch an
    // edge, which does not count.
    EXPECT_TRUE(G::isOnCanvas(QRectF(-50, -50, 60, 60), canvas));
    EXPECT_FALSE(G::isOnCanvas(QRectF(-60, 0, 60, 60), canvas));
    EXPECT_FALSE(G::isOnCanvas(QRectF(800, 0, 60, 60), canvas));
    EXPECT_FALSE(G::isOnCanvas(QRectF(0, 600, 60, 60), canvas));
}

} // namespace

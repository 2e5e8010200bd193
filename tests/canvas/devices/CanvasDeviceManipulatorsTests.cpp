/*
 * Checks the arithmetic behind the handles for dragging and turning a device on the canvas,
 * without a view or a renderer. Small helpers build camera projections; moves are verified by
 * projecting the point before and after and comparing the shift with the pointer's. Handle places
 * are checked in view coordinates, where the tile and the visible area both limit them, and the
 * rotation handles are placed from the move handle's rectangle.
 */
#include "canvas/input/CanvasDeviceManipulators.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The camera stands off centre at z 5, so a mistake in either axis does not cancel out. The
// defaults show the full texture width of 800.
CanvasDeviceProjection perspective(double cropX = 0, double cropWidth = 800)
{
    CanvasDeviceProjection p;
    p.cameraPosition = { 0.1f, 0.2f, 5 };
    p.isPerspective = true;
    p.fieldOfViewDegrees = 60;
    p.textureSize = QSizeF(800, 1600);
    p.cropX = cropX;
    p.cropWidth = cropWidth;
    return p;
}

CanvasDeviceProjection orthographic(float extent)
{
    // Keeps the camera and texture of the perspective case, so the kind of projection and its
    // extent are all that differ.
    CanvasDeviceProjection p = perspective();
    p.isPerspective = false;
    p.verticalExtent = extent;
    return p;
}

// Stored positions have x mirrored against the scene, so they pass through here before they are
// projected.
Float3 scenePoint(Float3 stored)
{
    return { -stored.x, stored.y, stored.z };
}

TEST(CanvasDeviceManipulators, ADraggedDeviceStaysUnderThePointerAtItsDepth)
{
    struct Case {
        const char *name;
        CanvasDeviceProjection projection;
        Float3 position;
        QPointF delta;
        QSizeF tile;
    };
    // Every tile has the proportions of the texture part it shows: the crop of 400 by 1600 is
    // drawn at 150 by 600. The depths differ because one pointer distance means a longer way in
    // the world for a device farther from the camera.
    const Case cases[] = {
        { "perspective", perspective(), { 0.2f, -0.3f, 0 }, { 12, -30 }, { 100, 200 } },
        { "perspective, deeper", perspective(), { -0.4f, 0.1f, -2 }, { -25, 8 }, { 240, 480 } },
        { "cropped texture", perspective(200, 400), { 0, 0, 0.5f }, { 40, 40 }, { 150, 600 } },
        { "orthographic", orthographic(3.2f), { 0.3f, 0.3f, 1 }, { 7, -9 }, { 80, 160 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto moved = CanvasDeviceManipulators::movedWorldPoint(c.projection, c.position, c.delta, c.tile);
        ASSERT_TRUE(moved);
        EXPECT_FLOAT_EQ(moved->z, c.position.z);
        const auto before = c.projection.normalizedPoint(scenePoint(c.position));
        const auto after = c.projection.normalizedPoint(scenePoint(*moved));
        ASSERT_TRUE(before && after);
        // Normalised points are fractions of the tile: 12 of 100 pixels must shift the point by
        // 0.12, and -30 of 200 by -0.15.
        EXPECT_NEAR(after->x() - before->x(), c.delta.x() / c.tile.width(), 1e-5);
        EXPECT_NEAR(after->y() - before->y(), c.delta.y() / c.tile.height(), 1e-5);
    }
}

TEST(CanvasDeviceManipulators, AMoveThatCannotBeProjectedGivesNothing)
{
    const QPointF delta(10, 10);
    const QSizeF tile(100, 200);
    // Closer than 0.01 to the camera, level with it, behind it.
    EXPECT_FALSE(CanvasDeviceManipulators::movedWorldPoint(perspective(), { 0, 0, 4.995f }, delta, tile));
    EXPECT_FALSE(CanvasDeviceManipulators::movedWorldPoint(perspective(), { 0, 0, 5 }, delta, tile));
    EXPECT_FALSE(CanvasDeviceManipulators::movedWorldPoint(perspective(), { 0, 0, 6 }, delta, tile));
    // No extent, no crop width, and a tile without width or height: each leaves no scale between
    // pixels and world, so there is no point to return.
    EXPECT_FALSE(CanvasDeviceManipulators::movedWorldPoint(orthographic(0), {}, delta, tile));
    EXPECT_FALSE(CanvasDeviceManipulators::movedWorldPoint(perspective(0, 0), {}, delta, tile));
    EXPECT_FALSE(CanvasDeviceManipulators::movedWorldPoint(perspective(), {}, delta, QSizeF(0, 200)));
    EXPECT_FALSE(CanvasDeviceManipulators::movedWorldPoint(perspective(), {}, delta, QSizeF(100, 0)));
    const Float3 start { 0.25f, -0.5f, 1 };
    // A drag of zero must return the very same point, so that a press without movement does not
    // nudge the device.
    EXPECT_EQ(CanvasDeviceManipulators::movedWorldPoint(perspective(), start, {}, tile), start);
    // Right and down: the stored (mirrored) x and the y both fall.
    const auto moved = CanvasDeviceManipulators::movedWorldPoint(perspective(), start, delta, tile);
    ASSERT_TRUE(moved);
    EXPECT_LT(moved->x, start.x);
    EXPECT_LT(moved->y, start.y);
}

TEST(CanvasDeviceManipulators, TheMoveHandleSitsAboveTheDeviceInsideTheVisibleTile)
{
    const DeviceSelection device { QUuid::createUuid(), QUuid::createUuid() };
    CanvasDeviceGeometry geometry;
    // Fractions of the tile. In the first case the device is centred at 100 + 0.5 * 400 = 300 with
    // its top at 300, and the handle's centre lies 22 above that, at 278.
    geometry.bounds = QRectF(0.25, 0.5, 0.5, 0.25);
    const QRectF view(0, 0, 1000, 800);
    struct Case {
        const char *name;
        QRectF tile;
        std::optional<QPointF> centre;
    };
    // The view limits the handle like the tile does: the device's centre at 1100 lies past the
    // right edge at 1000, so the handle stops at 1000 - 5 - 18 = 977. Where it has no room, there
    // is no handle rather than a clipped one.
    const Case cases[] = {
        { "room above", { 100, 100, 400, 400 }, QPointF(300, 278) },
        { "too low", { 100, 0, 400, 40 }, std::nullopt },
        // 22 above the device's top (40) would leave the tile: 5 + 18 is the highest place.
        { "pushed below the tile's top", { 100, 0, 400, 80 }, QPointF(300, 23) },
        { "pushed left off the view's edge", { 900, 100, 400, 400 }, QPointF(977, 278) },
        { "too narrow", { 100, 100, 47, 400 }, std::nullopt },
        { "off screen", { 1100, 100, 400, 400 }, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = CanvasDeviceManipulators::moveTarget(device, geometry, c.tile, view);
        ASSERT_EQ(target.has_value(), c.centre.has_value());
        if (!target)
            continue;
        EXPECT_EQ(target->screenRect.size(), QSizeF(36, 36));
        EXPECT_EQ(target->screenRect.center(), *c.centre);
        EXPECT_EQ(target->modelID, device.modelID);
    }
}

TEST(CanvasDeviceManipulators, RotationHandlesTakeTheFirstTwoPlacesThatFit)
{
    const QUuid artboard = QUuid::createUuid();
    const QUuid model = QUuid::createUuid();
    const QRectF view(0, 0, 1000, 800);
    const QRectF tile(100, 100, 400, 400);
    struct Case {
        const char *name;
        double handleX;
        std::vector<double> shifts;
    };
    // Places lie 40 apart, which leaves a gap of 4 between handles 36 wide. From 430, a step to
    // the right would end at 506, past the tile's edge at 500, so both handles go left. From 110,
    // a step to the left would start at 70, before the tile's edge at 100, so both go right.
    const Case cases[] = {
        { "room on both sides", 282, { 40, -40 } },
        { "near the right edge", 430, { -40, -80 } },
        { "near the left edge", 110, { 40, 80 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CanvasDeviceMoveTarget move { artboard, model, QRectF(c.handleX, 200, 36, 36) };
        const auto targets = CanvasDeviceManipulators::rotationTargets(move, tile, view);
        ASSERT_EQ(targets.size(), c.shifts.size());
        for (size_t i = 0; i < targets.size(); ++i) {
            // The first place found goes to spin, so spin is the handle that remains when just one
            // fits.
            EXPECT_EQ(targets[i].kind, i == 0 ? CanvasDeviceRotationKind::spin : CanvasDeviceRotationKind::tilt);
            EXPECT_EQ(targets[i].screenRect, move.screenRect.translated(c.shifts[i], 0));
            EXPECT_EQ(targets[i].artboardID, artboard);
        }
    }
    // A tile with room for one more handle gets only the spin handle; a narrower one none.
    const CanvasDeviceMoveTarget move { artboard, model, QRectF(110, 200, 36, 36) };
    // The tile ends at 195: the place at 150 to 186 fits and the next, from 190 to 226, does not.
    // A tile that ends at 160 has no room even for the first.
    EXPECT_EQ(CanvasDeviceManipulators::rotationTargets(move, QRectF(100, 100, 95, 400), view).size(), 1u);
    EXPECT_TRUE(CanvasDeviceManipulators::rotationTargets(move, QRectF(100, 100, 60, 400), view).empty());
}

// The texts are compared word for word, so a change of wording has to be made here as well.
TEST(CanvasDeviceManipulators, KindsHaveTheirRawValuesAndHints)
{
    EXPECT_EQ(CanvasDeviceManipulators::rawValue(CanvasDeviceRotationKind::spin), "spin");
    EXPECT_EQ(CanvasDeviceManipulators::rawValue(CanvasDeviceRotationKind::tilt), "tilt");
    EXPECT_EQ(CanvasDeviceManipulators::hint(CanvasDeviceRotationKind::spin),
        "Drag around the device to rotate. Hold Shift to snap to 15°. Escape cancels.");
    EXPECT_EQ(CanvasDeviceManipulators::hint(CanvasDeviceRotationKind::tilt),
        "Drag left/right or up/down to tilt. Hold Shift to snap to 15°. Escape cancels.");
}

TEST(CanvasDeviceManipulators, AKeyboardSpinStepStaysWithinOneTurn)
{
    const float pi = CanvasDeviceManipulators::pi;
    const Float3 start { 0.1f, 0.2f, pi / 2 };
    // Neither a step of zero nor one that is not a number changes the rotation, so a bad step
    // cannot spoil the stored angles.
    EXPECT_EQ(CanvasDeviceManipulators::spun(start, 0), start);
    EXPECT_EQ(CanvasDeviceManipulators::spun(start, NAN), start);
    EXPECT_NEAR(CanvasDeviceManipulators::spun(start, 15).z, pi / 2 + pi / 12, 1e-6);
    EXPECT_FLOAT_EQ(CanvasDeviceManipulators::spun(start, 15).x, 0.1f);
    // 90° + 360° folds back to about 90°.
    EXPECT_NEAR(CanvasDeviceManipulators::spun(start, 360).z, pi / 2, 1e-5);
    // The fold keeps the sign: -90° - 360° = -450° comes back as -90°, not as the equal angle of
    // 270°. The wider tolerance allows for float rounding in the fold.
    EXPECT_NEAR(CanvasDeviceManipulators::spun({ 0, 0, -pi / 2 }, -360).z, -pi / 2, 1e-5);
}

} // namespace

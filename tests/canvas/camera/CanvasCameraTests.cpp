/*
 * Checks the canvas camera's scale and offset under pan limits, rubber banding, zooming, flights,
 * momentum and switches between groups. Time comes from a manual clock: a test advances it and
 * then calls tick, which moves flights and springs on to that moment. Pan limits need both content
 * bounds and a view size, so tests that set neither see offsets pass through unchanged.
 */
#include "canvas/view/CanvasCamera.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

class CanvasCameraTest : public ::testing::Test
{
protected:
    // Declared before the camera, because members are initialised in this order and the camera is
    // built from the clock.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    CanvasCamera camera { clock };

    // Runs the frames a view would run, 1/60 s apart, until the camera rests.
    void settle()
    {
        // The cap of 600 frames is ten seconds of clock time; it ends the loop even if an
        // animation never rests, leaving the caller's expectations to fail instead of hanging.
        for (int frame = 0; frame < 600 && camera.isAnimating(); ++frame) {
            clock->advanceSeconds(1.0 / 60);
            camera.tick(camera.now());
        }
    }
};

TEST_F(CanvasCameraTest, NewCameraAppliesNoLimitsUntilSized)
{
    EXPECT_EQ(camera.scale(), 0.5);
    EXPECT_EQ(camera.offset(), QPointF(0, 0));
    EXPECT_EQ(camera.clampedOffset({ 5000, -5000 }, 1), QPointF(5000, -5000));
    // A view with a width but no height still counts as unsized, so the limits stay off.
    camera.setContentBounds({ 0, 0, 500, 300 }, { 1200, 0 });
    EXPECT_EQ(camera.clampedOffset({ 5000, -5000 }, 1), QPointF(5000, -5000));
}

struct ClampCase {
    QRectF bounds;
    QSizeF view;
    QPointF offset;
    QPointF expected;
};

TEST_F(CanvasCameraTest, PanLimitsCentreFittingContentAndBoundTheRest)
{
    // Centring is half the space left over: (1200 − 500) / 2 = 350 and (800 − 300) / 2 = 250. For
    // the 1000 wide content the margin is 300, so the offset is held between 1200 − 300 − 1000 =
    // −100 and 300.
    const ClampCase cases[] = {
        // Fits on both axes (500 ≤ 1200 − 600, 300 ≤ 800 − 128): centred.
        { { 0, 0, 500, 300 }, { 1200, 800 }, { -900, 900 }, { 350, 250 } },
        // 1000 wide does not fit: held between W − mx − maxX·s and mx − minX·s.
        { { 0, 0, 1000, 300 }, { 1200, 800 }, { 900, 0 }, { 300, 250 } },
        { { 0, 0, 1000, 300 }, { 1200, 800 }, { -900, 0 }, { -100, 250 } },
        { { 0, 0, 1000, 300 }, { 1200, 800 }, { 100, 0 }, { 100, 250 } },
        // W = 2000: the horizontal margin is 320, not 500.
        { { 0, 0, 3000, 10 }, { 2000, 200 }, { 900, 0 }, { 320, 95 } },
        // H = 200: the vertical margin is 40.
        { { 0, 0, 10, 1000 }, { 200, 200 }, { 0, 900 }, { 95, 40 } },
    };
    for (const auto &c : cases) {
        camera.setScale(1);
        camera.setContentBounds(c.bounds, c.view);
        EXPECT_EQ(camera.clampedOffset(c.offset, 1), c.expected) << c.bounds.width() << " in " << c.view.width();
    }
}

TEST_F(CanvasCameraTest, RubberBandResistsPastTheLimitAndRetracesWhenReversed)
{
    camera.setScale(1);
    camera.setContentBounds({ 0, 0, 400, 2000 }, { 400, 400 });
    camera.setOffset(camera.clampedOffset({ 0, 64 }, 1));
    const QPointF atLimit = camera.offset();
    ASSERT_EQ(atLimit.y(), 64);

    camera.pan({ 0, 1000 }, true);
    // L = 0.15 × 400 = 60: 60 × (1 − 1 / (1000 × 0.55 / 60 + 1)).
    EXPECT_NEAR(camera.offset().y() - atLimit.y(), 60 * (1 - 1 / (1000 * 0.55 / 60 + 1)), 1e-9);
    EXPECT_NEAR(camera.offset().y() - atLimit.y(), 54.1, 0.05);
    // The way back starts from the unresisted offset, 64 + 1000, and so ends at 64. Starting from
    // the resisted offset of about 118 would end near −882, well inside the limits.
    camera.pan({ 0, -1000 }, true);
    EXPECT_NEAR(camera.offset().y(), atLimit.y(), 1e-9);

    // Without the band the same pan stops dead at the limit, and no unresisted offset is kept.
    camera.pan({ 0, 1000 }, false);
    EXPECT_EQ(camera.offset().y(), atLimit.y());
    EXPECT_FALSE(camera.unresistedPanOffset());
}

TEST_F(CanvasCameraTest, RubberBandInverseUndoesTheBand)
{
    for (double d : { -500.0, -3.0, 0.0, 0.5, 40.0, 900.0 }) {
        const double shown = CanvasCamera::rubberBand(d, 60);
        EXPECT_LT(std::abs(shown), 60);
        // A pull of 900 shows as about 53.5 of at most 60. The band is so flat there that rounding
        // grows on the way back, hence a tolerance that scales with the distance.
        EXPECT_NEAR(CanvasCamera::inverseRubberBand(shown, 60), d, 1e-6 * std::max(1.0, std::abs(d))) << d;
    }
}

TEST_F(CanvasCameraTest, ReleasedRubberBandSpringsBackWithinItsDuration)
{
    camera.setScale(1);
    camera.setContentBounds({ 0, 0, 400, 2000 }, { 400, 400 });
    camera.pan({ 0, 5000 }, true);
    const double limit = camera.clampedOffset(camera.offset(), 1).y();
    ASSERT_GT(camera.offset().y(), limit);
    camera.releaseRubberBand(true);
    ASSERT_TRUE(camera.panSpringY());
    clock->advanceSeconds(0.1);
    camera.tick(camera.now());
    EXPECT_GT(camera.offset().y(), limit);
    // At 0.29 s in all the spring is over, and it must land on the limit exactly, not merely close
    // to it.
    clock->advanceSeconds(0.19);
    camera.tick(camera.now());
    EXPECT_EQ(camera.offset().y(), limit);
    EXPECT_FALSE(camera.isAnimating());
}

TEST_F(CanvasCameraTest, ZoomKeepsTheAnchorAndIgnoresTinyChanges)
{
    camera.setOffset({ 100, 50 });
    const QPointF anchor(300, 200);
    // The world point under the anchor is taken before zooming; the same point must map back to
    // the anchor at the new scale.
    const QPointF world = camera.worldPoint(anchor);
    camera.zoom(2, anchor);
    EXPECT_EQ(camera.scale(), 2);
    EXPECT_NEAR(camera.screenPoint(world).x(), anchor.x(), 1e-9);
    EXPECT_NEAR(camera.screenPoint(world).y(), anchor.y(), 1e-9);
    const QPointF before = camera.offset();
    // A change of 0.0000005 is dropped whole: neither scale nor offset moves.
    camera.zoom(2 + 0.0000005, anchor);
    EXPECT_EQ(camera.scale(), 2);
    EXPECT_EQ(camera.offset(), before);
}

TEST_F(CanvasCameraTest, FlightsLandOnHeldScalesAndClampedOffsets)
{
    const struct {
        double requested;
        double duration;
        double landed;
    } cases[] = { { 20, 0.3, 8 }, { 0.05, 0.3, 0.2 }, { 1.5, 0, 1.5 } };
    // Requested scales are held between 0.2 and 8, so 20 lands on 8 and 0.05 on 0.2. A flight of
    // no duration still counts as animating until the next tick lands it.
    for (const auto &c : cases) {
        camera.fly(c.requested, { 10, 20 }, c.duration);
        ASSERT_TRUE(camera.isAnimating());
        if (c.duration == 0) {
            camera.tick(camera.now());
            EXPECT_FALSE(camera.isAnimating());
        }
        settle();
        EXPECT_EQ(camera.scale(), c.landed);
        EXPECT_EQ(camera.offset(), QPointF(10, 20));
    }
}

TEST_F(CanvasCameraTest, SmootherstepFlightPassesThroughTheMiddle)
{
    camera.fly(1.5, { 100, 0 }, 1);
    clock->advanceSeconds(0.5);
    camera.tick(camera.now());
    // Smootherstep gives one half at half time, so scale goes from 0.5 halfway to 1.5, which is
    // 1.0, and x from 0 halfway to 100.
    EXPECT_NEAR(camera.scale(), 1.0, 1e-6);
    EXPECT_NEAR(camera.offset().x(), 50, 1e-4);
}

TEST_F(CanvasCameraTest, EndMagnifyOvershootsThenSettlesOnTheFloor)
{
    // At the starting scale of 0.5, above the floor of 0.2, the end of a magnify has nothing to
    // correct and starts no flight.
    camera.endMagnify({ 0, 0 });
    EXPECT_FALSE(camera.isAnimating());
    camera.setScale(0.15);
    camera.endMagnify({ 100, 100 });
    ASSERT_TRUE(camera.flight());
    EXPECT_EQ(camera.flight()->easing, CanvasCamera::Flight::Easing::easeOutBack);
    EXPECT_EQ(camera.flight()->duration, 0.45);
    double highest = 0;
    while (camera.isAnimating()) {
        clock->advanceSeconds(1.0 / 60);
        camera.tick(camera.now());
        highest = std::max(highest, camera.scale());
    }
    // The easing runs past its target before coming back, so some frame must show more than 0.2
    // although the flight starts at 0.15 and ends on 0.2.
    EXPECT_GT(highest, 0.2);
    EXPECT_EQ(camera.scale(), 0.2);
}

TEST_F(CanvasCameraTest, ContentBoundsUpdatesRecoverAnimatedOnlyOnceSized)
{
    camera.setScale(1);
    camera.setOffset({ 5000, 0 });
    // The first size report never animates.
    camera.updateContentBounds({ 0, 0, 2000, 300 }, { 1200, 800 }, true);
    EXPECT_FALSE(camera.isAnimating());
    EXPECT_EQ(camera.offset().x(), 300);

    // 250 is already the centred y, (800 − 300) / 2, so only x lies outside its limit of 300. The
    // bounds differ from the last report, which is what lets the recovery start.
    camera.setOffset({ 5000, 250 });
    camera.updateContentBounds({ 0, 0, 2100, 300 }, { 1200, 800 }, true);
    ASSERT_TRUE(camera.flight());
    EXPECT_TRUE(camera.flight()->isBoundaryRecovery);
    // Unchanged inputs stop nothing.
    camera.updateContentBounds({ 0, 0, 2100, 300 }, { 1200, 800 }, true);
    ASSERT_TRUE(camera.flight());
    clock->advanceSeconds(0.1);
    camera.tick(camera.now());
    // A recovery shows its frames between unclamped ...
    EXPECT_GT(camera.offset().x(), 300);
    settle();
    // ... and lands on the clamped target.
    EXPECT_EQ(camera.offset().x(), 300);
}

TEST_F(CanvasCameraTest, GroupViewportsAreRememberedPerGroup)
{
    camera.setContentBounds({ 0, 0, 4000, 300 }, { 1200, 800 });
    const CanvasCamera::Viewport fallback { 0.5, { 10, 20 } };
    camera.activateGroup(QStringLiteral("A"), fallback);
    EXPECT_EQ(camera.scale(), 0.5);
    camera.setScale(1.5);
    camera.setOffset({ -200, 250 });
    camera.activateGroup(QStringLiteral("B"), { 0.7, { 1, 2 } });
    EXPECT_EQ(camera.scale(), 0.7);
    // The viewport given for a group seen for the first time is used as it is: y stays 2, although
    // content this low would be centred.
    EXPECT_EQ(camera.offset(), QPointF(1, 2));
    camera.activateGroup(QStringLiteral("A"), fallback);
    EXPECT_EQ(camera.scale(), 1.5);
    // A remembered viewport is clamped on return. At scale 1.5 the content is 450 high and fits,
    // so the saved y of 250 comes back as (800 − 450) / 2 = 175.
    EXPECT_EQ(camera.offset(), camera.clampedOffset({ -200, 250 }, 1.5));
    const QPointF before = camera.offset();
    // Activating the group that is already active must not move the camera, neither to the
    // fallback nor otherwise.
    camera.activateGroup(QStringLiteral("A"), fallback);
    EXPECT_EQ(camera.offset(), before);
}

TEST_F(CanvasCameraTest, MomentumOvershootSpringsBackOnOneAxisOnly)
{
    camera.setScale(1);
    camera.setContentBounds({ 0, 0, 4000, 4000 }, { 1000, 800 });
    camera.setOffset({ -1000, -1000 });
    // A pan of nothing leaves the offset alone but makes the camera accept the momentum that
    // follows.
    camera.pan({ 0, 0 }, true);
    ASSERT_TRUE(camera.acceptsPanMomentum());
    // The vertical limit is at 64: this event crosses it, the horizontal one stays inside.
    camera.applyMomentum({ -10, 2000 }, true);
    EXPECT_TRUE(camera.panSpringY());
    EXPECT_FALSE(camera.panSpringX());
    EXPECT_TRUE(camera.stoppedMomentumY());
    const double x = camera.offset().x();
    // The vertical axis has stopped taking momentum, so the 500 is ignored and the spring goes on,
    // while x still moves by −10.
    camera.applyMomentum({ -10, 500 }, true);
    EXPECT_EQ(camera.offset().x(), x - 10);
    clock->advanceSeconds(0.3);
    camera.tick(camera.now());
    EXPECT_EQ(camera.offset().y(), 64);
}

TEST_F(CanvasCameraTest, MomentumIsIgnoredAfterCommandsUntilTheNextPan)
{
    camera.setContentBounds({ 0, 0, 4000, 4000 }, { 1000, 800 });
    const auto commands = std::vector<std::function<void()>> {
        [&] { camera.fly(0.5, camera.offset(), 0); },
        [&] {
            // A fresh id makes the group a new one, so it takes the viewport passed here, which is
            // the current offset at scale 0.5.
            camera.activateGroup(QUuid::createUuid().toString(), { 0.5, camera.offset() });
        },
        [&] {
            camera.setContentBounds({ 0, 0, 4000, 4000 }, { 1000, 800 });
        },
    };
    for (const auto &command : commands) {
        // Each command ends momentum, so every round needs a new pan to allow it again; otherwise
        // later rounds would pass because of an earlier command.
        camera.pan({ -1, -1 }, false);
        command();
        settle();
        // Read after settling, so that movement left over from the command is not mistaken for
        // momentum.
        const QPointF before = camera.offset();
        camera.applyMomentum({ -50, -50 }, true);
        EXPECT_EQ(camera.offset(), before);
    }
}

TEST_F(CanvasCameraTest, ObserversHearOnlyRealChanges)
{
    int changes = 0;
    const auto watch = camera.registrar().observe({ "scale", "offset" }, [&](auto, auto phase) {
        // Counting one phase alone keeps a single change from being counted twice.
        if (phase == ObservationRegistrar::Phase::DidSet)
            ++changes;
    });
    // These are the values a new camera already has, so setting them again must stay silent.
    camera.setScale(0.5);
    camera.setOffset({ 0, 0 });
    EXPECT_EQ(changes, 0);
    camera.setScale(0.75);
    EXPECT_EQ(changes, 1);
}

} // namespace

/*
 * Drives entity moves by hand: a manual clock supplies the engine's media time, and each render
 * passes that time to the root entity, which updates the device below it. A move is asked for with
 * animateTransform, starts at the next render and is then checked at chosen times against the
 * easing curve. Most tests therefore set a move, render once to start it, and only then advance
 * the clock. The curve itself is checked apart, without engine or clock.
 */
#include "platform/Clock.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTimingFunction.h"
#include "render/core/RenderEngineCore.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr float transformAnimationPi = std::numbers::pi_v<float>;

// Compares each component within an absolute tolerance, for values that went through float easing
// or matrix arithmetic. Places that must be hit exactly use EXPECT_EQ instead.
void transformAnimationExpectNear(Float3 actual, Float3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The engine's media time drives the moves, as a board render does.
class TransformAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderEngineCore::Environment environment;
        environment.clock = clock;
        // Without the loop, the fixture's own render() calls decide when a move sees the time.
        environment.startLoop = false;
        engine = std::make_unique<RenderEngineCore>(environment);
        root->addChild(device);
    }

    void render() { root->updateAnimations(engine->mediaTime()); }
    void advance(double seconds)
    {
        // The clock moves first, so the draw that follows already sees the new time.
        clock->advanceSeconds(seconds);
        render();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<RenderEngineCore> engine;
    Scene3DEntity::Pointer root = Scene3DEntity::make("OffscreenRoot-Board");
    Scene3DEntity::Pointer device = Scene3DEntity::make("device");
};

} // namespace

TEST(TimingCurve, FollowsTheCubicThroughItsControlPointsAndOvershoots)
{
    const Scene3DTimingFunction curve = Scene3DEntity::animateTransformTiming();
    EXPECT_EQ(curve.control1, (Float2 { 0.3f, 1.32f }));
    EXPECT_EQ(curve.control2, (Float2 { 0.5f, 1.0f }));
    // Points of the curve itself, by its parameter: time and value of the Bézier.
    const auto bezier = [](double a, double b, double s) {
        const double r = 1 - s;
        return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
    };
    for (double s = 0.05; s < 1; s += 0.05) {
        SCOPED_TRACE(s);
        EXPECT_NEAR(curve.value(bezier(0.3, 0.5, s)), bezier(1.32, 1.0, s), 1e-6);
    }
    EXPECT_NEAR(curve.value(0.25), 0.790996, 1e-5);
    EXPECT_NEAR(curve.value(0.5), 1.024342, 1e-5);
    EXPECT_GT(curve.value(0.75), 1.0);
    EXPECT_EQ(curve.value(0), 0);
    EXPECT_EQ(curve.value(1), 1);
    // Times outside 0 to 1 are held at the ends of the curve.
    EXPECT_EQ(curve.value(-0.5), 0);
    EXPECT_EQ(curve.value(2), 1);
    EXPECT_NEAR(Scene3DTimingFunction::linear().value(0.3), 0.3, 1e-6);
}

TEST_F(TransformAnimation, ShowsTheEasedTransformWhileRunningAndLandsOnTheTarget)
{
    device->setTransform({ { 0, 0, 0 }, Quatf::identity(), { 1, 1, 1 } });
    const Scene3DTransform target { { 1, 2, 0 }, Quatf::axisAngle({ 0, 1, 0 }, transformAnimationPi / 2), { 2, 2, 2 } };
    device->animateTransform(target, nullptr, 0.6);
    EXPECT_TRUE(device->isAnimatingTransform());
    // Nothing moves before the scene is drawn; the first draw starts the move.
    EXPECT_EQ(device->transform().translation, (Float3 {}));
    render();
    EXPECT_EQ(device->transform().translation, (Float3 {}));

    advance(0.3);
    // 0.3 s of 0.6 s is half the time, where the curve stands at about 1.024. The device is thus
    // past its target here, near (1.024, 2.049, 0) with scale 2.024.
    const float eased = float(Scene3DEntity::animateTransformTiming().value(0.5));
    transformAnimationExpectNear(device->transform().translation, { eased, 2 * eased, 0 });
    transformAnimationExpectNear(device->transform().scale, { 1 + eased, 1 + eased, 1 + eased });
    // A turn by an angle about y takes +z to (sin, 0, cos), so atan2 of x and z gives the angle
    // back. It must overshoot too: about 92.2 degrees for a target of 90.
    const Float3 forward = device->transform().rotation.act({ 0, 0, 1 });
    EXPECT_NEAR(std::atan2(forward.x, forward.z), eased * transformAnimationPi / 2, 1e-4f);

    // 0.61 s in all is just past the end. The target must then be stored as given, not as an
    // interpolated value close to it, hence the exact comparison.
    advance(0.31);
    EXPECT_EQ(device->transform(), target);
    EXPECT_FALSE(device->isAnimatingTransform());
    advance(1);
    EXPECT_EQ(device->transform(), target);
}

TEST_F(TransformAnimation, NewMoveReplacesTheRunningOneFromWhereItStands)
{
    device->animateTransform({ { 1, 0, 0 }, Quatf::identity(), { 1, 1, 1 } }, nullptr, 0.6);
    render();
    advance(0.15);
    const Float3 reached = device->transform().translation;
    // Had the first move not got anywhere, the checks below could not tell a start from here from
    // a start at the origin.
    ASSERT_GT(reached.x, 0.1f);

    device->animateTransform({ { 0, 1, 0 }, Quatf::identity(), { 1, 1, 1 } }, nullptr, 0.6);
    render();
    transformAnimationExpectNear(device->transform().translation, reached);
    advance(0.3);
    const float eased = float(Scene3DEntity::animateTransformTiming().value(0.5));
    // The new move eases from the reached place, not from the old target. With x reached at about
    // 0.791 and the curve at 1.024, x overshoots to about -0.019 while y stands at 1.024.
    transformAnimationExpectNear(device->transform().translation, reached + (Float3 { 0, 1, 0 } - reached) * eased);
    advance(0.31);
    EXPECT_EQ(device->transform().translation, (Float3 { 0, 1, 0 }));
}

TEST_F(TransformAnimation, PlacementStopsARunningMove)
{
    device->animateTransform({ { 1, 0, 0 }, Quatf::identity(), { 1, 1, 1 } }, nullptr, 0.6);
    render();
    advance(0.1);
    device->setTransform({ { 0, 0, 5 }, Quatf::identity(), { 1, 1, 1 } });
    EXPECT_FALSE(device->isAnimatingTransform());
    // The replaced move would have ended by now, 0.7 s after its start, so a leftover of it would
    // show.
    advance(0.6);
    EXPECT_EQ(device->transform().translation, (Float3 { 0, 0, 5 }));
}

TEST_F(TransformAnimation, TargetWithoutReferenceIsInWorldSpace)
{
    root->setTransform({ { 10, 0, 0 }, Quatf::identity(), { 2, 2, 2 } });
    device->animateTransform({ { 12, 4, 0 }, Quatf::identity(), { 2, 2, 2 } }, nullptr, 0.6);
    render();
    advance(0.6);
    // The world target is turned into the parent's space: (12 - 10) / 2 = 1 and 4 / 2 = 2, and
    // scale 2 / 2 = 1.
    transformAnimationExpectNear(device->transform().translation, { 1, 2, 0 });
    transformAnimationExpectNear(device->transform().scale, { 1, 1, 1 });
    transformAnimationExpectNear(device->worldMatrix().transformPoint({}), { 12, 4, 0 });

    // Relative to the parent, the target is the local transform as it stands.
    device->animateTransform({ { 3, 0, 0 }, Quatf::identity(), { 1, 1, 1 } }, root.get(), 0.6);
    render();
    advance(0.6);
    transformAnimationExpectNear(device->transform().translation, { 3, 0, 0 });
}

TEST_F(TransformAnimation, MoveOfNoLengthLandsAtTheNextDraw)
{
    // The clock is never advanced here: the one render both starts and ends the move.
    device->animateTransform({ { 0, 3, 0 }, Quatf::identity(), { 1, 1, 1 } }, nullptr, 0);
    render();
    EXPECT_EQ(device->transform().translation, (Float3 { 0, 3, 0 }));
    EXPECT_FALSE(device->isAnimatingTransform());
}

#include "model/devices/CalloutScreenQuarterTurns.h"
#include "model/devices/VXDuoConfiguration.h"
#include "model/devices/VXModelInstance.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr float pi = float(M_PI);

// A device whose screen plane is given, turned so that its screen shows `turns` quarter turns.
std::unique_ptr<VXModelInstance> deviceWith(Float2 size, bool flip, int turns)
{
    auto device = std::make_unique<VXModelInstance>("iPhone17ProMax");
    VXModelTransforms::OverlayPlaneConfig plane;
    plane.size = size;
    plane.flipHorizontal = flip;
    device->setDynamicOverlayConfig(plane);
    // A negative z turn shows as a positive quarter turn.
    device->setRotationEuler({ 0, 0, -turns * pi / 2 });
    return device;
}

VXCallout calloutAt(Float2 offset, VXScreenRole role = VXScreenRole::primary)
{
    VXCallout c;
    c.screenRole = role;
    c.positionOffset = offset;
    return c;
}

} // namespace

TEST(CalloutScreenQuarterTurns, FromDeviceRotation)
{
    struct Case {
        Float3 rotation;
        int turns;
        float unreduced;
    };
    const Case cases[] = {
        { { 0, 0, 0 }, 0, 0 },
        { { 0, 0, -pi / 2 }, 1, 1 },
        { { 0, 0, pi / 2 }, 3, -1 },
        { { 0, 0, -pi }, 2, 2 },
        { { 0, 0, -0.7f }, 0, 0 },
        { { 0, 0, -0.9f }, 1, 1 },
        { { pi / 2, 0, 0 }, 0, 0 }, // facing up: seen edge-on, no turn
        { { 0, pi / 3, -pi / 2 }, 1, 1 },
        { { NAN, 0, 0 }, 0, 0 },
    };
    for (const Case &k : cases) {
        const auto t = calloutScreenQuarterTurns(k.rotation);
        EXPECT_EQ(t.quarterTurns, k.turns) << k.rotation.x << "," << k.rotation.y << "," << k.rotation.z;
        EXPECT_EQ(std::fabs(t.unreducedTurns), std::fabs(k.unreduced));
    }
}

TEST(CalloutOffsets, StoredOffsetReadsTurnedAndMirrored)
{
    const Float2 size { 0.07f, 0.15f };
    const VXCallout callout = calloutAt({ 0.1f * size.x, 0.2f * size.y });
    struct Case {
        bool flip;
        int turns;
        Float2 expected;
    };
    const Case cases[] = { { false, 0, { -0.1f, 0.2f } }, { true, 0, { 0.1f, 0.2f } }, { false, 1, { -0.2f, -0.1f } },
        { true, 1, { -0.2f, 0.1f } }, { true, 2, { -0.1f, -0.2f } }, { true, 3, { 0.2f, -0.1f } } };
    for (const Case &k : cases) {
        const auto device = deviceWith(size, k.flip, k.turns);
        const Float2 n = device->normalizedCalloutOffset(callout);
        EXPECT_NEAR(n.x, k.expected.x, 1e-6) << k.flip << " " << k.turns;
        EXPECT_NEAR(n.y, k.expected.y, 1e-6) << k.flip << " " << k.turns;
    }
}

TEST(CalloutOffsets, ConversionRoundTripsForEveryTurnAndFlip)
{
    const Float2 size { 0.2f, 0.3f };
    const VXCallout callout = calloutAt({ 0.013f, -0.021f });
    for (bool flip : { false, true }) {
        for (int turns = 0; turns < 4; ++turns) {
            const auto device = deviceWith(size, flip, turns);
            const Float2 back = device->calloutOffset(device->normalizedCalloutOffset(callout), callout);
            EXPECT_NEAR(back.x, callout.positionOffset.x, 1e-7) << flip << " " << turns;
            EXPECT_NEAR(back.y, callout.positionOffset.y, 1e-7) << flip << " " << turns;
        }
    }
}

TEST(CalloutOffsets, DegeneratePlaneAndTinyOffsets)
{
    for (Float2 size : { Float2 { 0, 0.1f }, Float2 { 0.1f, 0 }, Float2 { -1, 1 } }) {
        const auto device = deviceWith(size, true, 0);
        EXPECT_EQ(device->normalizedCalloutOffset(calloutAt({ 0.5f, 0.5f })), (Float2 { 0, 0 }));
        EXPECT_EQ(device->calloutOffset({ 0.5f, 0.5f }, calloutAt({ 0, 0 })), (Float2 { 0, 0 }));
    }
    const auto device = deviceWith({ 0.1f, 0.1f }, true, 0);
    EXPECT_EQ(device->normalizedCalloutOffset(calloutAt({ 0.1f * 5e-7f, 0.02f })).x, 0.0f);
    EXPECT_NE(device->normalizedCalloutOffset(calloutAt({ 0.1f * 5e-6f, 0.02f })).x, 0.0f);
}

TEST(CalloutOffsets, FoldableScreensHaveTheirOwnPlanes)
{
    VXModelInstance duo("iPhoneDuo");
    const Float2 stored { 0.01f, 0.01f };
    const Float2 onCover = duo.normalizedCalloutOffset(calloutAt(stored, VXScreenRole::cover));
    const Float2 onInner = duo.normalizedCalloutOffset(calloutAt(stored, VXScreenRole::primary));
    EXPECT_NE(onCover, onInner);
    EXPECT_NEAR(onCover.x, 0.01f / VXDuoConfiguration::coverScreenPlane().size.x, 1e-6);
    EXPECT_NEAR(onInner.x, 0.01f / VXDuoConfiguration::innerScreenPlane().size.x, 1e-6);

    VXModelInstance phone("Pixel10Pro");
    EXPECT_EQ(phone.normalizedCalloutOffset(calloutAt(stored, VXScreenRole::cover)),
        phone.normalizedCalloutOffset(calloutAt(stored, VXScreenRole::primary)));
    EXPECT_EQ(phone.calloutPlaneConfig(VXScreenRole::cover).size, (Float2 { 0.06543f, 0.146f }));
}

/*
 * Checks conversions between Euler angles in radians and quaternions in both directions, with
 * expected values worked out by hand. The first test fixes the order in which the axes are
 * applied. The second covers reading angles back, including the pitch of a quarter turn, where
 * roll and yaw can no longer be told apart.
 */
#include "platform/SimdTypes.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
constexpr float halfPi = float(M_PI / 2);
// Sine and cosine of 45 degrees, the half angle a quaternion stores for a quarter turn.
constexpr float r = 0.70710678f;

void expectQuat(const Quatf &q, const Quatf &expected)
{
    EXPECT_NEAR(q.x, expected.x, 1e-6f);
    EXPECT_NEAR(q.y, expected.y, 1e-6f);
    EXPECT_NEAR(q.z, expected.z, 1e-6f);
    EXPECT_NEAR(q.w, expected.w, 1e-6f);
}
} // namespace

TEST(RotationMathTest, EulerAnglesBecomeZThenYThenXQuaternions)
{
    // Single-axis cases cannot show the order. The last one can: Y times X gives z = -0.5, while
    // the reverse product would give +0.5.
    const std::pair<Float3, Quatf> cases[] = {
        { { 0, 0, 0 }, { 0, 0, 0, 1 } },
        { { halfPi, 0, 0 }, { r, 0, 0, r } },
        { { 0, halfPi, 0 }, { 0, r, 0, r } },
        { { 0, 0, halfPi }, { 0, 0, r, r } },
        { { halfPi, halfPi, 0 }, { 0.5f, 0.5f, -0.5f, 0.5f } },
    };
    for (const auto &[euler, expected] : cases)
        expectQuat(Quatf::fromEulerRadians(euler.x, euler.y, euler.z), expected);
    // X is applied before Y: (0, 1, 0) ends at (1, 0, 0).
    const Float3 turned = Quatf::fromEulerRadians(halfPi, halfPi, 0).act({ 0, 1, 0 });
    EXPECT_NEAR(turned.x, 1, 1e-6f);
    EXPECT_NEAR(turned.y, 0, 1e-6f);
    EXPECT_NEAR(turned.z, 0, 1e-6f);
}

TEST(RotationMathTest, QuaternionsReadBackAsEulerAnglesAndFoldRollIntoYawAtTheLock)
{
    // Neither a zero quaternion nor one of length 2 may produce NaN; both read as no rotation.
    EXPECT_EQ((Quatf { 0, 0, 0, 0 }.eulerAngles()), (Float3 { 0, 0, 0 }));
    EXPECT_EQ((Quatf { 0, 0, 0, 2 }.eulerAngles()), (Float3 { 0, 0, 0 }));

    const Float3 up = Quatf::fromEulerRadians(0.3f, halfPi, 0.2f).eulerAngles();
    // At the lock roll reads as 0 and yaw takes it up: 0.2 - 0.3 = -0.1 looking up, 0.2 + 0.3 =
    // 0.5 looking down.
    EXPECT_EQ(up.x, 0);
    EXPECT_EQ(up.y, 1.5707963f);
    // The literal above is the float just below `halfPi`, so the exact comparisons tell the two
    // apart.
    EXPECT_NE(up.y, halfPi);
    EXPECT_NEAR(up.z, -0.1f, 1e-5f);
    const Float3 down = Quatf::fromEulerRadians(0.3f, -halfPi, 0.2f).eulerAngles();
    EXPECT_EQ(down.y, -1.5707963f);
    EXPECT_NEAR(down.z, 0.5f, 1e-5f);

    // Outside the lock a triple survives the round trip, and a quaternion and its
    // negation read the same.
    const Float3 triple { 0.4f, -0.7f, 2.9f };
    const Quatf q = Quatf::fromEulerRadians(triple.x, triple.y, triple.z);
    const Float3 back = q.eulerAngles();
    const Float3 negated = Quatf { -q.x, -q.y, -q.z, -q.w }.eulerAngles();
    for (const Float3 &read : { back, negated }) {
        EXPECT_NEAR(read.x, triple.x, 1e-5f);
        EXPECT_NEAR(read.y, triple.y, 1e-5f);
        EXPECT_NEAR(read.z, triple.z, 1e-5f);
    }
}

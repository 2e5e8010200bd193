/*
 * Checks how colours are read from and written as hex digits, and how quaternions are built from
 * Euler angles and turned back into them. The colour tests work in whole bytes, each component
 * being a byte divided by 255, and tie the text key to its numeric form. The quaternion tests fix
 * the order of the axes and compare within small tolerances, as the results pass through float
 * trigonometry.
 */
#include "platform/Color.h"
#include "platform/SimdTypes.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(ColorHex, ReadsAcceptedForms)
{
    struct Row {
        const char16_t *text;
        Color expected;
    };
    const Color orange { 1, 128 / 255.0, 0, 1 };
    // Short forms double each digit: F80 reads as FF8800, and a fourth digit is alpha, so F808
    // reads as FF880088.
    const Row rows[] = {
        { u"#ff8000", orange },
        { u"FF8000", orange },
        { u"0xff8000", orange },
        { u"  #FF8000\n", orange },
        { u"#F80", *Color::fromHex(u"#FF8800") },
        { u"#F808", *Color::fromHex(u"#FF880088") },
        { u"#12345678", { 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0 } },
    };
    for (const auto &row : rows) {
        const auto c = Color::fromHex(QStringView(row.text));
        ASSERT_TRUE(c.has_value()) << QString::fromUtf16(row.text).toStdString();
        EXPECT_EQ(*c, row.expected) << QString::fromUtf16(row.text).toStdString();
    }
}

TEST(ColorHex, RefusesMalformedText)
{
    // Only 3, 4, 6 or 8 digits after at most one prefix are accepted. "#+12345" has six characters
    // after the prefix, but a sign is not a digit, even though many number parsers take one.
    for (const char16_t *text : { u"", u"#", u"#12", u"#12345", u"#1234567", u"#123456789", u"#GG0000", u"##FF0000",
             u"0X#FF0000", u"FF 00 00", u"0x", u"#+12345" }) {
        EXPECT_FALSE(Color::fromHex(QStringView(text)).has_value()) << QString::fromUtf16(text).toStdString();
    }
}

TEST(ColorHex, WritesUpperCaseWithHalvesAwayFromZero)
{
    const Color c = *Color::fromHex(u"#12345678");
    EXPECT_EQ(c.hexString(true), QStringLiteral("#12345678"));
    EXPECT_EQ(c.hexString(false), QStringLiteral("#123456"));
    // 0.5 * 255 is 127.5, which rounds up to 128, or 80 in hex. Below, 0.6745 * 255 is about 172,
    // or AC.
    EXPECT_EQ(Color::rgba(0.5, 0.5, 0.5, 0.5).hexString(true), QStringLiteral("#80808080"));
    EXPECT_EQ(Color::rgba(1, 0.6745, 0).hexKey(), QStringLiteral("#FFAC00FF"));
    EXPECT_FALSE(Color::rgba(NAN, 0, 0).hexString(true).has_value());
}

// The key as one number names the colour the key's text names: equal exactly when the
// texts are, through rounding, extended range and components that are not numbers.
TEST(ColorHex, TheKeysBitsAreTheKeysDigits)
{
    // The two reds near 0.5 / 255 lie on either side of the rounding point: 0.501 becomes 1 and
    // 0.499 becomes 0.
    const Color colours[] = { Color::rgba(1, 0.6745, 0), Color::rgba(0.5, 0.5, 0.5, 0.5),
        Color::rgba(0.501 / 255, 0, 0), Color::rgba(0.499 / 255, 0, 0), Color::rgba(1.4, -0.2, 0.3, 2),
        Color::rgba(NAN, 0, 0), Color::clear(), Color::rgba(0, 0, INFINITY, 1), Color::white() };
    for (const Color &c : colours) {
        const QString key = c.hexKey();
        // Padding to eight digits matters for small reds: 0x010000FF would otherwise print only
        // seven.
        EXPECT_EQ(QStringLiteral("#%1").arg(c.hexKeyBits(), 8, 16, QLatin1Char('0')).toUpper(), key)
            << key.toStdString();
        for (const Color &other : colours)
            EXPECT_EQ(c.hexKeyBits() == other.hexKeyBits(), key == other.hexKey()) << key.toStdString();
    }
}

TEST(Quaternion, EulerFormulasRoundTripInPrincipalRange)
{
    // The middle angle stays within ±π/2 and the others within ±π, where a rotation has just one
    // set of angles to return.
    const float cases[][3] = { { 0, 0, 0 }, { 0.3f, -0.2f, 0.1f }, { -1.2f, 0.7f, 2.5f }, { 0.1f, 1.4f, -3.0f } };
    for (const auto &e : cases) {
        const Quatf q = Quatf::fromEulerRadians(e[0], e[1], e[2]);
        EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
        const Float3 back = q.eulerAngles();
        EXPECT_NEAR(back.x, e[0], 1e-4f);
        EXPECT_NEAR(back.y, e[1], 1e-4f);
        EXPECT_NEAR(back.z, e[2], 1e-4f);
    }
}

TEST(Quaternion, XActsFirstThenYThenZ)
{
    // x = 90° about X takes +Y to +Z; then 90° about Z leaves +Z alone.
    const Quatf q = Quatf::fromEulerRadians(float(M_PI / 2), 0, float(M_PI / 2));
    // Were Z applied first, +Y would go to -X, which the turn about X leaves alone.
    const Float3 v = q.act({ 0, 1, 0 });
    EXPECT_NEAR(v.x, 0, 1e-5f);
    EXPECT_NEAR(v.y, 0, 1e-5f);
    EXPECT_NEAR(v.z, 1, 1e-5f);
    // Composition matches Rz · Ry · Rx.
    const Quatf composed = Quatf::axisAngle({ 0, 0, 1 }, 0.4f) * Quatf::axisAngle({ 0, 1, 0 }, -0.3f)
        * Quatf::axisAngle({ 1, 0, 0 }, 0.2f);
    const Quatf direct = Quatf::fromEulerRadians(0.2f, -0.3f, 0.4f);
    // The absolute value is needed because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(composed.dot(direct)), 1.0f, 1e-5f);
}

TEST(Quaternion, GimbalLockAndZeroLength)
{
    // With y at 90°, x and z turn about the same line and cannot be told apart, so x is reported
    // as exactly 0.
    const Float3 up = Quatf::fromEulerRadians(0.5f, float(M_PI / 2), 0).eulerAngles();
    EXPECT_NEAR(up.y, float(M_PI / 2), 1e-3f);
    EXPECT_EQ(up.x, 0);
    // A zero quaternion has no direction to scale, so identity stands in for a division by zero.
    EXPECT_EQ((Quatf { 0, 0, 0, 0 }).normalized(), Quatf::identity());
}

/*
 * Checks the fixed device profiles behind the App Store preview, and the two decisions built on
 * them: whether an artboard fits a device, and which device a set of artboards selects at first.
 * The tests are table-driven and work on plain values, without scheduler or pipeline. Boards come
 * from makeBoard, so sizes are written in pixels and the profile code sees them after the
 * conversion to board units.
 */
#include "ExportTestSupport.h"
#include "canvas/export/VXPreviewDeviceProfile.h"

namespace {

TEST(PreviewDeviceProfileTest, TheThreeSpecsHoldTheirFixedValues)
{
    // The rows below are filled by position. Most fields are plain doubles, so two swapped numbers
    // would still compile; keep the order of the fields and the rows in step.
    struct Row {
        VXPreviewDeviceKind kind;
        const char *id;
        const char *name;
        const char *bezel;
        QSizeF base;
        // Given as x, y, width and height in fractions of the device. The iPad's 0.075 + 0.85
        // leaves the same 0.075 on the far side; the iPhone's 0.092 + 0.82 leaves 0.088 at the
        // bottom, slightly less than at the top.
        QRectF aperture;
        double corner;
        const char *preset;
        double bleed, yOffset, outer, inner, thickness;
        bool plateAbove;
        // The aspect equals base width over base height: 1290 / 2796 = 0.46137…, 2048 / 2732 =
        // 0.74963… and 2880 / 1800 = 1.6. A new base size needs a new aspect as well.
        double aspect, scale;
    };
    const Row rows[] = {
        { VXPreviewDeviceKind::iphone, "iphone_appstore_67", "iPhone for App Store", "Preview-iPhone", { 1290, 2796 },
            { 0.088, 0.092, 0.824, 0.82 }, 0.04, "app_store_iphone", 0.165, 0.04, 0.13, 0.095, 0.032, false,
            0.4613733905579399, 1.0 },
        { VXPreviewDeviceKind::ipad, "ipad_appstore_129", "iPad for App Store", "Preview-iPad", { 2048, 2732 },
            { 0.075, 0.075, 0.85, 0.85 }, 0.03, "app_store_ipad", 0.08, 0.02, 0.065, 0.045, 0.038, true,
            0.7496339677891655, 1.0 },
        { VXPreviewDeviceKind::mac, "mac_appstore", "Mac for App Store", "Preview-Mac", { 2880, 1800 },
            { 0.09, 0.12, 0.82, 0.76 }, 0.015, "app_store_mac", 0, 0, 0.022, 0.015, 0.034, true, 1.6, 0.9 },
    };
    for (const auto &r : rows) {
        const auto s = VXPreviewDeviceProfile::profile(r.kind);
        SCOPED_TRACE(r.id);
        EXPECT_EQ(s.id, r.id);
        EXPECT_EQ(s.displayName, r.name);
        EXPECT_EQ(s.bezelAssetName, r.bezel);
        // QSizeF and QRectF compare approximately in Qt, so these two checks allow for rounding
        // just as EXPECT_DOUBLE_EQ does for the plain numbers.
        EXPECT_EQ(s.basePixelSize, r.base);
        EXPECT_EQ(s.screenAperture, r.aperture);
        EXPECT_DOUBLE_EQ(s.cornerRadiusNormalized, r.corner);
        EXPECT_EQ(s.presetID, r.preset);
        EXPECT_DOUBLE_EQ(s.horizontalBleedFraction, r.bleed);
        EXPECT_DOUBLE_EQ(s.yOffsetFactor, r.yOffset);
        EXPECT_DOUBLE_EQ(s.outerBezelCornerNormalized, r.outer);
        EXPECT_DOUBLE_EQ(s.innerBezelCornerNormalized, r.inner);
        EXPECT_DOUBLE_EQ(s.bezelThicknessFraction, r.thickness);
        EXPECT_EQ(s.plateAboveOverlay, r.plateAbove);
        EXPECT_DOUBLE_EQ(s.outerBezelAspect, r.aspect);
        EXPECT_DOUBLE_EQ(s.outerBezelScale, r.scale);
        // A second lookup must give an equal profile with an equal hash; otherwise a profile could
        // not serve as a hash key or be compared to detect a change.
        EXPECT_EQ(s, VXPreviewDeviceProfile::profile(r.kind));
        EXPECT_EQ(qHash(s), qHash(VXPreviewDeviceProfile::profile(r.kind)));
        // Raw value and kind must convert both ways without loss.
        EXPECT_EQ(previewDeviceKind(rawValue(r.kind)), r.kind);
    }
    EXPECT_NE(VXPreviewDeviceProfile::profile(VXPreviewDeviceKind::iphone),
        VXPreviewDeviceProfile::profile(VXPreviewDeviceKind::ipad));
    // Text that is no raw value gives an empty result instead of falling back to some default
    // kind.
    EXPECT_FALSE(previewDeviceKind("iPhone"));
    EXPECT_FALSE(previewDeviceKind(""));
}

// Aspect is compared with a tolerance and in both orientations: 1320 / 2868 = 0.4603 still passes
// for the iPhone's 0.4614, while the iPad's 0.7496 does not. A preset can make a board fit
// whatever its shape, and it need not equal the profile's own preset: "app_store_iPad_pro" matches
// the iPad although its case and ending differ. A zero side overrides even a matching preset.
TEST(PreviewDeviceProfileTest, AnArtboardFitsByAspectPresetFamilyOrExactSize)
{
    struct Case {
        const char *what;
        QSize pixels;
        std::optional<QString> preset;
        VXPreviewDeviceKind kind;
        bool fits;
    };
    const Case cases[] = {
        { "iPhone aspect", { 1320, 2868 }, std::nullopt, VXPreviewDeviceKind::iphone, true },
        { "iPhone other orientation", { 2868, 1320 }, std::nullopt, VXPreviewDeviceKind::iphone, true },
        { "iPad on the iPhone", { 2048, 2732 }, std::nullopt, VXPreviewDeviceKind::iphone, false },
        { "iPad landscape", { 2732, 2048 }, std::nullopt, VXPreviewDeviceKind::ipad, true },
        { "any size, ipad family", { 500, 500 }, QString("app_store_iPad_pro"), VXPreviewDeviceKind::ipad, true },
        { "mac preset, resized", { 500, 500 }, QString("app_store_mac"), VXPreviewDeviceKind::mac, true },
        { "zero width with preset", { 0, 500 }, QString("app_store_mac"), VXPreviewDeviceKind::mac, false },
        { "square, no preset", { 500, 500 }, std::nullopt, VXPreviewDeviceKind::mac, false },
    };
    // The board is a temporary that lives until the end of the whole expression, long enough for
    // fits() to use the reference. The text after << names the failing row.
    for (const auto &c : cases)
        EXPECT_EQ(VXPreviewDeviceProfile::profile(c.kind).fits(*makeBoard("A", c.pixels, c.preset)), c.fits) << c.what;
}

// The iPad or the Mac is chosen when the boards point to that device alone. A mix of the two, an
// empty list and iPhone boards all give the iPhone.
TEST(PreviewDeviceProfileTest, TheDefaultKindIsTheOnlyKindWithScreenshots)
{
    const auto ipad = makeBoard("iPad", { 2048, 2732 });
    const auto mac = makeBoard("Mac", { 2880, 1800 });
    const auto phone = makeBoard("Phone", { 1290, 2796 });
    EXPECT_EQ(VXPreviewDeviceProfile::defaultDeviceKind({ ipad }), VXPreviewDeviceKind::ipad);
    EXPECT_EQ(VXPreviewDeviceProfile::defaultDeviceKind({ mac }), VXPreviewDeviceKind::mac);
    EXPECT_EQ(VXPreviewDeviceProfile::defaultDeviceKind({ ipad, mac }), VXPreviewDeviceKind::iphone);
    EXPECT_EQ(VXPreviewDeviceProfile::defaultDeviceKind({}), VXPreviewDeviceKind::iphone);
    EXPECT_EQ(VXPreviewDeviceProfile::defaultDeviceKind({ phone }), VXPreviewDeviceKind::iphone);
}

} // namespace

#include "platform/UserDefaults.h"
#include "ui/StudioChrome.h"
#include "ui/TipStore.h"

#include <gtest/gtest.h>

using namespace StudioChrome;

TEST(StudioChromeTest, HandleColorsFollowSchemeActiveThenHovered)
{
    const auto rgb = [](int r, int g, int b) { return QColor::fromRgb(r, g, b); };
    struct Case {
        ColorScheme scheme;
        bool active;
        bool hovered;
        HandleColors expected;
    };
    const Case cases[] = {
        { ColorScheme::dark, true, false, { rgb(227, 229, 232), rgb(37, 39, 43), rgb(245, 246, 247) } },
        { ColorScheme::dark, true, true, { rgb(227, 229, 232), rgb(37, 39, 43), rgb(245, 246, 247) } },
        { ColorScheme::light, true, true, { rgb(59, 61, 65), Qt::white, rgb(48, 50, 54) } },
        // Hovered but not active: the hover fill, not the active one.
        { ColorScheme::dark, false, true, { rgb(66, 68, 72), rgb(243, 244, 245), rgb(112, 115, 121) } },
        { ColorScheme::dark, false, false, { rgb(48, 50, 54), rgb(243, 244, 245), rgb(112, 115, 121) } },
        { ColorScheme::light, false, true, { rgb(236, 237, 239), rgb(52, 54, 58), rgb(183, 186, 191) } },
        { ColorScheme::light, false, false, { rgb(247, 247, 247), rgb(52, 54, 58), rgb(183, 186, 191) } },
    };
    for (const auto &c : cases) {
        const auto colors = handleColors(c.scheme, c.active, c.hovered);
        EXPECT_EQ(colors, c.expected) << int(c.scheme) << c.active << c.hovered;
    }
}

TEST(StudioChromeTest, FixedColoursAndSurfaces)
{
    EXPECT_EQ(warmInkColor(), QColor::fromRgb(46, 42, 33));
    EXPECT_EQ(lightChromeColor(), QColor::fromRgb(236, 236, 236));
    EXPECT_EQ(primaryInkColor(ColorScheme::dark), QColor::fromRgb(243, 244, 245));
    EXPECT_EQ(secondaryInkColor(ColorScheme::light), QColor::fromRgb(129, 133, 140));
    EXPECT_EQ(surfaceColor(ColorScheme::light, true), QColor(Qt::white));
    EXPECT_EQ(surfaceColor(ColorScheme::light, false), QColor(Qt::white));
    EXPECT_EQ(surfaceColor(ColorScheme::dark, true), QColor::fromRgb(36, 36, 36));
    EXPECT_EQ(chromeBackgroundFill(ColorScheme::dark, false), QColor::fromRgb(28, 28, 28));
    EXPECT_EQ(chromeBackgroundFill(ColorScheme::light, true), lightChromeColor());
    EXPECT_FALSE(chromeBackgroundFill(ColorScheme::light, false));
    EXPECT_NEAR(workspaceBorderColor(ColorScheme::dark, true).alphaF(), 0.5f, 0.002f);
    EXPECT_EQ(columnEdgeHairlineColor(ColorScheme::light).alpha(), 25);
}

TEST(TipStoreTest, AClosedTipStaysClosedUntilAPendingResetAtLaunch)
{
    UserDefaults defaults("tip-store-tests");
    TipStore tips(defaults);
    tips.reset();
    tips.invalidate("export.formats");
    EXPECT_TRUE(tips.isInvalidated("export.formats"));
    EXPECT_FALSE(tips.isInvalidated("device.screens"));

    // Without the flag a launch leaves the store alone.
    TipStore(defaults).applyPendingReset();
    EXPECT_TRUE(tips.isInvalidated("export.formats"));

    defaults.setValue(TipStore::pendingResetKey, true);
    TipStore(defaults).applyPendingReset();
    EXPECT_FALSE(tips.isInvalidated("export.formats"));
    EXPECT_FALSE(defaults.contains(TipStore::pendingResetKey));
}

/*
 * Checks the studio's layout arithmetic and availability rules as plain functions of numbers and
 * flags, without creating a window. Column widths, accepted inspector widths and card margins come
 * first, then which actions are available in which state, and last where a floating panel opens
 * for a given control. Most tests are tables in which neighbouring rows differ in a single input,
 * so a failing row points to the rule that changed.
 */
#include "app/studio/StudioColumnLayout.h"
#include "app/studio/StudioPanelPlacement.h"
#include "app/studio/StudioPresentationState.h"

#include <gtest/gtest.h>

using namespace StudioColumnLayout;

TEST(StudioColumnLayoutTest, SideColumnsKeepTheirRangesAndTheCanvasTakesTheRest)
{
    struct Case {
        int window;
        bool navigator;
        bool inspector;
        int navigatorWidth;
        int inspectorWidth;
        Widths expected;
    };
    // The canvas gets the window less the side columns: 1400 - 280 - 400 = 720. A hidden column
    // counts as 0 whatever width is passed for it. In the dragged rows 200 becomes 280 and 520
    // becomes 460, leaving 660. In the last row 600 - 680 would be -80, so the canvas is 0 while
    // the side columns keep their widths.
    const Case cases[] = {
        { 1400, true, true, 280, 400, { 280, 720, 400 } },
        { 1400, false, true, 280, 400, { 0, 1000, 400 } },
        { 1400, true, false, 280, 400, { 280, 1120, 0 } },
        { 1400, false, false, 280, 400, { 0, 1400, 0 } },
        // Dragged past the ranges: the navigator stops at 280…400, the inspector at 400…460.
        { 1400, true, true, 200, 520, { 280, 660, 460 } },
        { 1400, true, true, 450, 300, { 400, 600, 400 } },
        // Narrower than both side columns: the canvas shrinks to nothing, never below.
        { 600, true, true, 280, 400, { 280, 0, 400 } },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(columnWidths(c.window, c.navigator, c.inspector, c.navigatorWidth, c.inspectorWidth), c.expected)
            << c.window << ' ' << c.navigator << ' ' << c.inspector;
    }
}

TEST(StudioColumnLayoutTest, TheLocalizationsPaneIdealHeightHasAFloor)
{
    // The ideal is 24 % of the height but at least 144: 500 gives 120 and is raised, 1000 gives
    // 240, and 600 gives exactly 144.
    EXPECT_EQ(localizationsPaneIdealHeight(500), 144);
    EXPECT_EQ(localizationsPaneIdealHeight(1000), 240);
    EXPECT_EQ(localizationsPaneIdealHeight(600), 144);
}

TEST(StudioColumnLayoutTest, InspectorWidthReportsAreAdoptedOnlyInsideTheColumnsRange)
{
    struct Case {
        bool visible;
        double reported;
        double current;
        // Empty means that the report is ignored and the current width stays.
        std::optional<double> adopted;
    };
    // A report slightly outside 400…460 is pulled to the edge, as 399.5 to 400 and 460.7 to 460,
    // while one two points outside is refused. Inside the range the value is kept unrounded, as in
    // 400.6.
    const Case cases[] = {
        { true, 430, 400, 430 },
        { true, 399.5, 430, 400 },
        { true, 460.7, 430, 460 },
        { true, 398, 430, std::nullopt },
        { true, 462, 430, std::nullopt },
        // Jitter of half a point or less is never adopted.
        { true, 400.4, 400, std::nullopt },
        { true, 400.6, 400, 400.6 },
        { false, 430, 400, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(adoptedInspectorWidth(c.visible, c.reported, c.current), c.adopted) << c.reported << ' ' << c.current;
}

TEST(StudioColumnLayoutTest, TheFramedCardKeepsChromeTowardsHiddenColumnsOnly)
{
    // QMargins runs left, top, right, bottom. The second argument stands for the navigator on the
    // left and the third for the inspector on the right; each adds 8 on its side when false.
    // Without the frame there are no margins.
    EXPECT_EQ(workspaceSurfaceInsets(true, true, true), QMargins(0, 8, 0, 0));
    EXPECT_EQ(workspaceSurfaceInsets(true, false, true), QMargins(8, 8, 0, 0));
    EXPECT_EQ(workspaceSurfaceInsets(true, true, false), QMargins(0, 8, 8, 0));
    EXPECT_EQ(workspaceSurfaceInsets(false, false, false), QMargins());
}

TEST(StudioPresentationStateTest, ToolbarAndMenuAvailabilityFollowsWhatIsUp)
{
    struct Case {
        const char *name;
        StudioPresentationState state;
        bool ready;
        bool canAdd;
        bool canUpload;
        bool publishesDocument;
    };
    // Starts from the default state and applies one change, so each row differs from "idle" by a
    // single flag.
    const auto with = [](auto change) {
        StudioPresentationState state;
        change(state);
        return state;
    };
    // The rows fall into two kinds. Something shown over the studio blocks adding, previewing and
    // saving but leaves upload and the document available; the chooser and the localization panel
    // withdraw those too.
    const Case cases[] = {
        { "idle", {}, true, true, true, true },
        { "loading", with([](auto &s) { s.isLoading = true; }), false, false, true, true },
        { "render overlay", with([](auto &s) { s.showRenderPhaseOverlay = true; }), false, false, true, true },
        { "onboarding", with([](auto &s) { s.showOnboarding = true; }), false, false, true, true },
        { "preview", with([](auto &s) { s.showingPreview = true; }), false, false, true, true },
        { "export sheet", with([](auto &s) { s.hasExportDestination = true; }), false, false, true, true },
        { "chooser", with([](auto &s) { s.showingArtboardChooser = true; }), false, false, false, false },
        { "localizations", with([](auto &s) { s.showingLocalizationPanel = true; }), false, false, false, false },
        // An add in flight only blocks the next add.
        { "adding", with([](auto &s) { s.isAddingArtboard = true; }), true, false, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state.isReadyForPresentation(), c.ready);
        // Previewing and saving share the expected value of readiness, so the table has one column
        // for both.
        EXPECT_EQ(c.state.canPreviewOrSave(), c.ready);
        EXPECT_EQ(c.state.canAddArtboard(), c.canAdd);
        EXPECT_EQ(c.state.canUpload(), c.canUpload);
        EXPECT_EQ(c.state.publishesDocument(), c.publishesDocument);
    }
}

TEST(StudioPresentationStateTest, TheInspectorToggleSaysWhatItWillDo)
{
    // The argument is whether the inspector is visible now, and the text names the opposite
    // action.
    EXPECT_EQ(StudioPresentationState::inspectorToggleTip(true), "Hide the inspector");
    EXPECT_EQ(StudioPresentationState::inspectorToggleTip(false), "Show the inspector");
    EXPECT_EQ(StudioPresentationState::inspectorToggleAccessibleName(true), "Hide Inspector");
    EXPECT_EQ(StudioPresentationState::inspectorToggleAccessibleName(false), "Show Inspector");
}

TEST(StudioPanelPlacementTest, APanelOpensTowardsTheRoomyHalfAndStaysInsideTheEdges)
{
    // The arguments after the anchor are the overlay's origin in the window, its size, the safe
    // top and the card's width.
    const QSizeF overlay(1000, 800);
    // A control near the top: below it, centred on it, with a hole 5 points around it.
    const auto below = StudioPanelPlacement::compute(QRectF(500, 100, 28, 28), {}, overlay, 0, 400);
    EXPECT_TRUE(below.opensBelow);
    // The panel starts 14 below the control: 100 + 28 + 14 = 142. Its height may reach to 12 above
    // the overlay's bottom.
    EXPECT_DOUBLE_EQ(below.topY, 142);
    EXPECT_DOUBLE_EQ(below.maxHeight, 800 - 142 - 12);
    // The control's centre is 500 + 14 = 514, and half of the 400 wide card lies to its left.
    EXPECT_DOUBLE_EQ(below.x, 514 - 200);
    EXPECT_EQ(below.hole, QRectF(495, 95, 38, 38));

    // Exactly at half height opens above; the room is measured to the safe top.
    const auto above = StudioPanelPlacement::compute(QRectF(10, 390, 20, 20), {}, overlay, 50, 400);
    // The control's centre is 390 + 10 = 400, half of 800, and that tie goes to opening above.
    EXPECT_FALSE(above.opensBelow);
    // The bottom edge is measured from the overlay's top and lies 14 above the control: 390 - 14 =
    // 376.
    EXPECT_DOUBLE_EQ(above.bottomY, 376);
    EXPECT_DOUBLE_EQ(above.maxHeight, 376 - 50 - 12);
    // Centring would give 20 - 200 = -180, so the card is held at the margin of 12.
    EXPECT_DOUBLE_EQ(above.x, 12);

    // No anchor, or one outside the overlay: centred, 28 above the bottom, opening up.
    for (const auto &frame : { std::optional<QRectF>(), std::optional(QRectF(2000, 2000, 10, 10)) }) {
        const auto none = StudioPanelPlacement::compute(frame, {}, overlay, 0, 400);
        EXPECT_FALSE(none.opensBelow);
        EXPECT_FALSE(none.hole);
        // 800 - 28 = 772, and the card is centred at (1000 - 400) / 2 = 300. With no control to
        // show, there is no hole either.
        EXPECT_DOUBLE_EQ(none.bottomY, 772);
        EXPECT_DOUBLE_EQ(none.x, 300);
    }

    // Little room still gives 160; a card wider than the window starts at 12.
    const auto cramped = StudioPanelPlacement::compute(QRectF(100, 60, 20, 20), {}, QSizeF(300, 200), 0, 440);
    // The panel would start at 60 + 20 + 14 = 94, leaving 200 - 94 - 12 = 94. The minimum wins,
    // even though the card then runs past the bottom.
    EXPECT_DOUBLE_EQ(cramped.maxHeight, 160);
    EXPECT_DOUBLE_EQ(cramped.x, 12);
    // The anchor is converted from window coordinates into the overlay's.
    const auto shifted = StudioPanelPlacement::compute(QRectF(600, 140, 28, 28), QPointF(100, 40), overlay, 0, 400);
    // (600, 140) less the origin (100, 40) is (500, 100), the control of the first case.
    EXPECT_EQ(shifted.hole, below.hole);
}

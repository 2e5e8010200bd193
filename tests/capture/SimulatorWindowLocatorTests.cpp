/*
 * Checks how one window is picked from a host's window list and where a panel is placed beside it.
 * The raw list is first narrowed to candidates, which are then scored against a device name and a
 * State, and the best one is chosen. The State is handed from one choose call to the next and
 * carries the last window, the progress towards a retarget and a one-shot flag, so the order of
 * calls within a test matters.
 */
#include "FakeHostApplications.h"
#include "capture/SimulatorWindowLocator.h"

#include <gtest/gtest.h>

namespace {

HostApplications::Window simWindow(qint64 number, QRectF frame, std::optional<QString> title = std::nullopt)
{
    HostApplications::Window w = FakeHostApplications::window(42, frame);
    w.windowNumber = number;
    w.title = title;
    return w;
}

} // namespace

TEST(SimulatorWindowLocator, ScoringOrderTitleAndContinuity)
{
    FakeHostApplications hosts;
    hosts.running = { FakeHostApplications::simulatorApp(42) };
    // The fillers belong to process 7, not 42, and keep places 1 to 4 occupied between the two
    // simulator windows.
    std::vector<HostApplications::Window> list(6, HostApplications::Window { 0, 7, QString("Finder"), {}, {}, 99 });
    list[0] = simWindow(10, { 0, 0, 400, 800 });
    list[5] = simWindow(15, { 0, 0, 400, 800 });
    list.push_back({ 3, 42, QString("Simulator"), {}, { 0, 0, 400, 800 }, 16 }); // not an ordinary window
    const auto candidates = SimulatorWindowLocator::candidates(list, hosts);
    ASSERT_EQ(candidates.size(), 2u);
    // The index is the place in the full list, not among the candidates: the second candidate
    // reports 5, not 1.
    EXPECT_EQ(candidates[1].index, 5);

    SimulatorWindowLocator::State state;
    // Equal frames and no titles leave the list order to decide, 600 points against 550. The
    // choice does not set lastChosenWindowNumber, or window 10 would score 500 more on the next
    // line.
    EXPECT_EQ(SimulatorWindowLocator::choose(candidates, "iPhone 16", false, state)->window.windowNumber, 10);
    EXPECT_DOUBLE_EQ(SimulatorWindowLocator::score(candidates[0], "iPhone 16", state), 300 + 300);
    // The last window gets 500 points, so 1050 beats the 600 of the earlier one and the choice
    // does not jump between equal windows.
    state.lastChosenWindowNumber = 15;
    EXPECT_DOUBLE_EQ(SimulatorWindowLocator::score(candidates[1], "iPhone 16", state), 300 + 250 + 500);
    EXPECT_EQ(SimulatorWindowLocator::choose(candidates, "iPhone 16", false, state)->window.windowNumber, 15);

    auto titled = candidates;
    titled[1].window.title = "IPHONE 16 – iOS 18.0";
    state.lastChosenWindowNumber.reset();
    // The title matches in part and without regard to case, and its 1000 points outweigh the 500
    // for continuity.
    EXPECT_DOUBLE_EQ(SimulatorWindowLocator::score(titled[1], "iPhone 16", state), 300 + 250 + 1000);
    // An empty device name earns no title points, although an empty string is contained in any
    // title.
    EXPECT_DOUBLE_EQ(SimulatorWindowLocator::score(titled[1], "", state), 300 + 250);
}

TEST(SimulatorWindowLocator, FrontmostRetargetsOnTheThirdStablePass)
{
    std::vector<SimulatorWindowLocator::Candidate> candidates {
        { 0, simWindow(1, { 0, 0, 200, 300 }) }, // small: skipped for the frontmost rule
        { 1, simWindow(2, { 0, 0, 400, 800 }) },
        { 2, simWindow(3, { 0, 0, 400, 800 }, QString("iPhone 16")) },
    };
    EXPECT_EQ(SimulatorWindowLocator::frontmostCandidateWindowNumber(candidates), 2);
    SimulatorWindowLocator::State state;
    // The title wins the scoring until the frontmost window has been stable for three passes.
    EXPECT_EQ(SimulatorWindowLocator::choose(candidates, "iPhone 16", true, state)->window.windowNumber, 3);
    // The same State must be passed again, since it carries the progress towards the third pass.
    EXPECT_EQ(SimulatorWindowLocator::choose(candidates, "iPhone 16", true, state)->window.windowNumber, 3);
    EXPECT_EQ(SimulatorWindowLocator::choose(candidates, "iPhone 16", true, state)->window.windowNumber, 2);
    // Starting afresh drops that progress, so the flag alone has to bring about the choice below.
    state = {};
    state.shouldForceRetargetOnNextPass = true;
    // Window 2 wins on the first pass with the frontmost argument false, against the titled window
    // 3.
    EXPECT_EQ(SimulatorWindowLocator::choose(candidates, "iPhone 16", false, state)->window.windowNumber, 2);
    // The flag serves one pass: choose clears it.
    EXPECT_FALSE(state.shouldForceRetargetOnNextPass);
}

TEST(SimulatorWindowLocator, DockingGeometry)
{
    // The vertical axis is flipped: 1080 - 50 - 800 = 230.
    EXPECT_EQ(SimulatorWindowLocator::screenRect({ 100, 50, 400, 800 }, 1080), QRectF(100, 230, 400, 800));
    // The gap is 20: 600 - 280 - 20 = 300 on the left, 100 + 400 + 20 = 520 on the right. Centring
    // gives 100 + (800 - 400) / 2 = 300. In the last case the centred 900 would run past the
    // bottom, so it is held at 1050 - 400 = 650.
    const QRectF visible(0, 0, 1920, 1050);
    // Left of the simulator, centred.
    EXPECT_EQ(SimulatorWindowLocator::panelOrigin({ 600, 100, 400, 800 }, { 280, 400 }, visible), QPointF(300, 300));
    // No room on the left: to the right.
    EXPECT_EQ(SimulatorWindowLocator::panelOrigin({ 100, 100, 400, 800 }, { 280, 400 }, visible), QPointF(520, 300));
    // Kept on the screen.
    EXPECT_EQ(SimulatorWindowLocator::panelOrigin({ 1700, 900, 200, 400 }, { 280, 400 }, visible), QPointF(1400, 650));
}

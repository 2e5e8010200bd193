/*
 * Drives the panel's simulator overrides (status bar, location, content size and appearance)
 * against a fake simctl. A choice made on the panel becomes a command, the scheduler lets it
 * finish, and the fake's record of calls gives the arguments to compare. The other tests cover the
 * messages left by failures and how a state read back from the simulator is merged with the user's
 * own choice.
 */
#include "FakeSimulator.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

namespace {

class CaptureOverridesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        // Overrides don't touch the canvas, so the model getter returns null and only the Xcode
        // path is filled in below.
        panel = ModifiedCaptureWidgetContentView::make({ "SIM-1", "iPhone", true },
            { scheduler,
                std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) }),
                [] { return nullptr; }, [](std::function<void()> work) { work(); } });
        panel->xcodeURLCached = fake.xcodePath();
    }
    void TearDown() override { qunsetenv("APP_SANDBOX_CONTAINER_ID"); }
    // Arguments of the latest direct call, or an empty list if there was none, since back() on an
    // empty container is undefined. An action with several steps shows only its last one here.
    QStringList lastArgs() const { return fake.directCalls().empty() ? QStringList() : fake.directCalls().back().argv; }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    FakeSimulator fake;
    std::shared_ptr<ModifiedCaptureWidgetContentView> panel;
};

} // namespace

TEST_F(CaptureOverridesTest, PresetsBuildTheirCommandLines)
{
    fake.installDirect({ FakeSimulator::rule({ "**" }) });
    struct Case {
        std::function<void()> choose;
        QStringList args;
    };
    // Whole lists are compared, so the order of the arguments counts too. A preset sends only the
    // values it needs: low_battery sets cellular bars and an operator, marketing sets Wi-Fi bars
    // and no operator, and none becomes a clear instead of an override.
    const std::vector<Case> cases = {
        { [&] { panel->chooseStatusBarPreset("low_battery"); },
            { "status_bar", "SIM-1", "override", "--time", "9:41", "--dataNetwork", "lte", "--cellularMode", "active",
                "--cellularBars", "4", "--operatorName", "Carrier", "--batteryState", "discharging", "--batteryLevel",
                "20" } },
        { [&] { panel->chooseStatusBarPreset("marketing"); },
            { "status_bar", "SIM-1", "override", "--time", "9:41", "--dataNetwork", "wifi", "--wifiMode", "active",
                "--wifiBars", "3", "--batteryState", "charged", "--batteryLevel", "100" } },
        { [&] { panel->chooseStatusBarPreset("none"); }, { "status_bar", "SIM-1", "clear" } },
        { [&] { panel->chooseLocationPreset("tokyo"); }, { "location", "SIM-1", "set", "35.6764,139.65" } },
        { [&] { panel->chooseLocationPreset("sf"); }, { "location", "SIM-1", "set", "37.7749,-122.4194" } },
        { [&] { panel->commitContentSize(0); }, { "ui", "SIM-1", "content_size", "extra-small" } },
        { [&] { panel->chooseAppearance(SimulatorCommands::UIAppearance::dark); },
            { "ui", "SIM-1", "appearance", "dark" } },
    };
    for (const Case &c : cases) {
        c.choose();
        // Lets the command finish and its result reach the panel; before that, lastArgs could
        // still show the previous case's call.
        scheduler->runPending();
        EXPECT_EQ(lastArgs(), c.args);
        EXPECT_FALSE(panel->overrideErrorMessage);
    }
    // The index counts sizes from the smallest up: 0 is the extra-small sent above, 1 is small,
    // and 3 is the large that counts as the default.
    EXPECT_EQ(ModifiedCaptureWidgetContentView::contentSizeLabel(0), "Extra Small");
    EXPECT_EQ(ModifiedCaptureWidgetContentView::contentSizeLabel(3), "Large (Default)");
}

TEST_F(CaptureOverridesTest, FailuresLeaveTheirFirstLine)
{
    QJsonObject slow = FakeSimulator::rule({ "ui", "*", "appearance", "*" });
    // Longer than the panel gives a command, so the call ends in a timeout and not in a result.
    slow["delayMs"] = 10000;
    fake.installDirect({ slow, FakeSimulator::rule({ "status_bar", "*", "clear" }, 2, "", "\n  bad status\nmore"),
        FakeSimulator::rule({ "**" }) });
    panel->chooseAppearance(SimulatorCommands::UIAppearance::dark);
    scheduler->runPending();
    EXPECT_EQ(panel->overrideErrorMessage, "UI appearance failed: Setting UI appearance timed out.");
    // A failure does not undo the choice: dark stays selected although the simulator never
    // confirmed it.
    EXPECT_EQ(panel->selectedAppearance, SimulatorCommands::UIAppearance::dark);

    // Leaves out the delayed rule, so that clearing the status bar is the one step of the reset
    // that fails.
    fake.installDirect({ FakeSimulator::rule({ "status_bar", "*", "clear" }, 2, "", "\n  bad status\nmore"),
        FakeSimulator::rule({ "**" }) });
    panel->resetSimulatorOverrides();
    scheduler->runPending();
    // The message stays on one line and leaves out the tool's own output, "bad status" and "more".
    EXPECT_EQ(panel->overrideErrorMessage, "Reset failed: Clearing status bar overrides failed (Code: 2).");
    // The later steps still ran.
    EXPECT_EQ(lastArgs(), (QStringList { "location", "SIM-1", "clear" }));

    // Blanks count as no device, although the string isn't empty. The choice is refused at once,
    // with no scheduler run.
    panel->attachment.simulatorUDID = "   ";
    panel->chooseLocationPreset("london");
    EXPECT_EQ(panel->overrideErrorMessage, "No active simulator attached.");
}

TEST_F(CaptureOverridesTest, ReadBackKeepsAPresetTheUserSet)
{
    // The read-back tells only whether a status bar override is active, not which one. A preset
    // the user picked is therefore kept, and an active override shows as Custom only when the
    // selection was none.
    panel->selectedStatusBarPresetID = "charging";
    panel->applyReadBackState(
        { SimulatorCommands::UIAppearance::dark, SimulatorCommands::UIContentSize::small, true, QString("iOS 18.0") });
    EXPECT_EQ(panel->selectedStatusBarPresetID, "charging");
    EXPECT_EQ(panel->contentSizeIndex, 1);
    EXPECT_EQ(panel->simulatorOSLabel, "iOS 18.0");
    panel->selectedStatusBarPresetID = "none";
    panel->applyReadBackState({ std::nullopt, std::nullopt, true, std::nullopt });
    EXPECT_EQ(panel->statusBarLabel(), "Custom");
    // Once the simulator reports no override, the label falls back from Custom to None.
    panel->applyReadBackState({ std::nullopt, std::nullopt, false, std::nullopt });
    EXPECT_EQ(panel->statusBarLabel(), "None");
}

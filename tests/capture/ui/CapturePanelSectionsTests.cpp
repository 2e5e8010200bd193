#include "../../canvas/editing/EditingSupport.h"
#include "../FakeSimulator.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "capture/SecurityManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using Content = ModifiedCaptureWidgetContentView;
using Tint = Content::Tint;

class CapturePanelSectionsTest : public EditingTest
{
protected:
    std::shared_ptr<Content> makeContent(CaptureWidgetAttachment attachment, bool withDocument = true)
    {
        auto commands
            = std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) });
        return Content::make(std::move(attachment),
            { scheduler, commands,
                [this, withDocument] { return withDocument ? vm : std::shared_ptr<VXCanvasViewModel>(); },
                [](std::function<void()> work) { work(); } });
    }
    FakeSimulator fake;
};

} // namespace

TEST_F(CapturePanelSectionsTest, TheStatusLineNamesWhatThePanelWaitsFor)
{
    struct Case {
        bool attached;
        bool document;
        QString status;
        bool shows;
        QString text;
        Tint color;
        Tint dot;
    };
    const Case cases[] = {
        { true, false, "Attached to iPhone 16", true, "Select a Glimmet window target…", Tint::accent, Tint::orange },
        { false, false, "Searching for iPhone 16", true, "Select a Glimmet window target…", Tint::accent, Tint::grey },
        { false, true, "Searching for iPhone 16", true, "Activate a Glimmet window to connect...", Tint::blue,
            Tint::grey },
        { false, true, "Connection lost - will retry", true, "Connection lost - retrying...", Tint::blue, Tint::grey },
        { false, true, "Unable to find iPhone 16", true, "Unable to find simulator", Tint::blue, Tint::grey },
        { false, true, "Auto-attachment disabled", true, "Auto-attachment disabled", Tint::blue, Tint::grey },
        { false, true, "Temporary connection issue (3)", true, "Temporary connection issue (3)", Tint::blue,
            Tint::grey },
        // The tests are case-sensitive.
        { false, true, "searching", true, "searching", Tint::blue, Tint::grey },
        { false, true, "", true, "", Tint::blue, Tint::grey },
        { true, true, "Attached to iPhone 16", false, "Attached to iPhone 16", Tint::blue, Tint::green },
    };
    for (const Case &c : cases) {
        auto content = makeContent({ "SIM-1", "iPhone 16", c.attached, c.status }, c.document);
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(content->showsConnectionStatus(), c.shows);
        EXPECT_EQ(content->connectionStatusText(), c.text);
        EXPECT_EQ(content->connectionStatusColor(), c.color);
        EXPECT_EQ(content->headerStatusColor(), c.dot);
    }
}

TEST(CapturePanelHeader, SharedNamesGainTheirRuntime)
{
    const std::vector<CaptureWidgetAttachment> sorted {
        { "A", "iPhone 16" },
        { "B", "iPhone 16" },
        { "C", "iPhone 16" },
        { "D", "iPad Air" },
    };
    const std::vector<SimulatorInfo> found {
        { "A", "iPhone 16", "com.apple.CoreSimulator.SimRuntime.iOS-18-0" },
        { "B", "iPhone 16", "com.apple.CoreSimulator.SimRuntime.iOS-17-5" },
        // C's runtime has no name; D's name is its own.
        { "C", "iPhone 16", "com.apple.CoreSimulator.SimRuntime.iOS" },
        { "D", "iPad Air", "com.apple.CoreSimulator.SimRuntime.iOS-18-0" },
    };
    EXPECT_EQ(Content::headerDevices(sorted, found),
        (std::vector<Content::HeaderDevice> { { "A", "iPhone 16 (iOS 18.0)" }, { "B", "iPhone 16 (iOS 17.5)" },
            { "C", "iPhone 16" }, { "D", "iPad Air" } }));
    // A simulator the start-up has not found keeps its bare name.
    EXPECT_EQ(Content::headerDevices(sorted, {})[0].name, "iPhone 16");
    EXPECT_TRUE(Content::headerDevices({}, found).empty());
}

TEST_F(CapturePanelSectionsTest, TheArtboardRowWarnsWhenTheDeviceDoesNotFit)
{
    auto iphone = shot("app_store_iphone", 1);
    auto ipad = shot("app_store_ipad", 2);
    auto header = shot("app_store_header", 3);
    install({ iphone, ipad, header });
    struct Case {
        QString simulator;
        std::optional<QUuid> target;
        bool warns;
    };
    const Case cases[] = {
        { "iPhone 16 Pro", ipad->id(), true },
        { "iPhone 16 Pro", header->id(), true },
        { "iPhone 16 Pro", iphone->id(), false },
        { "iPhone 16 Pro", std::nullopt, false },
        { "iPhone 16 Pro", QUuid::createUuid(), false },
        { "iPad Pro 13-inch", ipad->id(), false },
        { "My Device", ipad->id(), false },
        // "iphone" with "duo" is its own family.
        { "IPHONE Duo", iphone->id(), true },
    };
    for (const Case &c : cases) {
        auto content = makeContent({ "SIM-1", c.simulator, true });
        content->targetChoice
            = c.target ? Content::TargetChoice::existing(*c.target) : Content::TargetChoice::makeNew();
        SCOPED_TRACE(c.simulator.toStdString());
        const auto message = content->deviceMismatchMessage();
        EXPECT_EQ(message.has_value(), c.warns);
        if (message) {
            EXPECT_TRUE(message->startsWith(c.simulator + " doesn't match this artboard ("));
            EXPECT_TRUE(message->endsWith("). Screenshots may appear cropped or stretched."));
        }
    }
    auto content = makeContent({ "SIM-1", "iPhone 16", true });
    content->targetChoice = Content::TargetChoice::existing(header->id());
    EXPECT_EQ(content->deviceMismatchMessage(),
        "iPhone 16 doesn't match this artboard (Header). Screenshots may appear cropped or stretched.");
    // Without a document there is no artboard row to warn in.
    auto away = makeContent({ "SIM-1", "iPhone 16", true }, false);
    away->targetChoice = Content::TargetChoice::existing(ipad->id());
    EXPECT_EQ(away->deviceMismatchMessage(), std::nullopt);
}

TEST_F(CapturePanelSectionsTest, TheCaptureButtonFollowsItsPhase)
{
    auto content = makeContent({ "SIM-1", "iPhone 16", true });
    EXPECT_EQ(content->capturePhase(), Content::CapturePhase::ready);
    EXPECT_EQ(content->captureAccessibilityLabel(), "Capture screenshot");
    EXPECT_EQ(content->captureTipText(), "Capture target: iPhone 16, attached=true");
    content->showCaptureSuccess = true;
    content->captureButtonDisabled = true;
    EXPECT_EQ(content->capturePhase(), Content::CapturePhase::added);
    EXPECT_EQ(content->captureAccessibilityLabel(), "Screenshot captured successfully");
    content->isCapturing = true;
    EXPECT_EQ(content->capturePhase(), Content::CapturePhase::capturing);
    EXPECT_EQ(content->captureAccessibilityLabel(), "Capturing screenshot");

    auto detached = makeContent({ "SIM-1", "iPhone 16", false });
    EXPECT_EQ(detached->capturePhase(), Content::CapturePhase::unavailable);
    EXPECT_EQ(detached->captureAccessibilityLabel(), "Capture screenshot");
    EXPECT_EQ(detached->captureTipText(), "Capture target: iPhone 16, attached=false");
    EXPECT_EQ(detached->captureErrorText(), "Glimmet couldn't capture the screenshot.");
    detached->captureErrorMessage = "No booted simulator.";
    EXPECT_EQ(detached->captureErrorText(), "No booted simulator.");
}

TEST(CapturePanelHeight, FollowsTheContentBetween160And640)
{
    for (const auto &[content, height] :
        std::vector<std::pair<double, int>> { { 0, 160 }, { 159.2, 160 }, { 300.2, 301 }, { 640, 640 }, { 900, 640 } })
        EXPECT_EQ(Content::fittedContentHeight(content), height) << content;
}

TEST_F(CapturePanelSectionsTest, TheFirstAppListChoosesAnAppAndLoadsItsLanguages)
{
    auto content = makeContent({ "SIM-1", "iPhone 16", true });
    content->xcodeURLCached = fake.xcodePath();
    content->developerURLCached = fake.developerFolder();
    using Listing = CommandResult<std::pair<std::vector<AppInfo>, QString>>;
    content->isLoadingApps = true;
    content->applyInstalledAppsResult(
        Listing(std::pair { std::vector<AppInfo> { { "app.one" }, { "app.two" } }, QString("2 apps") }));
    EXPECT_FALSE(content->isLoadingApps);
    ASSERT_TRUE(content->selectedApp);
    EXPECT_EQ(content->selectedApp->id, "app.one");
    // The language load ran against the stand-in, which knows no such app.
    ASSERT_EQ(content->installedApps.size(), 2u);
    EXPECT_TRUE(content->installedApps[0].isLoadingLocalizations);
    scheduler->runPending();
    EXPECT_FALSE(content->installedApps[0].isLoadingLocalizations);
    EXPECT_TRUE(content->installedApps[0].localizationError);
    EXPECT_FALSE(content->installedApps[1].localizationError);

    // The chosen app stays chosen when it is gone from a new list; a failure keeps the list.
    content->applyInstalledAppsResult(Listing(std::pair { std::vector<AppInfo> { { "app.two" } }, QString() }));
    EXPECT_EQ(content->selectedApp->id, "app.one");
    content->isLoadingApps = true;
    content->applyInstalledAppsResult(Listing(CommandError::general("listapps failed")));
    EXPECT_FALSE(content->isLoadingApps);
    ASSERT_EQ(content->installedApps.size(), 1u);
    EXPECT_EQ(content->installedApps[0].id, "app.two");
}

TEST_F(CapturePanelSectionsTest, ChoosingALanguageRelaunchesTheAppInIt)
{
    fake.installDirect({ FakeSimulator::rule({ "**" }, 0) });
    auto content = makeContent({ "SIM-1", "iPhone 16", true });
    content->xcodeURLCached = fake.xcodePath();
    content->selectedApp = AppInfo { "com.a" };
    content->selectedApp->localizations = QStringList { "de" };
    content->chooseLocalization(std::nullopt);
    EXPECT_TRUE(fake.directCalls().empty());
    content->chooseLocalization("de");
    EXPECT_EQ(content->selectedLocalization, "de");
    ASSERT_FALSE(fake.directCalls().empty());
    EXPECT_EQ(fake.directCalls().back().argv,
        (QStringList { "launch", "SIM-1", "com.a", "-AppleLanguages", "(de)", "-AppleLocale", "de_DE" }));
}

TEST_F(CapturePanelSectionsTest, TheTargetFollowsTheCanvasSelection)
{
    auto first = shot("app_store_iphone", 1);
    auto second = shot("app_store_iphone", 2);
    auto ipad = shot("app_store_ipad", 3);
    install({ first, second, ipad });
    auto content = makeContent({ "SIM-1", "iPhone 16", true });
    content->handleAppear();
    const auto select = [&](std::initializer_list<QUuid> ids) { vm->assignSelection(selecting(ids)); };
    using Target = Content::TargetChoice;

    select({ first->id() });
    EXPECT_EQ(content->targetChoice, Target::existing(first->id()));
    // Several or none selected: the target stays.
    select({ first->id(), second->id() });
    select({});
    EXPECT_EQ(content->targetChoice, Target::existing(first->id()));
    // An artboard for another device: the next capture makes a new artboard.
    select({ ipad->id() });
    EXPECT_EQ(content->targetChoice, Target::makeNew());

    // A hand-picked target survives the next single selection; the one after follows.
    content->targetChoice = Target::existing(second->id());
    content->userHasManuallyChangedTarget = true;
    select({ first->id() });
    EXPECT_EQ(content->targetChoice, Target::existing(second->id()));
    EXPECT_FALSE(content->userHasManuallyChangedTarget);
    select({ second->id() });
    select({ first->id() });
    EXPECT_EQ(content->targetChoice, Target::existing(first->id()));

    // The selection a finished capture makes does not retarget.
    content->suppressAutoTargetSyncForNextSelection = true;
    select({ second->id() });
    EXPECT_EQ(content->targetChoice, Target::existing(first->id()));
    EXPECT_FALSE(content->suppressAutoTargetSyncForNextSelection);

    // The panel's arrow keys set the target and clear the hand-pick.
    content->userHasManuallyChangedTarget = true;
    NotificationCenter::defaultCenter().post(
        "captureWidgetNavigationPerformed", nullptr, { { "object", QVariant::fromValue(ipad->id()) } });
    EXPECT_EQ(content->targetChoice, Target::existing(ipad->id()));
    EXPECT_FALSE(content->userHasManuallyChangedTarget);
}

// The simulator's state is read back once the grants are resolved and whenever the panel
// attaches; showing the panel again with both grants in hand reads nothing.
TEST_F(CapturePanelSectionsTest, TheSimulatorIsReadBackAfterResolvingAndOnAttaching)
{
    qputenv("APP_SANDBOX_CONTAINER_ID", "test");
    fake.installDirect({ FakeSimulator::rule({ "**" }, 0) });
    QDir().mkpath(fake.developerFolder());
    SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
    SecurityManager::shared().saveBookmark(fake.developerFolder(), SecurityManager::developerFolderBookmarkKey);
    const auto appearanceReads = [&] {
        int reads = 0;
        for (const auto &call : fake.directCalls())
            reads += call.argv == QStringList { "ui", "SIM-1", "appearance" };
        return reads;
    };

    auto content = makeContent({ "SIM-1", "iPhone 16", true, "Attached to iPhone 16" });
    content->handleAppear();
    scheduler->runPending();
    EXPECT_EQ(appearanceReads(), 1);
    content->handleAppear();
    scheduler->runPending();
    EXPECT_EQ(appearanceReads(), 1) << "a second appearance has both grants";
    content->setAttachment({ "SIM-1", "iPhone 16", false, "Connection lost - will retry" });
    content->setAttachment({ "SIM-1", "iPhone 16", true, "Attached to iPhone 16" });
    scheduler->runPending();
    EXPECT_EQ(appearanceReads(), 2);

    UserDefaults::standard().remove(SecurityManager::xcodeBookmarkKey);
    UserDefaults::standard().remove(SecurityManager::developerFolderBookmarkKey);
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
}

TEST_F(CapturePanelSectionsTest, ThePostConnectHintWaitsThreeSecondsAfterTheLastChange)
{
    install({ shot("app_store_iphone", 1) });
    auto content = makeContent({ "SIM-1", "iPhone 16", true, "Attached to iPhone 16" });
    content->handleAppear();
    scheduler->advance(Clock::fromSeconds(2.9));
    EXPECT_FALSE(content->showPostConnectHint);
    scheduler->advance(Clock::fromSeconds(0.2));
    EXPECT_TRUE(content->showPostConnectHint);
    EXPECT_EQ(content->lastConnectedDeviceLabel, "iPhone 16");

    // Detaching drops the flag at once; attaching again starts the wait again, and a new
    // status text 2 s into it pushes it to 3 s after that text.
    content->setAttachment({ "SIM-1", "iPhone 16", false, "Connection lost - will retry" });
    EXPECT_FALSE(content->showPostConnectHint);
    EXPECT_FALSE(content->lastConnectedDeviceLabel);
    content->setAttachment({ "SIM-1", "iPhone 16", true, "Attached to iPhone 16" });
    scheduler->advance(Clock::fromSeconds(2));
    content->setAttachment({ "SIM-1", "iPhone 16", true, "Attached again" });
    scheduler->advance(Clock::fromSeconds(2));
    EXPECT_FALSE(content->showPostConnectHint);
    scheduler->advance(Clock::fromSeconds(1.1));
    EXPECT_TRUE(content->showPostConnectHint);
}

TEST_F(CapturePanelSectionsTest, ADocumentBecomingActiveRebuildsThePanelWithinATenthOfASecond)
{
    auto board = shot("app_store_iphone", 1);
    install({ board });
    vm->assignSelection(selecting({ board->id() }));
    bool hasDocument = false;
    Subject<bool> willChange;
    auto commands
        = std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) });
    auto content = Content::make({ "SIM-1", "iPhone 16", true },
        { scheduler, commands, [this, &hasDocument] { return hasDocument ? vm : std::shared_ptr<VXCanvasViewModel>(); },
            [](std::function<void()> work) { work(); }, &willChange });
    content->handleAppear();
    const QUuid first = content->refreshID;

    // The signal fires before the registry changes; the check 0.1 s later sees the document.
    willChange.send(true);
    hasDocument = true;
    scheduler->advance(Clock::fromSeconds(0.05));
    EXPECT_EQ(content->refreshID, first);
    scheduler->advance(Clock::fromSeconds(0.06));
    EXPECT_NE(content->refreshID, first);
    EXPECT_EQ(content->targetChoice, Content::TargetChoice::existing(board->id()));

    // Another signal with nothing changed renews nothing.
    const QUuid second = content->refreshID;
    willChange.send(true);
    willChange.send(true);
    scheduler->advance(Clock::fromSeconds(0.2));
    EXPECT_EQ(content->refreshID, second);

    // Without any signal the 2 s check finds the document gone.
    hasDocument = false;
    scheduler->advance(Clock::fromSeconds(2.1));
    EXPECT_NE(content->refreshID, second);
}

/*
 * Checks when the first-start sheet is due, what Continue and Quit store and trigger, and what the
 * sheet says. Controllers made by the fixture share one settings store, so a second one in the
 * same test stands for the next start of the app and sees what the first recorded. Delayed work
 * runs only when a test moves the manual scheduler, which lets the tests look at the state before
 * and after it. The window tests press the real buttons or read the visible labels.
 */
#include "app/welcome/OnboardingController.h"
#include "app/welcome/OnboardingWindow.h"
#include "capture/AutoStartupManager.h"
#include "capture/SimulatorCommands.h"
#include "platform/ManualScheduler.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "tests/support/ScopedServices.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class OnboardingTest : public ::testing::Test
{
protected:
    // Clears the keys that decide whether the sheet is due, so that values left in the store by
    // another test can't. The migration test calls this again for each of its cases.
    void SetUp() override
    {
        for (const QString &key :
            { OnboardingController::seenVersionKey, OnboardingController::seenV1Key, OnboardingController::seenV2Key })
            defaults.remove(key);
    }

    // A terminate request only raises the counter here, so a test can go through Quit and carry
    // on.
    OnboardingController makeController()
    {
        return OnboardingController(defaults, scheduler, [this] { ++terminations; });
    }
    // The sheet over a shown document window, presented through its own controller.
    QPointer<OnboardingWindow> presentSheet()
    {
        documentWindow.show();
        // Kept in the fixture so that a test can still reach the sheet's controller after
        // presenting it.
        sheetController = std::make_shared<OnboardingController>(defaults, scheduler, [this] { ++terminations; });
        // The pointer turns null if the window is deleted, so a test can ask about the sheet after
        // it closed.
        QPointer<OnboardingWindow> sheet = new OnboardingWindow(sheetController, &documentWindow);
        sheet->present();
        return sheet;
    }

    UserDefaults defaults { u"onboarding-tests"_s };
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    int terminations = 0;
    QStringList events;
    QWidget documentWindow;
    std::shared_ptr<OnboardingController> sheetController;
    // Declared last, so it is destroyed before the event list its recorder appends to. The
    // recorder also fails a test whose event carries properties.
    ScopedServices<PlatformServices> analytics { [this](PlatformServices &services) {
        services.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
            EXPECT_TRUE(properties.isEmpty());
            events.append(event);
        };
    } };
};

TEST_F(OnboardingTest, MigrationOfEarlierFlags)
{
    // An empty optional leaves the key out of the store, which is not the same as storing 0 or
    // false.
    struct Case {
        const char *name;
        std::optional<int> seen;
        std::optional<bool> v2;
        std::optional<bool> v1;
        int seenAfter;
        bool shown;
    };
    // A stored version other than 0 wins; otherwise a true v2 flag gives 2, then a true v1 flag
    // gives 1, else 0. The sheet is due below 2. In "v2False" the false flag doesn't count, so v1
    // gives 1 and the sheet shows; in "explicitZero" the 0 counts as unset and v2 gives 2.
    const Case cases[] = {
        { "fresh", std::nullopt, std::nullopt, std::nullopt, 0, true },
        { "completedV2", std::nullopt, true, std::nullopt, 2, false },
        { "completedV1", std::nullopt, std::nullopt, true, 1, true },
        { "bothEarlierFlags", std::nullopt, true, true, 2, false },
        { "v2False", std::nullopt, false, true, 1, true },
        // A seen version other than 0 is left alone.
        { "alreadyOne", 1, true, std::nullopt, 1, true },
        { "alreadyTwo", 2, std::nullopt, std::nullopt, 2, false },
        { "explicitZero", 0, true, std::nullopt, 2, false },
    };
    for (const Case &c : cases) {
        // All cases run in one test, so without this the keys of one case would leak into the
        // next.
        SetUp();
        if (c.seen)
            defaults.setValue(OnboardingController::seenVersionKey, *c.seen);
        if (c.v2)
            defaults.setValue(OnboardingController::seenV2Key, *c.v2);
        if (c.v1)
            defaults.setValue(OnboardingController::seenV1Key, *c.v1);
        auto controller = makeController();
        EXPECT_EQ(controller.needsOnboarding(), c.shown) << c.name;
        EXPECT_EQ(controller.seenOnboardingVersion(), c.seenAfter) << c.name;
        // The earlier keys stay in place.
        EXPECT_EQ(defaults.contains(OnboardingController::seenV2Key), c.v2.has_value()) << c.name;
    }
}

TEST_F(OnboardingTest, ContinueRecordsTheVersionAndClosesTheSheet)
{
    auto controller = makeController();
    std::vector<bool> presented;
    // Records each change in order: the list must hold one opening and one closing, with no
    // repeated notice.
    controller.onPresentedChanged = [&](bool value) { presented.push_back(value); };
    ASSERT_TRUE(controller.needsOnboarding());
    controller.setPresented(true);
    controller.continuePressed();
    EXPECT_EQ(events, QStringList { u"onboarding_agree_continue"_s });
    EXPECT_EQ(defaults.value(OnboardingController::seenVersionKey).toInt(), 2);
    EXPECT_EQ(presented, (std::vector<bool> { true, false }));
    EXPECT_FALSE(makeController().needsOnboarding());
    // A second is well past the delay Quit uses, so a terminate request queued by Continue would
    // have shown up.
    scheduler->advance(Clock::fromSeconds(1));
    EXPECT_EQ(terminations, 0);
}

// A start-up question (an unfinished publish) waits for the first-start sheet: it is asked
// after "Continue" closed the sheet, never over it, and at once once the sheet is behind.
TEST_F(OnboardingTest, StartUpWorkWaitsUntilTheOnboardingIsPassed)
{
    int asked = 0;
    OnboardingController::whenPassed(defaults, [&] { ++asked; });
    // Running the scheduler before Continue shows that the work is held back by the missing
    // version, not just queued for later.
    scheduler->runPending();
    EXPECT_EQ(asked, 0);
    auto controller = makeController();
    controller.setPresented(true);
    controller.continuePressed();
    // Continue only queues the waiting work; the scheduler's next run calls it, when the sheet has
    // already been told to close.
    EXPECT_EQ(asked, 0) << "not before the sheet is gone";
    scheduler->runPending();
    EXPECT_EQ(asked, 1);
    // A second Continue finds no work waiting, so the count stays at 1.
    makeController().continuePressed();
    scheduler->runPending();
    EXPECT_EQ(asked, 1) << "asked once";
    // With the version stored, the callback runs inside this call and needs no turn of the
    // scheduler.
    OnboardingController::whenPassed(defaults, [&] { ++asked; });
    EXPECT_EQ(asked, 2);
}

TEST_F(OnboardingTest, QuitClosesFirstThenAsksToTerminateStoringNothing)
{
    auto controller = makeController();
    bool open = false;
    // Runs on opening and on closing, and both must come before any terminate request.
    controller.onPresentedChanged = [&](bool value) {
        open = value;
        EXPECT_EQ(terminations, 0) << "the sheet closes before the terminate request";
    };
    controller.setPresented(true);
    controller.quitPressed();
    EXPECT_FALSE(open);
    // The request is due after more than 0.04 and at most 0.05 seconds: the first step must not
    // reach it, the second must.
    scheduler->advance(Clock::fromSeconds(0.04));
    EXPECT_EQ(terminations, 0);
    scheduler->advance(Clock::fromSeconds(0.01));
    EXPECT_EQ(terminations, 1);
    // Quit is no agreement: with no version stored and no event sent, the next start asks again.
    EXPECT_FALSE(defaults.contains(OnboardingController::seenVersionKey));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(makeController().needsOnboarding());
}

TEST_F(OnboardingTest, ResetShowsTheOnboardingAgain)
{
    // Both keys are set because clearing the version alone would not be enough: the v2 flag would
    // migrate to 2 again and keep the sheet away.
    defaults.setValue(OnboardingController::seenVersionKey, 2);
    defaults.setValue(OnboardingController::seenV2Key, true);
    OnboardingController::reset(defaults);
    EXPECT_TRUE(makeController().needsOnboarding());
}

TEST_F(OnboardingTest, TheSheetIgnoresEscapeAndContinuesOnReturn)
{
    QPointer<OnboardingWindow> sheet = presentSheet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &escape);
    EXPECT_TRUE(sheet->isVisible());
    // Asks the window to close as its title bar would; the sheet has to refuse that as well.
    sheet->close();
    EXPECT_TRUE(sheet->isVisible()) << "only its own buttons close it";

    // Return presses the default button, which is "Continue".
    auto *proceed = sheet->findChild<QPushButton *>(u"onboarding.continueButton"_s);
    ASSERT_NE(proceed, nullptr);
    EXPECT_TRUE(proceed->isDefault());
    // An auto-default button takes over Return while it has the focus, so Quit must not be one.
    EXPECT_FALSE(sheet->findChild<QPushButton *>(u"onboarding.quitButton"_s)->autoDefault());
    proceed->click();
    // The sheet may be deleted or merely hidden by now, so the null check has to come first.
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_EQ(defaults.value(OnboardingController::seenVersionKey).toInt(), 2);
    EXPECT_EQ(events, QStringList { u"onboarding_agree_continue"_s });
}

TEST_F(OnboardingTest, TheAgreementLinksBothPagesOnlyWhenBothAddressesParse)
{
    const QUrl eula(u"https://glimmet.example/legal/eula"_s);
    const QUrl privacy(u"https://glimmet.example/legal/privacy"_s);
    const auto linked = OnboardingWindow::agreement(eula, privacy);
    EXPECT_TRUE(linked.hasLinks);
    EXPECT_TRUE(linked.text.contains(u"href=\"https://glimmet.example/legal/eula\">EULA</a>"_s));
    EXPECT_TRUE(linked.text.contains(u"href=\"https://glimmet.example/legal/privacy\">Privacy Policy</a>"_s));
    // With one address missing neither page is linked, and the sentence stays readable as plain
    // text.
    const auto plain = OnboardingWindow::agreement(eula, std::nullopt);
    EXPECT_FALSE(plain.hasLinks);
    EXPECT_EQ(plain.text, u"By clicking \"Continue\", I agree to the EULA and Privacy Policy"_s);
}

TEST(OnboardingWindow, FeatureRowsInOrder)
{
    // Titles, icons and their order must not depend on whether the system can capture; only the
    // texts for a capable system are checked below.
    for (const bool capable : { true, false }) {
        SCOPED_TRACE(capable);
        const auto items = OnboardingWindow::featureItems(capable);
        EXPECT_EQ(items[0].title, u"Capture"_s);
        EXPECT_EQ(items[0].iconName, u"camera.viewfinder"_s);
        EXPECT_EQ(items[1].title, u"Design & Translate"_s);
        EXPECT_EQ(items[1].iconName, u"paintbrush.pointed.fill"_s);
        EXPECT_EQ(items[2].title, u"Automate"_s);
        EXPECT_EQ(items[2].iconName, u"bolt.fill"_s);
    }
    EXPECT_EQ(OnboardingWindow::titleText(true), u"From Simulator to App Store"_s);
    EXPECT_TRUE(OnboardingWindow::featureItems(true)[0].description.startsWith(u"Capture directly from Xcode"_s));
}

// On a system without Xcode's tools nothing the sheet says promises a capture from a
// simulator, and it still says how screenshots come in.
TEST_F(OnboardingTest, TheSheetPromisesNoSimulatorCaptureOnASystemThatCannotCapture)
{
    // The tool path leads nowhere, so capture is impossible even on a machine that has Xcode. This
    // has to precede the sheet, whose texts depend on it.
    AutoStartupManager::shared().configure({ nullptr,
        std::make_shared<SimulatorCommands>(
            SimulatorCommands::Environment { SimctlInvoker(u"/nonexistent/xcrun"_s) }) });
    // The manager is shared by the whole process; the guard resets it even when a failed ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([] { AutoStartupManager::shared().configure({}); });
    ASSERT_FALSE(AutoStartupManager::shared().canCapture());
    QPointer<OnboardingWindow> sheet = presentSheet();
    ASSERT_TRUE(sheet->isVisible());
    QStringList shown;
    for (const QLabel *label : sheet->findChildren<QLabel *>()) {
        if (label->isVisible())
            shown << label->text();
    }
    // The separator keeps the end of one label and the start of the next from forming a phrase
    // searched for below.
    const QString all = shown.join(u" | "_s);
    for (const char *promise : { "Simulator", "Xcode", "Capture directly" })
        EXPECT_FALSE(all.contains(QLatin1String(promise))) << promise << ": " << all.toStdString();
    for (const char *truth : { "From Screenshots to App Store", "Link a fastlane folder", "drag your screenshots" })
        EXPECT_TRUE(all.contains(QLatin1String(truth))) << truth << ": " << all.toStdString();
    // The sheet refuses close(), so its presentation is ended through the controller.
    sheetController->setPresented(false);
}

} // namespace

/*
 * Presses the panel's capture button against a fake simctl and follows the image from the
 * screenshot file into an artboard of the canvas model. Two records are kept apart, files saved
 * and captures announced, so a test can tell a screenshot that was only written from one that also
 * landed. Commands run inline while the scheduler is driven by hand, but the image reaches the
 * artboard's device later and has to be waited for. The capture services are process-wide and are
 * swapped for each test.
 */
#include "../canvas/editing/EditingSupport.h"
#include "FakeSimulator.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/writes/ArtboardWrites.h"
#include "capture/CaptureServices.h"
#include "capture/DidTakeScreenshot.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "model/templates/VXTemplateCatalog.h"

#include <QDir>
#include <QImage>

namespace {

class CaptureFlowTest : public EditingTest
{
protected:
    void SetUp() override
    {
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        fake.addDevice("SIM-1");
        // This rule makes the fake leave a real 1179 × 2556 PNG behind, so that the steps after
        // the screenshot have an image to load.
        QJsonObject png = FakeSimulator::rule({ "io", "*", "screenshot", "*" });
        png["png"] = QJsonObject { { "arg", -1 }, { "width", 1179 }, { "height", 2556 }, { "color", "#2266aa" } };
        // Enumerate exits with code 1, and the captures below succeed all the same, so a
        // screenshot does not depend on it.
        fake.installDirect({ FakeSimulator::rule({ "io", "*", "enumerate" }, 1), png });
        // install returns the services that were in place, and TearDown puts them back. The second
        // entry, the template loader, stays empty, so a new artboard has nothing to wait for
        // unless a test installs a loader.
        previous = CaptureServices::install(
            { [this](const std::optional<QString> &name, const std::optional<QString> &language) {
                 posted.emplace_back(name, language);
             },
                {} });
        screenshotsObserver = DidTakeScreenshot::observe([this](const DidTakeScreenshot &n) { saved << n.path; });
        // The model is passed as a function that reads vm at each call, so the panel is not tied
        // to the model that was there during setup.
        panel = ModifiedCaptureWidgetContentView::make({ "SIM-1", "iPhone 16", true },
            { scheduler,
                std::make_shared<SimulatorCommands>(
                    SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()), screenshots.path() }),
                [this] { return vm; }, [](std::function<void()> work) { work(); } });
        // Stands in for the user's folder grants. Without the Xcode path a capture request is
        // refused, as AFailedScreenshotChangesNothing shows.
        panel->xcodeURLCached = fake.xcodePath();
        panel->developerURLCached = fake.developerFolder();
    }
    void TearDown() override
    {
        CaptureServices::install(previous);
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }
    // One press of the capture button, until the image is on the target's screen.
    void capture()
    {
        // The request only starts the capture, and runPending carries it to its end. A false
        // isCapturing is no proof of success: it also holds after a refusal or a failed
        // screenshot, so the tests look at the artboards or messages too.
        panel->handleCaptureRequest();
        scheduler->runPending();
        EXPECT_FALSE(panel->isCapturing);
    }
    // Looks the artboard up afresh on each try, and takes a missing board or one without a device
    // as not ready yet, so front() is never called on an empty list.
    bool imagePlaced(const QUuid &artboardID)
    {
        return settle([&] {
            const auto board = vm->artboard(artboardID);
            return board && !board->models().empty() && board->models().front()->screenImageURL().has_value();
        });
    }

    FakeSimulator fake;
    QTemporaryDir screenshots;
    CaptureServices previous;
    // Artboard title and language label of each capture that landed, in order. It stays empty when
    // the screenshot fails or its target is gone.
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> posted;
    // Paths of the screenshot files written. A path can be here with no entry in posted, when the
    // file was saved but found no artboard.
    QStringList saved;
    Cancellable screenshotsObserver;
    std::shared_ptr<ModifiedCaptureWidgetContentView> panel;
};

} // namespace

TEST_F(CaptureFlowTest, EachCaptureMakesTheNextArtboardToTheRight)
{
    capture();
    ASSERT_EQ(vm->artboards().size(), 1u);
    const auto first = vm->artboards()[0];
    EXPECT_EQ(first->name(), "Capture 1");
    // The image arrives after capture() has returned. This has to be an ASSERT, as the next line
    // reads the first device and its URL without checking.
    ASSERT_TRUE(imagePlaced(first->id()));
    EXPECT_EQ(QImage(first->models().front()->screenImageURL()->toLocalFile()).isNull(), false);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, first->displayTitle());
    EXPECT_EQ(posted[0].second, "Default");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QFileInfo(saved[0]).path(), screenshots.path());
    EXPECT_TRUE(vm->selection().contains(VXSelection::artboard(first->id())));

    // Refused during the second of success, then accepted.
    EXPECT_TRUE(panel->showCaptureSuccess);
    capture();
    EXPECT_EQ(vm->artboards().size(), 1u);
    // The refused press is dropped and not queued: after this second and one more press there are
    // two artboards, not three.
    scheduler->advance(Clock::fromSeconds(1));
    EXPECT_FALSE(panel->captureButtonDisabled);
    capture();
    ASSERT_EQ(vm->artboards().size(), 2u);
    EXPECT_EQ(vm->artboards()[1]->name(), "Capture 2");
    // Placed right of the rightmost artboard; the size preset's group layout then spaces them.
    EXPECT_GT(vm->artboards()[1]->position().x, first->position().x);
    EXPECT_TRUE(imagePlaced(vm->artboards()[1]->id()));
    EXPECT_EQ(posted.size(), 2u);
}

// The starter layout's templates are read off the main thread: a new artboard waits for
// them, the capture still under way, and lands once they are in.
TEST_F(CaptureFlowTest, ANewArtboardWaitsForTheStarterTemplates)
{
    // Holds the panel's callback, so the test decides when the templates arrive. The services
    // replaced below need not be kept, since previous still has the ones from before SetUp.
    std::function<void(std::vector<VXTemplate>)> deliver;
    CaptureServices::install({ [this](const std::optional<QString> &name, const std::optional<QString> &language) {
                                  posted.emplace_back(name, language);
                              },
        [&](std::function<void(std::vector<VXTemplate>)> done) { deliver = std::move(done); } });
    panel->handleCaptureRequest();
    scheduler->runPending();
    ASSERT_TRUE(deliver);
    EXPECT_TRUE(panel->isCapturing);
    EXPECT_TRUE(vm->artboards().empty());
    EXPECT_TRUE(posted.empty());

    // The rest of the capture runs inside this call, so the checks below need no further
    // runPending.
    deliver(VXTemplateCatalog::shared().templates);
    EXPECT_FALSE(panel->isCapturing);
    ASSERT_EQ(vm->artboards().size(), 1u);
    EXPECT_TRUE(imagePlaced(vm->artboards()[0]->id()));
    EXPECT_EQ(posted.size(), 1u);
}

// On an empty canvas, a language other than the base makes two artboards: the base one and its
// German variant, and it is the variant that gets the image.
TEST_F(CaptureFlowTest, ALanguageGoesIntoItsVariant)
{
    vm->setBaseLanguageCode(QString("en"));
    panel->selectedLocalization = QString("de");
    capture();
    ASSERT_EQ(vm->artboards().size(), 2u);
    const auto base = vm->artboards()[0];
    const auto variants = VariantReads(*vm).languageVariants(base->id());
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_TRUE(imagePlaced(variants[0]->id()));
    // The file name carries the bare code, the notice the readable label. value(0) gives an empty
    // string if nothing was saved, so the check fails instead of crashing.
    EXPECT_TRUE(QFileInfo(saved.value(0)).fileName().endsWith("_de.png"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].second, "German (de)");
}

TEST_F(CaptureFlowTest, AnExistingArtboardWithoutDeviceGetsOne)
{
    const auto board = base({ "app_store_iphone", 1, { 1, 2 }, "Mine" });
    install({ board });
    panel->targetChoice = ModifiedCaptureWidgetContentView::TargetChoice::existing(board->id());
    capture();
    ASSERT_EQ(vm->artboards().size(), 1u);
    ASSERT_TRUE(imagePlaced(board->id()));
    // The device added is iPhone15ProMax although the attached simulator is called iPhone 16, so
    // the simulator's name is not taken over as it stands.
    EXPECT_EQ(board->models().front()->assetName(), "iPhone15ProMax");
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_FALSE(panel->captureErrorMessage);
}

TEST_F(CaptureFlowTest, ACaptureThatLandsNowhereIsNoSuccess)
{
    const auto board = base({ "app_store_iphone", 1, { 1, 2 }, "Going" });
    // The second artboard keeps the canvas from being empty. The capture must still fail and not
    // fall back to an artboard the user didn't choose.
    install({ board, base({ "app_store_iphone", 2, { 1, 2 }, "Staying" }) });
    panel->targetChoice = ModifiedCaptureWidgetContentView::TargetChoice::existing(board->id());
    // The chosen artboard is deleted while the screenshot is taken.
    panel->handleCaptureRequest();
    // Done between the press and runPending: the request was accepted with a valid target, which
    // is gone by the time the image is to be placed.
    ArtboardWrites(*vm).removeArtboard(board->id());
    scheduler->runPending();
    EXPECT_FALSE(panel->isCapturing);
    EXPECT_TRUE(posted.empty());
    ASSERT_TRUE(panel->captureErrorMessage);
    EXPECT_TRUE(panel->captureErrorMessage->startsWith("The screenshot was saved, but"));
    EXPECT_FALSE(panel->showCaptureSuccess);
    // The file is kept although the capture counts as failed, so the user doesn't lose the
    // screenshot.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(saved[0]));
}

TEST_F(CaptureFlowTest, AFailedScreenshotChangesNothing)
{
    // Replaces the fixture's rules: every call now exits with code 1 and this error text, and both
    // appear in the message below.
    fake.installDirect({ FakeSimulator::rule({ "**" }, 1, "", "No devices are booted.") });
    capture();
    EXPECT_TRUE(vm->artboards().empty());
    EXPECT_EQ(panel->captureErrorMessage, "Error taking screenshot (Code: 1).\nDetails: No devices are booted.");
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(saved.isEmpty());
    // Without the grants nothing starts.
    panel->xcodeURLCached.reset();
    // The refusal comes from the handler itself, so no scheduler run is needed before the check.
    panel->handleCaptureRequest();
    EXPECT_FALSE(panel->isCapturing);
}

TEST(CaptureTargetChoice, IdentityAndFamilies)
{
    const QUuid id = QUuid::createUuid();
    // A new artboard has the fixed id "new", an existing one its UUID in upper case without
    // braces, so the two kinds can't collide. QUuid prints lower case, hence the toUpper.
    EXPECT_EQ(ModifiedCaptureWidgetContentView::TargetChoice::makeNew().id(), "new");
    EXPECT_EQ(
        ModifiedCaptureWidgetContentView::TargetChoice::existing(id).id(), id.toString(QUuid::WithoutBraces).toUpper());
    // "iPhone 17 Duo" also contains "iPhone", so the Duo has to be recognised before the general
    // family. A name that fits no family, such as "Mac", gives nullopt and not a default.
    for (const auto &[name, family] : std::vector<std::pair<QString, std::optional<QString>>> {
             { "iPhone 17 Duo", QString("iphoneDuo") }, { "iPhone 16 Pro", QString("iphone") },
             { "iPad Air", QString("ipad") }, { "Apple Watch Ultra", QString("watch") },
             { "Apple TV 4K", QString("tv") }, { "Apple Vision Pro", QString("vision") }, { "Mac", std::nullopt } })
        EXPECT_EQ(ModifiedCaptureWidgetContentView::simulatorFamily(name), family) << name.toStdString();
    EXPECT_EQ(ModifiedCaptureWidgetContentView::languageLabel(std::nullopt), "Default");
    // The code's language as the locale names it and the code as it came; the code alone
    // when the locale has no name.
    EXPECT_EQ(ModifiedCaptureWidgetContentView::languageLabel(QString("de")), "German (de)");
    EXPECT_EQ(ModifiedCaptureWidgetContentView::languageLabel(QString("pt-BR")), "Portuguese (pt-BR)");
    EXPECT_EQ(ModifiedCaptureWidgetContentView::languageLabel(QString("xx-YY")), "xx-YY");
}

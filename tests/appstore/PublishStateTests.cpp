/*
 * Checks the publishing state that VXExporterASC keeps and the texts that PublishPhase makes,
 * without opening a window. The fixture gives the sheet small lambdas to work with: one pair reads
 * and writes the publishing flag, another records the values sent to the dock, and a manual clock
 * supplies the time. Tests write through sheet.state(), call a method of the sheet and read the
 * result back through its getters. The groups at the end need no sheet and compare raw values and
 * phase texts with fixed strings.
 */
#include "appstore/PublishPhase.h"
#include "appstore/VXExporterASC.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "platform/Observation.h"

#include <gtest/gtest.h>

namespace {

using Sheet = VXExporterASC;

class PublishStateTest : public ::testing::Test
{
protected:
    // The flag, the dock list and the clock stand before the sheet because members are built in
    // this order: the sheet takes the clock in its constructor, and its lambdas refer back to the
    // other two.
    bool publishing = false;
    std::vector<double> dock;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Sheet sheet { nullptr, nullptr, { [this] { return publishing; }, [this](bool value) { publishing = value; } }, {},
        clock, [this](double value) { dock.push_back(value); } };
};

TEST_F(PublishStateTest, AFreshSheetStartsIdle)
{
    EXPECT_EQ(sheet.publishPlatform(), Sheet::Platform::iOS);
    EXPECT_EQ(sheet.uploadMode(), Sheet::UploadMode::images);
    EXPECT_EQ(sheet.selectedLocaleKeys(), QSet<QString> { "*BASE*" });
    EXPECT_TRUE(sheet.ascApps().isEmpty());
    EXPECT_TRUE(sheet.ascVersions().isEmpty());
    EXPECT_TRUE(sheet.statusLog().isEmpty());
    EXPECT_EQ(sheet.publishPhase(), PublishPhase {});
    EXPECT_EQ(sheet.publishFraction(), std::nullopt);
    EXPECT_FALSE(sheet.publishOutcome());
    EXPECT_FALSE(sheet.isPublishing());
}

TEST_F(PublishStateTest, TheEndOfARunResetsProgressAndKeepsAnOutcomeOnScreen)
{
    // The publishing flag outlives the run when there is an outcome to show: resetAfterPublish()
    // clears it in the first pass and leaves it true in the second. The pass with an outcome comes
    // last, so dismissOutcome() after the loop has one to dismiss.
    for (const bool withOutcome : { false, true }) {
        publishing = true;
        dock.clear();
        sheet.state().publishTask.replace(CancellationToken());
        sheet.state().publishPhase.set(PublishPhase::Uploading { "en-GB", 3, 9 });
        sheet.advancePublishFraction(0.5);
        sheet.state().uploadProgress.set(Sheet::Progress { 3, 9 });
        sheet.state().renderProgress.set(Sheet::Progress { 9, 9 });
        sheet.state().cancelRequested.set(true);
        sheet.state().publishOutcome.set(
            withOutcome ? std::optional(Sheet::PublishOutcome { true, "Done", "All there.", 9 }) : std::nullopt);
        sheet.resetAfterPublish();
        EXPECT_EQ(publishing, withOutcome);
        EXPECT_EQ(sheet.publishPhase(), PublishPhase {});
        EXPECT_EQ(sheet.publishFraction(), std::nullopt);
        EXPECT_FALSE(sheet.uploadProgress() || sheet.renderProgress() || sheet.publishTask());
        EXPECT_FALSE(sheet.cancelRequested());
        // A single 0 is expected although the fraction went up to 0.5 just before, so in this
        // setup it is the reset that reaches the dock callback, and it does so once.
        EXPECT_EQ(dock, std::vector<double> { 0 });
    }
    sheet.dismissOutcome();
    EXPECT_FALSE(publishing);
}

TEST_F(PublishStateTest, TheFractionNeverFallsAndStopsShortOfDone)
{
    // The rows share one sheet, so their order matters: 0.1 after 0.2 keeps 0.2, 1.0 is held at
    // 0.99, and the later 0.5 cannot pull it back.
    const std::pair<double, double> steps[]
        = { { 0.2, 0.2 }, { 0.1, 0.2 }, { 0.7, 0.7 }, { 1.0, 0.99 }, { 0.5, 0.99 } };
    for (const auto &[estimate, expected] : steps) {
        sheet.advancePublishFraction(estimate);
        EXPECT_DOUBLE_EQ(*sheet.publishFraction(), expected) << estimate;
    }
}

TEST_F(PublishStateTest, TheLogKeepsTheNewest500Lines)
{
    int changes = 0;
    // The callback counts one change over 501 appends: a tracked read reports the first change and
    // is then spent.
    const Cancellable watch = ObservationTracking::track([&] { (void)sheet.statusLog(); }, [&] { ++changes; });
    for (int i = 1; i <= 501; ++i)
        sheet.appendStatus(QString("line %1").arg(i));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(sheet.statusLog().size(), 500);
    EXPECT_EQ(sheet.statusLog().front().text, "line 2");
    EXPECT_EQ(sheet.statusLog().back().text, "line 501");
    EXPECT_EQ(sheet.statusLog().back().date, clock->wallNow());
    EXPECT_NE(sheet.statusLog()[0].id, sheet.statusLog()[1].id);
}

TEST_F(PublishStateTest, AppsVersionsAndSizeGroupsKeepTheirOrders)
{
    sheet.state().ascApps.set({ { "1", "com.b.app", "B" }, { "2", "COM.a.app", "A" } });
    EXPECT_EQ(sheet.ascApps().front().bundleId, "COM.a.app");
    // Versions compare part by part as numbers, newest first: 10 is above 9, so 1.10 precedes 1.9,
    // where a plain text comparison would swap them.
    sheet.state().ascVersions.set({ { "a", "1.9", "IOS" }, { "b", "1.10", "IOS" }, { "c", "2.0", "IOS" } });
    QStringList order;
    for (const auto &version : sheet.ascVersions())
        order.append(version.versionString);
    EXPECT_EQ(order, (QStringList { "2.0", "1.10", "1.9" }));

    // Sizes become pixels at 800 per unit: 1.65 by 3.585 gives 1320 by 2868, and 2.58 by 3.44
    // gives 2064 by 2752. The last board has those sides swapped and forms a group of its own, so
    // orientation is part of the key.
    const auto tall = VXArtboard::make({ .size = { 1.65f, 3.585f } });
    const auto tall2 = VXArtboard::make({ .size = { 1.65f, 3.585f } });
    const auto pad = VXArtboard::make({ .size = { 2.58f, 3.44f } });
    const auto wide = VXArtboard::make({ .size = { 3.44f, 2.58f } });
    const auto groups = Sheet::artboardsByPixelSize({ tall, pad, tall2, wide });
    ASSERT_EQ(groups.count("1320 \u00d7 2868"), 1u);
    EXPECT_EQ(groups.at("1320 \u00d7 2868"), (std::vector<std::shared_ptr<VXArtboard>> { tall, tall2 }));
    EXPECT_EQ(Sheet::uploadSizeGroups(groups),
        (QList<std::pair<QString, int>> {
            { "1320 \u00d7 2868", 2 }, { "2064 \u00d7 2752", 1 }, { "2752 \u00d7 2064", 1 } }));
}

TEST(PublishRecords, RawValuesMatchExactly)
{
    EXPECT_EQ(Sheet::platformFromRawValue("TV_OS"), Sheet::Platform::tvOS);
    EXPECT_EQ(Sheet::platformFromRawValue("ios"), std::nullopt);
    EXPECT_EQ(Sheet::uploadModeFromRawValue("both"), Sheet::UploadMode::both);
    EXPECT_EQ(Sheet::uploadModeFromRawValue("Both"), std::nullopt);
    const char *names[] = { "iPhone", "iPad", "Mac", "Apple Watch", "Apple Vision Pro", "Apple TV" };
    const char *raws[] = { "IOS", "IPADOS", "MAC_OS", "WATCH_OS", "VISION_OS", "TV_OS" };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Sheet::deviceName(Sheet::allPlatforms()[i]), names[i]);
        EXPECT_EQ(Sheet::rawValue(Sheet::allPlatforms()[i]), raws[i]);
    }
}

TEST(PublishPhaseTexts, HeadlinesAndSubtitles)
{
    const PublishPhase rendering = PublishPhase::Rendering { "en-GB", 3, 24 };
    // The percentage is held between 0 and 99, so 150 reads as 99% and -3 as 0%; true as the
    // second argument leaves the prefix out.
    EXPECT_EQ(rendering.headline(42, false), "42% Complete: Rendering 3 of 24 (en-GB)");
    EXPECT_EQ(rendering.headline(150, false), "99% Complete: Rendering 3 of 24 (en-GB)");
    EXPECT_EQ(rendering.headline(-3, false), "0% Complete: Rendering 3 of 24 (en-GB)");
    EXPECT_EQ(rendering.headline(42, true), "Rendering 3 of 24 (en-GB)");
    EXPECT_EQ(PublishPhase(PublishPhase::Verifying { "de-DE" }).headline(50, false), "Verifying screenshots (de-DE)");
    EXPECT_EQ(PublishPhase(PublishPhase::Clearing { "fr-FR" }).headline(50, false), "Removing old screenshots (fr-FR)");
    EXPECT_EQ(PublishPhase(PublishPhase::Uploading { "ja", 1, 2 }).headline(10, false),
        "10% Complete: Uploading 1 of 2 (ja)");
    EXPECT_EQ(PublishPhase().headline(0, true), "Preparing\u2026");
    EXPECT_EQ(PublishPhase(PublishPhase::Metadata { "it" }).detail(), "Publishing metadata (it)");

    // With a total of 0 there is no count to show and the subtitle falls back to a general
    // sentence; 1 of 3 is spelled out.
    EXPECT_EQ(PublishPhase(PublishPhase::Processing { "en-US", 0, 0 }).subtitle(),
        "Your images are uploaded. Waiting for Apple to finish processing.");
    EXPECT_EQ(PublishPhase(PublishPhase::Processing { "en-US", 1, 3 }).subtitle(),
        "1 of 3 images ready. Waiting for App Store Connect to finish processing.");
    EXPECT_EQ(PublishPhase(PublishPhase::Processing { "en-US", 1, 3 }).headline(20, false),
        "Waiting for App Store Connect (en-US)");
    EXPECT_EQ(PublishPhase().subtitle(), "Preheating. Your batch is up next.");
    // Equality takes in the values a phase carries, not just its kind: 1 of 2 differs from 2 of 2.
    EXPECT_NE(PublishPhase(PublishPhase::Uploading { "a", 1, 2 }), PublishPhase(PublishPhase::Uploading { "a", 2, 2 }));
}

} // namespace

#include "PublishFixture.h"

#include <QTemporaryDir>

namespace {

using Sheet = VXExporterASC;

// A Watch run from the publish sheet against the fake: one Ultra Watch group in the
// catalog, English and Mexican Spanish localizations.
class WatchSheetPublishTest : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        fake.defaultProcessedSpecId = "watch-ultra";
        const Json spec { { "specId", "watch-ultra" },
            { "dimensions", { { "minWidth", 410 }, { "maxWidth", 410 }, { "minHeight", 502 }, { "maxHeight", 502 } } },
            { "compatiblePlacementTypes", Json::array({ "APP_SCREENSHOT" }) }, { "alphaAllowed", false },
            { "fileExtensions", Json::array({ "png" }) }, { "maxFileSize", 1 << 22 } };
        fake.refData = { Json { { "attributes",
            { { "imageSpecs", Json::array({ spec }) },
                { "placementProfileGroups",
                    Json::array(
                        { { { "placementProfileGroupId", "WATCH_ULTRA" }, { "platform", "WATCH_APP_STORE" } } }) },
                { "placementTypes",
                    Json::array({ { { "placementTypeId", "APP_SCREENSHOT" },
                        { "acceptsAssetCategories", Json::array({ "APP_SCREENSHOTS_AND_PREVIEWS" }) },
                        { "specMappings",
                            Json::array({ { { "placementGroupId", "WATCH_ULTRA" },
                                { "specs", Json::array({ "watch-ultra" }) } } }) } } }) },
                { "features",
                    Json::array({ { { "featureId", "APP_STORE_VERSIONS" },
                        { "placementPolicies",
                            Json::array({ { { "placementType", "APP_SCREENSHOT" },
                                { "groupLimits",
                                    Json::array({ { { "groupIds", Json::array({ "WATCH_ULTRA" }) },
                                        { "maxCount", 10 } } }) } } }) } } }) } } } } };
        fake.localizations = { { "loc-en", "ver", "en-US" }, { "loc-mx", "ver", "es-MX" } };
        sheet->setPublishPlatform(Sheet::Platform::watchOS);
    }
    // `count` Ultra Watch artboards per language; none is the base language.
    void addWatchBoards(const std::vector<std::pair<std::optional<QString>, int>> &languages)
    {
        VXCanvasViewModel::ArtboardList boards;
        for (const auto &[language, count] : languages) {
            for (int i = 0; i < count; ++i) {
                VXArtboard::Init init;
                init.name = QString("Watch %1 %2").arg(language.value_or("base")).arg(i + 1);
                init.size = { 410.0f / 800.0f, 502.0f / 800.0f };
                init.sizePresetID = QString("app_store_apple_watch");
                init.sequenceIndex = i;
                if (language)
                    init.variation = VXVariation { VXVariationKind::language, *language };
                boards.push_back(VXArtboard::make(init));
            }
        }
        document->viewModel()->setArtboards(boards);
    }
    [[nodiscard]] QStringList watchImages(const QString &localization) const
    {
        QStringList ids;
        for (const auto &placement : fake.placementsOf(localization)) {
            if (placement.group.startsWith("WATCH_"))
                ids << placement.imageID.value_or("-");
        }
        return ids;
    }
    [[nodiscard]] int changes() const
    {
        int count = 0;
        for (const auto &request : fake.log())
            count += request.method == "GET" ? 0 : 1;
        return count;
    }
};

TEST_F(WatchSheetPublishTest, TwoLanguagesOfOneLocalizationStopTheRunBeforeAnythingIsRenderedOrSent)
{
    addWatchBoards({ { QString("es-MX"), 2 }, { QString("es-419"), 2 } });
    sheet->setUploadMode(Sheet::UploadMode::both);
    sheet->setSelectedLocaleKeys({ "es-MX", "es-419" });
    fake.server().clearLog();

    publish();

    ASSERT_TRUE(sheet->publishOutcome());
    const Sheet::PublishOutcome &outcome = *sheet->publishOutcome();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.title, "Apple Watch publish incomplete");
    const QString message = "Verified 0 of 0 Apple Watch screenshots. 0 newly uploaded. Each selected language must "
                            "map to a different App Store Connect localization.";
    EXPECT_EQ(outcome.message, message);
    EXPECT_EQ(outcome.uploadedCount, 0);
    EXPECT_EQ(render.calls, 0);
    EXPECT_TRUE(fake.log().empty());
    EXPECT_EQ(notifications, QStringList { "failed " + message });
    EXPECT_TRUE(analytics.empty());
    EXPECT_EQ(designsCount, 7);
    EXPECT_EQ(log().back(), message);
    EXPECT_TRUE(stagingFolders().isEmpty());
    // The outcome stays on screen until the user dismisses it.
    EXPECT_TRUE(publishing);
    EXPECT_EQ(sheet->publishPhase(), PublishPhase {});
}

TEST_F(WatchSheetPublishTest, TwoLanguagesAreReplacedAndTheirTextsSentWithTheFirstTenScreenshotsEach)
{
    addWatchBoards({ { std::nullopt, 2 }, { QString("es-MX"), 12 } });
    setTexts("__BASE__", { "A watch app.", QString(200, 'p'), "" });
    setTexts("es-MX", { "", "", "Nuevo." });
    sheet->setUploadMode(Sheet::UploadMode::both);
    sheet->setSelectedLocaleKeys({ "*BASE*", "es-MX" });

    publish();

    ASSERT_TRUE(sheet->publishOutcome());
    const Sheet::PublishOutcome &outcome = *sheet->publishOutcome();
    EXPECT_TRUE(outcome.success) << outcome.message.toStdString();
    EXPECT_EQ(outcome.title, "Done. We're golden.");
    EXPECT_EQ(outcome.message,
        "Verified 12 of 12 Apple Watch screenshots. 12 newly uploaded. Verified languages: en-US, es-MX.");
    EXPECT_EQ(outcome.uploadedCount, 12);
    EXPECT_EQ(watchImages("loc-en").size(), 2);
    EXPECT_EQ(watchImages("loc-mx").size(), 10);
    EXPECT_EQ(localizationFor("en-US")->description, "A watch app.");
    EXPECT_EQ(localizationFor("en-US")->promotionalText, QString(170, 'p'));
    EXPECT_EQ(localizationFor("es-MX")->whatsNew, "Nuevo.");
    EXPECT_EQ(localizationFor("es-MX")->description, std::nullopt);

    const QStringList lines = log();
    for (const QString &line : { QString("en-US: Staged and validated 2 Watch screenshots."),
             QString("es-MX: Staged and validated 10 Watch screenshots."), QString("en-US: Updated metadata."),
             QString("es-MX: Updated metadata.") })
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join("\n").toStdString();
    EXPECT_EQ(lines.back(), outcome.message);
    EXPECT_EQ(render.calls, 2);
    EXPECT_TRUE(render.lastOptions.forceOpaque);
    EXPECT_EQ(render.lastOptions.context->size(), 12);

    EXPECT_EQ(sheet->publishFraction(), std::nullopt) << "reset after the run";
    EXPECT_TRUE(publishing);
    EXPECT_EQ(designsCount, 19);
    EXPECT_EQ(sheet->animatedTally(), 7);
    EXPECT_EQ(notifications, QStringList { "complete 12 v1.0 Apple Watch" });
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0].first, "asc_publish_completed");
    EXPECT_EQ(analytics[0].second,
        (AppAnalytics::Properties {
            { "screenshot_count", "12" }, { "locale_count", "2" }, { "includes_metadata", "true" } }));
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(WatchSheetPublishTest, AStagedFileThatIsALinkStopsTheRunBeforeAnyUpload)
{
    addWatchBoards({ { std::nullopt, 1 } });
    sheet->setUploadMode(Sheet::UploadMode::images);
    sheet->setSelectedLocaleKeys({ "*BASE*" });
    // The render writes elsewhere and leaves a link in the staging folder.
    QTemporaryDir outside;
    const ExportPipelinePort real = render.port();
    Sheet::PublishConnection connection = sheet->publishConnection();
    connection.pipeline.exportArtboards = [real, &outside](VXLiveExportPipeline::Artboards artboards, QString folder,
                                              VXLiveExportPipeline::ExportOptions options) -> QCoro::Task<QStringList> {
        auto exporting = real.exportArtboards(artboards, outside.path(), options);
        const QStringList written = co_await exporting;
        QStringList links;
        for (const QString &path : written) {
            const QString link = QDir(folder).filePath(QFileInfo(path).fileName());
            QFile::link(path, link);
            links << link;
        }
        co_return links;
    };
    sheet->setPublishConnection(std::move(connection));

    publish();

    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_FALSE(sheet->publishOutcome()->success);
    EXPECT_EQ(sheet->publishOutcome()->message,
        "Verified 0 of 1 Apple Watch screenshots. 0 newly uploaded. Apple Watch screenshots must be PNG images with "
        "supported portrait dimensions.");
    EXPECT_EQ(changes(), 0);
    EXPECT_TRUE(stagingFolders().isEmpty());
    // The file the link pointed at is left alone.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files).size(), 1);
}

} // namespace

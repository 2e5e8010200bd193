#include "PublishFixture.h"

#include <QRegularExpression>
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
        acceptWatchUltraScreenshots();
        fake.localizations = { { "loc-en", "ver", "en-US" }, { "loc-mx", "ver", "es-MX" } };
        sheet->state().publishPlatform.set(Sheet::Platform::watchOS);
    }
    struct Boards {
        std::optional<QString> language;
        int count = 1;
        QString preset = "app_store_apple_watch";
        int width = 410;
        int height = 502;
    };
    // Watch artboards per language (Ultra unless told); no language is the base language.
    void addWatchBoards(const std::vector<Boards> &languages)
    {
        VXCanvasViewModel::ArtboardList boards;
        for (const auto &[language, count, preset, width, height] : languages) {
            for (int i = 0; i < count; ++i) {
                VXArtboard::Init init;
                init.name = QString("Watch %1 %2").arg(language.value_or("base")).arg(i + 1);
                init.size = { float(width) / 800.0f, float(height) / 800.0f };
                init.sizePresetID = preset;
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

TEST_F(WatchSheetPublishTest, ASelectionThatCannotBePublishedStopsTheRunBeforeAnythingIsRenderedOrSent)
{
    const QString sameLocalization = "Each selected language must map to a different App Store Connect localization.";
    const QString dimensions = "Apple Watch screenshots must be PNG images with supported portrait dimensions.";
    struct Case {
        const char *name;
        std::vector<Boards> boards;
        QSet<QString> selected;
        QString failure;
        bool baseCode = true;
        // The form refuses the selection before the run (missing artwork); the Watch
        // path checks it again on its own.
        bool refusedByTheForm = false;
    };
    const std::vector<Case> cases = {
        { "two languages of es-MX", { { QString("es-MX"), 2 }, { QString("es-419"), 2 } }, { "es-MX", "es-419" },
            sameLocalization },
        // Without a base language code the base language is published as en-US.
        { "base as en-US", { { std::nullopt, 1 }, { QString("en-US"), 1 } }, { "*BASE*", "en-US" }, sameLocalization,
            false },
        { "no Watch artboards", { { std::nullopt, 1 }, { QString("es-MX"), 1, "app_store_iphone", 1320, 2868 } },
            { "*BASE*", "es-MX" }, "Add Apple Watch screenshots for es-MX before replacing them.", true, true },
        // Also past the tenth, which would never render.
        { "an unlisted size", { { std::nullopt, 11 }, { std::nullopt, 1, "app_store_apple_watch_ultra_3", 422, 514 } },
            { "*BASE*" }, dimensions },
        { "two sizes", { { std::nullopt, 1 }, { QString("es-MX"), 1, "app_store_apple_watch_series_11", 416, 496 } },
            { "*BASE*", "es-MX" },
            "Use one Apple Watch screenshot size across all selected languages. Selected sizes: en-US: 410 × 502; "
            "es-MX: 416 × 496." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        document->viewModel()->setBaseLanguageCode(c.baseCode ? std::optional<QString>("en-US") : std::nullopt);
        addWatchBoards(c.boards);
        sheet->state().uploadMode.set(Sheet::UploadMode::both);
        sheet->state().selectedLocaleKeys.set(c.selected);
        publishing = false;
        render.calls = 0;
        notifications.clear();
        fake.server().clearLog();

        if (c.refusedByTheForm) {
            const auto blocker = sheet->publishBlocker();
            ASSERT_TRUE(blocker);
            EXPECT_EQ(blocker->kind, Sheet::PublishBlockerKind::missingArtwork);
            publishing = true;
            finished(ASCPublishRun(*sheet, {})
                         .publishAppleWatch("ver", settings.get(), settings->activeAccountID().value_or("")));
            sheet->resetAfterPublish();
        } else {
            publish();
        }

        ASSERT_TRUE(sheet->publishOutcome());
        const Sheet::PublishOutcome &outcome = *sheet->publishOutcome();
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.title, "Apple Watch publish incomplete");
        const QString message = "Verified 0 of 0 Apple Watch screenshots. 0 newly uploaded. " + c.failure;
        EXPECT_EQ(outcome.message, message) << outcome.message.toStdString();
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
}

TEST_F(WatchSheetPublishTest, TwoLanguagesAreReplacedAndTheirTextsSentWithTheFirstTenScreenshotsEach)
{
    addWatchBoards({ { std::nullopt, 2 }, { QString("es-MX"), 12 } });
    setTexts("__BASE__", { "A watch app.", QString(200, 'p'), "" });
    setTexts("es-MX", { "", "", "Nuevo." });
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "es-MX" });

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

// The texts of a Watch run wait for a store that asks them to, and one refused is named by
// its language in the outcome, as the log names it.
TEST_F(WatchSheetPublishTest, TextsWaitWhenAskedAndARefusalNamesItsLanguage)
{
    addWatchBoards({ { std::nullopt, 1 }, { QString("es-MX"), 1 } });
    setTexts("__BASE__", { "A watch app.", "", "" });
    setTexts("es-MX", { "Una app.", "", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "es-MX" });
    fake.fault("PATCH", "/v1/appStoreVersionLocalizations/loc-en",
        { FakeAppStoreConnect::error(429, "RATE_LIMIT", "Slow down.", {}, { { "Retry-After", "3" } }) });
    fake.fault("PATCH", "/v1/appStoreVersionLocalizations/loc-mx",
        { FakeAppStoreConnect::error(409, "ENTITY_ERROR", "Invalid.") });

    publish();

    EXPECT_EQ(localizationFor("en-US")->description, "A watch app.");
    EXPECT_EQ(localizationFor("es-MX")->description, std::nullopt);
    EXPECT_EQ(*waits, std::vector<quint64> { 3'000'000'000 });
    ASSERT_TRUE(sheet->publishOutcome());
    const Sheet::PublishOutcome &outcome = *sheet->publishOutcome();
    EXPECT_FALSE(outcome.success);
    const QString refused = "Server error (HTTP 409): ENTITY_ERROR. Invalid. Client error: App Store Connect refused "
                            "the request.";
    EXPECT_EQ(outcome.message,
        "Verified 2 of 2 Apple Watch screenshots. 2 newly uploaded. Verified languages: en-US, es-MX.\nes-MX: "
            + refused)
        << outcome.message.toStdString();
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains("en-US: Updated metadata.")) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.filter("Metadata update failed: " + refused).value(0).startsWith("es-MX: "))
        << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.filter(refused).filter(QRegularExpression("^(?!es-MX: )")).isEmpty())
        << lines.join("\n").toStdString();
}

TEST_F(WatchSheetPublishTest, AStagedFileThatIsALinkStopsTheRunBeforeAnyUpload)
{
    addWatchBoards({ { std::nullopt, 1 } });
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    // The render writes elsewhere and leaves a link in the staging folder.
    QTemporaryDir outside;
    const ExportPipelinePort real = render.port();
    Sheet::Services services = sheet->services();
    services.connection.pipeline.exportArtboards
        = [real, &outside](VXLiveExportPipeline::Artboards artboards, QString folder,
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
    sheet->setServices(std::move(services));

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

TEST_F(WatchSheetPublishTest, ACancelledRunShowsItsOutcomeAndPostsNoNotification)
{
    addWatchBoards({ { std::nullopt, 2 }, { QString("es-MX"), 1 } });
    setTexts("__BASE__", { "A watch app.", "", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "es-MX" });
    CancellationToken runToken;
    // Cancelled once the second language is staged, before anything is sent.
    render.beforeBoard = [this, runToken](int) {
        if (render.calls == 2)
            runToken.cancel();
    };

    publish(runToken);

    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_FALSE(sheet->publishOutcome()->success);
    EXPECT_EQ(sheet->publishOutcome()->message,
        "Verified 0 of 3 Apple Watch screenshots. 0 newly uploaded. Publishing was cancelled. Some screenshot "
        "changes may already have completed.");
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_TRUE(analytics.empty());
    EXPECT_EQ(changes(), 0);
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(WatchSheetPublishTest, AFailedReplacementSendsNoTexts)
{
    addWatchBoards({ { std::nullopt, 1 } });
    setTexts("__BASE__", { "A watch app.", "", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    fake.fault("GET", "/v1/appAssetLibraryRefData", { FakeAppStoreConnect::error(404, "MISSING", "Missing") });

    publish();

    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_FALSE(sheet->publishOutcome()->success);
    EXPECT_TRUE(sheet->publishOutcome()->message.startsWith(
        "Verified 0 of 1 Apple Watch screenshots. 0 newly uploaded. Server error (HTTP 404)"))
        << sheet->publishOutcome()->message.toStdString();
    EXPECT_TRUE(fake.requests("PATCH", "/v1/appStoreVersionLocalizations/loc-en").empty());
    EXPECT_EQ(localizationFor("en-US")->description, std::nullopt);
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_TRUE(notifications[0].startsWith("failed Verified 0 of 1"));
}

// A Watch failure says where it stopped, for which language and display type by the name App
// Store Connect shows, what became of the earlier screenshots and what to do.
TEST_F(WatchSheetPublishTest, AFailureNamesItsStepLanguageAndDisplayType)
{
    const QString preserved = "Existing Watch placements were preserved.";
    const QString restored = "Previous Watch placements were restored and verified.";
    struct Row {
        const char *step;
        QByteArray method;
        QString path;
        bool prefix;
        bool malformed;
        QString changed;
        QString meaning = {};
        // Matching requests let through first.
        int skip = 0;
    };
    const QString placements = "/v1/appStoreVersionLocalizations/loc-en/placements";
    // The transfers come first: once the images are in the library, later publishes reuse them.
    const Row rows[] = {
        { "reading the existing screenshots", "GET", placements, false, true, preserved,
            "App Store Connect\u2019s answer could not be read" },
        { "reserving", "POST", "/v1/appAssetLibraryImages", false, false, preserved },
        { "uploading", "PUT", "/library-upload/", true, false, preserved },
        { "committing", "PATCH", "/v1/appAssetLibraryImages/", true, false, preserved },
        { "placing", "POST", "/v1/appAssetLibraryPlacements", false, false, restored },
        // Refused while App Store Connect shows the new screenshots in another order.
        { "ordering", "POST", "/v1/appAssetLibraryPlacementOrderingRequests", false, false, restored },
        // The first two readings are the one before the upload and the one after it.
        { "confirming", "GET", placements, false, false, restored, {}, 2 },
    };
    fake.libraryImages = { { "old1", "lib", "o1.png", 1, "C", "r1", "COMPLETE", QString("watch-ultra") } };
    fake.libraryPlacements = { { "w1", "loc-en", "old1", "APP_SCREENSHOT", "WATCH_ULTRA" } };
    addWatchBoards({ { std::nullopt, 2 } });
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    for (const Row &row : rows) {
        bool struck = false;
        failOnce({ row.method, row.path, row.prefix, row.malformed, row.skip }, struck);
        publishing = false;
        sheet->state().publishOutcome.set(std::nullopt);
        publish();
        fake.intercept = {};
        ASSERT_TRUE(struck) << row.step;
        ASSERT_TRUE(sheet->publishOutcome()) << row.step;
        EXPECT_FALSE(sheet->publishOutcome()->success) << row.step;
        const QString &message = sheet->publishOutcome()->message;
        EXPECT_TRUE(message.contains(QString("Publishing the Apple Watch for App Store (Ultra) screenshots in English "
                                             "(United States) stopped while ")
            + row.step + ":"))
            << row.step << ": " << message.toStdString();
        EXPECT_FALSE(message.contains("WATCH_ULTRA")) << row.step << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(row.changed)) << row.step << ": " << message.toStdString();
        if (!row.meaning.isEmpty()) {
            EXPECT_TRUE(message.contains(row.meaning)) << row.step << ": " << message.toStdString();
        }
        EXPECT_TRUE(message.endsWith("Publish again once that is resolved."))
            << row.step << ": " << message.toStdString();
        EXPECT_EQ(watchImages("loc-en"), QStringList { "old1" }) << row.step;
    }
}

} // namespace

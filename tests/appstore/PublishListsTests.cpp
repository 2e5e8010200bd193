/*
 * Checks how the publish sheet turns a document's artboards into upload lists, and how it reports
 * progress, versions, apps and devices. Tests build artboards with one helper, hand the whole list
 * to the view model, and read what the sheet derives from it: eligible screenshots, size groups,
 * artwork placements. The later tests drive the sheet's own steps, such as advancing progress or
 * taking in loaded versions, and compare the phase, the fraction and the last log line. The
 * sheet's state outlives each step inside a test, so the order of the statements matters: many
 * expectations hold only because of what an earlier line left behind.
 */
#include "PublishFixture.h"
#include "tests/support/NameOrderCases.h"

namespace {

using Sheet = VXExporterASC;
using Placement = Sheet::CreativePlacement;

class PublishListsTest : public PublishTest
{
protected:
    // Takes the size in export pixels and stores it in the document's unit, where 1.0 stands for
    // 800 pixels: 1290 x 2796 becomes 1.6125 x 3.495. The render test below gets 1290 x 2796 back
    // from that.
    std::shared_ptr<VXArtboard> board(const QString &name, std::optional<QString> preset, QSize pixels,
        std::optional<qint64> index = std::nullopt, std::optional<VXVariation> variation = std::nullopt,
        std::optional<QString> purpose = std::nullopt, std::optional<QUuid> parent = std::nullopt)
    {
        VXArtboard::Init init;
        init.name = name;
        init.sizePresetID = std::move(preset);
        init.size = { float(pixels.width()) / 800.0f, float(pixels.height()) / 800.0f };
        init.sequenceIndex = index;
        init.variation = std::move(variation);
        init.assetPurpose = std::move(purpose);
        // The parent link is what makes a variant part of its source design. Without it, two
        // artboards with the same preset count as two designs.
        init.parentID = parent;
        return VXArtboard::make(init);
    }
    // Keeps the list's order, so comparing the result checks sorting as well as membership.
    static QStringList names(const Sheet::Artboards &artboards)
    {
        QStringList list;
        for (const auto &artboard : artboards)
            list << artboard->name();
        return list;
    }
    const QSize iPhone { 1320, 2868 };
    const VXVariation german { VXVariationKind::language, "de-DE" };
};

TEST_F(PublishListsTest, EligibleArtboardsAreTheLanguagesScreenshotsOfThePlatformInSequence)
{
    const auto b = board("b", QString("app_store_iphone"), iPhone);
    // The boards go in out of order on purpose. Numbered ones come first by number, "one" (1)
    // before "two" (2). The rest follow by name, ignoring case ("A" before "b") and reading digits
    // as numbers ("Screen 9" before "Screen 10").
    document->viewModel()->setArtboards({ b, board("A", QString("app_store_iphone"), iPhone),
        board("two", QString("app_store_iphone"), iPhone, 2), board("one", QString("app_store_iphone"), iPhone, 1),
        board("iPad", QString("app_store_ipad"), { 2064, 2752 }),
        board("tone", QString("app_store_iphone"), iPhone, std::nullopt, VXVariation { VXVariationKind::tone, "dark" }),
        board("Screen 10", QString("app_store_iphone"), iPhone), board("Screen 9", QString("app_store_iphone"), iPhone),
        board("de", QString("app_store_iphone"), iPhone, std::nullopt, german) });
    // "tone" is a variation but not a language, so it stays with the source language. "de" is left
    // out for its language and "iPad" for its preset.
    EXPECT_EQ(names(sheet->eligibleArtboards(std::nullopt, Sheet::Platform::iOS)),
        (QStringList { "one", "two", "A", "b", "Screen 9", "Screen 10", "tone" }));
    // A language gets only its own variants. Nothing falls back to the source language, which is
    // why fr-FR is empty.
    EXPECT_EQ(names(sheet->eligibleArtboards(QString("de-DE"), Sheet::Platform::iOS)), QStringList { "de" });
    EXPECT_TRUE(sheet->eligibleArtboards(QString("fr-FR"), Sheet::Platform::iOS).empty());
    EXPECT_EQ(names(sheet->eligibleArtboards(std::nullopt, Sheet::Platform::iPadOS)), QStringList { "iPad" });
    // "*BASE*" is the selection's key for the source language. The count adds up the selected
    // languages: 7 source boards and 1 German make 8.
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "de-DE" });
    EXPECT_EQ(sheet->eligibleArtboardCount(Sheet::Platform::iOS).second, 8);
    // An empty selection means nothing is chosen. It must not be read as the source language or as
    // all languages.
    sheet->state().selectedLocaleKeys.set({});
    EXPECT_EQ(sheet->eligibleArtboardCount(Sheet::Platform::iOS).second, 0);
    EXPECT_TRUE(sheet->uploadSizeGroups().isEmpty());
}

TEST_F(PublishListsTest, UnnumberedScreenshotsComeAsTheFileBrowserOrdersNamesInTheUsersLocale)
{
    VXCanvasViewModel::ArtboardList boards;
    for (const QString &name : TestSupport::mixedNames)
        boards.push_back(board(name, QString("app_store_iphone"), iPhone));
    document->viewModel()->setArtboards(boards);
    // The boards are set once and only the default locale changes from row to row, so the order
    // has to follow the locale in force at the moment of the call.
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        EXPECT_EQ(names(sheet->eligibleArtboards(std::nullopt, Sheet::Platform::iOS)), row.standardOrder);
    }
}

// By the language's name in the user's locale: English in the C locale, where "Māori"
// goes between "Manx" and "Marathi"; Swedish puts "Färöiska" after "Franska".
TEST_F(PublishListsTest, LanguagesComeByTheirNamesInTheUsersLocale)
{
    const auto home = board("Home", QString("app_store_iphone"), iPhone);
    VXCanvasViewModel::ArtboardList boards { home };
    // The codes go in unsorted. Sorting by code would give fo, fr, gv, mi, mr, the same as the
    // English names do, so the Swedish row is the one that tells sorting by name from sorting by
    // code.
    for (const char *code : { "mr", "fr", "mi", "fo", "gv" })
        boards.push_back(board("Home", QString("app_store_iphone"), iPhone, std::nullopt,
            VXVariation { VXVariationKind::language, QString::fromLatin1(code) }, std::nullopt, home->id()));
    document->viewModel()->setArtboards(boards);
    const struct {
        QLocale locale;
        QStringList codes;
    } rows[] = {
        { QLocale::c(), { "fo", "fr", "gv", "mi", "mr" } },
        { QLocale(QLocale::Swedish, QLocale::Sweden), { "fr", "fo", "gv", "mi", "mr" } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        // The source language has an artboard too but is not in this list.
        EXPECT_EQ(sheet->nonBaseLanguageKeys(), row.codes);
    }
}

TEST_F(PublishListsTest, ThePreviewKeepsTenPerDisplayClassAndSummarisesSizes)
{
    VXCanvasViewModel::ArtboardList boards;
    // Each big board carries its sequence number, so the ten that are kept can be told by name:
    // "big 0" to "big 9".
    for (int i = 0; i < 12; ++i)
        boards.push_back(board(QString("big %1").arg(i), QString("app_store_iphone"), iPhone, i));
    for (int i = 0; i < 3; ++i)
        boards.push_back(board(QString("medium %1").arg(i), QString("app_store_iphone_medium"), { 1206, 2622 }));
    document->viewModel()->setArtboards(boards);
    EXPECT_EQ(sheet->eligibleArtboards(std::nullopt, Sheet::Platform::iOS).size(), 15u);
    // The limit applies to each display class on its own: 10 of the 12 big ones and all 3 medium
    // ones make 13. A limit on the whole list would leave 10.
    const auto limited = sheet->eligibleArtboardsTenPerClass(std::nullopt, Sheet::Platform::iOS);
    EXPECT_EQ(limited.size(), 13u);
    EXPECT_EQ(limited[9]->name(), "big 9");
    // The groups count what will be uploaded after the limit, hence 10 and not 12 for the larger
    // size.
    EXPECT_EQ(sheet->uploadSizeGroups(),
        (QList<std::pair<QString, int>> { { "1320 \u00d7 2868", 10 }, { "1206 \u00d7 2622", 3 } }));
}

TEST_F(PublishListsTest, ArtworkGoesToOnePlacementPerDesignAndOnlyForIPhone)
{
    const auto header = board("Header", QString("app_store_header"), { 4320, 1080 });
    const auto universal = board("Shared", QString("app_store_creative_universal"), { 3840, 2160 });
    // Linked to the header by its parent, the German board is a translation of that design and
    // does not compete with it. The tone variant below is linked for the same reason.
    const auto germanHeader
        = board("Kopf", QString("app_store_header"), { 4320, 1080 }, std::nullopt, german, std::nullopt, header->id());
    const auto tone = board("Dark header", QString("app_store_header"), { 4320, 1080 }, std::nullopt,
        VXVariation { VXVariationKind::tone, "dark" }, std::nullopt, header->id());
    // Only the stated purpose says "header" here, since the preset is "custom". The display type
    // follows the purpose, while creativeKind stays empty, so this board claims no placement and
    // does not compete with the real header.
    const auto stated
        = board("Stated", QString("custom"), { 4320, 1080 }, std::nullopt, std::nullopt, QString("header"));
    document->viewModel()->setArtboards({ header, universal, germanHeader, tone, stated });

    EXPECT_EQ(Sheet::creativeKind(*stated), std::nullopt);
    EXPECT_EQ(creativeAssetDisplayType(*stated), "app_store_header");
    // Header and shared artwork are both present, and the dedicated one wins. One entry remains,
    // and the shared design is reported as skipped.
    const auto placements = sheet->resolveCreativePlacements();
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(placements.at(Placement::header), header->id());
    EXPECT_EQ(sheet->creativeUploadSummary(),
        QStringList {
            "Shared Header & Search Results skipped. Dedicated Header or Search Results artwork takes its place." });
    EXPECT_EQ(names(sheet->creativeAssetTargets(std::nullopt, Sheet::Platform::iOS)), QStringList { "Header" });
    // Each language sends its own variant of the placed design. French has none and sends nothing,
    // not the source artwork.
    EXPECT_EQ(names(sheet->creativeAssetTargets(QString("de-DE"), Sheet::Platform::iOS)), QStringList { "Kopf" });
    EXPECT_TRUE(sheet->creativeAssetTargets(QString("fr-FR"), Sheet::Platform::iOS).empty());
    EXPECT_TRUE(sheet->creativeAssetTargets(std::nullopt, Sheet::Platform::iPadOS).empty());
    sheet->state().publishPlatform.set(Sheet::Platform::iPadOS);
    EXPECT_EQ(sheet->creativeUploadSummary().back(),
        "Header and Search Results upload only when the target device is iPhone.");

    // Two header designs compete; the shared design takes over.
    document->viewModel()->setArtboards(
        { header, universal, board("Header 2", QString("app_store_header"), { 4320, 1080 }) });
    // Back to iPhone first: with iPad still chosen the summary would end with the iPhone-only
    // notice. The two headers now in the document have no parent link, so they count as 2 designs
    // for one placement and both are dropped.
    sheet->state().publishPlatform.set(Sheet::Platform::iOS);
    EXPECT_EQ(sheet->resolveCreativePlacements().count(Placement::universal), 1u);
    EXPECT_EQ(sheet->creativeUploadSummary(),
        QStringList { "Header skipped. 2 designs compete for one placement, so keep only one." });
}

TEST_F(PublishListsTest, RenderedImagesCarryTheArtboardsSizePurposeAndDisplayType)
{
    const auto header = board("Header", QString("app_store_header"), { 4320, 1080 });
    const auto screen = board("Screen", QString("app_store_iphone"), { 1290, 2796 });
    // The images go into a subfolder named after the language, so the staging folder itself is one
    // level up. That is why the last line removes the folder's parent path.
    const QString folder = makeUploadStagingFolder() + "/en-US";
    // The position in this list becomes the number in the file name: the screen is 0 and the
    // header 1, hence "1-Header.png".
    const auto images = finished(ASCPublishRun(*sheet, token).renderForUpload({ screen, header }, folder, "en-US"));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width, 1290);
    EXPECT_EQ(images[0].height, 2796);
    // No purpose was set on this board, so "screenshot" was worked out for it.
    EXPECT_EQ(images[0].assetPurpose, "screenshot");
    EXPECT_EQ(images[0].presetID, "app_store_iphone");
    EXPECT_EQ(images[1].assetPurpose, "header");
    EXPECT_EQ(images[1].presetID, "app_store_header");
    EXPECT_EQ(images[1].fileName, "1-Header.png");
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Rendering { "en-US", 2, 2 }));

    // A file gone before it is read back fails the render.
    render.beforeBoard = [&](int index) {
        if (index == 1)
            QFile::remove(QDir(folder).filePath("0-Screen.png"));
    };
    const auto port = render.port();
    // This is a copy of the sheet's services. The changed exporter takes effect only once
    // setServices hands the copy back.
    Sheet::Services services = sheet->services();
    services.connection.pipeline.exportArtboards
        = [port, folder](VXLiveExportPipeline::Artboards artboards, QString into,
              VXLiveExportPipeline::ExportOptions options) -> QCoro::Task<QStringList> {
        // The parameters are taken by value, so the coroutine frame keeps them across the
        // co_await. The captures live in the lambda object instead, so the stored function has to
        // outlive the running task.
        auto running = port.exportArtboards(artboards, into, options);
        QStringList paths = co_await running;
        // The file goes after the exporter has reported its path. The list of paths still looks
        // complete, so only reading the file back can show that the image is gone.
        QFile::remove(paths.front());
        co_return paths;
    };
    sheet->setServices(services);
    EXPECT_FALSE(failure(ASCPublishRun(*sheet, token).renderForUpload({ screen }, folder, "en-US")).isEmpty());
    removeUploadStagingFolder(QFileInfo(folder).path());
}

TEST_F(PublishListsTest, ProgressMovesForwardByTheRenderedAndUploadedParts)
{
    sheet->state().uploadProgress.set(Sheet::Progress { 0, 4 });
    sheet->state().renderProgress.set(Sheet::Progress { 0, 4 });
    // Rendering makes up 0.3 of the bar and uploading 0.7. Half the renders give 0.15; all renders
    // and half the uploads give 0.3 + 0.35 = 0.65.
    sheet->advanceRenderProgress(2);
    EXPECT_DOUBLE_EQ(*sheet->publishFraction(), 0.15);
    sheet->advanceRenderProgress(2);
    sheet->advanceUploadProgress(2);
    EXPECT_DOUBLE_EQ(*sheet->publishFraction(), 0.65);
    const auto changes = dock.size();
    // Steps of zero or less are ignored and do not even write the same fraction to the dock again.
    sheet->advanceUploadProgress(0);
    sheet->advanceUploadProgress(-1);
    EXPECT_EQ(dock.size(), changes);
    // 2 + 9 would be 11 of 4, so the count stops at 4. The full bar is still held at 0.99, because
    // the run is not over when the last part is sent.
    sheet->advanceUploadProgress(9);
    EXPECT_DOUBLE_EQ(*sheet->publishFraction(), 0.99);
    EXPECT_EQ(sheet->uploadProgress(), (Sheet::Progress { 4, 4 }));
    // With the renders back at 0 of 4 the sum would be 0.7. The fraction keeps its highest value,
    // so the bar never moves back.
    sheet->state().renderProgress.set(Sheet::Progress { 0, 4 });
    sheet->refreshPublishFraction(0, 0);
    EXPECT_DOUBLE_EQ(*sheet->publishFraction(), 0.99);

    // The exporter counts finished boards and the phase shows the one being worked on, so 0
    // finished reads as 1 of 5.
    sheet->setPhaseOnMainActor(ExportProgress { 0, 5, "a" }, "de");
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Rendering { "de", 1, 5 }));
    sheet->setPhaseOnMainActor(ExportProgress { 5, 5, "a" }, "de");
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Rendering { "de", 5, 5 }));
    // Both callbacks share these two counters. The uploadingImages event below carries no numbers,
    // and the phase still reads 2 of 3 from the last progress call.
    const auto done = std::make_shared<int>(0);
    const auto total = std::make_shared<int>(3);
    const auto progress = sheet->uploadProgressCallback("de", done, total);
    const auto stage = sheet->uploadStageCallback("de", done, total);
    progress(0, 3);
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Uploading { "de", 1, 3 }));
    progress(2, 3);
    stage({ ASCAPIClient::ReplacePhaseEvent::Kind::uploadingImages });
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Uploading { "de", 2, 3 }));
    // Once every image is sent the phase turns to processing without waiting for a stage event.
    // Its 0 of 0 stands until an event brings real counts.
    progress(3, 3);
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Processing { "de", 0, 0 }));
    stage({ ASCAPIClient::ReplacePhaseEvent::Kind::processingImages, {}, 0, 1, 3 });
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Processing { "de", 1, 3 }));
    stage({ ASCAPIClient::ReplacePhaseEvent::Kind::deletingExisting });
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Clearing { "de" }));

    // A run that sends texts only has no bar. The fraction becomes empty, and the dock gets a 0
    // that clears what the earlier mode showed.
    sheet->state().uploadMode.set(Sheet::UploadMode::metadata);
    sheet->refreshPublishFraction(0, 0);
    EXPECT_EQ(sheet->publishFraction(), std::nullopt);
    EXPECT_EQ(dock.back(), 0);
}

TEST_F(PublishListsTest, VersionStringsCompareByTheirNumbers)
{
    // Missing parts count as 0, so "1.0" equals "1", and so does a part that is no number, as in
    // "2.a". Parts compare as numbers: 10 is above 9, though "1.10" sorts before "1.9" as text.
    const std::tuple<QString, QString, int> comparisons[] = { { "1.0", "1", 0 }, { "1.0.1", "1", 1 },
        { "1.10", "1.9", 1 }, { "2.a", "2.0", 0 }, { "1.2", "1.2.0", 0 }, { "0.9", "1", -1 } };
    for (const auto &[a, b, expected] : comparisons)
        EXPECT_EQ(compareVersionStrings(a, b), expected) << a.toStdString() << " " << b.toStdString();
    // The third part is raised, filled in with 0 first if missing ("3" gives "3.0.1"), and a
    // fourth is dropped. A text without any number starts at "1.0.0".
    const std::pair<QString, QString> suggestions[] = { { "2.1", "2.1.1" }, { "3", "3.0.1" }, { "1.2.3.4", "1.2.4" },
        { "9.9.9", "9.9.10" }, { "..", "1.0.0" }, { "", "1.0.0" } };
    for (const auto &[version, next] : suggestions)
        EXPECT_EQ(suggestNextVersion(version), next) << version.toStdString();

    EXPECT_EQ(sheet->highestVersionString(), std::nullopt);
    // The live version's state is in lower case here and in capitals further down, and both must
    // be recognised. Only 1.10 can still be edited, so it is selected and counted as the 1
    // editable version.
    sheet->logVersionsLoaded({ { "v9", "1.9", "IOS", QString("ready_for_sale") },
        { "v10", "1.10", "IOS", QString("PREPARE_FOR_SUBMISSION") } });
    EXPECT_EQ(sheet->latestLiveVersionString(), "1.9");
    EXPECT_EQ(sheet->highestVersionString(), "1.10");
    EXPECT_EQ(sheet->selectedVersionID(), "v10");
    EXPECT_EQ(sheet->publishVersionString(), "1.10");
    EXPECT_EQ(log().back(), "Loaded 1 editable versions (device: iPhone).");
    sheet->logVersionsLoaded({ { "v9", "1.9", "IOS", QString("READY_FOR_SALE") } });
    EXPECT_EQ(log().back(), "No editable versions for this app (device: iPhone).");
    // The selection left over from the first load must go, because v10 is no longer in the list.
    EXPECT_EQ(sheet->selectedVersionID(), std::nullopt);
    sheet->logVersionLoadFailure(ASCAPIError::unauthorized());
    EXPECT_TRUE(log().back().startsWith("Failed to load versions: Unauthorized. If your API key is scoped"));
}

TEST_F(PublishListsTest, LoadedAppsAndPlatformsUpdateTheForm)
{
    const QList<ASCAPIClient::AppItem> apps { { "2", "com.b.app", "B" }, { "1", "Com.A.app", "A" } };
    sheet->state().selectedAppID.set(std::nullopt);
    const auto before = sheet->statusLog().size();
    // The first argument names the account the apps were loaded for. An answer for an account
    // other than the form's is dropped without a log line, so a late one can't fill the list with
    // the wrong apps.
    sheet->logAppsLoaded(QString("someone else"), apps);
    EXPECT_TRUE(sheet->ascApps().isEmpty());
    EXPECT_EQ(sheet->statusLog().size(), before);
    sheet->logAppsLoaded(QString(""), apps);
    EXPECT_EQ(sheet->ascApps().front().id, "1");
    EXPECT_EQ(log().back(), "Loaded 2 apps.");
    // With two apps to choose from the form picks neither.
    EXPECT_EQ(sheet->selectedAppID(), std::nullopt);

    sheet->logSupportedDevices({ Sheet::Platform::iOS, Sheet::Platform::iPadOS, Sheet::Platform::macOS });
    EXPECT_EQ(log().back(), "Supported devices: Mac, iPad, iPhone.");
    // An empty answer means that the devices are unknown, not that there are none, so the choice
    // is not narrowed.
    sheet->logSupportedDevices({});
    EXPECT_EQ(log().back(), "Couldn\u2019t determine supported devices for this app. Showing all.");
    // No eligible artboards anywhere: iPhone.
    sheet->logSupportedDevices({ Sheet::Platform::macOS, Sheet::Platform::tvOS });
    // iPhone is not among the supported devices, so the form moves to one that is.
    EXPECT_EQ(sheet->publishPlatform(), Sheet::Platform::macOS);
    document->viewModel()->setArtboards({ board("iPad", QString("app_store_ipad"), { 2064, 2752 }) });
    EXPECT_EQ(sheet->platformOptions({}), Sheet::Platform::iPadOS);
}

TEST_F(PublishListsTest, AppleWatchEventsSumTheUploadsOfAllLanguages)
{
    using Event = ASCWatchScreenshotReplacement::Event;
    // The map keeps the last count of each language. Uploads add up across languages, 2 German and
    // 1 French giving 3 of 6, while the phase shows only the language of the last event. The
    // fraction is 0.7 x 3/6 = 0.35.
    sheet->state().uploadProgress.set(Sheet::Progress { 0, 6 });
    const auto uploaded = std::make_shared<QHash<QString, int>>();
    finished(sheet->applyWatchEvent({ Event::Kind::clearing, "de-DE" }, uploaded));
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Clearing { "de-DE" }));
    finished(sheet->applyWatchEvent({ Event::Kind::uploading, "de-DE", 2, 3 }, uploaded));
    finished(sheet->applyWatchEvent({ Event::Kind::uploading, "fr-FR", 1, 3 }, uploaded));
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Uploading { "fr-FR", 1, 3 }));
    EXPECT_EQ(sheet->uploadProgress(), (Sheet::Progress { 3, 6 }));
    EXPECT_DOUBLE_EQ(*sheet->publishFraction(), 0.35);
    finished(sheet->applyWatchEvent({ Event::Kind::checking }, uploaded));
    EXPECT_EQ(sheet->publishPhase(), PublishPhase {});
    // The total passed as the last argument, 4, replaces the exporter's own 3.
    sheet->setRenderingPhase(ExportProgress { 2, 3, "a" }, "Apple Watch", 4);
    EXPECT_EQ(sheet->publishPhase(), PublishPhase(PublishPhase::Rendering { "Apple Watch", 2, 4 }));
}

} // namespace

/*
 * Measures talking to App Store Connect, from signing one token up to a whole publish run of two
 * languages. The benchmarks that send anything talk to a FakeAppStoreConnect through an
 * ASCHttpSession built from the fake's own authorities. They start a coroutine, hand it a flag by
 * reference and spin until the flag is set or a limit passes. Waits go through injected sleeps
 * that return at once, some of them moving a shared ManualClock first. Every iteration empties the
 * fake's lists before it publishes, since what the last one left there would change both the work
 * and the counts.
 */
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCJson.h"
#include "appstore/ASCKeychainStore.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/AppASCSettings.h"
#include "appstore/VXExporterASC.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ASCOpaquePNG.h"
#include "render/export/ExportProgress.h"
#include "tests/support/FakeAppStoreConnect.h"
#include "tests/support/FakeAscCatalogs.h"
#include "tests/support/SpinUntil.h"
#include "tests/translation/MemoryKeychain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// The key pair is generated before the loop, so its cost stays out of the figure. The key goes in
// as PEM text on each call, so whatever makeJWT does to read it is part of the time.
void BM_SignToken(benchmark::State &state)
{
    const auto key = FakeAscCrypto::generateKey();
    const QString pem = QString::fromUtf8(key.privatePem);
    const auto clock = Clock::system();
    for (auto _ : state) {
        QString token = ASCAPIClient::makeJWT(
            QStringLiteral("69a6de70-0000-47e3-e053-5b8c7c11a4d1"), QStringLiteral("2X9R4HXF34"), pem, 900, *clock);
        // Keeps the result in use, so that the compiler cannot drop the work that made it.
        benchmark::DoNotOptimize(token);
    }
}
BENCHMARK(BM_SignToken)->Unit(benchmark::kMicrosecond);

// One rendered 6.9-inch screenshot made ready for the asset library: composited onto
// white, encoded as RGB PNG, checked, and given its upload fingerprint.
void BM_PrepareOneLibraryImage(benchmark::State &state)
{
    // The picture needs real transparency, or there would be nothing to composite. The gradient
    // covers rows 200 to 2667, so the top and bottom 200 rows stay clear except where the title
    // falls.
    QImage rendered(1320, 2868, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the loop reads the image; a QPainter should be
        // finished with its device before the pixels are used elsewhere.
        QPainter painter(&rendered);
        QLinearGradient gradient(0, 0, 1320, 2868);
        gradient.setColorAt(0, QColor(30, 90, 200));
        // An alpha of 180 out of 255 leaves the far corner about 71% opaque, so the covered part
        // also has to be blended, not just the clear bands.
        gradient.setColorAt(1, QColor(240, 120, 40, 180));
        painter.fillRect(QRect(0, 200, 1320, 2468), gradient);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), 96));
        painter.drawText(QRect(80, 60, 1160, 400), Qt::AlignCenter, QStringLiteral("Plan every trip"));
    }
    // Built once outside the loop because it does not depend on the image; the fingerprint takes
    // it as an input.
    ASCLibraryCatalog::Target target;
    target.placementType = QStringLiteral("APP_SCREENSHOT");
    target.groupID = QStringLiteral("IPHONE_69");
    target.category = QStringLiteral("APP_SCREENSHOTS_AND_PREVIEWS");
    target.assetSpec.specId = QStringLiteral("iphone-69");
    target.maxCount = 10;
    for (auto _ : state) {
        // The encoding is done anew on each pass because it is part of what is measured. The width
        // and height beside the bytes are written by hand and must follow the size of `rendered`.
        ASCAPIClient::ASCImage image { QStringLiteral("01.png"), ASCOpaquePNG::prepare(rendered), 1320, 2868,
            QStringLiteral("screenshot"), std::nullopt };
        QString fingerprint = ASCLibraryClient::uploadFingerprint(
            image, 0, target, QStringLiteral("lib"), QStringLiteral("loc/APP_SCREENSHOT/IPHONE_69"));
        benchmark::DoNotOptimize(fingerprint);
        // A plain assignment, not a sum: the last pass's value stands, and every pass encodes the
        // same picture.
        state.counters["bytes"] = double(image.data.size());
    }
}
BENCHMARK(BM_PrepareOneLibraryImage)->Unit(benchmark::kMillisecond);

// Finishes without waiting, whatever duration it is given, and does not look at the token. No
// clock moves either, so code that compares times sees none pass.
QCoro::Task<> benchIdleSleep(quint64, CancellationToken)
{
    co_return;
}

// Moves the clock by the requested amount and finishes without suspending, so a long wait costs
// almost no real time. The clock comes as a shared pointer by value, which the coroutine keeps for
// as long as it runs.
QCoro::Task<> benchAdvancingSleep(std::shared_ptr<ManualClock> clock, quint64 nanoseconds, CancellationToken)
{
    clock->advance(Clock::Duration(qint64(nanoseconds)));
    co_return;
}

// A group of ten screenshots replaced through the asset library against a fake that
// processes at once; every wait moves the injected clock instead of sleeping.
void BM_ReplaceTenScreenshotsThroughTheLibrary(benchmark::State &state)
{
    // The data home is redirected before any client exists, so files kept under it land in a
    // throwaway folder and not in the user's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // The fake, the scheduler, the token maker and the sleep all share this clock. One advance
    // moves time for all of them together; a second clock among them would let their times drift
    // apart.
    const auto clock = std::make_shared<ManualClock>();
    const auto scheduler = std::make_shared<ManualScheduler>(clock);
    FakeAppStoreConnect fake(clock);
    const auto &account = fake.addAccount();
    fake.defaultProcessedSpecId = QStringLiteral("iphone-69");
    const auto session = std::make_shared<ASCHttpSession>(fake.authorities());
    const auto library = std::make_shared<ASCLibraryClient>(
        session,
        [&] {
            // Signs a new token on each call with the clock's time at that moment. `account` and
            // `clock` are held by reference, so both must outlive the client.
            return ASCAPIClient::makeJWT(
                account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem), 900, *clock);
        },
        scheduler, fake.baseURL());
    library->sleep = [clock](quint64 nanoseconds, CancellationToken token) {
        return benchAdvancingSleep(clock, nanoseconds, std::move(token));
    };
    ASCLibraryCatalog::Target target;
    target.placementType = QStringLiteral("APP_SCREENSHOT");
    target.groupID = QStringLiteral("IPHONE_69");
    target.category = QStringLiteral("APP_SCREENSHOTS_AND_PREVIEWS");
    target.assetSpec.specId = QStringLiteral("iphone-69");
    // These limits have to admit the images made below: 1320 by 2868, png, and at most 10 << 20,
    // which is 10,485,760.
    target.assetSpec.dimensions = { 1320, 1320, 2868, 2868 };
    target.assetSpec.fileExtensions = { QStringLiteral("png") };
    target.assetSpec.maxFileSize = 10 << 20;
    target.maxCount = 10;
    std::vector<ASCAPIClient::ASCImage> images;
    for (int i = 0; i < 10; ++i) {
        QImage rendered(1320, 2868, QImage::Format_RGB32);
        // Red runs 0, 20 and so on to 180, so no two images have the same pixels. A flat colour
        // encodes to a small PNG, so few bytes are sent per image.
        rendered.fill(QColor(20 * i, 80, 160));
        images.push_back({ QStringLiteral("%1.png").arg(i), ASCOpaquePNG::prepare(rendered), 1320, 2868,
            QStringLiteral("screenshot"), std::nullopt });
    }
    for (auto _ : state) {
        // Putting the old group back is not timed. It is needed on every pass, because the
        // previous one ended with its own new images in the fake.
        state.PauseTiming();
        fake.libraryImages.clear();
        fake.libraryPlacements.clear();
        for (int i = 0; i < 10; ++i) {
            const QString id = QStringLiteral("old%1").arg(i);
            fake.libraryImages.push_back(
                { id, QStringLiteral("lib"), id, 1, {}, {}, QStringLiteral("COMPLETE"), QStringLiteral("iphone-69") });
            // Placement p0 points at image old0, p1 at old1, and so on. The localization, type and
            // group equal those of the request, which makes these ten the group to be replaced.
            fake.libraryPlacements.push_back({ QStringLiteral("p%1").arg(i), QStringLiteral("loc"), id,
                QStringLiteral("APP_SCREENSHOT"), QStringLiteral("IPHONE_69") });
        }
        state.ResumeTiming();
        bool done = false;
        // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in
        // the coroutine's frame, while captures would vanish with this temporary lambda at the end
        // of the statement, when the coroutine may still be suspended.
        auto run = [](std::shared_ptr<ASCLibraryClient> library, ASCLibraryPublisher::Request request,
                       bool &done) -> QCoro::Task<> {
            ASCLibraryPublisher publisher(library);
            auto publishing = publisher.publish(std::move(request), CancellationToken());
            (void)co_await publishing;
            // Reached only when the publish ended without an exception. One that throws leaves the
            // flag false and shows up as the spin running to its limit.
            done = true;
        }(library, { images, std::vector(10, target), QStringLiteral("lib"), QStringLiteral("loc") }, done);
        TestSupport::spinUntil([&] { return done; }, 60'000);
        if (!done)
            state.SkipWithError("the replacement did not end");
    }
}
// Wall time is used because part of a run is spent waiting for exchanges, which CPU time would not
// show.
BENCHMARK(BM_ReplaceTenScreenshotsThroughTheLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// One language: its localization, its texts, then each screenshot reserved, uploaded
// and committed, one after another as the Apple Watch route does.
QCoro::Task<> benchPublishLanguage(ASCAPIClient client, QString jwt, QString locale, QByteArray png, QString setID)
{
    CancellationToken token;
    auto ensuring = client.ensureVersionLocalization(QStringLiteral("ver"), locale, jwt, token);
    // The texts are written to the id returned here, so this has to finish before the update
    // starts.
    const QString localization = co_await ensuring;
    auto updating = client.updateVersionLocalization(localization,
        { QStringLiteral("A description"), QStringLiteral("Promotional"), QStringLiteral("Fixes") }, jwt, token);
    co_await updating;
    // The same bytes are sent ten times, so they are hashed once per language and each commit
    // passes the same hex digest.
    const QString checksum = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex());
    for (int i = 0; i < 10; ++i) {
        // The brace depth decides the shape: nlohmann turns a list of pairs that each begin with a
        // string into an object. Dropping or adding a level can turn an object into an array.
        const nlohmann::json reservation { { "data",
            { { "type", "appScreenshots" },
                { "attributes", { { "fileName", "shot.png" }, { "fileSize", png.size() } } },
                { "relationships",
                    { { "appScreenshotSet",
                        { { "data", { { "type", "appScreenshotSets" }, { "id", setID.toStdString() } } } } } } } } } };
        auto reserving
            = client.session->send(ASCAPIClient::apiRequest("POST", client.apiURL(QStringLiteral("/v1/appScreenshots")),
                                       jwt, ASCJson::encode(reservation)),
                token);
        const ASCHttpResponse reserved = co_await reserving;
        const auto document = ASCJson::parse(reserved.body);
        std::vector<ASCAPIClient::UploadOperation> operations;
        for (const auto &entry : document["data"]["attributes"]["uploadOperations"])
            operations.push_back(ASCAPIClient::UploadOperation::fromJson(entry));
        // The reply decides how many uploads a screenshot takes. Each gets the whole image with
        // its own index and the total, and runs only after the one before it; an empty list goes
        // straight to the commit.
        for (int op = 0; op < int(operations.size()); ++op) {
            auto uploading = client.performUploadOperation(
                operations[std::size_t(op)], op, int(operations.size()), png, {}, token);
            co_await uploading;
        }
        // Comes after the last upload, and names the screenshot by the id its reservation
        // returned.
        auto committing = client.commitScreenshot(
            QString::fromStdString(document["data"]["id"].get<std::string>()), checksum, jwt, token);
        co_await committing;
    }
}

// Each pass sends two languages of ten screenshots, 20 in all, one request after another. It runs
// on the system clock, with waits that return at once.
void BM_PublishTwoLanguagesToTheFake(benchmark::State &state)
{
    const auto clock = Clock::system();
    FakeAppStoreConnect fake(clock);
    const auto &account = fake.addAccount();
    const auto text = [](const char *value) { return QString::fromLatin1(value); };
    fake.versions.push_back(
        { text("ver"), text("app"), text("1.0"), text("IOS"), text("PREPARE_FOR_SUBMISSION"), std::nullopt });
    fake.appInfos.push_back({ text("info"), text("app"), { text("en-US"), text("de-DE") } });
    // The one set exists beforehand, so no time goes into creating sets, and both languages
    // reserve their screenshots in it.
    fake.screenshotSets.push_back({ text("set"), text("loc"), text("APP_IPHONE_67") });
    const auto session = std::make_shared<ASCHttpSession>(fake.authorities());
    const ASCAPIClient client { session, session, benchIdleSleep, fake.baseURL() };
    // A rendered 1320 × 2868 screenshot is about this large.
    const QByteArray png(900 * 1024, 'x');
    double perScreenshot = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Without this the second pass would find the localizations already there, and the
        // screenshot list would grow to 40 and halve the time per screenshot worked out below.
        fake.localizations.clear();
        fake.screenshots.clear();
        const QString jwt = ASCAPIClient::makeJWT(
            account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem), 900, *clock);
        int done = 0;
        // Despite its name this task sends both languages, German after English, and counts up
        // only when both are through.
        auto english = [](ASCAPIClient client, QString jwt, QByteArray png, int &done) -> QCoro::Task<> {
            auto publishing = benchPublishLanguage(client, jwt, QStringLiteral("en-US"), png, QStringLiteral("set"));
            co_await publishing;
            auto german = benchPublishLanguage(client, jwt, QStringLiteral("de-DE"), png, QStringLiteral("set"));
            co_await german;
            ++done;
        }(client, jwt, png, done);
        if (!TestSupport::spinUntil([&] { return done == 1; }, 60'000))
            state.SkipWithError("the publish did not end");
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        // A pass of 400 ms with 20 screenshots adds 20 ms. The floor of 1 avoids a division by
        // zero when none arrived.
        perScreenshot += elapsed.count() / double(std::max<std::size_t>(fake.screenshots.size(), 1));
    }
    state.counters["screenshots"] = double(fake.screenshots.size());
    // The whole exchange shared out over the screenshots, texts included.
    state.counters["ms_per_screenshot"] = benchmark::Counter(perScreenshot, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PublishTwoLanguagesToTheFake)->Unit(benchmark::kMillisecond)->UseRealTime();

// The publish run's own share of sending two languages of ten 6.9-inch screenshots and
// their texts to a fake that answers and processes at once: the run, its stages, the
// asset-library client and the HTTP exchanges. The render stand-in writes PNG files
// encoded beforehand, so rendering is left out.
void BM_PublishRunTwoLanguagesOfTenScreenshots(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    const auto clock = std::make_shared<ManualClock>();
    const auto scheduler = std::make_shared<ManualScheduler>(clock);
    FakeAppStoreConnect fake(clock);
    const auto &account = fake.addAccount();
    const auto text = [](const char *value) { return QString::fromLatin1(value); };
    fake.apps.push_back({ text("app"), text("com.example.app"), text("Example") });
    fake.versions.push_back(
        { text("ver"), text("app"), text("1.0"), text("IOS"), text("PREPARE_FOR_SUBMISSION"), std::nullopt });
    fake.appInfos.push_back({ text("info"), text("app"), { text("en-US"), text("de-DE") } });
    fake.assetLibraries[text("app")] = text("lib");
    fake.defaultProcessedSpecId = text("iphone69");
    fake.refData = { iPhoneCatalog() };
    const auto session = std::make_shared<ASCHttpSession>(fake.authorities());

    // A random name gives each run its own settings, so nothing stored by an earlier run is picked
    // up.
    UserDefaults defaults(QStringLiteral("bench-publish-") + QUuid::createUuid().toString(QUuid::Id128));
    MemoryKeychain keychain;
    AppASCSettings settings(
        std::make_shared<ASCKeychainStore>(keychain), defaults, clock, [] { return ASCAPIClient {}; });
    settings.addAccount(text("Main"), account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem));

    const auto document = GlimmetDocument::makeNew({ scheduler, nullptr });
    document->viewModel()->setBaseLanguageCode(text("en-US"));
    VXCanvasViewModel::ArtboardList boards;
    for (int i = 0; i < 10; ++i) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(i + 1);
        init.size = { 1320.0f / 800.0f, 2868.0f / 800.0f };
        init.sizePresetID = text("app_store_iphone");
        init.sequenceIndex = i;
        const auto base = VXArtboard::make(init);
        boards.push_back(base);
        // The same init now makes the German board, which thus shares name, size and position with
        // its base. The base must be made first, both to supply the parent id and to stay without
        // a variation. Ten rounds give 20 boards, each base followed by its German one.
        init.variation = VXVariation { VXVariationKind::language, text("de-DE") };
        init.parentID = base->id();
        boards.push_back(VXArtboard::make(init));
    }
    document->viewModel()->setArtboards(boards);
    document->appStoreMetadata()->setEntry(
        AppStoreMetadataStoring::baseKey, { text("Plan every trip."), text("Now with offline maps."), text("Fixes.") });
    document->appStoreMetadata()->setEntry(
        text("de-DE"), { text("Jede Reise planen."), text("Jetzt mit Offline-Karten."), text("Korrekturen.") });

    // One distinct encoded screenshot per artboard position, as renders differ.
    std::vector<QByteArray> pngs;
    for (int i = 0; i < 10; ++i) {
        QImage rendered(1320, 2868, QImage::Format_RGB32);
        rendered.fill(QColor(20 * i, 80, 160));
        pngs.push_back(ASCOpaquePNG::prepare(rendered));
    }
    bool publishing = false;
    VXExporterASC::Environment environment;
    environment.languageManager = document->viewModel()->languageManager().get();
    environment.asc = &settings;
    environment.appStoreMetadata = document->appStoreMetadata().get();
    // The sheet reads and writes `publishing` through these two lambdas, so the flag is declared
    // before it and outlives it.
    VXExporterASC sheet(AppStoreDocumentReading::of(document->viewModel()), document->engine(),
        { [&] { return publishing; }, [&](bool value) { publishing = value; } }, environment, clock);
    VXExporterASC::PublishConnection connection;
    // The body has no co_await and a QCoro task starts at once, so it finishes within the call.
    // The paths are returned in the order of the artboards.
    connection.pipeline.exportArtboards = [&pngs](VXLiveExportPipeline::Artboards artboards, QString folder,
                                              VXLiveExportPipeline::ExportOptions options) -> QCoro::Task<QStringList> {
        QStringList written;
        for (int i = 0; i < artboards.size(); ++i) {
            options.progress(ExportProgress { i, int(artboards.size()), artboards[i]->name() });
            const QString path = QDir(folder).filePath(QStringLiteral("%1.png").arg(i));
            QFile file(path);
            // The remainder keeps the index in range when more than ten boards come in one call:
            // board 13 gets image 3.
            if (file.open(QIODevice::WriteOnly))
                file.write(pngs[std::size_t(i) % pngs.size()]);
            written << path;
        }
        co_return written;
    };
    connection.makeClient = [&] {
        ASCAPIClient client { session, session, benchIdleSleep, fake.baseURL() };
        // What is caught by reference here belongs to the benchmark function, not to makeClient,
        // so the returned client can still use it after that call ends.
        client.libraryClient = [&](ASCAPIClient::TokenProvider jwt) {
            auto library = std::make_shared<ASCLibraryClient>(session, std::move(jwt), scheduler, fake.baseURL());
            library->recoveryDirectory = home.filePath(QStringLiteral("recovery"));
            // The library's waits move the shared clock, unlike the client's own, which use
            // benchIdleSleep and leave it still.
            library->sleep = [clock](quint64 nanoseconds, CancellationToken token) {
                return benchAdvancingSleep(clock, nanoseconds, std::move(token));
            };
            return library;
        };
        return client;
    };
    sheet.setServices({ std::move(connection), {} });
    // The ids and the version string must match the records given to the fake above.
    sheet.state().selectedAppID.set(text("app"));
    sheet.state().selectedVersionID.set(text("ver"));
    sheet.state().publishVersionString.set(text("1.0"));
    sheet.state().uploadMode.set(VXExporterASC::UploadMode::both);
    // The base language is chosen by its own key rather than by "en-US", just as its texts were
    // stored under a base key.
    sheet.state().selectedLocaleKeys.set({ VXExporterASC::baseLocaleKey, text("de-DE") });

    for (auto _ : state) {
        state.PauseTiming();
        fake.localizations.clear();
        fake.libraryImages.clear();
        fake.libraryPlacements.clear();
        // Recovery files of the previous pass go too, so that each pass starts without them.
        QDir(home.filePath(QStringLiteral("recovery"))).removeRecursively();
        publishing = false;
        state.ResumeTiming();
        bool done = false;
        auto run = [](VXExporterASC &sheet, bool &done) -> QCoro::Task<> {
            // This task hides the outer flag of the same name; the lambda captures nothing, so the
            // two cannot be confused.
            auto publishing = sheet.publishAction(CancellationToken());
            co_await publishing;
            done = true;
        }(sheet, done);
        TestSupport::spinUntil([&] { return done; }, 120'000);
        // Ending is not enough, since a publish can end with a failed outcome. The order matters:
        // the outcome is read only once it is known to exist.
        if (!done || !sheet.publishOutcome() || !sheet.publishOutcome()->success)
            state.SkipWithError("the publish did not succeed");
    }
    // Read after the loop, so it counts what the last pass left, the list having been emptied at
    // that pass's start.
    state.counters["placed"] = double(fake.libraryPlacements.size());
}
BENCHMARK(BM_PublishRunTwoLanguagesOfTenScreenshots)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

#include "PublishFixture.h"
#include "appstore/ASCLibraryRecovery.h"
#include "appstore/ui/VXPublishingScreen.h"
#include "platform/gui/ASCOpaquePNG.h"
#include "tests/support/FakeAscSeed.h"
#include "tests/support/SpinUntil.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

using Fake = FakeAppStoreConnect;
using Sheet = VXExporterASC;

// What goes wrong at a step: App Store Connect fails, answers what is not JSON, cuts the
// connection, goes away altogether (every later connection refused), or never answers
// until the request times out.
enum class PublishFault { status500, malformed, dropped, gone, timedOut };

struct PublishFaultCase {
    PublishFault fault;
    const char *name;
    // The cause as the outcome must name it: one of these.
    QStringList causes;
};

struct PublishStep {
    const char *name;
    QByteArray method;
    QString path;
    bool prefix;
    // The step as the outcome must name it.
    QString step;
    // Whether the step reads the answer's body at all.
    bool readsAnswer = true;
    // Requests of the step under way at once: the images' transfers run side by side,
    // one request of each at a time.
    int together = 1;
};

class PublishFaultTableTest : public PublishTest
{
protected:
    // One iPhone screen with a variant in each of `codes`.
    void useScreenIn(const QStringList &codes)
    {
        VXArtboard::Init init;
        init.name = "Screen";
        init.size = { 1320.0f / 800.0f, 2868.0f / 800.0f };
        init.sizePresetID = QString("app_store_iphone");
        auto base = VXArtboard::make(init);
        VXCanvasViewModel::ArtboardList boards { base };
        for (const QString &code : codes) {
            VXArtboard::Init variant = init;
            variant.variation = VXVariation { VXVariationKind::language, code };
            variant.parentID = base->id();
            boards.push_back(VXArtboard::make(variant));
        }
        document->viewModel()->setArtboards(boards);
    }
    // Two earlier screenshots in the English iPhone group, then two new ones to publish.
    void reset()
    {
        fake.clearFaults();
        fake.intercept = {};
        fake.replaceAnswer = {};
        fake.server().listenAgain();
        fake.server().clearLog();
        fake.libraryImages = { { "E1", "lib", "Earlier 1.png", 1, "C", "e1", "COMPLETE", QString("iphone69") },
            { "E2", "lib", "Earlier 2.png", 1, "C", "e2", "COMPLETE", QString("iphone69") } };
        fake.libraryPlacements = { { "pe1", "loc-en", QString("E1"), "APP_SCREENSHOT", "IPHONE_69" },
            { "pe2", "loc-en", QString("E2"), "APP_SCREENSHOT", "IPHONE_69" } };
        QDir(ASCLibraryRecoveryJournal::folder()).removeRecursively();
        sheet->clearStatusLog();
        sheet->state().publishOutcome.set(std::nullopt);
        publishing = false;
    }
    // Placements in the English iPhone group that hold an image of this run.
    [[nodiscard]] int newlyHeld() const
    {
        int held = 0;
        for (const QString &id : placed("loc-en"))
            held += id != "E1" && id != "E2" ? 1 : 0;
        return held;
    }
    [[nodiscard]] static QStringList recoveryFiles(const QString &pattern)
    {
        return QDir(ASCLibraryRecoveryJournal::folder()).entryList({ pattern }, QDir::Files);
    }
    void arm(const PublishStep &step, PublishFault fault)
    {
        fake.intercept = [this, step, fault, reordered = false, arrived = 0](
                             const Fake::Request &r) mutable -> std::optional<Fake::Reply> {
            if (r.method != step.method || !(step.prefix ? r.path.startsWith(step.path) : r.path == step.path))
                return std::nullopt;
            // An ordering that fails matters only while the store shows another order.
            if (r.path.endsWith("OrderingRequests") && !std::exchange(reordered, true))
                std::reverse(fake.libraryPlacements.begin(), fake.libraryPlacements.end());
            switch (fault) {
            case PublishFault::status500:
                return Fake::error(500, "INTERNAL", "Broken");
            case PublishFault::malformed:
                return TestSupport::LoopbackHttpServer::text(200, "{\"data\": [", "application/json");
            case PublishFault::dropped: {
                Fake::Reply dropped;
                dropped.drop = true;
                return dropped;
            }
            case PublishFault::timedOut: {
                // Left unanswered, and time moves past the request's time-out on the session's
                // clock, each time the step is asked again.
                QTimer::singleShot(0, [this] { scheduler->advance(std::chrono::seconds(121)); });
                Fake::Reply hung;
                hung.hang = true;
                return hung;
            }
            case PublishFault::gone: {
                // The store is killed while it serves this step, once every transfer under
                // way has reached it: one still at an earlier step would meet the outage
                // there, and the outcome rightly names whichever transfer gave up first.
                if (++arrived == step.together)
                    QTimer::singleShot(0, [this] { fake.server().stopListening(); });
                Fake::Reply hung;
                hung.hang = true;
                return hung;
            }
            }
            return std::nullopt;
        };
    }
};

// Every step of a publish against every fault, through the real run: the outcome names the
// step and the cause, "Placed" and the designs counters both count what App Store Connect
// holds afterwards, and once the store answers again a publish ends whole, with nothing left
// to offer and the records kept.
TEST_F(PublishFaultTableTest, EveryFaultAtEveryStepNamesBothAndCountsWhatTheStoreHolds)
{
    // Requests time out on the test's clock.
    session = std::make_shared<ASCHttpSession>(fake.authorities(), scheduler);
    // Images processed before they are placed, so that each step comes once, in turn.
    UserDefaults::standard().setValue("ASCPlaceWhileProcessing", false);
    addScreens(2, false);
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    const QString en = Sheet::languageDisplayName("en-US");
    const QString closed = "The connection was closed or reset before App Store Connect answered.";
    const QString refused = "The connection to 127.0.0.1 was refused.";
    const PublishStep steps[] = {
        { "version", "GET", "/v1/appStoreVersions/ver", false, "checking the version" },
        { "catalog", "GET", "/v1/appAssetLibraryRefData", false, "reading the screenshot formats" },
        { "reserve", "POST", "/v1/appAssetLibraryImages", false, "reserving", true, 2 },
        { "upload", "PUT", "/library-upload/", true, "uploading", false, 2 },
        { "commit", "PATCH", "/v1/appAssetLibraryImages/", true, "committing", true, 2 },
        { "place", "POST", "/v1/appAssetLibraryPlacements", false, "placing" },
        { "order", "POST", "/v1/appAssetLibraryPlacementOrderingRequests", false, "ordering" },
    };
    const PublishFaultCase faults[] = {
        { PublishFault::status500, "500", { "Server error (HTTP 500)" } },
        { PublishFault::malformed, "malformed", { "answer could not be read" } },
        { PublishFault::dropped, "dropped", { closed } },
        // The request being served is cut; those after it are refused.
        { PublishFault::gone, "gone", { closed, refused } },
        { PublishFault::timedOut, "timed out", { "The request timed out." } },
    };
    for (const PublishStep &step : steps) {
        for (const PublishFaultCase &fault : faults) {
            if (fault.fault == PublishFault::malformed && !step.readsAnswer)
                continue;
            // Transfers side by side share the clock: one's time-out would end the other's
            // request at whatever step it is; a time-out there is the place test's.
            if (fault.fault == PublishFault::timedOut && step.together > 1)
                continue;
            const std::string name = std::string(step.name) + " x " + fault.name;
            reset();
            arm(step, fault.fault);
            const qint64 designsBefore = designsCount;
            // How long the sheet said the run keeps trying, each time it said so.
            QStringList sheetSpans;
            const Cancellable noticeWatch = sheet->state().registrar.observe(
                { "connectionNotice" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
                    static const QRegularExpression span(" keeps trying for up to [^.]+\\.");
                    if (phase == ObservationRegistrar::Phase::DidSet && sheet->connectionNotice())
                        if (const auto said = span.match(*sheet->connectionNotice()); said.hasMatch())
                            sheetSpans.append(said.captured());
                });
            publish();
            fake.intercept = {};
            fake.server().listenAgain();
            const QStringList lines = log();
            const QString all = lines.join('\n');
            const QStringList failed = lines.filter(en + ": Upload failed: ");
            ASSERT_EQ(failed.size(), 1) << name << "\n" << all.toStdString();
            EXPECT_TRUE(failed.front().contains("stopped while " + step.step + ":"))
                << name << ": " << failed.front().toStdString();
            EXPECT_TRUE(std::any_of(fault.causes.begin(), fault.causes.end(),
                [&](const QString &cause) { return failed.front().contains(cause); }))
                << name << ": " << failed.front().toStdString();
            EXPECT_FALSE(all.contains("Unknown error")) << name;
            // The outcome counts what the store holds now, and never calls the run a success.
            ASSERT_TRUE(sheet->publishOutcome()) << name;
            EXPECT_FALSE(sheet->publishOutcome()->success) << name;
            EXPECT_TRUE(sheet->publishOutcome()->message.startsWith(
                QString("Placed %1 of 2 screenshots in App Store Connect.").arg(newlyHeld())))
                << name << ": " << sheet->publishOutcome()->message.toStdString();
            EXPECT_FALSE(sheet->publishOutcome()->message.contains("Recovery record")) << name;
            // The sheet names the step and the cause the log names.
            const QString said = sheet->publishOutcome()->message;
            EXPECT_TRUE(
                said.contains("\n" + en + ": Publishing the ") && said.contains("stopped while " + step.step + ":"))
                << name << ": " << said.toStdString();
            EXPECT_TRUE(std::any_of(
                fault.causes.begin(), fault.causes.end(), [&](const QString &cause) { return said.contains(cause); }))
                << name << ": " << said.toStdString();
            // The counters count as "Placed" does: what the store holds of the run afterwards.
            EXPECT_EQ(sheet->publishOutcome()->uploadedCount, newlyHeld()) << name;
            EXPECT_EQ(designsCount, designsBefore + newlyHeld()) << name;
            // A store that went away was said to, with how long the run kept trying.
            if (fault.fault == PublishFault::gone) {
                EXPECT_TRUE(all.contains(
                    en + ": App Store Connect is not answering. " + refused + " Glimmet keeps trying for up to "))
                    << name << "\n"
                    << all.toStdString();
            }
            // The log tells no shorter a time than the sheet did.
            const auto longest = [](const QStringList &spans) {
                static const QRegularExpression amount("up to (\\d+) (seconds|minutes)");
                int seconds = 0;
                for (const QString &span : spans) {
                    if (const auto said = amount.match(span); said.hasMatch())
                        seconds
                            = std::max(seconds, said.captured(1).toInt() * (said.captured(2) == "minutes" ? 60 : 1));
                }
                return seconds;
            };
            EXPECT_GE(longest(lines), longest(sheetSpans)) << name << "\n" << all.toStdString();

            // Once it answers again, the next publish ends whole and leaves nothing behind.
            const int newlyHeldAfterFault = newlyHeld();
            sheet->state().publishOutcome.set(std::nullopt);
            publishing = false;
            publish();
            ASSERT_TRUE(sheet->publishOutcome()) << name;
            EXPECT_TRUE(sheet->publishOutcome()->success) << name << ": " << log().join('\n').toStdString();
            EXPECT_EQ(newlyHeld(), 2) << name;
            EXPECT_EQ(placed("loc-en").size(), 2) << name;
            EXPECT_EQ(sheet->publishOutcome()->uploadedCount, 2) << name;
            EXPECT_EQ(designsCount, designsBefore + newlyHeldAfterFault + 2) << name;
            EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty()) << name;
            EXPECT_TRUE(journalPhases().contains("verified")) << name;
            EXPECT_TRUE(recoveryFiles("*.lock").isEmpty()) << name;
            EXPECT_GE(recoveryFiles("image-*.json").size(), 2) << name;
            EXPECT_GE(recoveryFiles("retry-*.json").size(), 2) << name;
            EXPECT_FALSE(sheet->connectionNotice()) << name;
        }
    }
}

// One throttle (Retry-After 3 s) or one server error at any step of a screenshot publish: a
// throttled request never took effect and is sent again after the wait; one that failed is
// read back and sent again where it did not take effect. Each publish ends with exactly the
// new screenshots, the step's request sent once more than in a publish without the fault.
TEST_F(PublishFaultTableTest, OneThrottleOrServerErrorAtAnyStepEndsWithTheNewSet)
{
    UserDefaults::standard().setValue("ASCPlaceWhileProcessing", false);
    addScreens(2, false);
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    struct Step {
        const char *name;
        QByteArray method;
        QString path;
        bool prefix;
        // Requests of the step that pass before the one that fails.
        int skip = 0;
    };
    const QString group = "/v1/appStoreVersionLocalizations/loc-en/placements";
    const Step steps[] = {
        { "group read", "GET", group, false, 0 },
        { "reservation", "POST", "/v1/appAssetLibraryImages", false },
        { "upload", "PUT", "/library-upload/", true },
        { "commit", "PATCH", "/v1/appAssetLibraryImages/", true },
        { "removal", "DELETE", "/v1/appAssetLibraryPlacements/", true },
        { "placement", "POST", "/v1/appAssetLibraryPlacements", false },
        { "ordering", "POST", "/v1/appAssetLibraryPlacementOrderingRequests", false },
        // The first read is the group's, the second the check that it is unchanged.
        { "confirmation", "GET", group, false, 2 },
    };
    const auto sends = [this](const Step &step) {
        int count = 0;
        for (const auto &request : fake.log())
            count += request.method == step.method
                    && (step.prefix ? request.path.startsWith(step.path) : request.path == step.path)
                ? 1
                : 0;
        return count;
    };
    // What a publish without a fault sends at each step.
    reset();
    publish();
    ASSERT_TRUE(sheet->publishOutcome() && sheet->publishOutcome()->success) << log().join('\n').toStdString();
    std::map<std::string, int> clean;
    for (const Step &step : steps)
        clean[step.name] = sends(step);

    for (const Step &step : steps) {
        for (const bool throttled : { true, false }) {
            const std::string name = std::string(step.name) + (throttled ? " x 429" : " x 500");
            reset();
            pauses->clear();
            int seen = 0;
            bool struck = false;
            fake.intercept = [&](const Fake::Request &r) -> std::optional<Fake::Reply> {
                if (struck || r.method != step.method
                    || !(step.prefix ? r.path.startsWith(step.path) : r.path == step.path) || seen++ < step.skip)
                    return std::nullopt;
                struck = true;
                // An ordering that failed matters only while the store shows another order.
                if (r.path.endsWith("OrderingRequests"))
                    std::reverse(fake.libraryPlacements.begin(), fake.libraryPlacements.end());
                if (throttled)
                    return Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "3" } });
                return Fake::error(500, "INTERNAL", "Broken");
            };
            publish();
            fake.intercept = {};
            ASSERT_TRUE(struck) << name;
            ASSERT_TRUE(sheet->publishOutcome()) << name;
            EXPECT_TRUE(sheet->publishOutcome()->success) << name << "\n" << log().join('\n').toStdString();
            EXPECT_EQ(newlyHeld(), 2) << name;
            EXPECT_EQ(placed("loc-en").size(), 2) << name;
            EXPECT_TRUE(log().filter("Upload failed").isEmpty()) << name;
            EXPECT_EQ(sends(step), clean[step.name] + 1) << name;
            if (throttled) {
                EXPECT_EQ(std::count(pauses->begin(), pauses->end(), 3.0), 1) << name;
            }
        }
    }

    // Asked to wait an hour, the publish does not: it stops with words that say so, and the
    // earlier screenshots stay.
    reset();
    fake.fault("POST", "/v1/appAssetLibraryImages",
        { Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "3600" } }) });
    publish();
    const QStringList failed = log().filter("Upload failed: ");
    ASSERT_EQ(failed.size(), 1) << log().join('\n').toStdString();
    EXPECT_TRUE(failed.front().contains("App Store Connect asked to wait 60 minutes. Glimmet stopped instead of "
                                        "waiting; try again after that time."))
        << failed.front().toStdString();
    EXPECT_EQ(placed("loc-en"), (QStringList { "E1", "E2" }));
}

// The store goes away as the ordering is sent and is back 30 s later, within the two minutes
// the run announces: the ordering is taken up again and the language ends with the new set.
TEST_F(PublishFaultTableTest, AStoreBackWithinTheAnnouncedWindowFinishesTheLanguage)
{
    UserDefaults::standard().setValue("ASCPlaceWhileProcessing", false);
    addScreens(2, false);
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    reset();
    std::optional<Clock::TimePoint> downAt;
    fake.intercept = [&](const Fake::Request &r) -> std::optional<Fake::Reply> {
        if (downAt || r.method != "POST" || r.path != "/v1/appAssetLibraryPlacementOrderingRequests")
            return std::nullopt;
        downAt = clock->now();
        QTimer::singleShot(0, [this] { fake.server().stopListening(); });
        Fake::Reply hung;
        hung.hang = true;
        return hung;
    };
    bool back = false;
    onLibrarySleep = [&] {
        if (downAt && !back && clock->now() - *downAt >= std::chrono::seconds(30)) {
            back = true;
            fake.server().listenAgain();
        }
    };
    publish();
    onLibrarySleep = {};
    fake.intercept = {};
    const QStringList lines = log();
    const QString all = lines.join('\n');
    const QString en = Sheet::languageDisplayName("en-US");
    ASSERT_TRUE(back) << all.toStdString();
    EXPECT_TRUE(all.contains("Glimmet keeps trying for up to 2 minutes.")) << all.toStdString();
    EXPECT_TRUE(lines.contains(en + ": App Store Connect answers again.")) << all.toStdString();
    EXPECT_TRUE(lines.filter("Upload failed").isEmpty()) << all.toStdString();
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_TRUE(sheet->publishOutcome()->success) << sheet->publishOutcome()->message.toStdString();
    EXPECT_EQ(newlyHeld(), 2);
    EXPECT_EQ(placed("loc-en").size(), 2);
    EXPECT_FALSE(sheet->connectionNotice());
}

// Portuguese of Brazil and of Portugal published together read apart in the log and the
// outcome, and count as two localizations; English, alone of its name, keeps its plain name.
TEST_F(PublishFaultTableTest, TwoLanguagesOfOneNameReadApartAndCountAsTwo)
{
    fake.appInfos = { { "info", "app", { "en-US", "pt-BR", "pt-PT" } } };
    useScreenIn({ "pt-BR", "pt-PT" });
    for (const QString key : { "__BASE__", "pt-BR", "pt-PT" })
        setTexts(key, { "Texts of " + key + ".", "", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "pt-BR", "pt-PT" });
    reset();
    fake.localizations = { { "loc-en", "ver", "en-US" } };
    publish();
    const QStringList lines = log();
    const QString all = lines.join('\n');
    for (const QString name : { "English", "Portuguese (Brazil)", "Portuguese (Portugal)" }) {
        EXPECT_TRUE(lines.contains(name + ": Updated metadata.")) << name.toStdString() << "\n" << all.toStdString();
        EXPECT_TRUE(lines.contains("\U0001F389 Uploaded 1 image to 1.0 (iPhone, " + name + ")."))
            << name.toStdString() << "\n"
            << all.toStdString();
    }
    EXPECT_TRUE(lines.filter(QRegularExpression("^Portuguese: ")).isEmpty()) << all.toStdString();
    EXPECT_EQ(localizationFor("pt-PT")->description, QString("Texts of pt-PT."));
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_TRUE(sheet->publishOutcome()->success) << sheet->publishOutcome()->message.toStdString();
    EXPECT_TRUE(sheet->publishOutcome()->message.contains(" \u2022 3 localizations \u2022 "))
        << sheet->publishOutcome()->message.toStdString();
    EXPECT_EQ(lines.back(),
        "\u2705 Done! Uploaded 3 total artboards in English, Portuguese (Brazil), and Portuguese (Portugal).");
}

// Recovery Records with no file manager to open the folder says on the outcome screen, where
// the button is, where the records are.
TEST_F(PublishFaultTableTest, RecoveryRecordsWithoutAFileManagerSaysWhereTheFolderIs)
{
    addScreens(1, false);
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    reset();
    fake.fault("POST", "/v1/appAssetLibraryImages",
        std::vector<Fake::Reply>(
            std::size_t(ASCLibraryClient::changePolicy().attempts), Fake::error(409, "CONFLICT", "Refused")));
    publish();
    ASSERT_TRUE(sheet->publishOutcome());
    ASSERT_FALSE(sheet->publishOutcome()->success);
    Sheet::Services services = sheet->services();
    services.form.openURL = [](const QUrl &) { return false; };
    sheet->setServices(services);
    VXPublishingScreen::Actions actions;
    actions.openRecoveryRecords = [this] { sheet->openRecoveryRecords(); };
    VXPublishingScreen screen(*sheet, clock, actions);
    screen.resize(720, 520);
    screen.show();
    QCoreApplication::processEvents();
    auto *folder = screen.findChild<QLabel *>("publishing.recoveryFolder");
    ASSERT_TRUE(folder);
    EXPECT_FALSE(folder->isVisible());
    auto *button = screen.findChild<QPushButton *>("publishing.recoveryRecords");
    ASSERT_TRUE(button && button->isVisible());
    button->click();
    ASSERT_TRUE(TestSupport::spinUntil([&] { return folder->isVisible(); }, 10'000));
    EXPECT_EQ(folder->text(),
        "No file manager opened the folder. The recovery records are in " + ASCLibraryRecoveryJournal::folder());
    EXPECT_LE(folder->width(), screen.width());
    sheet->dismissOutcome();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->recoveryFolderNote());
}

// A publish of Italian iPhone 6.3″ screenshots stopped in its swap, as a kill leaves it: the
// next start asks about it in the words of the publish form, and restores the earlier set.
TEST_F(PublishFaultTableTest, TheStartUpPromptNamesAnInterruptedPublishByLanguageAndDisplaySize)
{
    fake.refData = { screenshotCatalog({ { "iphone63", 1206, 2622, "IPHONE_DYNAMIC_ISLAND_MEDIUM_PROFILE",
        "IPHONE_APP_STORE", "IPHONE_DYNAMIC_ISLAND_MEDIUM_DISPLAY" } }) };
    fake.defaultProcessedSpecId = "iphone63";
    fake.appInfos = { { "info", "app", { "en-US", "it" } } };
    fake.localizations = { { "loc-en", "ver", "en-US" }, { "loc-it", "ver", "it" } };
    fake.libraryImages = { { "E1", "lib", "Earlier 1.png", 1, "C", "e1", "COMPLETE", QString("iphone63") } };
    fake.libraryPlacements
        = { { "pe1", "loc-it", QString("E1"), "APP_SCREENSHOT", "IPHONE_DYNAMIC_ISLAND_MEDIUM_PROFILE" } };
    VXArtboard::Init init;
    init.name = "Screen";
    init.size = { 1206.0f / 800.0f, 2622.0f / 800.0f };
    init.sizePresetID = QString("app_store_iphone_medium");
    auto base = VXArtboard::make(init);
    VXArtboard::Init italian = init;
    italian.variation = VXVariation { VXVariationKind::language, "it" };
    italian.parentID = base->id();
    document->viewModel()->setArtboards({ base, VXArtboard::make(italian) });
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "it" });

    // The journal as it stood on disk when the first earlier screenshot was removed.
    std::optional<std::pair<QString, QByteArray>> atTheKill;
    fake.afterEffect = [&](const Fake::Request &request) {
        if (atTheKill || request.method != "DELETE")
            return;
        const QDir folder(ASCLibraryRecoveryJournal::folder());
        for (const QString &name : folder.entryList({ "*.json" }, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!name.startsWith("image-") && !name.startsWith("retry-") && file.open(QIODevice::ReadOnly))
                atTheKill = { file.fileName(), file.readAll() };
        }
    };
    publish();
    fake.afterEffect = {};
    ASSERT_TRUE(atTheKill);
    QFile left(atTheKill->first);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(atTheKill->second);
    left.close();

    const Offered offered = offerRestoringEvery();
    EXPECT_EQ(
        offered.asked, QStringList { "Publishing the screenshots for iPhone 6.3\u2033 in Italian was interrupted." });
    EXPECT_EQ(offered.told,
        QStringList { "Publishing the screenshots for iPhone 6.3\u2033 in Italian was interrupted. The previous "
                      "screenshots were restored and verified." });
    EXPECT_EQ(placed("loc-it"), QStringList {});
    QStringList italianGroup;
    for (const auto &placement : fake.placementsOf("loc-it"))
        italianGroup.append(placement.imageID.value_or("-"));
    EXPECT_EQ(italianGroup, QStringList { "E1" });
}

// Published again unchanged, the screenshots reuse their earlier uploads: nothing is
// reserved or transferred again, and the designs counters count what App Store Connect
// holds of the run each time. One changed screenshot is the one transfer. The recovery folder
// keeps every journal and image record; only the lock files go. A changed screenshot that
// cannot be reserved leaves the unchanged one held, and that one is counted.
TEST_F(PublishFaultTableTest, ARepublishReusesTheEarlierUploadsAndCountsWhatTheStoreHolds)
{
    addScreens(2, false);
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    const auto transfers = [this] {
        int puts = 0;
        for (const auto &request : fake.log())
            puts += request.method == "PUT" && request.path.startsWith("/library-upload/") ? 1 : 0;
        return puts;
    };
    const auto publishAgain = [&] {
        fake.server().clearLog();
        sheet->state().publishOutcome.set(std::nullopt);
        publishing = false;
        publish();
        ASSERT_TRUE(sheet->publishOutcome());
        EXPECT_TRUE(sheet->publishOutcome()->success) << log().join('\n').toStdString();
    };
    reset();
    publishAgain();
    EXPECT_EQ(sent("POST", "/v1/appAssetLibraryImages"), 2);
    EXPECT_EQ(transfers(), 2);
    EXPECT_EQ(sheet->publishOutcome()->uploadedCount, 2);
    EXPECT_EQ(designsCount, 9);
    const QStringList first = placed("loc-en");

    publishAgain();
    EXPECT_EQ(sent("POST", "/v1/appAssetLibraryImages"), 0);
    EXPECT_EQ(transfers(), 0);
    EXPECT_EQ(placed("loc-en"), first);
    EXPECT_EQ(log().filter("Reusing previous upload").size(), 2) << log().join('\n').toStdString();
    EXPECT_TRUE(sheet->publishOutcome()->message.startsWith("2/2 successful"));
    EXPECT_EQ(sheet->publishOutcome()->uploadedCount, 2);
    EXPECT_EQ(designsCount, 11);

    // The second screen now renders other pixels.
    render.beforeBoard = [this](int index) {
        if (index == 1) {
            QImage image(1320, 2868, QImage::Format_RGB32);
            image.fill(qRgb(200, 30, 30));
            render.bytesBySize["1320x2868"] = ASCOpaquePNG::prepare(image);
        }
    };
    publishAgain();
    EXPECT_EQ(sent("POST", "/v1/appAssetLibraryImages"), 1);
    EXPECT_EQ(transfers(), 1);
    EXPECT_EQ(placed("loc-en").front(), first.front());
    EXPECT_NE(placed("loc-en").back(), first.back());
    EXPECT_EQ(sheet->publishOutcome()->uploadedCount, 2);
    EXPECT_EQ(designsCount, 13);

    EXPECT_EQ(journalPhases(), (QStringList { "verified", "verified", "verified" }));
    EXPECT_EQ(recoveryFiles("image-*.json").size(), 3);
    EXPECT_EQ(recoveryFiles("retry-*.json").size(), 3);
    EXPECT_TRUE(recoveryFiles("*.lock").isEmpty());

    // The first screen as before, the second in other pixels again.
    render.beforeBoard = [this](int index) {
        QImage image(1320, 2868, QImage::Format_RGB32);
        image.fill(index == 0 ? qRgb(40, 90, 160) : qRgb(30, 200, 30));
        render.bytesBySize["1320x2868"] = ASCOpaquePNG::prepare(image);
    };
    const QStringList before = placed("loc-en");
    fake.fault("POST", "/v1/appAssetLibraryImages",
        std::vector<Fake::Reply>(
            std::size_t(ASCLibraryClient::changePolicy().attempts), Fake::error(500, "INTERNAL", "Broken")));
    fake.server().clearLog();
    sheet->state().publishOutcome.set(std::nullopt);
    publishing = false;
    publish();
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_FALSE(sheet->publishOutcome()->success);
    EXPECT_EQ(placed("loc-en"), before);
    EXPECT_TRUE(sheet->publishOutcome()->message.startsWith("Placed 1 of 2 screenshots in App Store Connect."))
        << sheet->publishOutcome()->message.toStdString();
    EXPECT_EQ(sheet->publishOutcome()->uploadedCount, 1);
    EXPECT_EQ(designsCount, 14);
    EXPECT_TRUE(log().contains(
        "\u26A0\uFE0F Not finished: App Store Connect holds 1 of the 2 screenshots this run asked for. Not finished in "
        + Sheet::languageDisplayName("en-US") + "."))
        << log().join('\n').toStdString();
}

// A request that App Store Connect never answers: while it waits, the progress keeps its
// step's words and says under them that the store is not answering, and for how much longer,
// counting down; a placement that times out on every send names the step and the cause on
// the outcome sheet, as the log does.
TEST_F(PublishFaultTableTest, ARequestThatHangsIsSaidWhileItWaitsAndItsTimeOutNamedOnTheSheet)
{
    session = std::make_shared<ASCHttpSession>(fake.authorities(), scheduler);
    UserDefaults::standard().setValue("ASCPlaceWhileProcessing", false);
    addScreens(2, false);
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    reset();
    VXPublishingScreen screen(*sheet, clock, {});
    screen.resize(720, 520);
    screen.show();
    const auto label = [&](const char *name) { return screen.findChild<QLabel *>(QString::fromLatin1(name)); };
    struct Seen {
        QString subtitle;
        QString connection;
        bool connectionShown = false;
    };
    std::optional<Seen> beforeTheNotice;
    std::optional<Seen> duringTheStall;
    std::optional<Seen> laterInTheStall;
    bool hung = false;
    const auto seen = [&] {
        QCoreApplication::processEvents();
        return Seen { label("publishing.subtitle")->toolTip(), label("publishing.connection")->text(),
            label("publishing.connection")->isVisible() };
    };
    fake.intercept = [&](const Fake::Request &r) -> std::optional<Fake::Reply> {
        if (r.method != "POST" || r.path != "/v1/appAssetLibraryPlacements")
            return std::nullopt;
        // Each send again hangs too, until it times out.
        if (std::exchange(hung, true)) {
            QTimer::singleShot(0, [&] { scheduler->advance(std::chrono::seconds(61)); });
        } else {
            QTimer::singleShot(0, [&] {
                scheduler->advance(std::chrono::seconds(9));
                beforeTheNotice = seen();
                scheduler->advance(std::chrono::milliseconds(1500));
                TestSupport::spinUntil([&] { return label("publishing.connection")->isVisible(); }, 10'000);
                duringTheStall = seen();
                scheduler->advance(std::chrono::seconds(24));
                laterInTheStall = seen();
                scheduler->advance(std::chrono::seconds(30));
            });
        }
        Fake::Reply hang;
        hang.hang = true;
        return hang;
    };
    publish();
    fake.intercept = {};
    const QString en = Sheet::languageDisplayName("en-US");
    const QString notice = "App Store Connect is not answering: nothing came back for 10 seconds. Glimmet waits up "
                           "to 50 seconds more for this request.";
    ASSERT_TRUE(beforeTheNotice && duringTheStall && laterInTheStall);
    EXPECT_FALSE(beforeTheNotice->connectionShown);
    EXPECT_FALSE(duringTheStall->subtitle.isEmpty());
    EXPECT_EQ(duringTheStall->subtitle, beforeTheNotice->subtitle);
    EXPECT_TRUE(duringTheStall->connectionShown);
    EXPECT_EQ(duringTheStall->connection, notice);
    EXPECT_EQ(laterInTheStall->connection,
        "App Store Connect is not answering: nothing came back for 34 seconds. Glimmet waits up to 26 seconds more for "
        "this request.");
    EXPECT_EQ(laterInTheStall->subtitle, beforeTheNotice->subtitle);
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(en + ": " + notice)) << lines.join('\n').toStdString();
    const QStringList failed = lines.filter(en + ": Upload failed: ");
    ASSERT_EQ(failed.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(failed.front().contains("stopped while placing: The request timed out."))
        << failed.front().toStdString();

    // The outcome sheet, as the user reads it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(label("publishing.outcomeTitle")->isVisible());
    EXPECT_EQ(label("publishing.outcomeTitle")->text(), "Upload not finished");
    const QString message = label("publishing.outcomeMessage")->text();
    EXPECT_TRUE(message.startsWith(QString("Placed %1 of 2 screenshots in App Store Connect.").arg(newlyHeld())))
        << message.toStdString();
    EXPECT_TRUE(message.contains("\n" + en + ": Publishing the ")) << message.toStdString();
    EXPECT_TRUE(message.contains("stopped while placing: The request timed out.")) << message.toStdString();
    EXPECT_FALSE(sheet->connectionNotice());
}

// A store that asks to wait 3 s before the texts and the screenshots are taken, as the seed of
// the fake App Store Connect asks it: the texts wait as the screenshots do, on the injected
// clock, and both arrive.
TEST_F(PublishFaultTableTest, TextsWaitForRetryAfterAsTheScreenshotsDo)
{
    addScreens(1, false);
    setTexts("__BASE__", { "An app.", "", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    const auto fault = [](const char *method, const char *path, int times) {
        return Json { { "method", method }, { "path", path }, { "status", 429 }, { "retryAfter", 3 },
            { "times", times } };
    };
    const Json seed { { "faults",
        Json::array({ fault("GET", "/v1/appStoreVersions/ver/appStoreVersionLocalizations", 1),
            fault("PATCH", "/v1/appStoreVersionLocalizations/loc-en", 2),
            fault("GET", "/v1/appStoreVersions/ver", 1) }) } };
    ASSERT_EQ(FakeAscSeed::apply(seed, fake), std::nullopt);
    // What the line under the phase said, each time it changed.
    QStringList shown;
    const Cancellable noticeWatch = sheet->state().registrar.observe(
        { "connectionNotice" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
            if (phase == ObservationRegistrar::Phase::DidSet)
                shown.append(sheet->connectionNotice().value_or("-"));
        });
    publish();
    const QString en = Sheet::languageDisplayName("en-US");
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(en + ": Updated metadata.")) << lines.join('\n').toStdString();
    // Each wait is logged and shown under the phase while it lasts: the texts' three, then
    // the screenshots' one.
    const QString waiting
        = "App Store Connect limits how often it is asked: Glimmet sends the texts again in 3 seconds.";
    EXPECT_EQ(lines.filter(en + ": " + waiting).size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(shown,
        (QStringList {
            waiting, "-", "App Store Connect limits how often it is asked: Glimmet asks again in 3 seconds.", "-" }));
    EXPECT_FALSE(sheet->connectionNotice());
    EXPECT_EQ(localizationFor("en-US")->description, QString("An app."));
    EXPECT_EQ(sent("PATCH", "/v1/appStoreVersionLocalizations/loc-en"), 3);
    // The texts' three waits, each as long as asked; the screenshots' one.
    EXPECT_EQ(*waits, (std::vector<quint64> { 3'000'000'000, 3'000'000'000, 3'000'000'000 }));
    EXPECT_EQ(std::count(pauses->begin(), pauses->end(), 3.0), 1);
    EXPECT_EQ(placed("loc-en").size(), 1);
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_TRUE(sheet->publishOutcome()->success) << sheet->publishOutcome()->message.toStdString();
    EXPECT_EQ(sheet->publishOutcome()->title, "Done. We're golden.");
    EXPECT_EQ(lines.back(), "\u2705 Done! Uploaded 1 total artboard in " + en + ".");
    EXPECT_TRUE(lines.filter("etadata was not updated").isEmpty()) << lines.join('\n').toStdString();
}

// A text update that App Store Connect holds back on every try says for how long, at the step
// it stopped. A wait asked for is held to the client's longest, 8 s.
TEST_F(PublishFaultTableTest, ATextRefusedForNowNamesTheWaitAndTheStep)
{
    addScreens(1, false);
    setTexts("__BASE__", { "An app.", "", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::metadata);
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    fake.fault("PATCH", "/v1/appStoreVersionLocalizations/loc-en",
        std::vector<Fake::Reply>(
            4, Fake::error(429, "RATE_LIMIT", "Too many requests", {}, { { "Retry-After", "90" } })));
    publish();
    const QString en = Sheet::languageDisplayName("en-US");
    EXPECT_TRUE(log().contains(en
        + ": Metadata update failed: Server error (HTTP 429): RATE_LIMIT. Too many requests. App Store Connect asked "
          "to wait 90 seconds. Throttled: App Store Connect limits how often it is asked. While updating texts; App "
          "Store Connect does not show the new texts. Publish the "
          "metadata again once that is resolved."))
        << log().join('\n').toStdString();
    EXPECT_EQ(sent("PATCH", "/v1/appStoreVersionLocalizations/loc-en"), 4);
    EXPECT_EQ(*waits, (std::vector<quint64> { 8'000'000'000, 8'000'000'000, 8'000'000'000 }));
}

// The store goes away while the French texts are on their way and comes back while the Italian
// screenshots wait for it, as a killed store does. French and German fail, Italian and
// Portuguese arrive; the outcome and the log's last lines name French and German alone, the
// texts only where there were texts to send: Italian has none, and a run without texts in any
// language never says its metadata was not updated.
TEST_F(PublishFaultTableTest, AStoreDownForAWhileNamesOnlyWhatFailedInTheWordsOfWhatWasSent)
{
    const QStringList codes { "fr-FR", "de-DE", "it", "pt-BR" };
    fake.appInfos = { { "info", "app", { "en-US", "fr-FR", "de-DE", "it", "pt-BR" } } };
    useScreenIn(codes);
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "fr-FR", "de-DE", "it", "pt-BR" });
    const QString en = Sheet::languageDisplayName("en-US");
    const QString fr = Sheet::languageDisplayName("fr-FR");
    const QString de = Sheet::languageDisplayName("de-DE");
    const QString it = Sheet::languageDisplayName("it");
    const QString pt = Sheet::languageDisplayName("pt-BR");

    struct Case {
        const char *name;
        bool texts;
    };
    for (const Case c : { Case { "texts but Italian's", true }, Case { "no texts", false } }) {
        SCOPED_TRACE(c.name);
        reset();
        fake.localizations = { { "loc-en", "ver", "en-US" } };
        for (const QString &key : { QString("__BASE__"), QString("fr-FR"), QString("de-DE"), QString("pt-BR") })
            setTexts(
                key, c.texts ? AppStoreMetadataEntry { "Texts of " + key + ".", "", "" } : AppStoreMetadataEntry {});
        setTexts("it", {});
        // Killed at the first request of the French texts; back at the first wait of the
        // Italian screenshots, once they are rendered.
        fake.intercept = [this](const Fake::Request &) -> std::optional<Fake::Reply> {
            const auto *metadata = std::get_if<PublishPhase::Metadata>(&sheet->publishPhase().value);
            if (!metadata || metadata->locale != "fr-FR")
                return std::nullopt;
            QTimer::singleShot(0, [this] { fake.server().stopListening(); });
            Fake::Reply hung;
            hung.hang = true;
            return hung;
        };
        bool italianRendered = false;
        render.beforeBoard = [&](int) {
            const auto *rendering = std::get_if<PublishPhase::Rendering>(&sheet->publishPhase().value);
            italianRendered = italianRendered || (rendering && rendering->locale == "it");
        };
        onLibrarySleep = [&] {
            if (italianRendered && std::exchange(italianRendered, false)) {
                fake.intercept = {};
                fake.server().listenAgain();
            }
        };
        notifications.clear();
        publish();
        onLibrarySleep = {};
        render.beforeBoard = {};
        fake.intercept = {};
        fake.server().listenAgain();

        const QStringList lines = log();
        const QString all = lines.join('\n');
        // The screenshots: French and German stopped, the others arrived.
        for (const QString &name : { fr, de })
            EXPECT_EQ(lines.filter(name + ": Upload failed: ").size(), 1) << name.toStdString() << "\n"
                                                                          << all.toStdString();
        for (const QString &name : { en, it, pt }) {
            EXPECT_TRUE(lines.filter(name + ": Upload failed: ").isEmpty()) << name.toStdString();
            EXPECT_TRUE(lines.contains("\U0001F389 Uploaded 1 image to 1.0 (iPhone, " + name + ")."))
                << name.toStdString() << "\n"
                << all.toStdString();
        }
        // The texts: sent where there were some, and failed only in French and German.
        const QStringList textFailures = lines.filter(": Metadata update failed: ");
        EXPECT_EQ(lines.filter(it + ": ").filter("etadata").join('|'),
            it + ": No metadata provided. Skipping metadata update.");
        ASSERT_TRUE(sheet->publishOutcome());
        const QString message = sheet->publishOutcome()->message;
        EXPECT_EQ(sheet->publishOutcome()->title, "Upload not finished");
        QStringList said = message.split('\n');
        EXPECT_EQ(said.takeFirst(),
            "Placed 3 of 5 screenshots in App Store Connect. Affected locales: " + fr + ", " + de
                + ". Transferred images may still be in Asset Library. Review the Status Log for processing details "
                  "and retry.");
        // Every further line names French or German: its screenshots, then its texts when it had some.
        QStringList named;
        for (const QString &line : said)
            named.append(line.section(": ", 0, 0));
        if (c.texts) {
            EXPECT_EQ(named, (QStringList { fr, de, fr, de })) << message.toStdString();
            EXPECT_EQ(textFailures.size(), 2) << all.toStdString();
            EXPECT_TRUE(lines.contains("\u26A0\uFE0F Metadata was not updated for " + fr + ", " + de
                + ". See the lines above for what App Store Connect said."))
                << all.toStdString();
            for (const QString &name : { en, pt })
                EXPECT_TRUE(lines.contains(name + ": Updated metadata.")) << name.toStdString();
            EXPECT_EQ(localizationFor("pt-BR")->description, QString("Texts of pt-BR."));
            EXPECT_EQ(notifications,
                (QStringList { "failed Placed 3 of 5 screenshots. Some replacements did not finish.",
                    "failed Metadata was not updated for " + fr + ", " + de + ": network." }));
        } else {
            EXPECT_EQ(named, (QStringList { fr, de })) << message.toStdString();
            EXPECT_TRUE(textFailures.isEmpty()) << all.toStdString();
            EXPECT_FALSE(all.contains("etadata was not updated")) << all.toStdString();
            EXPECT_FALSE(all.contains("Updated metadata")) << all.toStdString();
            EXPECT_EQ(
                notifications, QStringList { "failed Placed 3 of 5 screenshots. Some replacements did not finish." });
        }
        EXPECT_FALSE(message.contains(it)) << message.toStdString();
        EXPECT_FALSE(message.contains(pt)) << message.toStdString();
        EXPECT_EQ(lines.back(),
            "\u26A0\uFE0F Not finished: App Store Connect holds 3 of the 5 screenshots this run asked for. Not "
            "finished in "
                + fr + " and " + de + ".");
    }
}

} // namespace

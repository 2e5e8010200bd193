#include "PublishFixture.h"
#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCScreenshotUpload.h"
#include "appstore/ASCWatchScreenshotReplacement.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "platform/FileLocations.h"
#include "tests/support/FakeAscSeed.h"

#include <QBuffer>

namespace {

using Image = ASCAPIClient::ASCImage;

class ScreenshotUploadTest : public PublishTest
{
protected:
    QStringList lines;
    std::vector<std::pair<int, int>> progress;
    std::vector<ASCAPIClient::ReplacePhaseEvent::Kind> events;
    std::function<void(const QString &)> onLine;

    Image screenshot(int index, int width = 1320, int height = 2868)
    {
        return { QString("%1.png").arg(index), render.png(width, height), width, height, QString("screenshot"),
            QString("app_store_iphone") };
    }
    std::vector<Image> screenshots(int count)
    {
        std::vector<Image> images;
        for (int i = 0; i < count; ++i)
            images.push_back(screenshot(i));
        return images;
    }
    QCoro::Task<int> upload(std::vector<Image> images, const QString &language = "en-US",
        const QString &platform = "IOS", ASCAPIClient::TokenProvider provider = {})
    {
        const ASCAPIClient made = fakeClient();
        auto running = made.uploadScreenshots(
            jwt(), "ver", language, platform, std::move(images),
            [this](const QString &line) {
                lines << line;
                if (onLine)
                    onLine(line);
            },
            [this](int done, int total) { progress.emplace_back(done, total); },
            [this](const ASCAPIClient::ReplacePhaseEvent &event) { events.push_back(event.kind); }, token,
            std::move(provider));
        co_return co_await running;
    }
    [[nodiscard]] int changes() const
    {
        int count = 0;
        for (const auto &request : fake.log())
            count += request.method == "GET" ? 0 : 1;
        return count;
    }
};

TEST_F(ScreenshotUploadTest, EveryImageIsCheckedBeforeAnythingChanges)
{
    Image header = screenshot(1);
    header.assetPurpose = QString("header");
    Image misfit = screenshot(3);
    misfit.height = 2867;
    Image sizeless = screenshot(2);
    sizeless.width.reset();
    struct Case {
        const char *name;
        std::vector<Image> images;
        QString language;
        QString expected;
    };
    const Case cases[] = {
        { "none", {}, "en-US", "Choose screenshots to upload." },
        { "a header", { screenshot(0), header }, "en-US",
            "Only artboards intended as screenshots can enter screenshot upload." },
        { "no size", { sizeless, screenshot(0) }, "en-US",
            "Only artboards intended as screenshots can enter screenshot upload." },
        { "wrong size", { misfit }, "en-US",
            "The encoded App Store image must have the expected dimensions and no alpha channel." },
        { "no locale", { screenshot(0) }, "tlh", "This language is not supported by App Store Connect." },
    };
    for (const Case &c : cases) {
        fake.server().clearLog();
        EXPECT_EQ(failure(upload(c.images, c.language)), c.expected) << c.name;
        EXPECT_EQ(changes(), 0) << c.name;
        EXPECT_EQ(fake.requests("GET", "/v1/appStoreVersions/ver").size(), 1u) << c.name;
    }
    EXPECT_TRUE(placed("loc-en").isEmpty());
}

TEST_F(ScreenshotUploadTest, AGroupIsCappedAtItsLimitAndTheUploadAnswersWhatItPlaced)
{
    const int placedCount = finished(upload(screenshots(12)));
    EXPECT_EQ(placedCount, 10);
    EXPECT_EQ(placed("loc-en").size(), 10);
    EXPECT_EQ(lines.front(),
        "iPhone 6.9″: App Store Connect accepts 10 screenshots per display. Uploading the first 10 of 12.");
    EXPECT_TRUE(lines.contains("Verified 10 screenshot(s) in IPHONE_69 for en-US.")) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.back(),
        "Required medium iPhone screenshots are still missing for en-US. Optional uploads do not satisfy this "
        "requirement.");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(10, 10));
    for (const auto &[done, total] : progress)
        EXPECT_EQ(total, 10);
    EXPECT_FALSE(events.empty());

    // Lower case still checks the medium size; iPad does not.
    lines.clear();
    fake.libraryPlacements.push_back(
        { "m1", "loc-en", QString("img"), "APP_SCREENSHOT", "IPHONE_DYNAMIC_ISLAND_MEDIUM_PROFILE", "ACTIVE" });
    finished(upload(screenshots(1), "en-US", "ios"));
    EXPECT_EQ(lines.back(), "Required medium iPhone screenshots: confirmed in App Store Connect for en-US.");
}

TEST_F(ScreenshotUploadTest, ALongUploadSignsLaterRequestsWithAFreshToken)
{
    // The clock passes the first token's life while the upload waits for processing.
    bool jumped = false;
    onLine = [&](const QString &line) {
        if (!jumped && line.startsWith("Placements created. Waiting for Apple to process")) {
            jumped = true;
            clock->advanceSeconds(901);
        }
    };
    const auto iatOf = [](const FakeAppStoreConnect::Request &request) {
        const QByteArray bearer = request.header("authorization").mid(7);
        const QByteArray claims = QByteArray::fromBase64(
            bearer.split('.').value(1), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return Json::parse(claims.toStdString()).value("iat", qint64(0));
    };
    fake.server().clearLog();
    const int placedCount = finished(upload(screenshots(2), "en-US", "IOS", [this] { return jwt(); }));
    EXPECT_EQ(placedCount, 2);
    ASSERT_TRUE(jumped);
    QSet<qint64> issued;
    for (const auto &request : fake.log()) {
        if (request.hasHeader("authorization"))
            issued.insert(iatOf(request));
    }
    EXPECT_EQ(issued.size(), 2) << "every request carried the first token";

    // With the one token only, the requests after the jump are refused.
    jumped = false;
    fake.libraryPlacements.clear();
    fake.libraryImages.clear();
    QDir(ASCLibraryRecoveryJournal::folder()).removeRecursively();
    const QString refused = failure(upload(screenshots(2)));
    EXPECT_TRUE(jumped);
    EXPECT_FALSE(refused.isEmpty());
}

TEST_F(ScreenshotUploadTest, AppleWatchScreenshotsAreStagedPrivatelyCheckedAndCleanedUp)
{
    const auto watchFolders = [] {
        return QDir(FileLocations::privateWorkingFolder())
            .entryList({ "GlimmetWatch-*" }, QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    QImage clear(410, 502, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QByteArray transparent;
    {
        QBuffer buffer(&transparent);
        buffer.open(QIODevice::WriteOnly);
        clear.save(&buffer, "PNG");
    }
    std::vector<Image> images { screenshot(0, 410, 502), { "b.png", transparent }, screenshot(2, 410, 502) };
    fake.server().clearLog();
    EXPECT_EQ(failure(upload(images, "en-US", "watch_os")), "Apple Watch screenshots must have an opaque background.");
    EXPECT_TRUE(fake.log().empty());
    EXPECT_TRUE(watchFolders().isEmpty());
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(ScreenshotUploadTest, AppleWatchScreenshotsGoThroughTheWatchRouteAndLeaveNoFolder)
{
    acceptWatchUltraScreenshots();
    std::vector<Image> images { screenshot(0, 410, 502), screenshot(1, 410, 502) };
    images[1].fileName = "ignored name.png";
    const int placedCount = finished(upload(images, "en-US", "Watch_OS"));
    EXPECT_EQ(placedCount, 2);
    QStringList watch;
    for (const auto &placement : fake.placementsOf("loc-en")) {
        if (placement.group == "WATCH_ULTRA")
            watch << placement.imageID.value_or("-");
    }
    EXPECT_EQ(watch.size(), 2);
    EXPECT_EQ(lines.filter("Verified languages:").size(), 1) << lines.join("\n").toStdString();
    EXPECT_TRUE(QDir(FileLocations::privateWorkingFolder())
                    .entryList({ "GlimmetWatch-*" }, QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// The fake a person tries the application against: seeded with the built-in seed, it
// takes a whole publish, and its state names what arrived.
TEST_F(ScreenshotUploadTest, TheBuiltInSeedTakesAPublishAndItsStateShowsIt)
{
    fake.apps.clear();
    fake.versions.clear();
    fake.localizations.clear();
    fake.appInfos.clear();
    fake.assetLibraries.clear();
    fake.refData.clear();
    fake.libraryImages.clear();
    fake.libraryPlacements.clear();
    ASSERT_EQ(FakeAscSeed::apply(FakeAscSeed::defaults(), fake), std::nullopt);
    const nlohmann::json before = FakeAscSeed::state(fake);
    ASSERT_EQ(before["localizations"][0]["placements"]["IPHONE_69"].size(), 2u);

    const ASCAPIClient made = fakeClient();
    std::vector<Image> images { screenshot(1), screenshot(2), screenshot(3, 1206, 2622) };
    images.back().presetID = QString("app_store_iphone_medium");
    const int placed = finished(made.uploadScreenshots(
        jwt(), "ver-1", "en-US", "IOS", images, [this](const QString &line) { lines << line; }, {}, {}, token, {}));
    EXPECT_EQ(placed, 3) << lines.join("\n").toStdString();
    const nlohmann::json after = FakeAscSeed::state(fake);
    const auto &large = after["localizations"][0]["placements"]["IPHONE_69"];
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(large[0]["fileName"], "1.png");
    EXPECT_EQ(large[1]["fileName"], "2.png");
    EXPECT_EQ(after["localizations"][0]["placements"]["IPHONE_DYNAMIC_ISLAND_MEDIUM_PROFILE"][0]["fileName"], "3.png");
    EXPECT_TRUE(lines.contains("Required medium iPhone screenshots: confirmed in App Store Connect for en-US."))
        << lines.join("\n").toStdString();

    // A seed that cannot be used says why and is not half-applied as a success.
    nlohmann::json broken = FakeAscSeed::defaults();
    broken["screenshotGroups"][0]["sizes"] = nlohmann::json::array({ "wide" });
    FakeAppStoreConnect other(clock);
    EXPECT_EQ(FakeAscSeed::apply(broken, other), QString("A size of group IPHONE_69 is not [width, height]."));
    EXPECT_EQ(FakeAscSeed::apply(nlohmann::json::array(), other), QString("The seed is not a JSON object."));
}

// The seed's faults let a person see the paths of a store that asks to wait or refuses
// characters: a status with Retry-After for the next requests of a route, and a refusal of
// texts that hold the named characters in a field.
TEST_F(ScreenshotUploadTest, TheSeedsFaultsAskToWaitAndRefuseCharacters)
{
    nlohmann::json seed = FakeAscSeed::defaults();
    seed["faults"] = nlohmann::json::array({ { { "method", "GET" }, { "path", "/v1/apps" }, { "status", 429 },
                                                 { "retryAfter", 3600 }, { "times", 2 } },
        { { "field", "promotionalText" }, { "rejectCharacters", nlohmann::json::array({ "\u2122", "\u00b6" }) } } });
    fake.apps.clear();
    fake.versions.clear();
    fake.localizations.clear();
    fake.appInfos.clear();
    fake.assetLibraries.clear();
    fake.refData.clear();
    fake.libraryImages.clear();
    fake.libraryPlacements.clear();
    ASSERT_EQ(FakeAscSeed::apply(seed, fake), std::nullopt);
    const QString bearer = jwt();
    for (int i = 0; i < 2; ++i) {
        const ASCHttpResponse waited = finished(client.get(url("/v1/apps"), bearer, token));
        EXPECT_EQ(waited.status, 429);
        EXPECT_EQ(waited.header("Retry-After").value_or(""), QByteArray("3600"));
    }
    EXPECT_EQ(finished(client.get(url("/v1/apps"), bearer, token)).status, 200);

    const ASCAPIError refused = apiError(client.updateVersionLocalization(
        "loc-en", { std::nullopt, QString("Best\u2122 app"), std::nullopt }, bearer, token));
    EXPECT_EQ(refused.status(), 409);
    ASSERT_TRUE(refused.message());
    const auto rejections = AppStoreMetadataText::rejections(*refused.message());
    ASSERT_EQ(rejections.size(), 1u) << refused.message()->toStdString();
    EXPECT_EQ(rejections[0].field, AppStoreMetadataText::Field::promotionalText);
    EXPECT_EQ(rejections[0].characters, QStringList { "\u2122" });
    // Other fields and clean texts go through.
    finished(client.updateVersionLocalization(
        "loc-en", { QString("Best\u2122"), QString("Best app"), std::nullopt }, bearer, token));
    EXPECT_EQ(fake.localization("loc-en")->promotionalText, QString("Best app"));

    seed["faults"] = nlohmann::json::array({ { { "path", "/v1/apps" } } });
    FakeAppStoreConnect other(clock);
    EXPECT_EQ(FakeAscSeed::apply(seed, other),
        QString("Fault 0 needs a method, a path and a status, or a field and the characters it refuses."));
}

} // namespace

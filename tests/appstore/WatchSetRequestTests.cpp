/*
 * Runs single operations of the service against the fake server and checks what was sent, how
 * often, and with which pauses. Faults are queued for a method and path and used up one per
 * request, after which the fake answers normally. The rule behind many of these tests is that
 * reads and deletions may be repeated, while a creation with an unclear outcome is looked up by
 * reading so that it cannot happen twice. Pauses move the manual clock, so timeouts run out
 * without real waiting.
 */
#include "WatchSetFixture.h"

#include <QFile>

namespace {

using Json = nlohmann::json;
using Watch = ASCWatchScreenshotReplacement;
using Fake = FakeAppStoreConnect;

// Two rules are covered: which addresses a request may go to, and which failures are worth another
// attempt.
TEST_F(WatchSetTest, RequestsStayOnTheAPIHostAndOnlyTransientFailuresOfNonCreatingRequestsRepeat)
{
    const QString port = QString::number(fake.baseURL().port());
    // The three addresses differ from the fake's own by host, by scheme and by port, so a match on
    // part of the address is not enough.
    for (const QString &address : { QString("https://example.com:%1/v1/apps").arg(port),
             QString("http://127.0.0.1:%1/v1/apps").arg(port), QString("https://127.0.0.1:8443/v1/apps") }) {
        EXPECT_EQ(
            apiError(service.send("GET", address, std::nullopt, token)).kind(), ASCAPIError::Kind::invalidResponse)
            << address.toStdString();
    }
    EXPECT_TRUE(fake.log().empty());

    const auto busy = [] { return Fake::error(503, "UNAVAILABLE", "Service unavailable."); };
    // Three failures followed by the normal answer: the request succeeds at the fourth attempt,
    // after waiting 1 + 2 + 4 = 7 seconds on the manual clock.
    fake.fault("GET", "/v1/apps", { busy(), busy(), busy() });
    const int before = tokensMade;
    EXPECT_EQ(failure(service.send("GET", "/v1/apps?limit=1", std::nullopt, token)), "");
    EXPECT_EQ(*pauses, (std::vector<double> { 1, 2, 4 }));
    // One token per attempt rather than one per call, so a repeat after a long wait does not carry
    // an old token.
    EXPECT_EQ(tokensMade - before, 4);

    pauses->clear();
    // A fourth failure uses up the attempts. Its error is passed on at once, without a further
    // pause of 8 seconds.
    fake.fault("GET", "/v1/apps", { busy(), busy(), busy(), busy() });
    EXPECT_EQ(apiError(service.send("GET", "/v1/apps", std::nullopt, token)).status(), 503);
    EXPECT_EQ(*pauses, (std::vector<double> { 1, 2, 4 }));

    struct Case {
        const char *method;
        int status;
        // Total requests expected, counting the first one.
        int sends;
    };
    // A POST is not repeated even on 503, because the creation may have taken effect. Deleting
    // twice does no harm, so a DELETE is tried again after a conflict. The remaining codes
    // describe the request or the key, and sending the same thing again would not change them.
    const Case cases[] = { { "POST", 503, 1 }, { "DELETE", 409, 2 }, { "GET", 400, 1 }, { "GET", 401, 1 },
        { "GET", 403, 1 }, { "GET", 404, 1 } };
    for (const Case &c : cases) {
        pauses->clear();
        const QString path = QString("/v1/probe-%1-%2").arg(c.method).arg(c.status);
        // One fault is queued, so a second attempt gets the fake's usual answer for an unknown
        // path. That outcome does not matter here, only the count of requests.
        fake.fault(c.method, path, { Fake::error(c.status, "X", "Refused.") });
        (void)failure(service.send(c.method, path, std::nullopt, token));
        EXPECT_EQ(sent(c.method, path), c.sends) << c.method << " " << c.status;
        // Pauses lie between attempts, so there is one fewer than there are requests.
        EXPECT_EQ(int(pauses->size()), c.sends - 1) << c.method << " " << c.status;
    }
}

TEST_F(WatchSetTest, PagedReadsFollowNextLinksAndStopAtARepeat)
{
    // With one element per page, three localizations take three requests, which the count below
    // confirms.
    fake.maxPageSize = 1;
    fake.localizations.push_back({ "loc-es", "ver", "es-ES" });
    const std::vector<Watch::Localization> inventory = finished(service.readInventory("ver", token));
    ASSERT_EQ(inventory.size(), 3U);
    // loc-es was added last but is not last in the result: the inventory is sorted, so its order
    // does not depend on the order of the answers.
    EXPECT_EQ(inventory[0].id, "loc-de");
    EXPECT_EQ(inventory[2].id, "loc-fr");
    EXPECT_EQ(sent("GET", "/v1/appStoreVersions/ver/appStoreVersionLocalizations"), 3);

    const QString self = fake.baseURL().toString() + "/v1/loop";
    // Both answers name their own address as the next page. Without a record of the pages already
    // read, following such links would never end.
    fake.fault("GET", "/v1/loop",
        { TestSupport::LoopbackHttpServer::json(
              { { "data", Json::array() }, { "links", { { "next", self.toStdString() } } } }),
            TestSupport::LoopbackHttpServer::json(
                { { "data", Json::array() }, { "links", { { "next", self.toStdString() } } } }) });
    int elements = 0;
    EXPECT_EQ(apiError(service.readAllPages(
                           "/v1/loop", [&](const Json &) { ++elements; }, token))
                  .kind(),
        ASCAPIError::Kind::invalidResponse);
    // The first page is remembered by its path, so the link back is read once more.
    EXPECT_EQ(sent("GET", "/v1/loop"), 2);
}

// The state is compared without regard to letter case, but the platform must be exactly "IOS".
// When both state fields are present, appVersionState decides and appStoreState is ignored, as the
// last two rows show from either side. With neither field the version is refused.
TEST_F(WatchSetTest, TheVersionMustBeAnEditableIOSVersion)
{
    struct Case {
        QString platform;
        std::optional<QString> appVersionState;
        std::optional<QString> appStoreState;
        bool accepted;
    };
    const Case cases[] = {
        { "IOS", QString("prepare_for_submission"), std::nullopt, true },
        { "IOS", std::nullopt, QString("REJECTED"), true },
        { "IOS", std::nullopt, std::nullopt, false },
        { "ios", QString("PREPARE_FOR_SUBMISSION"), std::nullopt, false },
        { "IOS", QString("PREPARE_FOR_SUBMISSION"), QString("READY_FOR_SALE"), true },
        { "IOS", QString("READY_FOR_SALE"), QString("PREPARE_FOR_SUBMISSION"), false },
    };
    for (const Case &c : cases) {
        // The fake's record takes appStoreState before appVersionState, the reverse of the order
        // in Case.
        fake.versions = { { "ver", "app", "1.0", c.platform, c.appStoreState, c.appVersionState } };
        const QString text = failure(service.readEditableVersion("ver", token));
        EXPECT_EQ(text.isEmpty(), c.accepted) << c.platform.toStdString() << " " << text.toStdString();
        if (!c.accepted) {
            EXPECT_EQ(text, "Choose an editable iOS version for Apple Watch screenshots.");
        }
    }
}

TEST_F(WatchSetTest, TheInventoryKeepsWatchSetsOnlyAndRefusesUnknownWatchSizes)
{
    // A set for another device in the same localization. It must be dropped before its screenshots
    // are requested, which the zero count further down checks.
    fake.screenshotSets.push_back({ "set-iphone", "loc-de", "APP_IPHONE_67" });
    seedShot("iphone-shot", "set-iphone", "phone.png", png(20, 40, qRgb(5, 5, 5)));
    // The type says Series 7 while the picture has the Ultra size. Reading accepts the
    // combination, and the later size check is the one to refuse it.
    fake.screenshotSets.push_back({ "set-a7", "loc-fr", "APP_WATCH_SERIES_7" });
    seedShot("fr-shot", "set-a7", "fr.png", png(410, 502, qRgb(6, 6, 6)));
    const std::vector<Watch::Localization> inventory = finished(service.readInventory("ver", token));
    ASSERT_EQ(inventory.size(), 2U);
    ASSERT_EQ(inventory[0].sets.size(), 1U);
    EXPECT_EQ(inventory[0].sets[0].id, "set-de");
    EXPECT_EQ(inventory[0].sets[0].shots[0].attributes.sourceFileChecksum, Watch::md5Hex(fake.screenshots[0].received));
    EXPECT_EQ(sent("GET", "/v1/appScreenshotSets/set-iphone/appScreenshots"), 0);
    // Any of the five sizes passes the read, whatever the set's type.
    EXPECT_EQ(inventory[1].sets[0].shots[0].attributes.imageAsset->width, 410);
    // Two reads of unchanged data have to compare equal, otherwise every publish would see a
    // changed destination.
    EXPECT_EQ(inventory, finished(service.readInventory("ver", token)));
    EXPECT_EQ(failureText([&] { Watch::checkOtherLocalesSize(inventory, { "de-DE" }, Watch::Size::series7); }),
        "Apple Watch screenshots in fr-FR use another size. Include those languages with matching new artboards, or "
        "use their existing size.");

    // This set holds no screenshots, so the refusal comes from its type alone.
    fake.screenshotSets.push_back({ "set-odd", "loc-fr", "APP_WATCH_SERIES_9" });
    EXPECT_EQ(failure(service.readInventory("ver", token)),
        "This version has an unsupported Apple Watch screenshot size. Review its Watch screenshots in App Store "
        "Connect.");
    // Removed again so that the next refusal can only come from the 500 by 600 picture.
    fake.screenshotSets.pop_back();
    seedShot("wrong-size", "set-a7", "big.png", png(500, 600, qRgb(6, 6, 6)));
    EXPECT_EQ(failure(service.readInventory("ver", token)),
        "This version has an unsupported Apple Watch screenshot size. Review its Watch screenshots in App Store "
        "Connect.");
}

// A version localization can be refused because App Information lacks the language. The service
// then makes sure it is listed there and sends the creation once more, but only when both the
// status and the text of the refusal say so.
TEST_F(WatchSetTest, AnUnlistedLocaleIsAddedToAppInformationOnlyAfterA400Or422NamingIt)
{
    fake.appInfos = { { "info", "app", { "de-DE", "EN-US" } } };
    const auto notListed = [](int status, const QString &detail) {
        return Fake::error(status, "ENTITY_ERROR.ATTRIBUTE.INVALID", "An attribute value is invalid.", detail);
    };
    fake.fault("POST", "/v1/appStoreVersionLocalizations",
        { notListed(422, "The language en-US is NOT LISTED FOR LOCALIZATION in App Information.") });
    // With the fake's own language check off, the queued 422 is the one refusal, and the second
    // POST goes through although the listing is spelled "EN-US".
    fake.enforceAppInfoLocales = false;
    const QString created = finished(service.addLocalization("ver", "en-US", token));
    EXPECT_EQ(fake.localization(created)->locale, "en-US");
    // Listed already in other letter case: no App Information localization is made.
    EXPECT_EQ(sent("POST", "/v1/appInfoLocalizations"), 0);
    EXPECT_EQ(sent("POST", "/v1/appStoreVersionLocalizations"), 2);

    // Here the language really is missing, so it has to appear in App Information before the
    // repeated POST.
    fake.fault("POST", "/v1/appStoreVersionLocalizations",
        { notListed(422, "The language es-ES is not listed for localization in App Information.") });
    (void)finished(service.addLocalization("ver", "es-ES", token));
    EXPECT_TRUE(fake.appInfos[0].locales.contains("es-ES"));

    // Each reply meets just one of the two conditions: the first has the right status with other
    // text, the second the right text with a 404. Both errors reach the caller unchanged.
    for (const auto &reply :
        { notListed(422, "Something else."), notListed(404, "It is not listed for localization.") }) {
        fake.fault("POST", "/v1/appStoreVersionLocalizations", { reply });
        EXPECT_EQ(apiError(service.addLocalization("ver", "it-IT", token)).status(), reply.status);
    }

    // A 409 is confirmed by reading, whatever it says; nothing shows, so it times out.
    service.verificationTimeout = 3;
    pauses->clear();
    // Compared with the count at the end, this shows that a 409 does not lead to App Information
    // even though its text names the language.
    const int infoReads = sent("GET", "/v1/apps/app/appInfos");
    fake.fault("POST", "/v1/appStoreVersionLocalizations",
        { notListed(409, "The language ja is not listed for localization in App Information.") });
    EXPECT_EQ(failure(service.addLocalization("ver", "ja", token)),
        "App Store Connect did not confirm the screenshot changes in time. Review the result and retry.");
    // Each unsuccessful look is followed by one second, so a limit of 3 seconds is used up after
    // three pauses.
    EXPECT_EQ(*pauses, (std::vector<double> { 1, 1, 1 }));
    EXPECT_EQ(sent("GET", "/v1/apps/app/appInfos"), infoReads);
}

// In a lost creation the fake stores the new record but the client gets no usable answer. Sending
// the request again could make a duplicate, so the service reads the list and takes the ID it
// finds there.
TEST_F(WatchSetTest, ALostCreationIsConfirmedByReadingNotBySendingAgain)
{
    fake.lostVersionLocalizationAnswers = 1;
    const QString localization = finished(service.addLocalization("ver", "en-US", token));
    EXPECT_EQ(fake.localization(localization)->locale, "en-US");
    EXPECT_EQ(sent("POST", "/v1/appStoreVersionLocalizations"), 1);

    fake.lostScreenshotSetAnswers = 1;
    const QString set = finished(service.createScreenshotSet("loc-fr", Watch::Size::series4, token));
    EXPECT_EQ(sent("POST", "/v1/appScreenshotSets"), 1);
    EXPECT_EQ(fake.screenshotSets.back().id, set);
    EXPECT_EQ(fake.screenshotSets.back().displayType, "APP_WATCH_SERIES_4");
    // Both records were visible at the first look, so no waiting was needed.
    EXPECT_TRUE(pauses->empty());

    // The localization already holds a Watch set with screenshots: not the one created.
    fake.lostScreenshotSetAnswers = 1;
    // Taking the filled set as the new one would mix new screenshots with old ones, so an error is
    // preferred.
    EXPECT_EQ(apiError(service.createScreenshotSet("loc-de", Watch::Size::ultra, token)).kind(),
        ASCAPIError::Kind::invalidResponse);

    // Nothing shows and no time is given: one look, no pause.
    service.verificationTimeout = 0;
    // A localization without any set, so the look after the failed creation has nothing to mistake
    // for a result.
    fake.localizations.push_back({ "loc-es", "ver", "es-ES" });
    fake.fault("POST", "/v1/appScreenshotSets", { Fake::error(500, "X", "Lost.") });
    EXPECT_EQ(failure(service.createScreenshotSet("loc-es", Watch::Size::ultra, token)),
        "App Store Connect did not confirm the screenshot changes in time. Review the result and retry.");
    EXPECT_TRUE(pauses->empty());
}

// Follows one screenshot through its whole path: the staged file is checked, a reservation is
// made, its ID is reported, the parts are sent, and a PATCH commits it.
TEST_F(WatchSetTest, AScreenshotIsReservedUploadedPartByPartAndCommitted)
{
    // Small enough to split the PNG into several parts; the check for more than one part guards
    // against a picture that happens to fit into 400 bytes.
    fake.uploadPartSize = 400;
    const Watch::File staged = file("shot.png", qRgb(7, 8, 9));
    const qint64 size = QFile(staged.url).size();
    QStringList reserved;
    const QString id = finished(service.uploadScreenshot(
        staged, "set-de", [&](const QString &shotID) { reserved.append(shotID); }, token));
    EXPECT_EQ(reserved, QStringList { id });
    const auto posts = fake.requests("POST", "/v1/appScreenshots");
    ASSERT_EQ(posts.size(), 1U);
    const Json attributes = posts[0].json()["data"]["attributes"];
    const QString name = QString::fromStdString(attributes["fileName"].get<std::string>());
    EXPECT_TRUE(name.endsWith("-shot.png"));
    // A prefix of 36 characters, a hyphen and the 8 characters of "shot.png" make 45. The prefix
    // lets a reservation be recognised by name when its answer is lost.
    EXPECT_EQ(name.size(), 36 + 1 + 8);
    EXPECT_EQ(attributes["fileSize"].get<qint64>(), size);
    int parts = 0;
    for (const auto &request : fake.log()) {
        if (request.path.startsWith("/upload/" + id + "/")) {
            ++parts;
            // Parts go to the addresses given in the reservation, and the API token must not
            // travel with them.
            EXPECT_FALSE(request.hasHeader("authorization"));
        }
    }
    // Rounds up: 1000 bytes would give (1000 + 399) / 400 = 3 parts, the last one holding 200
    // bytes.
    EXPECT_EQ(parts, int((size + 399) / 400));
    EXPECT_GT(parts, 1);
    EXPECT_EQ(sent("PATCH", "/v1/appScreenshots/" + id), 1);
    EXPECT_TRUE(fake.screenshots.back().committed);

    // A changed staged file sends nothing.
    const int requestsBefore = int(fake.log().size());
    // One extra byte is enough to break the agreement with the recorded file. The check comes
    // before the reservation, so no unfinished screenshot is left behind.
    QFile changed(staged.url);
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("x");
    changed.close();
    EXPECT_EQ(
        failure(service.uploadScreenshot(staged, "set-de", {}, token)), "A staged screenshot changed. Publish again.");
    EXPECT_EQ(int(fake.log().size()), requestsBefore);
}

TEST_F(WatchSetTest, ALostReservationIsFoundByItsNameAndAReservationWithoutOperationsFails)
{
    const Watch::File staged = file("lost.png", qRgb(7, 8, 9));
    // The reservation exists in the fake, but its ID has to be found by the unique file name. The
    // upload then continues as usual up to the commit.
    fake.lostScreenshotAnswers = 1;
    QStringList reserved;
    const QString id = finished(service.uploadScreenshot(
        staged, "set-de", [&](const QString &shotID) { reserved.append(shotID); }, token));
    EXPECT_EQ(sent("POST", "/v1/appScreenshots"), 1);
    EXPECT_EQ(reserved, QStringList { id });
    EXPECT_TRUE(fake.screenshots.back().committed);

    reserved.clear();
    // A well-formed answer that offers nowhere to send the bytes. It counts as an invalid
    // response, not as an upload with zero parts.
    fake.fault("POST", "/v1/appScreenshots",
        { TestSupport::LoopbackHttpServer::json(
            { { "data", { { "id", "bare" }, { "attributes", { { "uploadOperations", Json::array() } } } } } }, 201) });
    EXPECT_EQ(apiError(service.uploadScreenshot(
                           staged, "set-de", [&](const QString &shotID) { reserved.append(shotID); }, token))
                  .kind(),
        ASCAPIError::Kind::invalidResponse);
    // The ID is reported before the operations are examined, so the caller knows about the
    // reservation although the upload failed.
    EXPECT_EQ(reserved, QStringList { "bare" });

    // These codes are clear refusals, so the error comes back directly instead of starting a
    // search for a reservation.
    for (const int status : { 400, 422 }) {
        reserved.clear();
        fake.fault("POST", "/v1/appScreenshots", { Fake::error(status, "X", "Refused.") });
        EXPECT_EQ(apiError(service.uploadScreenshot(staged, "set-de", {}, token)).status(), status);
    }
}

TEST_F(WatchSetTest, TheProcessingProbeLooksOnceAndAFailedScreenshotStopsIt)
{
    Watch::Result result;
    const Watch::File staged = file("probe.png", qRgb(1, 2, 3));
    // The new screenshot needs two reads before the fake shows it as processed.
    fake.screenshotProcessingReads = 2;
    const QString id = finished(service.uploadScreenshot(
        staged, "set-de",
        [&](const QString &shotID) { Watch::recordReservedScreenshot(shotID, "de-DE", staged, result, recordLines()); },
        token));
    EXPECT_EQ(result.createdIDs.at("de-DE"), QStringList { id });
    EXPECT_EQ(lines, QStringList { "de-DE: reserved screenshot " + id + ", checksum " + staged.checksum + "." });
    // The fake holds old-de first, so this order is wrong and the one after it is right.
    const QStringList both { id, "old-de" };
    const QStringList reversed { "old-de", id };
    EXPECT_FALSE(finished(service.isProcessed("set-de", "de-DE", both, token)));
    EXPECT_FALSE(finished(service.isProcessed("set-de", "de-DE", both, token)));
    // By the third look processing has finished and the IDs are in set order. Both are needed for
    // a true answer.
    EXPECT_TRUE(finished(service.isProcessed("set-de", "de-DE", reversed, token)));
    const QStringList onlyNew { id };
    // The set still contains old-de, so a list naming just the new screenshot does not describe
    // it.
    EXPECT_FALSE(finished(service.isProcessed("set-de", "de-DE", onlyNew, token)));
    // The probe looks without waiting; repeating it and keeping to a time limit is left to its
    // caller.
    EXPECT_TRUE(pauses->empty());

    // The first screenshot is old-de, which is not among the expected IDs. A failure anywhere in
    // the set still ends the probe with an error, because waiting longer would not help.
    fake.screenshots.front().failsProcessing = true;
    EXPECT_EQ(failure(service.isProcessed("set-de", "de-DE", onlyNew, token)),
        "App Store Connect could not process the Apple Watch screenshots for de-DE.");
}

} // namespace

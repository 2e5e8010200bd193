/*
 * Checks how the client finds, creates, updates and reads back the localizations of an app version
 * on a fake App Store Connect. The fixture sets up a small store, and each test changes it or
 * scripts replies before calling the client. Two ways of failing matter: a scripted fault answers
 * in place of the store, so nothing changes, while replaceAnswer swaps the reply after the store
 * has acted, so the change is real and its answer is lost. Request counts and recorded waits then
 * show whether the client retried, read back or gave up.
 */
#include "FakeConnectFixture.h"

namespace {

using Fake = FakeAppStoreConnect;

// The app information lists en-US and de-DE, but the version has a localization for en-US alone.
// That gap is used throughout: de-DE can be created, while fr-FR is refused until it is listed.
class LocalizationTest : public FakeConnectTest
{
protected:
    void SetUp() override
    {
        fake.apps.push_back({ "app", "com.example", "Example" });
        fake.versions.push_back({ "ver", "app", "1.0", "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt });
        fake.appInfos.push_back({ "info", "app", { "en-US", "de-DE" } });
        // The last three values are description, promotional text and what's new; the promotional
        // text is left unset.
        fake.localizations.push_back({ "loc-en", "ver", "en-US", QString("Old"), std::nullopt, QString("Fixes") });
    }
    static const QString listPath;
};
const QString LocalizationTest::listPath = "/v1/appStoreVersions/ver/appStoreVersionLocalizations";

TEST_F(LocalizationTest, AnExistingLocalizationIsFoundWhateverItsCase)
{
    // The case differs from the stored "en-US" on purpose. An exact comparison would miss it and
    // try to create a second one.
    EXPECT_EQ(finished(client.ensureVersionLocalization("ver", "EN-us", jwt(), token)), "loc-en");
    EXPECT_TRUE(fake.requests("POST", "/v1/appStoreVersionLocalizations").empty());
    EXPECT_EQ(fake.requests("GET", listPath).front().query.toString(), "limit=200");

    const QString created = finished(client.ensureVersionLocalization("ver", "de-DE", jwt(), token));
    EXPECT_EQ(fake.localization(created)->locale, "de-DE");
    EXPECT_EQ(fake.requests("POST", "/v1/appStoreVersionLocalizations").front().json()["data"]["relationships"],
        (nlohmann::json {
            { "appStoreVersion", { { "data", { { "type", "appStoreVersions" }, { "id", "ver" } } } } } }));
}

TEST_F(LocalizationTest, AnUnlistedLocaleIsAddedToAppInformationFirst)
{
    const ASCAPIError refused = apiError(client.ensureVersionLocalization("ver", "fr-FR", jwt(), token));
    EXPECT_EQ(refused.status(), 409);
    ASSERT_TRUE(refused.message());
    EXPECT_TRUE(refused.message()->toLower().contains("not listed for localization"));
    // A 409 is final, so the list is not read again.
    EXPECT_EQ(fake.requests("GET", listPath).size(), 1u);

    // The order matters, since each step supplies the id for the next: version to app, app to app
    // information, and only then the new locale. After that the same call that was refused above
    // succeeds.
    const QString appID = finished(client.appIDForVersion("ver", jwt(), token));
    EXPECT_EQ(appID, "app");
    const QString infoID = finished(client.appInfoID(appID, jwt(), token));
    EXPECT_EQ(infoID, "info");
    EXPECT_EQ(finished(client.appInfoLocales(infoID, jwt(), token)), (QStringList { "en-US", "de-DE" }));
    finished(client.createAppInfoLocalization(infoID, "fr-FR", jwt(), token));
    EXPECT_EQ(fake.appInfos[0].locales, (QStringList { "en-US", "de-DE", "fr-FR" }));
    const QString created = finished(client.ensureVersionLocalization("ver", "fr-FR", jwt(), token));
    EXPECT_EQ(fake.localization(created)->locale, "fr-FR");

    // With no app information at all the client reports an invalid response instead of handing
    // back an empty id.
    fake.appInfos.clear();
    EXPECT_EQ(apiError(client.appInfoID("app", jwt(), token)).kind(), ASCAPIError::Kind::invalidResponse);
}

TEST_F(LocalizationTest, AnUnreadableCreationAnswerIsCheckedAgainstAFreshList)
{
    fake.localizations.push_back({ "loc-it", "ver", "it", std::nullopt, std::nullopt, std::nullopt, 1 });
    fake.fault("POST", "/v1/appStoreVersionLocalizations", { Fake::Reply { 201, "<html>" } });
    EXPECT_EQ(finished(client.ensureVersionLocalization("ver", "it", jwt(), token)), "loc-it");
    // The first read does not show "it", so a creation is tried; its answer cannot be parsed, and
    // the second read finds loc-it.
    EXPECT_EQ(fake.requests("GET", listPath).size(), 2u);

    // Valid JSON but without an id, and no list holds "ja", so the fresh read cannot rescue the
    // call.
    fake.fault("POST", "/v1/appStoreVersionLocalizations", { Fake::Reply { 201, "{}" } });
    EXPECT_EQ(apiError(client.ensureVersionLocalization("ver", "ja", jwt(), token)).kind(),
        ASCAPIError::Kind::invalidResponse);
    // A refusal is not followed by a second read.
    fake.server().clearLog();
    fake.fault("POST", "/v1/appStoreVersionLocalizations", { Fake::error(409, "X", "Taken") });
    EXPECT_EQ(apiError(client.ensureVersionLocalization("ver", "ja", jwt(), token)).status(), 409);
    EXPECT_EQ(fake.requests("GET", listPath).size(), 1u);
}

// The version localization is asked again after a 429 (as long as it asked, within the
// client's bounds) or a 5xx; each try reads the list first, so a creation that took effect
// while its answer was lost is found, not made twice. Other refusals are not asked again.
TEST_F(LocalizationTest, TheLocalizationIsAskedAgainAfterAWaitAndMadeOnce)
{
    // The whole run: the first read gets 429 and the second 503, the third finds no de-DE and
    // leads to the POST, whose answer is cut, and the fourth finds what that POST made. That makes
    // four reads, one POST and three waits between the tries.
    fake.fault("GET", listPath,
        { Fake::error(429, "RATE_LIMIT", "Slow down.", {}, { { "Retry-After", "2" } }),
            Fake::error(503, "UNAVAILABLE", "Try later.") });
    fake.replaceAnswer
        = [cut = false](const Fake::Request &request, const Fake::Reply &) mutable -> std::optional<Fake::Reply> {
        // std::exchange returns the old value, so the first POST sees false and is cut, and later
        // ones pass untouched. The lambda is mutable because it changes its own captured flag.
        if (request.method != "POST" || std::exchange(cut, true))
            return std::nullopt;
        return Fake::Reply { .cutShort = true };
    };
    const QString created = finished(client.ensureVersionLocalization("ver", "de-DE", jwt(), token));
    EXPECT_EQ(fake.localization(created)->locale, "de-DE");
    EXPECT_EQ(std::count_if(fake.localizations.begin(), fake.localizations.end(),
                  [](const auto &localization) { return localization.locale == "de-DE"; }),
        1);
    EXPECT_EQ(fake.requests("POST", "/v1/appStoreVersionLocalizations").size(), 1u);
    EXPECT_EQ(fake.requests("GET", listPath).size(), 4u);
    ASSERT_EQ(waits->size(), 3u);
    // Waits are recorded in nanoseconds, so this is the 2 seconds from the Retry-After header.
    EXPECT_EQ(waits->front(), 2'000'000'000u);

    fake.server().clearLog();
    waits->clear();
    // One fault is enough to tell: de-DE exists by now, so a second read would find it and the
    // call would succeed.
    fake.fault("GET", listPath, { Fake::error(404, "NOT_FOUND", "Gone.") });
    EXPECT_EQ(apiError(client.ensureVersionLocalization("ver", "de-DE", jwt(), token)).status(), 404);
    EXPECT_EQ(fake.requests("GET", listPath).size(), 1u);
    EXPECT_TRUE(waits->empty());
}

TEST_F(LocalizationTest, UpdatesSendOnlyTheTextsGiven)
{
    // The texts go in the order description, promotional text, what's new. An unset one is left
    // out of the request and stays as it is in the store, while an empty string is sent and clears
    // the text.
    finished(
        client.updateVersionLocalization("loc-en", { std::nullopt, QString("Promo"), std::nullopt }, jwt(), token));
    finished(client.updateVersionLocalization("loc-en", { QString(""), std::nullopt, std::nullopt }, jwt(), token));
    // With no texts given a PATCH still goes out, carrying an empty attributes object and not
    // null.
    finished(client.updateVersionLocalization("loc-en", {}, jwt(), token));
    const auto sent = fake.requests("PATCH", "/v1/appStoreVersionLocalizations/loc-en");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].json(),
        (nlohmann::json { { "data",
            { { "id", "loc-en" }, { "type", "appStoreVersionLocalizations" },
                { "attributes", { { "promotionalText", "Promo" } } } } } }));
    EXPECT_EQ(sent[1].json()["data"]["attributes"], (nlohmann::json { { "description", "" } }));
    EXPECT_EQ(sent[2].json()["data"]["attributes"], nlohmann::json::object());
    EXPECT_EQ(fake.localizations[0].description, "");
    EXPECT_EQ(fake.localizations[0].whatsNew, "Fixes");

    fake.fault("PATCH", "/v1/appStoreVersionLocalizations/loc-en",
        { Fake::error(422, "ENTITY_ERROR.ATTRIBUTE.INVALID", "Invalid", "The description contains '<'.") });
    const ASCAPIError rejected = apiError(client.updateVersionLocalization("loc-en", {}, jwt(), token));
    EXPECT_EQ(rejected.status(), 422);
    // Code, title and detail are joined as sentences; the detail already ends in a full stop and
    // gets no second one.
    EXPECT_EQ(rejected.message(), "ENTITY_ERROR.ATTRIBUTE.INVALID. Invalid. The description contains '<'.");
    // A connection lost on every try is a network failure, after the last of them.
    fake.fault("PATCH", "/v1/appStoreVersionLocalizations/loc-en",
        std::vector<Fake::Reply>(ASCAPIClient::textAttempts, Fake::Reply { .cutShort = true }));
    EXPECT_EQ(
        apiError(client.updateVersionLocalization("loc-en", {}, jwt(), token)).kind(), ASCAPIError::Kind::network);
    // Waits lie between attempts, so there is one fewer than attempts. The 422 before it added
    // none.
    EXPECT_EQ(waits->size(), std::size_t(ASCAPIClient::textAttempts - 1));
}

// The texts can be live while the answer saying so is lost: they are read back before a
// failure is reported, and only texts that are there count.
TEST_F(LocalizationTest, ALostUpdateAnswerIsCheckedByReadingTheTextsBack)
{
    const QString path = "/v1/appStoreVersionLocalizations/loc-en";
    // Each PATCH changes the store but its answer is cut, so the client can learn of its success
    // from the GET alone, which passes through.
    fake.replaceAnswer = [](const Fake::Request &request, const Fake::Reply &) -> std::optional<Fake::Reply> {
        if (request.method != "PATCH")
            return std::nullopt;
        return Fake::Reply { .cutShort = true };
    };
    finished(
        client.updateVersionLocalization("loc-en", { QString("New"), QString("Promo"), std::nullopt }, jwt(), token));
    EXPECT_EQ(fake.localizations[0].description, "New");
    EXPECT_EQ(fake.requests("GET", path).size(), 1u);

    // The read-back is tried again when its own connection is cut.
    fake.fault("GET", path, { Fake::Reply { .cutShort = true } });
    finished(client.updateVersionLocalization("loc-en", { QString("Newest") }, jwt(), token));
    EXPECT_EQ(fake.localizations[0].description, "Newest");
    // The count includes the read from the first update: that one, the cut one and its repeat.
    EXPECT_EQ(fake.requests("GET", path).size(), 3u);

    fake.localizations[0].whatsNew = QString("Kept");
    fake.replaceAnswer = [](const Fake::Request &request, const Fake::Reply &) -> std::optional<Fake::Reply> {
        if (request.method != "PATCH")
            return std::nullopt;
        // A 5xx after the change took effect is treated like a lost answer: the read-back finds
        // "Notes" and the update counts as done.
        return Fake::error(503, "UNAVAILABLE", "Try later.");
    };
    finished(
        client.updateVersionLocalization("loc-en", { std::nullopt, std::nullopt, QString("Notes") }, jwt(), token));
    // Must be cleared before the next steps, where the scripted cuts have to keep the texts from
    // reaching the store.
    fake.replaceAnswer = {};
    EXPECT_EQ(fake.localizations[0].whatsNew, "Notes");

    // Nothing took effect on any try: the failure stands, whether the read-back shows other
    // texts or fails itself.
    const std::vector<Fake::Reply> everyTryCut(ASCAPIClient::textAttempts, Fake::Reply { .cutShort = true });
    fake.fault("PATCH", path, everyTryCut);
    EXPECT_EQ(apiError(client.updateVersionLocalization("loc-en", { QString("Newer") }, jwt(), token)).kind(),
        ASCAPIError::Kind::network);
    fake.fault("PATCH", path, everyTryCut);
    // Now the read-back fails on each try as well. The error reported is still the network failure
    // of the PATCH and not the 500 of the read, because the update is what the caller asked for.
    fake.fault("GET", path, std::vector<Fake::Reply>(ASCAPIClient::textAttempts, Fake::error(500, "X", "Down.")));
    EXPECT_EQ(apiError(client.updateVersionLocalization("loc-en", { QString("Newer") }, jwt(), token)).kind(),
        ASCAPIError::Kind::network);
    EXPECT_EQ(fake.localizations[0].description, "Newest");
    // A refusal is the store's answer: nothing is read back.
    const auto reads = fake.requests("GET", path).size();
    fake.fault("PATCH", path, { Fake::error(409, "ENTITY_ERROR", "Invalid.") });
    EXPECT_EQ(apiError(client.updateVersionLocalization("loc-en", { QString("Newer") }, jwt(), token)).status(), 409);
    EXPECT_EQ(fake.requests("GET", path).size(), reads);
}

TEST_F(LocalizationTest, TextsAreReadBackByTheirMappedLocale)
{
    fake.localizations.push_back({ "loc-mx", "ver", "es-MX", QString("Hola"), std::nullopt, std::nullopt });
    // The app's locale is mapped to the store's before the search: es-419 finds es-MX and en finds
    // en-US. Texts the store has not set come back as empty strings.
    EXPECT_EQ(finished(client.fetchVersionMetadata("ver", "es-419", jwt(), token)),
        (AppStoreMetadataEntry { "Hola", "", "" }));
    EXPECT_EQ(finished(client.fetchVersionMetadata("ver", "en", jwt(), token)),
        (AppStoreMetadataEntry { "Old", "", "Fixes" }));
    // A locale the store knows but the version lacks gives no entry, which is not an error; the
    // unmapped "tlh" below is one.
    EXPECT_EQ(finished(client.fetchVersionMetadata("ver", "de-DE", jwt(), token)), std::nullopt);
    EXPECT_EQ(
        apiError(client.fetchVersionMetadata("ver", "tlh", jwt(), token)).kind(), ASCAPIError::Kind::invalidResponse);
    // The request names the locale, needed for matching, and the three texts of an entry, and asks
    // for no other attributes.
    EXPECT_EQ(Fake::queryValue(fake.requests("GET", listPath).front().query, "fields[appStoreVersionLocalizations]"),
        "locale,description,promotionalText,whatsNew");
}

} // namespace

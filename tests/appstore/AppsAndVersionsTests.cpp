/*
 * Runs ASCAPIClient's calls for apps, versions, builds and icons against a fake App Store Connect.
 * A test usually fills the fake's lists, waits for a call through finished(), and compares the
 * decoded result and often the recorded requests as well. For replies the fake would not give by
 * itself, fault() sets literal ones for a method and path. Requests answered that way are recorded
 * too, so they count in the totals.
 */
#include "FakeConnectFixture.h"
#include "platform/gui/ReplySizeLimit.h"
#include "tests/support/ManyObjects.h"

namespace {

using Fake = FakeAppStoreConnect;

// iPad and watch spellings fold into IOS, while the other platforms keep their own value. Case
// does not matter: "tvOS" gives "TVOS".
TEST(VersionPlatform, IPadAndWatchLiveOnTheIOSVersion)
{
    const std::pair<const char *, const char *> rows[] = { { "ipados", "IOS" }, { "watch_os", "IOS" },
        { "mac_os", "MAC_OS" }, { "iOS", "IOS" }, { "tvOS", "TVOS" }, { "VISION_OS", "VISION_OS" } };
    for (const auto &[platform, expected] : rows)
        EXPECT_EQ(ascVersionPlatform(platform), expected) << platform;
    // The count catches a state that is added or dropped without being named below.
    EXPECT_EQ(ascEditableVersionStates().size(), 5);
    EXPECT_TRUE(ascEditableVersionStates().contains("METADATA_REJECTED"));
    EXPECT_FALSE(ascEditableVersionStates().contains("READY_FOR_SALE"));
}

TEST_F(FakeConnectTest, AppsComeInServerOrderAcrossPages)
{
    // Bundle IDs count down while IDs count up: id0 has com.b449. A client that sorted by bundle
    // ID would put id449 first and fail the checks below.
    for (int i = 0; i < 450; ++i)
        fake.apps.push_back({ QString("id%1").arg(i), QString("com.b%1").arg(449 - i), QString("App %1").arg(i) });
    const auto apps = finished(client.listApps(jwt(), token));
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(apps.size(), 450u);
    EXPECT_EQ(apps[0], (ASCAPIClient::AppItem { "id0", "com.b449", "App 0" }));
    EXPECT_EQ(apps[449].id, "id449");
    // The 450 apps arrive over three requests, so each page has to be appended after the one
    // before.
    EXPECT_EQ(fake.requests("GET", "/v1/apps").size(), 3u);

    // One element without a name fails the whole list.
    fake.fault("GET", "/v1/apps",
        { Fake::Reply { 200,
            R"({"data":[{"id":"1","attributes":{"bundleId":"b","name":"n"}},)"
            R"({"id":"2","attributes":{"bundleId":"b"}}]})" } });
    EXPECT_THROW(finished(client.listApps(jwt(), token)), ASCDecodingError);
}

// A reply costs its size to read, not the square of its objects; the largest reply the size
// cap lets through, all empty objects, is refused for their number instead of being built.
TEST_F(FakeConnectTest, AReplyOfManyObjectsIsReadInTimeItsSize)
{
    // Left open after "included" so that each case can append its own array and the closing brace.
    // The one valid app shows that the rest of the reply is still decoded properly.
    const QByteArray app = R"({"data":[{"id":"1","attributes":{"bundleId":"b","name":"n"}}],"included":)";
    for (const std::size_t count : TestSupport::manyObjectCounts) {
        fake.fault("GET", "/v1/apps",
            { Fake::Reply { 200, app + "[" + QByteArray::fromStdString(TestSupport::emptyObjects(count)) + "]}" } });
        // Processor time is measured, not elapsed time, so a busy machine adds little to the
        // result.
        const double start = TestSupport::processorSeconds();
        const auto apps = finished(client.listApps(jwt(), token));
        const double seconds = TestSupport::processorSeconds() - start;
        ASSERT_EQ(apps.size(), 1u) << count;
        EXPECT_EQ(apps[0], (ASCAPIClient::AppItem { "1", "b", "n" })) << count;
        EXPECT_LT(seconds, TestSupport::manyObjectsSeconds) << count;
    }
    // The room left for the array is the size cap less this prefix and one byte for the closing
    // brace. The body therefore stays within the cap, and the refusal below comes from the limit
    // on values.
    const std::size_t largest = std::size_t(ReplySizeLimit::jsonReplyBytes) - std::size_t(app.size()) - 1;
    fake.fault("GET", "/v1/apps",
        { Fake::Reply { 200, app + QByteArray::fromStdString(TestSupport::arrayOfEmptyObjects(largest)) + "}" } });
    EXPECT_EQ(failure(client.listApps(jwt(), token)), "The data holds more than 1000000 values.");
}

TEST_F(FakeConnectTest, VersionsAreAskedForAndKeptOnTheirPlatform)
{
    fake.versions.push_back({ "v1", "app", "1.0", "IOS", QString("READY_FOR_SALE"), std::nullopt });
    fake.versions.push_back({ "v2", "app", "1.1", "MAC_OS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt });
    // "ipados" is turned into IOS before the request is sent, so the filter reads IOS and v1 is
    // returned.
    const auto versions = finished(client.listVersions("app", "ipados", jwt(), token));
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0], (ASCAPIClient::VersionItem { "v1", "1.0", "IOS", QString("READY_FOR_SALE"), std::nullopt }));
    const auto sent = fake.requests("GET", "/v1/apps/app/appStoreVersions");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Fake::queryValue(sent[0].query, "filter[platform]"), "IOS");
    EXPECT_EQ(Fake::queryValue(sent[0].query, "fields[appStoreVersions]"),
        "versionString,platform,appStoreState,appVersionState");
    EXPECT_EQ(Fake::queryValue(sent[0].query, "limit"), "200");

    // Whatever the server sends, another platform's version is left out; absent states stay absent.
    fake.fault("GET", "/v1/apps/app/appStoreVersions",
        { Fake::Reply { 200,
            R"({"data":[{"id":"a","attributes":{"versionString":"2.0","platform":"MAC_OS"}},)"
            R"({"id":"b","attributes":{"versionString":"2.1","platform":"IOS","appStoreState":null}}]})" } });
    // The reply ignores the filter, so the client itself has to drop "a". For "b", a null
    // appStoreState and a missing appVersionState both become an absent value.
    const auto filtered = finished(client.listVersions("app", "IOS", jwt(), token));
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0], (ASCAPIClient::VersionItem { "b", "2.1", "IOS", std::nullopt, std::nullopt }));
}

TEST_F(FakeConnectTest, CreatingAVersionSendsItsFieldsAndReportsConflicts)
{
    fake.apps.push_back({ "app", "com.example", "Example" });
    const auto created = finished(client.createVersion("app", "watch_os", "2.0.1", jwt(), token));
    EXPECT_EQ(created.versionString, "2.0.1");
    EXPECT_EQ(created.platform, "IOS");
    EXPECT_EQ(created.appStoreState, "PREPARE_FOR_SUBMISSION");
    EXPECT_EQ(created.appVersionState, std::nullopt);
    const auto sent = fake.requests("POST", "/v1/appStoreVersions");
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so an extra field fails as well; key order does not matter.
    // nlohmann reads a list made only of pairs that start with a string as an object, so the depth
    // of the braces decides the shape.
    EXPECT_EQ(sent[0].json(),
        (nlohmann::json { { "data",
            { { "type", "appStoreVersions" }, { "attributes", { { "platform", "IOS" }, { "versionString", "2.0.1" } } },
                { "relationships", { { "app", { { "data", { { "type", "apps" }, { "id", "app" } } } } } } } } } }));
    EXPECT_EQ(sent[0].header("content-type"), "application/json");

    // A second editable version of the platform is refused with the server's own message.
    const ASCAPIError conflict = apiError(client.createVersion("app", "IOS", "2.0.2", jwt(), token));
    // Version 2.0.1 was asked for as watch_os but created on IOS, and it is still in
    // PREPARE_FOR_SUBMISSION. That is why 2.0.2 conflicts with it.
    EXPECT_EQ(conflict.status(), 409);
    EXPECT_EQ(conflict.errorDescription(),
        "Server error (HTTP 409): ENTITY_ERROR.RELATIONSHIP.INVALID. The provided entity includes a relationship "
        "with an invalid value. You cannot create a new version of the App in the current state. Client error: App "
        "Store Connect refused the request.");

    fake.fault("POST", "/v1/appStoreVersions", { Fake::Reply { 200, "not json" } });
    // A success status with a body that is not JSON is reported as a network error.
    EXPECT_EQ(apiError(client.createVersion("app", "MAC_OS", "1", jwt(), token)).kind(), ASCAPIError::Kind::network);
    // One request each for the created, the refused and the unreadable version, so none of them
    // was retried.
    EXPECT_EQ(fake.requests("POST", "/v1/appStoreVersions").size(), 3u);
}

TEST_F(FakeConnectTest, BuildsGiveTheirBundleTypesAndIcon)
{
    fake.builds.push_back(
        { "b1", "app", "IOS", 10, { "APP", "APP_CLIP" }, QString("https://is1.example/{w}x{h}bb.{f}") });
    fake.builds.push_back({ "b2", "app", "IOS", 20, { "APP" }, QString("https://is2.example/{w}x{w}/{h}.{f}") });
    fake.builds.push_back({ "b3", "other", "IOS", 30, { "WATCH" }, std::nullopt });
    // The newest build comes first: b2 gives APP, then b1 gives APP and APP_CLIP. Duplicates are
    // kept, and b3 is left out because it belongs to another app.
    EXPECT_EQ(finished(client.latestBuildBundles("app", jwt(), token)), (QStringList { "APP", "APP", "APP_CLIP" }));
    const auto sent = fake.requests("GET", "/v1/builds");
    ASSERT_EQ(sent.size(), 1u);
    // Decoded so that brackets and commas compare as written. Comparing the full string also fixes
    // the order of the parameters.
    EXPECT_EQ(sent[0].query.toString(QUrl::FullyDecoded),
        "filter[app]=app&filter[preReleaseVersion.platform]=IOS&sort=-uploadedDate&limit=10&include=buildBundles&"
        "fields[buildBundles]=bundleType");
    // The icon comes from the newest build, b2. Every occurrence of a placeholder is replaced: {w}
    // twice and {h} once with 512, and {f} with png.
    EXPECT_EQ(
        finished(client.fetchAppIconToken("app", 512, jwt(), token)), QUrl("https://is2.example/512x512/512.png"));
    // An unknown placeholder stays, and the text is then no address.
    fake.builds.push_back({ "b4", "app", "IOS", 40, {}, QString("https://is4.example/{w}/{x}.{f}") });
    // b4 is now the newest build, and its leftover {x} makes the address invalid. The result is
    // empty even though the older b2 has a usable icon.
    EXPECT_EQ(finished(client.fetchAppIconToken("app", 512, jwt(), token)), std::nullopt);
    EXPECT_EQ(finished(client.fetchAppIconToken("nothing", 512, jwt(), token)), std::nullopt);
    EXPECT_TRUE(finished(client.latestBuildBundles("nothing", jwt(), token)).isEmpty());

    // The four replies are used up in order, one by each of the four calls below.
    fake.fault("GET", "/v1/builds",
        { Fake::Reply { 200,
              R"({"data":[],"included":[{"type":"builds"},{"type":"buildBundles"},)"
              R"({"type":"buildBundles","attributes":{}},{"type":"buildBundles","attributes":{"bundleType":"X"}}]})" },
            Fake::Reply { 200, R"({"data":[],"included":[{"attributes":{"bundleType":"X"}}]})" },
            Fake::Reply { 200, R"({"data":[{"attributes":{"iconAssetToken":{}}}]})" },
            Fake::Reply { 200, R"({"included":[]})" } });
    // Included entries of another type, without attributes or without a bundle type are skipped,
    // which leaves only X.
    EXPECT_EQ(finished(client.latestBuildBundles("app", jwt(), token)), QStringList { "X" });
    // An included entry with no type at all is an error, not something to skip.
    EXPECT_THROW(finished(client.latestBuildBundles("app", jwt(), token)), ASCDecodingError);
    // An icon token without its address means no icon, while the next reply, which lacks "data"
    // entirely, fails to decode.
    EXPECT_EQ(finished(client.fetchAppIconToken("app", 512, jwt(), token)), std::nullopt);
    EXPECT_THROW(finished(client.fetchAppIconToken("app", 512, jwt(), token)), ASCDecodingError);
}

} // namespace

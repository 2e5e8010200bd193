/*
 * Exercises an App Store Connect asset library client against a fake server, and the recovery
 * records that belong to it on disk. A test fills the fake with versions, images or placements,
 * then runs a client call through finished(), which hands back its result, or failure(), which
 * hands back the error text, empty on success. The request log then shows what was sent. Replies
 * queued with fault() stand in for the fake's own answers in the order given, so they are queued
 * before the call they are meant for. The later tests save records and read the files back to pin
 * down names, keys and phases.
 */
#include "LibraryFixture.h"

#include <QFile>
#include <QTimeZone>

namespace {

using Fake = FakeAppStoreConnect;
using Json = nlohmann::json;

TEST_F(LibraryTest, OnlyAnEditableVersionOfTheExpectedPlatformPasses)
{
    const QString refused = "Choose an editable App Store version for this platform. No images were replaced.";
    struct Case {
        QString platform;
        std::optional<QString> storeState;
        std::optional<QString> versionState;
        QString expected;
        QString text;
    };
    // When both states are present the version state decides: the last row passes on
    // METADATA_REJECTED although its store state, READY_FOR_SALE, is refused in the second row.
    // With no version state the store state is used. An IOS version also passes when "ipados" or
    // "WATCH_OS" is expected, while a MAC_OS version is refused for "IOS".
    const Case cases[] = {
        { "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt, "IOS", "" },
        { "IOS", QString("READY_FOR_SALE"), std::nullopt, "IOS", refused },
        { "MAC_OS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt, "IOS", refused },
        { "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt, "ipados", "" },
        { "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt, "WATCH_OS", "" },
        { "IOS", QString("READY_FOR_SALE"), QString("METADATA_REJECTED"), "IOS", "" },
    };
    for (const Case &c : cases) {
        // The list is replaced, not extended, so "ver" is always the version of the current row.
        fake.versions = { { "ver", "app", "1.0", c.platform, c.storeState, c.versionState } };
        EXPECT_EQ(failure(library.fetchVersion("ver", c.expected, token)), c.text) << c.platform.toStdString();
    }
    // The fake still holds the last row here, so the reported state must be the version state and
    // not READY_FOR_SALE.
    const auto version = finished(library.fetchVersion("ver", "IOS", token));
    EXPECT_EQ(version.appID, "app");
    EXPECT_EQ(version.state, "METADATA_REJECTED");
    EXPECT_EQ(fake.requests("GET", "/v1/appStoreVersions/ver").back().query.toString(), "include=app");

    // A null appVersionState decides, and a version without its app fails.
    fake.fault("GET", "/v1/appStoreVersions/ver",
        { TestSupport::LoopbackHttpServer::json({ { "data",
              { { "id", "ver" },
                  { "attributes",
                      { { "platform", "IOS" }, { "appStoreState", "PREPARE_FOR_SUBMISSION" },
                          { "appVersionState", nullptr } } },
                  { "relationships", { { "app", { { "data", { { "id", "app" } } } } } } } } } }),
            TestSupport::LoopbackHttpServer::json({ { "data",
                { { "id", "ver" },
                    { "attributes",
                        { { "platform", "IOS" }, { "appStoreState", "PREPARE_FOR_SUBMISSION" } } } } } }) });
    // The two queued replies are consumed one per call. The first has an editable store state but
    // an explicit null version state, and null does not fall back to the store state as a missing
    // key does. The second leaves out the version state and would pass, but has no app
    // relationship. Both end in the same refusal.
    EXPECT_EQ(failure(library.fetchVersion("ver", "IOS", token)), refused);
    EXPECT_EQ(failure(library.fetchVersion("ver", "IOS", token)), refused);
}

TEST_F(LibraryTest, PlacementListsAskForImagesInPositionOrderAndReadEveryPage)
{
    fake.libraryPlacements = { { "p1", "loc", "img1", "APP_SCREENSHOT", "G" },
        { "p2", "loc", std::nullopt, "APP_SCREENSHOT", "G" }, { "p3", "loc", "img3", "APP_SCREENSHOT", "H" } };
    // With one placement per page the three placements cannot arrive in a single answer, so a
    // result of three proves that the following pages were read too.
    fake.maxPageSize = 1;
    const auto all = finished(library.placements("loc", std::nullopt, std::nullopt, token));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (ASCLibraryClient::Placement { "p1", QString("img1"), "APP_SCREENSHOT", "G", "ACTIVE" }));
    // A placement without an image is kept in the list, with an empty imageID. Its JSON form drops
    // the key instead of writing null, so a reader has to test for presence.
    EXPECT_FALSE(all[1].imageID);
    EXPECT_FALSE(all[1].toJson().contains("imageID"));
    const auto asked = fake.requests("GET", "/v1/appStoreVersionLocalizations/loc/placements");
    EXPECT_EQ(asked.front().query.toString(QUrl::FullyDecoded), "include=image&sort=placementGroupPosition");

    // Clearing the log makes front() the first request of the filtered call, not of the unfiltered
    // listing above.
    fake.server().clearLog();
    const auto group = finished(library.placements("loc", QString("APP_SCREENSHOT"), QString("H"), token));
    ASSERT_EQ(group.size(), 1u);
    // Type and group become server-side filters, added only when they are given; the sort stays,
    // because callers rely on the list being in position order.
    EXPECT_EQ(fake.log().front().query.toString(QUrl::FullyDecoded),
        "include=image&sort=placementGroupPosition&filter[placementType]=APP_SCREENSHOT&filter[placementGroup]=H");

    fake.fault("GET", "/v1/appStoreVersionLocalizations/loc/placements",
        { TestSupport::LoopbackHttpServer::json({ { "data",
            Json::array({ { { "id", "p" },
                { "attributes", { { "placementType", "APP_SCREENSHOT" }, { "placementGroup", "G" } } } } }) } }) });
    // The entry has a type and a group but neither a state nor relationships. One such entry fails
    // the whole listing; it is not skipped, so a caller never works from a list that is silently
    // too short.
    EXPECT_EQ(failure(library.placements("loc", std::nullopt, std::nullopt, token)), "Invalid response.");
}

TEST_F(LibraryTest, ACreationWhoseAnswerIsLostIsFoundByItsImage)
{
    fake.libraryImages.push_back({ "img1", "lib", "a.png", 1, "C", "r1" });
    fake.libraryImages.push_back({ "img2", "lib", "b.png", 1, "C", "r2" });
    const QString path = "/v1/appAssetLibraryPlacements";
    auto created = finished(library.createPlacement("img1", "loc", "APP_SCREENSHOT", "G", token));
    EXPECT_EQ(created.imageID, "img1");
    // The whole body is compared, so an added or missing member fails the test as well. Image and
    // localization travel as relationships, type and group as attributes, and no state or position
    // is sent.
    EXPECT_EQ(fake.requests("POST", path).back().json(),
        (Json { { "data",
            { { "type", "appAssetLibraryPlacements" },
                { "attributes", { { "placementType", "APP_SCREENSHOT" }, { "placementGroup", "G" } } },
                { "relationships",
                    { { "image", { { "data", { { "type", "appAssetLibraryImages" }, { "id", "img1" } } } } },
                        { "appStoreVersionLocalization",
                            { { "data",
                                { { "type", "appStoreVersionLocalizations" }, { "id", "loc" } } } } } } } } } }));

    // The fake made it, then the answer broke off: the listing finds exactly one.
    fake.libraryPlacements.push_back({ "made", "loc", "img2", "APP_SCREENSHOT", "G" });
    fake.fault("POST", path, { Fake::error(500, "X", "Lost") });
    created = finished(library.createPlacement("img2", "loc", "APP_SCREENSHOT", "G", token));
    EXPECT_EQ(created.id, "made");
    // Placed twice: the first error stands.
    fake.libraryPlacements.push_back({ "twice", "loc", "img2", "APP_SCREENSHOT", "G" });
    fake.fault("POST", path, { Fake::error(500, "X", "Lost") });
    EXPECT_EQ(failure(library.createPlacement("img2", "loc", "APP_SCREENSHOT", "G", token)),
        "Server error (HTTP 500): Asset Library POST failed. Apple says: X: Lost");
    // One POST for each of the three calls: neither lost answer led to a second creation, which
    // could have placed the image twice.
    EXPECT_EQ(int(fake.requests("POST", path).size()), 3);
}

// The network layer never sends a creation again by itself: a creation whose connection
// closed after it took effect is sent once and found in the group by its image.
TEST_F(LibraryTest, ACreationWhoseConnectionClosesIsSentOnceAndFoundInTheGroup)
{
    fake.libraryImages.push_back({ "img1", "lib", "a.png", 1, "C", "r1" });
    const QString path = "/v1/appAssetLibraryPlacements";
    // The counter is kept per method and path, so just the next POST to this path loses its
    // answer; the listing that follows is answered normally.
    fake.droppedAnswers[{ "POST", path }] = 1;
    const auto created = finished(library.createPlacement("img1", "loc", "APP_SCREENSHOT", "G", token));
    EXPECT_EQ(created.imageID, "img1");
    EXPECT_EQ(sent("POST", path), 1);
    // A repeated POST would show up here as a second placement. The ID must also be the one the
    // fake stored, so the result was read from the group and not made up by the client.
    ASSERT_EQ(fake.placementsOf("loc").size(), 1u);
    EXPECT_EQ(fake.placementsOf("loc").front().id, created.id);

    // An ordering request is a change too: one arrival, then the lost connection; the group
    // read back shows the order, which is not asked for again.
    fake.droppedAnswers[{ "POST", "/v1/appAssetLibraryPlacementOrderingRequests" }] = 1;
    finished(library.orderPlacements({ created.id }, "loc", "G", token));
    EXPECT_EQ(sent("POST", "/v1/appAssetLibraryPlacementOrderingRequests"), 1);
}

TEST_F(LibraryTest, ACreationAnsweredWithAnotherPlacementIsNotTakenForIt)
{
    fake.libraryImages.push_back({ "img1", "lib", "a.png", 1, "C", "r1" });
    const QString path = "/v1/appAssetLibraryPlacements";
    const Json other { { "data",
        { { "type", "appAssetLibraryPlacements" }, { "id", "foreign" },
            { "attributes",
                { { "placementType", "APP_SCREENSHOT" }, { "placementGroup", "G" }, { "state", "ACTIVE" } } },
            { "relationships",
                { { "image", { { "data", { { "type", "appAssetLibraryImages" }, { "id", "img9" } } } } } } } } } };
    // Status, type, group and state are all as a correct creation would have them; only the image
    // differs, img9 in place of img1. The client therefore has to compare the image before it
    // accepts a 201.
    fake.fault("POST", path, { TestSupport::LoopbackHttpServer::json(other, 201) });
    EXPECT_EQ(failure(library.createPlacement("img1", "loc", "APP_SCREENSHOT", "G", token)),
        "App Store Connect answered the placement of image img1 with another placement.");
}

TEST_F(LibraryTest, ConfirmationWaitsForTheOrderAndStopsAtFailedOrAfterSixtyReadings)
{
    // The group starts as B, A while the test asks for A, B, so confirmation cannot succeed before
    // the ordering has taken effect.
    fake.libraryImages = { { "A", "lib", "a.png", 1, "C", "ra" }, { "B", "lib", "b.png", 1, "C", "rb" } };
    fake.libraryPlacements
        = { { "pB", "loc", "B", "APP_SCREENSHOT", "G" }, { "pA", "loc", "A", "APP_SCREENSHOT", "G" } };
    const QString list = "/v1/appStoreVersionLocalizations/loc/placements";

    // The order shows after three readings.
    fake.orderLagReads = 3;
    finished(library.orderPlacements({ "pA", "pB" }, "loc", "G", token));
    const auto confirmed = finished(library.confirmPlacements("loc", "APP_SCREENSHOT", "G", { "A", "B" }, token));
    EXPECT_EQ(confirmed.front().id, "pA");
    // Three readings show the old order and the fourth the new one. A pause falls between readings
    // and none follows the successful one, hence four requests but three pauses. The count also
    // shows that an ordering request which was answered does not list the group itself.
    EXPECT_EQ(sent("GET", list), 4);
    EXPECT_EQ(pauses->size(), 3u);

    // Never confirmed: an extra placement stays in the way.
    fake.libraryPlacements.push_back({ "pX", "loc", "A", "APP_SCREENSHOT", "G" });
    fake.server().clearLog();
    pauses->clear();
    EXPECT_EQ(failure(library.confirmPlacements("loc", "APP_SCREENSHOT", "G", { "A", "B" }, token)),
        "App Store Connect has not confirmed image assignment and order yet.");
    EXPECT_EQ(sent("GET", list), 60);
    // Sixty pauses for sixty readings: the last unsuccessful reading is followed by a pause as
    // well, before the call gives up.
    EXPECT_EQ(pauses->size(), 60u);

    // The last entry is pX. The expected list below is A, B, A, so images and order match and the
    // FAILED state alone causes the error. It ends the wait at the first reading, since further
    // readings are not expected to help.
    fake.libraryPlacements.back().state = "FAILED";
    fake.server().clearLog();
    EXPECT_EQ(failure(library.confirmPlacements("loc", "APP_SCREENSHOT", "G", { "A", "B", "A" }, token)),
        "App Store Connect could not assign an image. Existing artwork will be restored.");
    EXPECT_EQ(sent("GET", list), 1);

    // Waiting for review counts as assigned; an empty group confirms an empty list.
    fake.libraryPlacements = { { "pA", "loc", "A", "APP_SCREENSHOT", "G", "PARENT_WAITING_FOR_REVIEW" } };
    EXPECT_EQ(finished(library.confirmPlacements("loc", "APP_SCREENSHOT", "G", { "A" }, token)).size(), 1u);
    EXPECT_TRUE(finished(library.confirmPlacements("loc", "APP_SCREENSHOT", "H", {}, token)).empty());

    // An empty ordering sends an empty list.
    finished(library.orderPlacements({}, "loc", "H", token));
    // The list must be present as an empty array; a missing member or null would not compare
    // equal.
    EXPECT_EQ(fake.requests("POST", "/v1/appAssetLibraryPlacementOrderingRequests")
                  .back()
                  .json()["data"]["relationships"]["orderedPlacements"]["data"],
        Json::array());
}

TEST_F(LibraryTest, TheCatalogAndTheLibraryComeFromTheirResources)
{
    // The fake holds no catalog entry yet, and an empty answer counts as a failure, not as a
    // catalog without formats.
    EXPECT_EQ(failure(library.loadCatalog(token)), "App Store Connect returned an empty format catalog.");
    // The four lists may be empty, but they are present; a single feature is enough for the
    // catalog to load.
    fake.refData = { Json { { "type", "appAssetLibraryRefData" }, { "id", "1" },
        { "attributes",
            { { "imageSpecs", Json::array() }, { "placementProfileGroups", Json::array() },
                { "placementTypes", Json::array() },
                { "features",
                    Json::array({ { { "featureId", "F" }, { "placementPolicies", Json::array() } } }) } } } } };
    EXPECT_EQ(finished(library.loadCatalog(token)).features.front().featureId, "F");
    EXPECT_EQ(finished(library.assetLibraryID("app", token)), "lib");
    // The ID is a number here where a string is required. The client rejects it and does not
    // convert it.
    fake.fault(
        "GET", "/v1/apps/app/assetLibrary", { TestSupport::LoopbackHttpServer::json({ { "data", { { "id", 3 } } } }) });
    EXPECT_EQ(failure(library.assetLibraryID("app", token)), "Invalid response.");
}

// --- Recovery records ---

QByteArray journalRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(LibraryTest, AJournalIsNamedByItsUpperCaseIdAndListsItsMembersInKeyOrder)
{
    ASCLibraryRecoveryJournal journal;
    journal.groupID = "G";
    journal.localizationID = "loc";
    journal.placementType = "APP_SCREENSHOT";
    journal.phase = "prepared";
    // A fixed UTC time makes the written text below exact, whatever the time zone of the machine.
    journal.startedAt = QDateTime(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());
    journal.original = { { "p1", std::nullopt, "APP_SCREENSHOT", "G", "ACTIVE" } };
    journal.save();
    const QString name = journal.id.toString(QUuid::WithoutBraces).toUpper() + ".json";
    EXPECT_EQ(QFileInfo(journal.fileURL()).fileName(), name);
    EXPECT_TRUE(QFileInfo(journal.fileURL()).path().endsWith("/Glimmet/Asset Library Recovery"));
    const Json written = Json::parse(journalRead(journal.fileURL()).toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    // The list has uploadedImageIDs although none were set, so empty lists are written too. Parsed
    // objects iterate in key order whatever the file's order was, so this comparison fixes only
    // which keys exist; the text positions below look at the order in the file itself.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "groupID", "id", "localizationID", "original", "phase", "placementType",
            "startedAt", "uploadedImageIDs" }));
    EXPECT_EQ(written["startedAt"], "2025-06-01T12:00:00Z");
    EXPECT_FALSE(written["original"][0].contains("imageID"));
    const QByteArray text = journalRead(journal.fileURL());
    EXPECT_LT(text.indexOf("\"groupID\""), text.indexOf("\"uploadedImageIDs\""));

    // The ID stays with the journal object, so a second save replaces the same file. A new phase
    // must not leave an older journal beside it.
    journal.phase = "verified";
    journal.save();
    EXPECT_EQ(Json::parse(journalRead(journal.fileURL()).toStdString())["phase"], "verified");
    EXPECT_EQ(QDir(ASCLibraryRecoveryJournal::folder()).entryList(QDir::Files).size(), 1);
}

TEST_F(LibraryTest, ImageRecordsKeepAByteIdenticalRetryCopyOnlyForAValidFingerprint)
{
    const QString folder = library.recoveryDirectory;
    const QString valid(64, QLatin1Char('a'));
    struct Case {
        std::optional<QString> fingerprint;
        bool copy;
    };
    // A valid fingerprint is 64 lower-case hexadecimal characters. The other rows each break one
    // condition: upper case, 63 characters, or no fingerprint at all. The image record is saved in
    // every case; only the retry copy depends on the fingerprint.
    const Case cases[] = { { valid, true }, { QString(64, QLatin1Char('A')), false },
        { QString(63, QLatin1Char('a')), false }, { std::nullopt, false } };
    int n = 0;
    for (const Case &c : cases) {
        // Starting without the folder keeps the file count to this row's record and shows that
        // save() creates the folder when needed.
        QDir(folder).removeRecursively();
        const ASCLibraryImageRecoveryRecord record { clock->wallNow(), c.fingerprint, QString("img%1").arg(++n), "lib",
            "transferred" };
        record.save(folder);
        const QByteArray image = journalRead(folder + "/image-" + record.imageID + ".json");
        EXPECT_FALSE(image.isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), c.copy ? 2 : 1);
        if (c.copy) {
            EXPECT_EQ(journalRead(folder + "/retry-" + valid + ".json"), image);
        }
    }

    QDir(folder).removeRecursively();
    // The image ID becomes part of the file name, so "../x" could lead out of the folder. The
    // valid fingerprint does not help: save() throws before it creates the folder, and no retry
    // copy is left behind.
    const ASCLibraryImageRecoveryRecord escaping { clock->wallNow(), valid, "../x", "lib", "reserved" };
    EXPECT_THROW(escaping.save(folder), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(LibraryTest, TheRetryLookupFindsOnlyUploadsWhoseBytesArrived)
{
    const QString folder = library.recoveryDirectory;
    const QString fingerprint(64, QLatin1Char('b'));
    struct Case {
        QString phase;
        bool found;
    };
    const Case cases[] = { { "reserved", false }, { "transferred", true }, { "processed", true },
        { "processing-timed-out", true }, { "unusable", false }, { "unavailable", false } };
    for (const Case &c : cases) {
        // Image ID and fingerprint stay the same, so each save overwrites the record of the phase
        // before, and the lookup sees only the current one.
        ASCLibraryImageRecoveryRecord { clock->wallNow(), fingerprint, "img", "lib", c.phase }.save(folder);
        const auto record = ASCLibraryImageRecoveryRecord::retryRecord(fingerprint, folder);
        EXPECT_EQ(bool(record), c.found) << c.phase.toStdString();
        if (record) {
            // Records keep whole seconds: a time of 12:00:00.750 comes back as 12:00:00 UTC. The
            // expected value is cut down in the same way.
            EXPECT_EQ(record->createdAt,
                QDateTime::fromSecsSinceEpoch(clock->wallNow().toSecsSinceEpoch(), QTimeZone::utc()));
        }
    }
    // Writes straight to the retry file, past save(), to produce contents that save() would not.
    // The folder exists because of the saves in the loop above.
    const auto write = [&](const QByteArray &bytes) {
        QFile file(folder + "/retry-" + fingerprint + ".json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The record is well formed and its phase is acceptable, but it carries the fingerprint "c…"
    // in a file named for "b…". The lookup compares the two and does not rely on the file name.
    write(R"({"createdAt":"2025-06-01T12:00:00Z","fingerprint":")" + QString(64, QLatin1Char('c')).toUtf8()
        + R"(","imageID":"i","libraryID":"l","phase":"processed"})");
    EXPECT_FALSE(ASCLibraryImageRecoveryRecord::retryRecord(fingerprint, folder));
    // Unreadable JSON counts as no record and does not throw, so a damaged file costs a new upload
    // and does not stop the run.
    write("{ not json");
    EXPECT_FALSE(ASCLibraryImageRecoveryRecord::retryRecord(fingerprint, folder));
    // The fingerprint is optional when a record is decoded, while the phase is required.
    EXPECT_TRUE(ASCLibraryImageRecoveryRecord::decode(
        R"({"createdAt":"2025-06-01T12:00:00Z","imageID":"i","libraryID":"l","phase":"processed"})"));
    EXPECT_FALSE(
        ASCLibraryImageRecoveryRecord::decode(R"({"createdAt":"2025-06-01T12:00:00Z","imageID":"i","libraryID":"l"})"));
}

} // namespace

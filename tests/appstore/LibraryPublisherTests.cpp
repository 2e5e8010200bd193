/*
 * Runs library publishes against a fake App Store Connect and checks what they leave behind: the
 * placements the group shows, the requests sent, the phase in the recovery journal and the wording
 * of the result. PublisherTest builds a request whose callbacks record log lines, events and newly
 * staged images, then call onImage or onEvent, where a test can alter the fake or cancel at a
 * chosen moment. The localization "loc" starts out showing images A and B through placements p1
 * and p2. Tests that publish several times in one body call SetUp again or reset the fake by hand
 * between runs. The last test goes through uploadImagesToAssetLibrary instead, which puts one
 * artwork in two groups.
 */
#include "LibraryFixture.h"
#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCLibraryPublisher.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QFile>
#include <QImage>

namespace {

using Fake = FakeAppStoreConnect;
using Json = nlohmann::json;
using Publisher = ASCLibraryPublisher;

// The request callbacks look up onImage and onEvent when they run, so a test may set or replace
// them after request() has built the request.
class PublisherTest : public LibraryTest
{
protected:
    QStringList lines;
    // IDs of the "new-" images already handed to onImage, in the order of the fake's library.
    // SetUp does not empty it, so a test that publishes again must clear it, or an image whose ID
    // comes round again is skipped.
    QStringList newImages;
    std::vector<Publisher::Event::Kind> events;
    // Runs when an image has been staged, with the fake's newest image.
    std::function<void(Fake::LibraryImage &)> onImage;
    // Runs at each event.
    std::function<void(const Publisher::Event &)> onEvent;
    // Passed to the publishes started through publishFailure. Once cancelled it stays so, which is
    // why a later run in the same test needs a new token.
    CancellationToken runToken;

    // Also called in the middle of tests to get back to the starting group. It leaves this class's
    // own members as they are: lines, newImages, events, the two hooks and runToken carry over.
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A stored value would decide placesWhileProcessing; with the key removed the publisher
        // falls back to its default, which the first test expects to be true.
        UserDefaults::standard().remove("ASCPlaceWhileProcessing");
        placeTwoEarlierScreenshots();
    }
    static ASCAPIClient::ASCImage png(const QString &name, QRgb colour)
    {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(colour);
        return { name, ASCOpaquePNG::prepare(image), 40, 30, QString("screenshot"), std::nullopt };
    }
    // Builds count images with matching targets. The red value 10 * i gives the images different
    // bytes, and the "new-" prefix is how the tests tell them from the earlier ones. The callbacks
    // capture this, so the request must not outlive the test.
    Publisher::Request request(int count = 2)
    {
        std::vector<ASCAPIClient::ASCImage> images;
        for (int i = 0; i < count; ++i)
            images.push_back(png(QString("new-%1.png").arg(i), qRgb(10 * i, 100, 0)));
        Publisher::Request r { images, std::vector(std::size_t(count), target), "lib", "loc" };
        r.log = [this](const QString &line) { lines.append(line); };
        // The two counts do not say which image was staged, so the fake's library is searched for
        // "new-" images not seen before. One call may find several.
        r.onStaged = [this](int, int) {
            for (auto &image : fake.libraryImages) {
                if (!image.fileName.startsWith("new-") || newImages.contains(image.id))
                    continue;
                // Recorded before the hook runs, so that onImage gets an image once even though
                // later calls walk the same list.
                newImages.append(image.id);
                if (onImage)
                    onImage(image);
            }
        };
        r.onEvent = [this](const Publisher::Event &event) {
            events.push_back(event.kind);
            if (onEvent)
                onEvent(event);
        };
        return r;
    }
    // The image IDs in the order the fake lists the placements, with "-" for a placement without
    // an image, so that a gap shows up in a comparison instead of shortening the list.
    [[nodiscard]] QStringList placedImages() const
    {
        QStringList ids;
        for (const auto &placement : fake.placementsOf("loc"))
            ids.append(placement.imageID.value_or("-"));
        return ids;
    }
    // Reads back the journals of runs from the recovery folder. They come in file name order, not
    // in order of time, so the tests check that there is exactly one before they look at index 0.
    // Malformed JSON throws and fails the test.
    [[nodiscard]] std::vector<Json> journals() const
    {
        std::vector<Json> found;
        QDir folder(ASCLibraryRecoveryJournal::folder());
        for (const QString &name : folder.entryList({ "*.json" }, QDir::Files)) {
            // The folder also holds JSON files with these prefixes, which are not run journals and
            // would spoil the counts.
            if (name.startsWith("image-") || name.startsWith("retry-"))
                continue;
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                found.push_back(Json::parse(file.readAll().toStdString()));
        }
        return found;
    }
    QString publishFailure(Publisher::Request r)
    {
        Publisher publisher(shared);
        return failure(publisher.publish(std::move(r), runToken));
    }
};

TEST_F(PublisherTest, ASuccessfulRunReplacesOrdersAndConfirmsTheGroup)
{
    Publisher publisher(shared);
    EXPECT_TRUE(publisher.placesWhileProcessing);
    const auto result = finished(publisher.publish(request(), runToken));
    // The expected order is that of the fake's library, where the images of this run carry the
    // "new-" prefix. Comparing it with the placements checks order and completeness together, and
    // that A and B are gone.
    QStringList inOrder;
    for (const auto &image : fake.libraryImages) {
        if (image.fileName.startsWith("new-"))
            inOrder.append(image.id);
    }
    EXPECT_EQ(placedImages(), inOrder);
    ASSERT_EQ(result.confirmed.size(), 2u);
    EXPECT_EQ(result.ready.size(), 2u);
    // Verified: the journal stays as the record of the run, its lock file goes.
    ASSERT_EQ(journals().size(), 1u);
    EXPECT_EQ(journals()[0]["phase"], "verified");
    EXPECT_TRUE(QDir(ASCLibraryRecoveryJournal::folder()).entryList({ "*.lock" }, QDir::Files).isEmpty());
    EXPECT_EQ(sent("DELETE", "/v1/appAssetLibraryPlacements/p1"), 1);
    EXPECT_EQ(sent("DELETE", "/v1/appAssetLibraryPlacements/p2"), 1);
    EXPECT_EQ(sent("POST", "/v1/appAssetLibraryPlacementOrderingRequests"), 2);
    EXPECT_TRUE(lines.contains(
        "All 2 images are transferred. Replacing their App Store placements while Apple processes them…"));
    EXPECT_EQ(lines.back(), "Uploaded and assigned 2 image(s). Review and publication remain in App Store Connect.");
    using Kind = Publisher::Event::Kind;
    // The order of stages matters here, not their exact number: uploading comes first, the removal
    // of the old placements somewhere between, and verifying last.
    EXPECT_EQ(events.front(), Kind::uploadingImages);
    EXPECT_NE(std::find(events.begin(), events.end(), Kind::deletingExisting), events.end());
    EXPECT_EQ(events.back(), Kind::verifyingPlacements);
}

// Faults injected at each step: the text, the journal's last phase, what the group shows
// afterwards and whether an old placement was removed. Every journal stays; none leaves a
// lock file, as each either touched nothing or ended with the group read back.
TEST_F(PublisherTest, FaultsAtEachStepEndAsTheJournalSays)
{
    // One injected fault and its expected outcome. The text is compared at its start and end
    // because the middle can vary, as with the name of the recovery record. The field deletesOld
    // says whether a DELETE for p1 was sent, even if the group was restored afterwards.
    struct Case {
        const char *name;
        std::function<void(Publisher::Request &)> arrange;
        QString textStart;
        QString textEnd;
        QString phase;
        bool deletesOld;
    };
    const QString preserved = " Existing placements were preserved. Recovery record: ";
    const QString restored
        = " The previous placements were restored and verified. Uploaded images remain in Asset Library for recovery.";
    const std::vector<Case> cases = {
        { "group changed during upload",
            [&](Publisher::Request &r) {
                // This hook runs after the transfer and before the swap. A third placement added
                // here makes the group differ from the one read at the start, so the run must stop
                // with A, B, A untouched.
                r.beforeReplacing = [this](CancellationToken) -> QCoro::Task<> {
                    fake.libraryPlacements.push_back({ "intruder", "loc", "A", "APP_SCREENSHOT", "G" });
                    co_return;
                };
            },
            "Placements changed in App Store Connect during upload. Uploaded images are in Asset Library; no "
            "existing placement was replaced.",
            "", "images-transferred", false },
        { "refused after transfer",
            [&](Publisher::Request &) { onImage = [](Fake::LibraryImage &i) { i.state = "REJECTED"; }; },
            "Apple reported REJECTED for new-0.png; REJECTED for new-1.png. No replacement was started." + preserved,
            ".json in Recovery Records.", "upload-incomplete-existing-placements-preserved", false },
        { "new placement failed",
            [&](Publisher::Request &) {
                // Both new images are marked, so the first creation already fails. By then the old
                // placements have been removed, and the restore has to create them again.
                onImage = [this](Fake::LibraryImage &i) { fake.failingPlacementImages.insert(i.id); };
            },
            "The new image placement failed." + restored, "", "previous-placements-restored", true },
        { "removal failed while still listed",
            [&](Publisher::Request &) {
                // p1 has been deleted when p2 is refused four times in a row. The group is then
                // half removed and p2 is still listed, so the restore has to bring back A in front
                // of the B that stayed.
                fake.fault("DELETE", "/v1/appAssetLibraryPlacements/p2",
                    std::vector<Fake::Reply>(4, Fake::error(500, "X", "No")));
            },
            "Server error (HTTP 500): Asset Library DELETE failed. Apple says: X: No." + restored, "",
            "previous-placements-restored", true },
        { "cancelled after the removal began",
            [&](Publisher::Request &) {
                // The event is sent before the first DELETE, so the cancel lands before p1 is
                // touched. The run still counts as having entered the swap: it reads the group
                // back and ends as restored, although deletesOld is false.
                onEvent = [this](const Publisher::Event &e) {
                    if (e.kind == Publisher::Event::Kind::deletingExisting)
                        runToken.cancel();
                };
            },
            "cancelled." + restored, "", "previous-placements-restored", false },
        { "processing failed after placement",
            [&](Publisher::Request &) { onImage = [](Fake::LibraryImage &i) { i.processedSpecId = "other"; }; },
            "Apple matched new-0.png to format other, expected assetSpec; Apple matched new-1.png to format other, "
            "expected "
            "assetSpec. 2 transferred; 0 confirmed ready."
                + restored,
            "", "previous-placements-restored", true },
    };
    for (const Case &c : cases) {
        SetUp();
        // The cases share one fixture object, so whatever the previous case recorded, queued or
        // hooked has to go before the next one is arranged.
        newImages.clear();
        // Without this the DELETE count for p1 would include requests of earlier cases.
        fake.server().clearLog();
        fake.clearFaults();
        fake.failingPlacementImages.clear();
        onImage = {};
        onEvent = {};
        // The cancelled case leaves its token cancelled, and the next run would end at once with
        // it.
        runToken = CancellationToken();
        Publisher::Request r = request();
        // Arranged after request(), because some cases add a hook to the request itself while
        // others set the fixture's hooks.
        c.arrange(r);
        const QString text = publishFailure(std::move(r));
        EXPECT_TRUE(text.startsWith(c.textStart)) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.textEnd)) << c.name << ": " << text.toStdString();
        const auto written = journals();
        ASSERT_EQ(written.size(), 1u) << c.name;
        EXPECT_EQ(written[0]["phase"], c.phase.toStdString()) << c.name;
        EXPECT_TRUE(QDir(ASCLibraryRecoveryJournal::folder()).entryList({ "*.lock" }, QDir::Files).isEmpty()) << c.name;
        // Compared as yes or no, not as a count, so a DELETE that is sent again does not matter.
        EXPECT_EQ(sent("DELETE", "/v1/appAssetLibraryPlacements/p1") > 0, c.deletesOld) << c.name;
        // The added placement in the first case belongs to someone else's change and must survive.
        // In the other cases the group ends as it began.
        if (c.textStart.startsWith("Placements changed"))
            EXPECT_EQ(placedImages(), (QStringList { "A", "B", "A" })) << c.name;
        else
            EXPECT_EQ(placedImages(), (QStringList { "A", "B" })) << c.name;
    }
}

// What a failure says: the step it happened at, once, and what may be live.
TEST_F(PublisherTest, FailureTextsNameTheStepOnceAndWhatMayBeLive)
{
    // A first read that is not JSON: the step named, nothing changed.
    fake.fault("GET", "/v1/appStoreVersionLocalizations/loc/placements",
        { TestSupport::LoopbackHttpServer::text(200, "not json") });
    EXPECT_EQ(publishFailure(request()),
        "App Store Connect’s answer could not be read: The data is not valid JSON. Nothing was changed.");
    // The first read failed before a journal was written, so there is nothing to recover.
    EXPECT_TRUE(journals().empty());

    // A transfer refused with 409 says once that the placements were preserved.
    SetUp();
    fake.clearFaults();
    // Two images are uploaded, but four IDs are covered, so the test does not depend on which of
    // them the fake hands out. The expected text stops at "image-" for the same reason.
    for (const char *id : { "image-1", "image-2", "image-3", "image-4" })
        fake.fault("PUT", QString("/library-upload/") + id + "/0", { Fake::error(409, "CONFLICT", "No") });
    const QString refused = publishFailure(request());
    EXPECT_TRUE(refused.startsWith("Transfer failed for reserved image image-")) << refused.toStdString();
    // The sentence could be added both where the transfer fails and where the run ends; one
    // occurrence shows that it is not doubled.
    EXPECT_EQ(refused.count("Existing placements were preserved."), 1) << refused.toStdString();
    EXPECT_EQ(placedImages(), (QStringList { "A", "B" }));

    // App Store Connect goes away once every new placement is made: the new set may be live.
    SetUp();
    fake.clearFaults();
    newImages.clear();
    // Verifying starts when the old placements are gone and the new ones are made. An outage from
    // this point leaves the publisher unable to confirm the new set or to go back.
    onEvent = [this](const Publisher::Event &event) {
        if (event.kind != Publisher::Event::Kind::verifyingPlacements)
            return;
        // Long queues of refusals for the three calls needed here: reading the group, ordering it,
        // and deleting its first placement, which by now is a new one.
        const std::vector<Fake::Reply> down(200, Fake::error(503, "UNAVAILABLE", "Down"));
        fake.fault("GET", "/v1/appStoreVersionLocalizations/loc/placements", down);
        fake.fault("POST", "/v1/appAssetLibraryPlacementOrderingRequests", down);
        fake.fault("DELETE", "/v1/appAssetLibraryPlacements/" + fake.libraryPlacements.front().id, down);
    };
    const QString outage = publishFailure(request());
    onEvent = {};
    EXPECT_TRUE(outage.contains("The new screenshots may already be live. In App Store Connect, check that this "
                                "display type of this localization shows all 2 new screenshots in order; if not, "
                                "publish again."))
        << outage.toStdString();
    EXPECT_FALSE(outage.contains("Restoration could not be verified")) << outage.toStdString();
    // Nothing could be removed, so the new images still stand in their order, which is why the
    // text says they may be live.
    EXPECT_EQ(placedImages(), newImages);
}

// Cancel during a long wait that App Store Connect asked for ends the run at once and
// leaves the earlier screenshots in place.
TEST_F(PublisherTest, CancelDuringALongRetryAfterEndsTheRunKeepingThePlacements)
{
    QStringList told;
    library.onWait = [&](const QString &line) { told.append(line); };
    // Replaces real waiting. Waits of up to five seconds return at once; a longer one, here the
    // hour that was asked for, cancels the run in the middle of the wait and then throws through
    // its token.
    library.sleep = [this](quint64 nanoseconds, CancellationToken token) -> QCoro::Task<> {
        if (nanoseconds > 5'000'000'000ULL)
            runToken.cancel();
        token.throwIfCancelled();
        co_return;
    };
    // The header gives 3600 seconds, which the client reports as 60 minutes.
    fake.fault("GET", "/v1/appAssetLibraries/lib/images",
        { Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "3600" } }) });
    Publisher publisher(shared);
    EXPECT_THROW((void)finished(publisher.publish(request(), runToken)), CancellationError);
    EXPECT_EQ(told, QStringList { "App Store Connect asked to wait 60 minutes." });
    EXPECT_EQ(placedImages(), (QStringList { "A", "B" }));
    EXPECT_EQ(sent("DELETE", "/v1/appAssetLibraryPlacements/p1"), 0);
    ASSERT_EQ(journals().size(), 1u);
    EXPECT_EQ(journals()[0]["phase"], "upload-incomplete-existing-placements-preserved");
}

TEST_F(PublisherTest, AStallAfterPlacementRollsBackForARetryWhenAllowed)
{
    // The second image never finishes processing; the first is ready at once.
    onImage = [](Fake::LibraryImage &image) {
        if (image.fileName == "new-1.png")
            image.processingReads = 100000;
    };
    // onImage stays set for both halves of this test, so new-1.png stalls in each. What differs is
    // rollBackStalls, which is left at its default in the second half.
    Publisher::Request r = request();
    r.rollBackStalls = true;
    Publisher publisher(shared);
    // Caught by hand because the fields of the exception are checked too. Any other exception type
    // passes through and fails the test.
    try {
        (void)finished(publisher.publish(std::move(r), runToken));
        ADD_FAILURE() << "no roll-back";
    } catch (const Publisher::RolledBackStall &stall) {
        // Two images were placed and new-0.png became ready, so one is pending.
        EXPECT_EQ(stall.pending, 1);
        EXPECT_GE(stall.elapsed, 60);
    }
    EXPECT_EQ(placedImages(), (QStringList { "A", "B" }));
    // Restored and read back: nothing is left to recover, and the journal says so.
    ASSERT_EQ(journals().size(), 1u);
    EXPECT_EQ(journals()[0]["phase"], "previous-placements-restored");

    // Without the roll-back the same stall waits out the processing time and fails with the restore sentence.
    SetUp();
    // Without this, an image with an ID seen in the first half would not reach onImage and would
    // finish processing normally.
    newImages.clear();
    Publisher::Request again = request();
    const QString text = publishFailure(std::move(again));
    // Both images were transferred but one became ready, hence 2/2 and 1/2.
    EXPECT_TRUE(text.startsWith("Processing is still unconfirmed after 300s: 2/2 transferred, 1/2 ready."))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("The previous placements were restored and verified. Uploaded images remain in Asset "
                              "Library for recovery."));
}

TEST_F(PublisherTest, SequencesAndExistingGroupsAreCheckedBeforeAnythingIsWritten)
{
    // Eleven images are refused from the request alone: the empty log below shows that not even a
    // read was sent.
    EXPECT_EQ(publishFailure(request(11)),
        "Choose one compatible image sequence within App Store Connect’s placement limit.");
    EXPECT_TRUE(fake.log().empty());
    // A placement without an image could not be put back after a failed swap, so the publisher
    // refuses to start one.
    fake.libraryPlacements.push_back({ "p3", "loc", std::nullopt, "APP_SCREENSHOT", "G" });
    EXPECT_EQ(publishFailure(request()), "The existing placements could not be fully read. Nothing was replaced.");
    EXPECT_TRUE(journals().empty());

    // Images already in the library: straight to ready, nothing transferred.
    fake.libraryPlacements.pop_back();
    // The refused publish above did send reads; from here the log belongs to the last publish.
    fake.server().clearLog();
    Publisher::Request r = request(1);
    // Giving the uploaded images skips the upload. A is already shown by p1, so the group changes
    // from A, B to a single A, and no image is created.
    r.uploaded = std::vector<ASCLibraryClient::UploadedImage> { { "A", "assetSpec", "COMPLETE" } };
    Publisher publisher(shared);
    (void)finished(publisher.publish(std::move(r), runToken));
    EXPECT_EQ(placedImages(), QStringList { "A" });
    EXPECT_TRUE(fake.requests("POST", "/v1/appAssetLibraryImages").empty());
}

TEST_F(PublisherTest, TheArtworkCoordinatorReplacesEachTargetAndNamesTheImageOnFailure)
{
    // The one spec in the reference data. Its ranges allow exactly 40 by 30, the size png() makes,
    // and both placement types accept it, so a single image can serve both targets.
    const Json assetSpec { { "specId", "hdr" },
        { "dimensions", { { "minWidth", 40 }, { "maxWidth", 40 }, { "minHeight", 30 }, { "maxHeight", 30 } } },
        { "compatiblePlacementTypes", Json::array({ "PRODUCT_PAGE_HEADER_ASSET", "APP_STORE_SEARCH_RESULTS_ASSET" }) },
        { "alphaAllowed", false }, { "fileExtensions", Json::array({ "png" }) }, { "maxFileSize", 1 << 20 } };
    const auto type = [](const char *id) {
        return Json { { "placementTypeId", id }, { "acceptsAssetCategories", Json::array({ "CREATIVE_ASSETS" }) },
            { "specMappings",
                Json::array({ { { "placementGroupId", "ART" }, { "specs", Json::array({ "hdr" }) } } }) } };
    };
    // The parts refer to each other by ID: the placement types map group ART to spec "hdr", and
    // the feature's policies allow one image in ART for each type. A mismatch in one of these
    // names would leave a target without a usable spec.
    fake.refData = { Json { { "attributes",
        { { "imageSpecs", Json::array({ assetSpec }) },
            { "placementProfileGroups",
                Json::array({ { { "placementProfileGroupId", "ART" }, { "platform", "ANY" } } }) },
            { "placementTypes",
                Json::array({ type("PRODUCT_PAGE_HEADER_ASSET"), type("APP_STORE_SEARCH_RESULTS_ASSET") }) },
            { "features",
                Json::array({ { { "featureId", "APP_STORE_VERSIONS" },
                    { "placementPolicies",
                        Json::array({ { { "placementType", "PRODUCT_PAGE_HEADER_ASSET" },
                                          { "groupLimits",
                                              Json::array({ { { "groupIds", Json::array({ "ART" }) },
                                                  { "maxCount", 1 } } }) } },
                            { { "placementType", "APP_STORE_SEARCH_RESULTS_ASSET" },
                                { "groupLimits",
                                    Json::array({ { { "groupIds", Json::array({ "ART" }) },
                                        { "maxCount", 1 } } }) } } }) } } }) } } } } };
    // The header has an earlier image while search results are empty, so the two targets start
    // from different states.
    fake.libraryPlacements = { { "h1", "loc", "A", "PRODUCT_PAGE_HEADER_ASSET", "ART" } };
    // The fake must report the spec the target expects, or the image is rejected after processing
    // as matched to another format.
    fake.defaultProcessedSpecId = "hdr";
    ASCAPIClient::ASCImage art = png("art.png", qRgb(1, 2, 3));
    art.assetPurpose = "universal";

    // The artwork is marked universal but the header is asked for. This is refused before a
    // request is sent.
    EXPECT_EQ(failure(uploadImagesToAssetLibrary(art, AssetPurpose::header, "ver", "en-US", client, shared, {}, token)),
        "Choose a Header, Search Results, or shared artboard to upload.");
    EXPECT_TRUE(fake.log().empty());

    finished(uploadImagesToAssetLibrary(
        art, AssetPurpose::universal, "ver", "en-US", client, shared,
        [this](const QString &line) { lines.append(line); }, token));
    QStringList types;
    for (const auto &placement : fake.placementsOf("loc"))
        types.append(placement.type);
    EXPECT_EQ(types, (QStringList { "PRODUCT_PAGE_HEADER_ASSET", "APP_STORE_SEARCH_RESULTS_ASSET" }));
    // Two placements, one upload: the second target reuses the image made for the first.
    EXPECT_EQ(fake.requests("POST", "/v1/appAssetLibraryImages").size(), 1u);
    EXPECT_EQ(lines.back(),
        "Verified Shared Header & Search Results for en-US. Review and publication remain in App Store Connect.");

    // A failure on the second target puts the first back.
    const QString uploadedID = fake.placementsOf("loc").front().imageID.value();
    // Back to the starting state, so that the header again has an earlier image to be restored.
    fake.libraryPlacements = { { "h1", "loc", "A", "PRODUCT_PAGE_HEADER_ASSET", "ART" } };
    // Other pixels give other bytes, so the image of the first run cannot stand in for this one.
    // The last check confirms that a new ID was created.
    art.data = png("art.png", qRgb(9, 9, 9)).data;
    fake.fault("POST", "/v1/appAssetLibraryPlacementOrderingRequests", {});
    // Counts the transfer lines, one for each target. The header takes the first; at the second,
    // the search results target is about to be placed.
    int searchCreations = 0;
    fake.server().clearLog();
    fake.fault("GET", "/v1/appStoreVersions/ver", {});
    const QString text = failure(uploadImagesToAssetLibrary(
        art, AssetPurpose::universal, "ver", "en-US", client, shared,
        [&](const QString &line) {
            // The newest image is marked as failing only now, so its header placement has already
            // succeeded and the search placement is refused.
            if (line.startsWith("All 1 images") && ++searchCreations == 2)
                fake.failingPlacementImages.insert(fake.libraryImages.back().id);
        },
        token));
    EXPECT_TRUE(text.startsWith("The new image placement failed.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Earlier placements in this operation were restored.")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" Image " + fake.libraryImages.back().id + " remains in Asset Library."))
        << text.toStdString();
    QStringList after;
    for (const auto &placement : fake.placementsOf("loc"))
        after.append(placement.type + ":" + placement.imageID.value_or("-"));
    // The header shows A again and the search results group is as empty as before, so the first
    // target was undone although its own swap had worked.
    EXPECT_EQ(after, QStringList { "PRODUCT_PAGE_HEADER_ASSET:A" });
    EXPECT_NE(uploadedID, fake.libraryImages.back().id);
}

} // namespace

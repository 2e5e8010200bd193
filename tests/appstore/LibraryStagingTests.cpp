/*
 * Exercises the upload side of the same client: reserving an image, sending its bytes in parts,
 * committing it, reusing an earlier upload and waiting until processing ends. The fixture's
 * helpers build small PNGs and hand-made reservation answers, and the log callback collects
 * progress lines. Tests then compare three traces of a call: what the fake received, which phase
 * the recovery record on disk reached, and what was logged. Later steps often depend on earlier
 * ones in the same test, because records and images stay in place between calls. One further test
 * covers the task group that limits how many jobs run at once.
 */
#include "LibraryFixture.h"
#include "appstore/ASCLibraryFailure.h"
#include "platform/BoundedTaskGroup.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QFile>
#include <QImage>

namespace {

using Fake = FakeAppStoreConnect;
using Json = nlohmann::json;
using Staged = ASCLibraryClient::StagedImage;

class StagingTest : public LibraryTest
{
protected:
    QStringList lines;
    // Captures the fixture by reference, so the lines pile up over several calls; tests clear them
    // before a step whose first or exact lines they check.
    ASCLibraryClient::Log log = [this](const QString &line) { lines.append(line); };

    // The colour changes the bytes but not the size in pixels, which gives tests different images
    // that still fit the same target.
    static ASCAPIClient::ASCImage png(const QString &name, QRgb colour = qRgb(200, 10, 10))
    {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(colour);
        return { name, ASCOpaquePNG::prepare(image), 40, 30, QString("screenshot"), std::nullopt };
    }
    Staged stage(const ASCAPIClient::ASCImage &image, std::optional<QString> fingerprint = std::nullopt)
    {
        return finished(library.stageImage(image, "lib", target, fingerprint, log, token));
    }
    // A reservation answer of our own for `sent`, its operations aimed at an image the fake holds.
    Fake::Reply reservation(
        const QString &id, const ASCAPIClient::ASCImage &sent, const Json &operations, std::optional<QString> state)
    {
        const qint64 size = sent.data.size();
        // A queued reply bypasses the fake's own reservation, so the image is registered by hand.
        // Without it, the later uploads and the commit would have no image to go to.
        fake.libraryImages.push_back({ id, "lib", sent.fileName, size, "C", "r" });
        Json attributes { { "uploadOperations", operations }, { "fileName", sent.fileName.toStdString() },
            { "fileSize", size } };
        // With no state given, the key is left out entirely, which is a different case from any
        // named state.
        if (state)
            attributes["state"] = state->toStdString();
        return TestSupport::LoopbackHttpServer::json(
            { { "data", { { "id", id.toStdString() }, { "attributes", attributes } } } }, 201);
    }
    // The part number goes into the URL, while offset and length go into the plan the client
    // follows. The fake files parts by its own uploadPartSize, so a test that expects the bytes to
    // arrive whole sets that size to fit its plan.
    Json operation(const QString &id, qint64 part, qint64 offset, qint64 length) const
    {
        return { { "method", "PUT" },
            { "url", (fake.baseURL().toString() + QString("/library-upload/%1/%2").arg(id).arg(part)).toStdString() },
            { "offset", offset }, { "length", length } };
    }
    // Reads the image's own record, not the retry copy. An empty result means that no record was
    // written for this image.
    [[nodiscard]] QString recordPhase(const QString &imageID) const
    {
        QFile file(library.recoveryDirectory + "/image-" + imageID + ".json");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromStdString(Json::parse(file.readAll().toStdString())["phase"].get<std::string>());
    }
};

TEST_F(StagingTest, ANewImageIsReservedSentWithoutTheTokenAndCommitted)
{
    // Small parts force a transfer of several requests, so offsets and reassembly are tested as
    // well.
    fake.uploadPartSize = 100;
    const auto image = png("one.png");
    const Staged staged = stage(image);
    EXPECT_FALSE(staged.reused);
    const auto *held = fake.libraryImage(staged.id);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->received, image.data);
    EXPECT_EQ(held->state, "UPLOAD_COMPLETE");
    EXPECT_TRUE(held->referenceName.startsWith("Glimmet-"));
    // The prefix has 8 characters and a UUID without braces has 36; the next line requires that
    // part in upper case.
    EXPECT_EQ(held->referenceName.size(), 8 + 36);
    EXPECT_EQ(held->referenceName.mid(8), held->referenceName.mid(8).toUpper());
    EXPECT_EQ(held->category, "APP_SCREENSHOTS_AND_PREVIEWS");
    EXPECT_EQ(library.reservedImageIDs, QStringList { staged.id });
    // After the commit the phase is "transferred", not "processed": staging does not wait for the
    // image to be processed.
    EXPECT_EQ(recordPhase(staged.id), "transferred");
    EXPECT_EQ(lines, QStringList { "Transferring one.png…" });
    int parts = 0;
    for (const auto &request : fake.log()) {
        if (request.path.startsWith("/library-upload/")) {
            ++parts;
            // The uploads go to the URLs named in the reservation, and the API token must not
            // travel with them.
            EXPECT_FALSE(request.hasHeader("Authorization"));
            EXPECT_EQ(request.header("Content-Type"), "image/png");
        }
    }
    // Division rounded up: 250 bytes give (250 + 99) / 100 = 3 parts, and 300 bytes give 3 as
    // well, with no empty part at the end.
    EXPECT_EQ(parts, int((image.data.size() + 99) / 100));
    EXPECT_EQ(fake.requests("PATCH", "/v1/appAssetLibraryImages/" + staged.id).back().json(),
        (Json { { "data",
            { { "type", "appAssetLibraryImages" }, { "id", staged.id.toStdString() },
                { "attributes", { { "uploaded", true } } } } } }));
}

TEST_F(StagingTest, AReservationWithoutStateIsNoFinishedTransfer)
{
    const auto image = png("a.png");
    const qint64 size = image.data.size();
    // The reply names no state. The client must not read that as "already uploaded": it sends the
    // bytes and commits.
    fake.fault("POST", "/v1/appAssetLibraryImages",
        { reservation("img-x", image, Json::array({ operation("img-x", 0, 0, size) }), std::nullopt) });
    // The plan has a single part covering the whole file, so the fake's part size is set to match.
    fake.uploadPartSize = size;
    const Staged staged = stage(image);
    EXPECT_EQ(staged.id, "img-x");
    EXPECT_EQ(fake.libraryImage("img-x")->received, image.data);
    EXPECT_EQ(fake.libraryImage("img-x")->state, "UPLOAD_COMPLETE");

    // Without operations such a reservation fails the staging.
    fake.fault("POST", "/v1/appAssetLibraryImages", { reservation("img-y", image, Json::array(), std::nullopt) });
    EXPECT_EQ(failure(library.stageImage(image, "lib", target, std::nullopt, log, token)),
        "Image img-y was reserved, but its transfer instructions are unavailable. It remains in Asset Library.");
    // A state other than awaiting upload needs no bytes and no commit.
    fake.server().clearLog();
    fake.fault("POST", "/v1/appAssetLibraryImages",
        { reservation("img-z", image, Json::array(), QString("UPLOAD_COMPLETE")) });
    EXPECT_EQ(stage(image).recovery.phase, "transferred");
    // The single request is the reservation itself: no upload, no commit, and no reading back.
    EXPECT_EQ(fake.log().size(), 1u);
}

TEST_F(StagingTest, TransferPlansMustCoverTheBytesExactly)
{
    const auto image = png("p.png");
    const qint64 size = image.data.size();
    // Integer division: for 301 bytes, half is 150 and the second part takes size - half = 151, so
    // the two still cover everything.
    const qint64 half = size / 2;
    fake.uploadPartSize = half;
    struct Case {
        std::function<Json(const QString &)> plan;
        QString text;
    };
    // With 300 bytes and a half of 150: the first plan is complete but lists the second half
    // first. The second covers bytes 0 to 148 and goes on at 150, leaving out byte 149. The third
    // covers byte 150 twice. The fourth stops at 150, and the last claims 301 bytes.
    const std::vector<Case> cases = {
        { [&](const QString &id) {
             return Json::array({ operation(id, 1, half, size - half), operation(id, 0, 0, half) });
         },
            "" },
        { [&](const QString &id) {
             return Json::array({ operation(id, 0, 0, half - 1), operation(id, 1, half, size - half) });
         },
            "Invalid response." },
        { [&](const QString &id) {
             return Json::array({ operation(id, 0, 0, half + 1), operation(id, 1, half, size - half) });
         },
            "Invalid response." },
        { [&](const QString &id) { return Json::array({ operation(id, 0, 0, half) }); }, "Invalid response." },
        { [&](const QString &id) { return Json::array({ operation(id, 0, 0, size + 1) }); }, "Invalid response." },
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString id = QString("plan-%1").arg(++n);
        fake.server().clearLog();
        fake.fault(
            "POST", "/v1/appAssetLibraryImages", { reservation(id, image, c.plan(id), QString("AWAITING_UPLOAD")) });
        EXPECT_EQ(failure(library.stageImage(image, "lib", target, std::nullopt, log, token)), c.text) << n;
        int parts = 0;
        QStringList order;
        for (const auto &request : fake.log()) {
            if (request.path.startsWith("/library-upload/")) {
                ++parts;
                // The last piece of the path is the part number, which shows the order in which
                // the parts arrived.
                order.append(request.path.section('/', -1));
            }
        }
        if (c.text.isEmpty()) {
            // A complete plan may be listed in any order; the parts are sent as listed and not
            // sorted by offset.
            EXPECT_EQ(order, (QStringList { "1", "0" }));
            EXPECT_EQ(fake.libraryImage(id)->received, image.data);
        } else {
            // The plan is checked as a whole before the first byte is sent, so a faulty one leaves
            // no half-filled image behind.
            EXPECT_EQ(parts, 0) << n;
        }
    }
}

TEST_F(StagingTest, LostAnswersAreRecoveredByReadingBack)
{
    const auto image = png("lost.png");
    // The fake keeps the image but its answer is lost. The client finds it by listing the library
    // once and goes on with that one; reserving again could leave a second image in the library.
    fake.lostReservationAnswers = 1;
    const Staged found = stage(image);
    EXPECT_EQ(fake.libraryImage(found.id)->received, image.data);
    EXPECT_EQ(fake.requests("GET", "/v1/appAssetLibraries/lib/images").size(), 1u);

    // A commit whose answer is lost but took effect.
    fake.lostCommitAnswers = 1;
    EXPECT_EQ(stage(image).recovery.phase, "transferred");
    // A commit refused while the image still awaits its bytes is sent again; refused on every
    // send, the refusal stands.
    fake.uploadPartSize = 1 << 20;
    const qint64 size = image.data.size();
    const auto reserveC = [&] {
        fake.fault("POST", "/v1/appAssetLibraryImages",
            { reservation(
                "img-c", image, Json::array({ operation("img-c", 0, 0, size) }), QString("AWAITING_UPLOAD")) });
    };
    reserveC();
    // Exactly four refusals are queued, one for each send the client makes. With fewer, a later
    // commit would reach the fake itself and succeed.
    fake.fault(
        "PATCH", "/v1/appAssetLibraryImages/img-c", std::vector<Fake::Reply>(4, Fake::error(500, "X", "Broken")));
    EXPECT_EQ(failure(library.stageImage(image, "lib", target, std::nullopt, log, token)),
        "Server error (HTTP 500): Asset Library PATCH failed. Apple says: X: Broken");
    // The bytes did arrive, but without a confirmed commit the phase stays "reserved", and the
    // retry lookup does not offer such a record.
    EXPECT_EQ(recordPhase("img-c"), "reserved");
    EXPECT_EQ(fake.requests("PATCH", "/v1/appAssetLibraryImages/img-c").size(), 4u);
    // As many readings as sends: the client looks at the image's state around its commits, because
    // a refused commit may still have taken effect, as in the step above.
    EXPECT_EQ(fake.requests("GET", "/v1/appAssetLibraryImages/img-c").size(), 4u);
}

TEST_F(StagingTest, AnEarlierUploadOfTheSameContentIsReusedUnlessGoneUnusableOrStalled)
{
    const auto image = png("r.png");
    const QString fingerprint = ASCLibraryClient::uploadFingerprint(image, 0, target, "lib", "loc/APP_SCREENSHOT/G");
    EXPECT_EQ(fingerprint.size(), 64);
    // The index is part of the fingerprint, so the same picture at two positions in one list
    // counts as two uploads.
    EXPECT_NE(fingerprint, ASCLibraryClient::uploadFingerprint(image, 1, target, "lib", "loc/APP_SCREENSHOT/G"));

    fake.defaultProcessedSpecId = "assetSpec";
    const Staged first = stage(image, fingerprint);
    EXPECT_FALSE(first.reused);
    // Keeps the image in UPLOAD_COMPLETE for the rest of the test. An upload still being processed
    // can be reused as long as it is not too old.
    fake.libraryImage(first.id)->processingReads = 1000;
    lines.clear();
    const Staged again = stage(image, fingerprint);
    EXPECT_TRUE(again.reused);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(lines, QStringList { "Reusing previous upload: r.png (UPLOAD_COMPLETE)." });

    // Old enough to count as stalled: a fresh transfer, the old record untouched.
    clock->advanceSeconds(301);
    lines.clear();
    const Staged fresh = stage(image, fingerprint);
    EXPECT_NE(fresh.id, first.id);
    EXPECT_EQ(lines.front(),
        "Previous upload is still stalled: r.png (UPLOAD_COMPLETE, image " + first.id
            + "). Starting a fresh transfer; the old library image is retained.");
    EXPECT_EQ(recordPhase(first.id), "transferred");

    // The newest record now names the fresh image; it failed, so it is unusable.
    EXPECT_FALSE(fresh.reused);
    fake.libraryImage(fresh.id)->state = "FAILED";
    // The retry record is replaced by each fresh upload, so this call looks at the second image
    // and not at the first. A failed image is marked "unusable" in its own record, which keeps
    // later runs from trying it again.
    const Staged third = stage(image, fingerprint);
    EXPECT_EQ(recordPhase(fresh.id), "unusable");
    EXPECT_FALSE(third.reused);
    // Gone: unavailable.
    fake.libraryImages.erase(std::remove_if(fake.libraryImages.begin(), fake.libraryImages.end(),
                                 [&](const auto &i) { return i.id == third.id; }),
        fake.libraryImages.end());
    EXPECT_FALSE(stage(image, fingerprint).reused);
    EXPECT_EQ(recordPhase(third.id), "unavailable");
    // Another library never asks for the old image.
    fake.server().clearLog();
    (void)finished(library.stageImage(image, "lib2", target, fingerprint, log, token));
    EXPECT_TRUE(fake.requests("GET", "/v1/appAssetLibraryImages/" + third.id).empty());
}

TEST_F(StagingTest, PreparationStagesInOrderAndWaitsUntilEveryImageIsProcessed)
{
    std::vector<ASCAPIClient::ASCImage> images;
    // Each image gets its own shade of red, so no two have the same bytes.
    for (int i = 0; i < 6; ++i)
        images.push_back(png(QString("s%1.png").arg(i), qRgb(i * 30, 0, 0)));
    fake.defaultProcessedSpecId = "assetSpec";
    std::vector<std::pair<int, int>> progress;
    const auto ready = finished(library.prepareImages(
        images, "lib", std::vector(6, target), std::nullopt, log,
        [&](int done, int total) -> QCoro::Task<> {
            progress.emplace_back(done, total);
            co_return;
        },
        {}, token));
    ASSERT_EQ(ready.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fake.libraryImage(ready[std::size_t(i)].id)->fileName, QString("s%1.png").arg(i));
    EXPECT_EQ(progress.back(), std::make_pair(6, 6));
    EXPECT_EQ(lines.front(), "Preparing 6 image(s), up to 4 transfers at once…");
    EXPECT_TRUE(
        lines.contains("Prepared 6/6 (6 newly transferred; 0 reused). Waiting for Apple to process the images…"));
    // Which image becomes ready last is not fixed, so either the last one is named or exactly one
    // line reports 6/6.
    EXPECT_TRUE(lines.contains("Ready 6/6: " + fake.libraryImage(ready.back().id)->fileName + ".")
        || lines.filter("Ready 6/6: ").size() == 1);
    for (const auto &image : ready)
        EXPECT_EQ(recordPhase(image.id), "processed");

    // A bad second image stops everything before the first transfer.
    images[1].height.reset();
    fake.server().clearLog();
    EXPECT_EQ(failure(library.prepareImages(images, "lib", std::vector(6, target), std::nullopt, log, {}, {}, token)),
        "An image does not match the current App Store Connect format.");
    EXPECT_TRUE(fake.log().empty());
    // The second image still lacks its height, yet the error is a different one: the number of
    // targets is compared with the number of images before any image is looked at.
    EXPECT_EQ(failure(library.prepareImages(images, "lib", std::vector(2, target), std::nullopt, log, {}, {}, token)),
        "Invalid response.");
}

TEST_F(StagingTest, TheProcessingWaitReportsFailuresWrongFormatsAndStalls)
{
    const auto one = png("w.png");
    const Staged staged = stage(one);
    auto *held = fake.libraryImage(staged.id);

    // The fake is changed directly, so the next reading shows a failure that happened after a
    // successful transfer. The detail codes must reach the message in their order.
    held->state = "FAILED";
    held->stateDetailCodes = { "BAD", "WORSE" };
    lines.clear();
    EXPECT_EQ(failure(library.waitForProcessing({ staged }, "lib", { target }, log, {}, 0, true, false, token)),
        "Apple reported FAILED; BAD, WORSE for w.png. 1 transferred; 0 confirmed ready. No replacement was started.");

    held->state = "COMPLETE";
    held->stateDetailCodes.clear();
    // COMPLETE alone is not enough: the format the server matched must be the one the target
    // expects, here "assetSpec".
    held->specId = "other";
    EXPECT_EQ(failure(library.waitForProcessing({ staged }, "lib", { target }, log, {}, 0, true, true, token)),
        "Apple matched w.png to format other, expected assetSpec. 1 transferred; 0 confirmed ready.");

    // Complete without a format first, then with it.
    held->specId.reset();
    held->state = "UPLOAD_COMPLETE";
    // One reading still shows processing and the next shows COMPLETE. The log lines below give the
    // times, 0s and 2s, so the readings are two seconds apart on the test's clock.
    held->processingReads = 1;
    held->processedSpecId.reset();
    fake.defaultProcessedSpecId = "assetSpec";
    lines.clear();
    const auto ready
        = finished(library.waitForProcessing({ staged }, "lib", { target }, log, {}, 0, true, false, token));
    EXPECT_EQ(ready.front().specID, "assetSpec");
    EXPECT_EQ(lines,
        (QStringList {
            "w.png: UPLOAD_COMPLETE (0s processing).", "w.png: COMPLETE (2s processing).", "Ready 1/1: w.png." }));

    // Nothing is asked when no time is left.
    library.processingTimeout = 0;
    fake.server().clearLog();
    // The exception is caught here because its counters are checked too; failure() would give only
    // the text.
    try {
        finished(library.waitForProcessing({ staged }, "lib", { target }, log, {}, 0, true, false, token));
        ADD_FAILURE() << "no stall";
    } catch (const ASCLibraryProcessingStall &stall) {
        EXPECT_EQ(stall.errorDescription(),
            "Processing is still unconfirmed after 0s: 1/1 transferred, 0/1 ready. Waiting: w.png (awaiting status, "
            "image "
                + staged.id
                + "). No replacement was started. Retry rechecks each image, keeps those now ready, and starts fresh "
                  "transfers for images still stalled.");
        EXPECT_EQ(stall.pendingCount, 1);
    }
    EXPECT_TRUE(fake.log().empty());
    // The retry lookup accepts this phase, so a later run can check the image again before it
    // sends a new one.
    EXPECT_EQ(recordPhase(staged.id), "processing-timed-out");

    // With some ready and no change for the grace period the wait gives up early.
    library.processingTimeout = 300;
    const Staged second = stage(png("x.png", qRgb(1, 2, 3)));
    // Looked up again and not taken from held, because staging the second image added to the
    // fake's list and may have moved its entries.
    fake.libraryImage(staged.id)->state = "COMPLETE";
    fake.libraryImage(staged.id)->specId = "assetSpec";
    fake.libraryImage(second.id)->processingReads = 1000;
    try {
        finished(
            library.waitForProcessing({ staged, second }, "lib", { target, target }, log, {}, 60, false, true, token));
        ADD_FAILURE() << "no stall";
    } catch (const ASCLibraryProcessingStall &stall) {
        EXPECT_EQ(stall.readyCount, 1);
        EXPECT_EQ(stall.pendingCount, 1);
        EXPECT_GE(stall.elapsed, 60);
        // The grace period is noticed only at a reading, so the wait may run slightly past 60
        // seconds; the bound leaves room for that but stays far from the 300 second limit.
        EXPECT_LT(stall.elapsed, 70);
    }
    // Both images are asked for in one request. The log was cleared before the step with no time
    // left, which sent nothing, so front() belongs to this wait.
    EXPECT_EQ(fake.requests("GET", "/v1/appAssetLibraries/lib/images").front().query.toString(QUrl::FullyDecoded),
        "filter[id]=" + staged.id + "," + second.id
            + "&fields[appAssetLibraryImages]=state,specId,stateDetails,fileName,fileSize&limit=200");
}

// The group keeps at most its limit running and hands results back by index.
TEST(BoundedTaskGroupTest, AtMostTheLimitRunsAndResultsKeepTheirOrder)
{
    // Keeps each task's completion callback, so the test decides when and in what order tasks
    // finish, without threads or an event loop.
    std::vector<BoundedTaskGroup<int>::Done> running;
    std::vector<std::size_t> startedIndexes;
    CancellationToken parent;
    BoundedTaskGroup<int> group(
        6, 4,
        [&](std::size_t index, CancellationToken, BoundedTaskGroup<int>::Done done) {
            startedIndexes.push_back(index);
            running.push_back(std::move(done));
        },
        parent);
    // Constructing the group already starts tasks up to the limit, without a call to startNext().
    EXPECT_EQ(startedIndexes.size(), 4u);
    // Tasks start in index order, so running[3] belongs to task 3. The null first argument means
    // no error, and the second is the result.
    running[3](nullptr, 3);
    group.startNext();
    EXPECT_EQ(startedIndexes.size(), 5u);
    running[0](nullptr, 0);
    // Task 4 can finish here because it took the place that task 3 left free. Two places are now
    // open, but only task 5 remains.
    running[4](nullptr, 4);
    group.startNext();
    group.startNext();
    running[1](nullptr, 1);
    running[2](nullptr, 2);
    running[5](nullptr, 5);
    // With nothing left to start, the call does nothing, so the count stays at six.
    group.startNext();
    EXPECT_EQ(startedIndexes.size(), 6u);
    // The tasks finished in the order 3, 0, 4, 1, 2, 5, but the results are stored by index.
    EXPECT_EQ(group.orderedResults(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    // Cancelling the parent token reaches the group's own token, even after its tasks have
    // finished.
    parent.cancel();
    EXPECT_TRUE(group.token().isCancelled());
}

// An answer about another image is never transferred to, placed or remembered, and a
// remembered upload that is not the file any more is dropped.
TEST_F(StagingTest, AnswersAboutAnotherImageAreRefusedAndMismatchedReuseRecordsDropped)
{
    const auto image = png("a.png");
    const qint64 size = image.data.size();
    // The upload plan covers exactly the size the answer claims, so it is valid in itself. The
    // client can refuse only by comparing name and size with the file it wanted to send.
    const auto answered = [&](const QString &id, const QString &name, qint64 bytes) {
        fake.libraryImages.push_back({ id, "lib", name, bytes, "C", "r" });
        return TestSupport::LoopbackHttpServer::json(
            { { "data",
                { { "id", id.toStdString() },
                    { "attributes",
                        { { "fileName", name.toStdString() }, { "fileSize", bytes }, { "state", "AWAITING_UPLOAD" },
                            { "uploadOperations", Json::array({ operation(id, 0, 0, bytes) }) } } } } } },
            201);
    };
    struct Case {
        QString id;
        QString name;
        qint64 bytes;
    };
    for (const Case &c : { Case { "w1", "other.png", size }, Case { "w2", "a.png", size + 1 } }) {
        fake.server().clearLog();
        fake.fault("POST", "/v1/appAssetLibraryImages", { answered(c.id, c.name, c.bytes) });
        EXPECT_EQ(failure(library.stageImage(image, "lib", target, std::nullopt, log, token)),
            "App Store Connect answered the reservation of a.png with another image (" + c.id + ").");
        // Only the reservation was sent. The foreign image gets no bytes, no record and no entry
        // in reservedImageIDs, so nothing that works from these can touch an image that is not
        // ours.
        EXPECT_EQ(fake.log().size(), 1u) << c.id.toStdString();
        EXPECT_EQ(recordPhase(c.id), "") << c.id.toStdString();
        EXPECT_FALSE(library.reservedImageIDs.contains(c.id));
    }

    // A commit answered for another image.
    fake.uploadPartSize = size;
    fake.fault("POST", "/v1/appAssetLibraryImages",
        { reservation("img-k", image, Json::array({ operation("img-k", 0, 0, size) }), QString("AWAITING_UPLOAD")) });
    // The commit is answered with success, but for another ID. That does not confirm img-k, so its
    // record stays at "reserved".
    fake.fault("PATCH", "/v1/appAssetLibraryImages/img-k",
        { TestSupport::LoopbackHttpServer::json(
            { { "data", { { "id", "img-other" }, { "attributes", { { "state", "UPLOAD_COMPLETE" } } } } } }) });
    EXPECT_EQ(failure(library.stageImage(image, "lib", target, std::nullopt, log, token)),
        "App Store Connect answered the commit of a.png with another image.");
    EXPECT_EQ(recordPhase("img-k"), "reserved");

    // A remembered upload whose name, size or bytes are not the file's: dropped, sent afresh.
    fake.uploadPartSize = 1 << 20;
    const QString fingerprint = ASCLibraryClient::uploadFingerprint(image, 0, target, "lib", "scope");
    // Each change spoils one property and leaves the others as they were. The third flips bits in
    // a single byte, so name and size still match and only a check of the content can notice it.
    const std::vector<std::function<void(Fake::LibraryImage &)>> poisons = {
        [](Fake::LibraryImage &held) { held.fileName = "other.png"; },
        [](Fake::LibraryImage &held) { held.fileSize += 1; },
        [](Fake::LibraryImage &held) { held.received[10] = char(held.received[10] ^ 0x5a); },
    };
    for (std::size_t i = 0; i < poisons.size(); ++i) {
        // In the first round this is a new upload; in later rounds it is the one the previous
        // round left behind, which is still intact until it is changed here.
        const Staged first = stage(image, fingerprint);
        poisons[i](*fake.libraryImage(first.id));
        lines.clear();
        const Staged again = stage(image, fingerprint);
        EXPECT_FALSE(again.reused) << i;
        EXPECT_NE(again.id, first.id) << i;
        EXPECT_EQ(recordPhase(first.id), "unusable") << i;
        EXPECT_EQ(lines.front(), "Previous upload " + first.id + " is not a.png. Starting a fresh transfer.") << i;
        // The fresh upload is the one remembered now.
        EXPECT_TRUE(stage(image, fingerprint).reused) << i;
    }
}

} // namespace

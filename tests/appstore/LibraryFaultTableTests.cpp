/*
 * Publishes screenshots through the real client and publisher while the fake App Store Connect
 * misbehaves, then compares what the fake holds with the earlier and the new set. Faults enter by
 * two hooks: intercept answers in place of the fake, so the request has no effect, and
 * replaceAnswer changes the answer after the request took effect. Many runs share one fixture
 * within a test, so reset() has to come before each of them. The hooks capture local variables by
 * reference and are cleared before those go out of scope. Expected sets are compared by file name
 * and order, which is why each request carries a tag in its file names.
 */
#include "LibraryFixture.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCLibraryRecovery.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTimer>

namespace {

using Fake = FakeAppStoreConnect;
using Json = nlohmann::json;
using Publisher = ASCLibraryPublisher;

// The first six replace the answer before the request is carried out. The last two let the request
// take effect and then alter what the client hears about it.
enum class Fault { status500, status409, status429, drop, stall, malformed, lostAnswer, wrongResource };

const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::status500:
        return "500";
    case Fault::status409:
        return "409";
    case Fault::status429:
        return "429";
    case Fault::drop:
        return "drop";
    case Fault::stall:
        return "stall";
    case Fault::malformed:
        return "malformed";
    case Fault::lostAnswer:
        return "lost answer";
    case Fault::wrongResource:
        return "wrong resource";
    }
    return "";
}

// The answer about another resource: another ID, file name or placed image.
std::optional<Fake::Reply> foreignAnswer(const Fake::Reply &answer)
{
    // Parsing is told not to throw, so a body that is empty or not JSON gives a discarded value,
    // which is no object and ends in nullopt on the next line.
    Json body = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
    if (!body.is_object() || !body.contains("data"))
        return std::nullopt;
    Json &data = body["data"];
    if (data.is_object()) {
        // The answer stays well-formed and only names something else, so the client can notice it
        // only by comparing the identity with what it asked for.
        data["id"] = "foreign";
        if (data.contains("attributes") && data["attributes"].contains("fileName"))
            data["attributes"]["fileName"] = "foreign.png";
        if (data.contains("relationships") && data["relationships"].contains("image"))
            data["relationships"]["image"]["data"]["id"] = "foreign";
    } else if (data.is_array() && !data.empty() && data[0].contains("relationships")) {
        // In a list only the first placement is made foreign; the others keep their images.
        data[0]["relationships"]["image"]["data"]["id"] = "foreign";
    } else {
        return std::nullopt;
    }
    // Copying the answer keeps its other fields, such as the status, so nothing but the body
    // differs.
    Fake::Reply changed = answer;
    changed.body = QByteArray::fromStdString(body.dump());
    return changed;
}

// Every step of a replacement against every fault, through the real client and
// publisher: the group ends with its earlier screenshots or the complete new set, never
// lost, doubled or half-replaced, and success is reported exactly when the new set is there.
class FaultTableTest : public LibraryTest
{
protected:
    // Brings the fixture back to two earlier screenshots. SetUp runs once per test, not once per
    // run, so rate-limit state, reservations and journals of one run would otherwise leak into the
    // next through the shared client and the journal folder.
    void reset()
    {
        fake.clearFaults();
        fake.intercept = {};
        fake.replaceAnswer = {};
        fake.server().clearLog();
        placeTwoEarlierScreenshots();
        library.rateLimitUntil = 0;
        library.reservedImageIDs.clear();
        library.reservations.clear();
        library.onWait = {};
        // The offers read these journals, so one left by a former run could be mistaken for an
        // offer of the present run.
        QDir(ASCLibraryRecoveryJournal::folder()).removeRecursively();
        UserDefaults::standard().remove("ASCPlaceWhileProcessing");
    }
    // Makes images of exactly 40 by 30, the one size the fixture's target takes. The red value
    // depends on the index and the green on the tag's length: image 1 of "random" gets red 40 and
    // green 6 * 7 = 42. The file names carry tag and index for the comparisons.
    Publisher::Request request(const QString &tag, int count = 2)
    {
        std::vector<ASCAPIClient::ASCImage> images;
        for (int i = 0; i < count; ++i) {
            QImage image(40, 30, QImage::Format_ARGB32);
            image.fill(qRgb(i * 40, tag.size() * 7 % 255, 90));
            images.push_back({ QString("new-%1-%2.png").arg(tag).arg(i), ASCOpaquePNG::prepare(image), 40, 30,
                QString("screenshot"), std::nullopt });
        }
        // The publisher gets one target per image; here all of them are the same group of the
        // fixture's library and localization.
        return { images, std::vector(images.size(), target), "lib", "loc" };
    }
    // Reads the group straight from the fake and not through the client, so neither a fault nor
    // the client's own view can colour the result. A placement without a known image becomes "-",
    // which keeps its position and makes the list differ from both expected sets.
    [[nodiscard]] QStringList placedFiles() const
    {
        QStringList files;
        for (const auto &placement : fake.placementsOf("loc")) {
            const auto *image = placement.imageID ? const_cast<Fake &>(fake).libraryImage(*placement.imageID) : nullptr;
            files.append(image ? image->fileName : QString("-"));
        }
        return files;
    }
    // Must follow the same name pattern as request(); the index order is also the expected order
    // of placement.
    [[nodiscard]] static QStringList newFiles(const QString &tag, int count = 2)
    {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files.append(QString("new-%1-%2.png").arg(tag).arg(i));
        return files;
    }
    // The file names of the set that the oldest unfinished journal of the group restores.
    [[nodiscard]] QStringList offeredFiles()
    {
        // Journals store image IDs, so the names are looked up in the fake's library. With no
        // unfinished journal the list is empty, which fails a comparison with the earlier set.
        const auto journals = ASCLibraryRecovery::interrupted("loc", "APP_SCREENSHOT", "G");
        QStringList files;
        if (journals.empty())
            return files;
        for (const auto &placement : journals.front().original) {
            const auto *image = placement.imageID ? fake.libraryImage(*placement.imageID) : nullptr;
            files.append(image ? image->fileName : QString("-"));
        }
        return files;
    }
    // Library images of this run's files that were reserved and never got their bytes.
    [[nodiscard]] QStringList awaitingUpload() const
    {
        QStringList ids;
        for (const auto &image : fake.libraryImages) {
            // The earlier images begin with "old-" and are left out, so an empty result means that
            // no reservation made by the publisher is left over.
            if (image.fileName.startsWith("new-") && image.state == "AWAITING_UPLOAD")
                ids.append(image.id);
        }
        return ids;
    }
};

TEST_F(FaultTableTest, EveryStepAgainstEveryFaultKeepsEveryScreenshot)
{
    // One request of the publishing sequence, recognised by method and path. The path is compared
    // as a prefix where an identifier follows it, and as a whole otherwise.
    struct Step {
        const char *name;
        QByteArray method;
        QString path;
        bool prefix;
        // Only once the confirmation has begun.
        bool confirming = false;
    };
    // "list" and "confirm" are the same request at different times; only the confirming flag
    // separates them.
    const Step steps[] = {
        { "list", "GET", "/v1/appStoreVersionLocalizations/loc/placements", false },
        { "reserve", "POST", "/v1/appAssetLibraryImages", false },
        { "upload", "PUT", "/library-upload/", true },
        { "commit", "PATCH", "/v1/appAssetLibraryImages/", true },
        { "delete", "DELETE", "/v1/appAssetLibraryPlacements/", true },
        { "create", "POST", "/v1/appAssetLibraryPlacements", false },
        { "reorder", "POST", "/v1/appAssetLibraryPlacementOrderingRequests", false },
        { "confirm", "GET", "/v1/appStoreVersionLocalizations/loc/placements", false, true },
    };
    const Fault faults[] = { Fault::status500, Fault::status409, Fault::status429, Fault::drop, Fault::stall,
        Fault::malformed, Fault::lostAnswer, Fault::wrongResource };
    // The row number goes into the tag, so files of one row cannot pass for those of another. The
    // first fault of the third step is row 17, for example, which gives the tag "upload-17" and
    // the file "new-upload-17-0.png".
    int row = 0;
    for (const Step &step : steps) {
        for (const Fault fault : faults) {
            reset();
            const QString tag = QString("%1-%2").arg(step.name).arg(++row);
            const std::string name = std::string(step.name) + " x " + faultName(fault);
            // Each row has its own token because the stall fault cancels it, and a cancelled token
            // would stop the rows that follow.
            CancellationToken runToken;
            // A confirming row starts unarmed, so the first listing passes and the fault waits for
            // the verification event.
            bool armed = !step.confirming;
            // Makes the fault strike once: a repeated request gets the fake's true answer, so the
            // row tests recovery from a single fault.
            bool struck = false;
            const auto matches = [&](const Fake::Request &r) {
                return armed && !struck && r.method == step.method
                    && (step.prefix ? r.path.startsWith(step.path) : r.path == step.path);
            };
            const bool afterEffect = fault == Fault::lostAnswer || fault == Fault::wrongResource;
            fake.intercept = [&](const Fake::Request &r) -> std::optional<Fake::Reply> {
                // Faults that act after the effect have to let the request through here;
                // replaceAnswer handles them.
                if (afterEffect || !matches(r))
                    return std::nullopt;
                struck = true;
                switch (fault) {
                case Fault::status500:
                    return Fake::error(500, "INTERNAL", "Broken");
                case Fault::status409:
                    return Fake::error(409, "CONFLICT", "Refused");
                case Fault::status429:
                    // The 30 seconds pass on the manual clock, so a retry that honours them takes
                    // no real time.
                    return Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "30" } });
                case Fault::drop: {
                    Fake::Reply dropped;
                    dropped.drop = true;
                    return dropped;
                }
                // The cancellation is queued on the event loop and so comes after this handler has
                // returned, while the request is left hanging. The token is captured by value, and
                // cancelling the copy reaches the publisher because copies share their state.
                case Fault::stall: {
                    // Nothing comes back; the user gives up and presses Cancel.
                    QTimer::singleShot(0, [runToken] { runToken.cancel(); });
                    Fake::Reply hung;
                    hung.hang = true;
                    return hung;
                }
                case Fault::malformed:
                    // The status says success and the JSON breaks off, so only parsing the body
                    // reveals the fault.
                    return TestSupport::LoopbackHttpServer::text(200, "{\"data\": [", "application/json");
                // Both have already returned at the top of the hook; naming them keeps the switch
                // complete without a default.
                case Fault::lostAnswer:
                case Fault::wrongResource:
                    break;
                }
                return std::nullopt;
            };
            fake.replaceAnswer = [&](const Fake::Request &r, const Fake::Reply &answer) -> std::optional<Fake::Reply> {
                if (!afterEffect || !matches(r))
                    return std::nullopt;
                struck = true;
                // The change was made, yet the client hears of an error, so a repeated request
                // meets a server on which the work is already done.
                if (fault == Fault::lostAnswer)
                    return Fake::error(500, "INTERNAL", "The answer was lost.");
                // An answer with nothing to make foreign gives nullopt here, and the row still
                // counts as struck.
                return foreignAnswer(answer);
            };
            Publisher::Request r = request(tag);
            // The publisher announces its verification before the listing that the "confirm" rows
            // are meant to hit, which is what arms them.
            r.onEvent = [&](const Publisher::Event &event) {
                if (event.kind == Publisher::Event::Kind::verifyingPlacements)
                    armed = true;
            };
            bool succeeded = false;
            QString text;
            try {
                Publisher publisher(shared);
                (void)finished(publisher.publish(std::move(r), runToken), 60'000);
                succeeded = true;
            } catch (const std::exception &e) {
                text = QString::fromUtf8(e.what());
            }
            // The hooks refer to locals of this pass through the loop, so they go before those do.
            fake.intercept = {};
            fake.replaceAnswer = {};
            const QStringList placed = placedFiles();
            const QStringList complete { "new-" + tag + "-0.png", "new-" + tag + "-1.png" };
            const QStringList earlier { "old-a.png", "old-b.png" };
            // Allows two states only. One new screenshot beside one old one, a doubled one, or the
            // right files in the wrong order all fail.
            EXPECT_TRUE(placed == earlier || placed == complete)
                << name << ": " << placed.join(", ").toStdString() << " / " << text.toStdString();
            // Checks both directions: success needs the new set to be there, and a new set that is
            // completely there must not be reported as a failure.
            EXPECT_EQ(succeeded, placed == complete) << name << ": " << text.toStdString();
            // Without this a row would pass without testing anything if the publisher stopped
            // sending the request that the step describes.
            EXPECT_TRUE(struck) << name << ": the fault never struck";
        }
    }
}

// Random faults on a tenth of all requests (and, so that restores meet many, on two
// fifths), every publish tried again until it succeeds: after each attempt the group shows
// its earlier screenshots or the complete new set, or the attempt said that it is
// incomplete and the next start offers the earlier set; every "restored and verified" is
// what the group shows.
TEST_F(FaultTableTest, RandomFaultsOnATenthOfTheRequestsNeverLeaveABrokenGroupUnoffered)
{
    // One seed and the share of requests, in percent, that get a fault.
    struct Run {
        quint32 seed;
        quint32 percent;
    };
    // Sixteen runs at 10 percent and three at 40 make 19 runs; seeds 1 to 3 occur at both rates.
    std::vector<Run> runs;
    for (quint32 seed = 1; seed <= 16; ++seed)
        runs.push_back({ seed, 10 });
    for (quint32 seed = 1; seed <= 3; ++seed)
        runs.push_back({ seed, 40 });
    const QStringList earlier { "old-a.png", "old-b.png" };
    const QString offered = "Glimmet offers to restore the earlier screenshots at the next start";
    int faultedInAll = 0;
    for (const Run &run : runs) {
        const quint32 seed = run.seed;
        const quint32 percent = run.percent;
        reset();
        // A fixed seed gives the same series of draws, so a failing seed named in a message can be
        // tried again. The draws are dealt out in the order in which requests arrive.
        QRandomGenerator random(seed);
        // Carries the decision from one hook to the other: intercept sets it and lets the request
        // take effect, and replaceAnswer then swaps the answer.
        bool loseAnswer = false;
        int faulted = 0;
        fake.intercept = [&](const Fake::Request &) -> std::optional<Fake::Reply> {
            // bounded(100u) gives 0 to 99, so at 10 percent the draws 0 to 9 strike and 10 to 99
            // pass.
            if (random.bounded(100u) >= percent)
                return std::nullopt;
            ++faulted;
            switch (random.bounded(4)) {
            case 0:
                return Fake::error(500, "INTERNAL", "Broken");
            case 1:
                return Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "6" } });
            case 2: {
                Fake::Reply dropped;
                dropped.drop = true;
                return dropped;
            }
            default:
                loseAnswer = true;
                return std::nullopt;
            }
        };
        fake.replaceAnswer = [&](const Fake::Request &, const Fake::Reply &) -> std::optional<Fake::Reply> {
            // Reading the flag also clears it, so one draw loses one answer.
            if (!std::exchange(loseAnswer, false))
                return std::nullopt;
            return Fake::error(500, "INTERNAL", "The answer was lost.");
        };
        const QStringList complete = newFiles("random", 4);
        // An attempt said the group is incomplete, and no later one closed that.
        bool incomplete = false;
        bool succeeded = false;
        int attempts = 0;
        // The limit only ends a run that never succeeds; the check after the loop then reports it.
        while (!succeeded && attempts < 400) {
            ++attempts;
            const std::string name
                = std::to_string(percent) + "% seed " + std::to_string(seed) + " attempt " + std::to_string(attempts);
            QString text;
            try {
                // Each attempt gets a new publisher but the same client and journal folder, so it
                // starts from whatever the failed attempts left behind. reset() is deliberately
                // not called between attempts.
                Publisher publisher(shared);
                (void)finished(publisher.publish(request("random", 4), CancellationToken()), 60'000);
                succeeded = true;
            } catch (const std::exception &e) {
                text = QString::fromUtf8(e.what());
            }
            const QStringList placed = placedFiles();
            if (succeeded) {
                EXPECT_EQ(placed, complete) << name;
                break;
            }
            // A message that claims a restore is held to it: the group must show the earlier set
            // at this moment, after which it no longer counts as incomplete.
            if (text.contains("restored and verified")) {
                EXPECT_EQ(placed, earlier) << name << ": " << text.toStdString();
                incomplete = false;
            }
            // Tested after the restore, so a message containing both phrases leaves the group
            // marked incomplete.
            if (text.contains(offered))
                incomplete = true;
            // A mixed group is tolerated only if this attempt or a former one announced it and no
            // restore has been reported since. Even then the journal must still lead back to both
            // earlier screenshots, in order.
            if (placed != earlier && placed != complete) {
                EXPECT_TRUE(incomplete) << name << ": " << placed.join(", ").toStdString() << " / "
                                        << text.toStdString();
                EXPECT_EQ(offeredFiles(), earlier) << name;
            }
        }
        fake.intercept = {};
        fake.replaceAnswer = {};
        EXPECT_TRUE(succeeded) << percent << "% seed " << seed << " after " << attempts << " attempts";
        // Summed over all runs, because a single run at 10 percent may draw no fault; the final
        // check only needs faults to have occurred somewhere.
        faultedInAll += faulted;
        // The successful attempt must also settle the journals of the failed ones, or the next
        // start would offer to restore screenshots that have since been replaced.
        EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty()) << seed;
        // Every attempt's journal stays whole as its record, the last one verified; none that
        // reached its end keeps a lock file.
        const QStringList left = journalPhases();
        EXPECT_TRUE(left.contains("verified")) << seed << ": " << left.join(", ").toStdString();
        // journalPhases() reports this text for a journal file that does not decode.
        EXPECT_FALSE(left.contains("(unreadable)")) << seed;
        EXPECT_TRUE(QDir(ASCLibraryRecoveryJournal::folder()).entryList({ "*.lock" }, QDir::Files).isEmpty()) << seed;
    }
    EXPECT_GT(faultedInAll, 0);
}

// A reservation answered with another library image's ID, the file name and size as sent:
// the reserved image is read back before anything is removed, and that screenshot fails
// its transfer; nothing is placed and the earlier set stays as it was.
TEST_F(FaultTableTest, AReservationAnsweredWithAnotherImagePlacesNothing)
{
    // A and B are the images of the two earlier placements, so the false ID names something real
    // that is in use.
    for (const QString &other : { QString("A"), QString("B") }) {
        reset();
        bool struck = false;
        fake.replaceAnswer = [&](const Fake::Request &r, const Fake::Reply &answer) -> std::optional<Fake::Reply> {
            // Only the first reservation gets the false ID; the other image is reserved normally.
            if (struck || r.method != "POST" || r.path != "/v1/appAssetLibraryImages")
                return std::nullopt;
            struck = true;
            Json body = Json::parse(answer.body.constBegin(), answer.body.constEnd());
            body["data"]["id"] = other.toStdString();
            Fake::Reply changed = answer;
            changed.body = QByteArray::fromStdString(body.dump());
            return changed;
        };
        QStringList lines;
        Publisher::Request r = request("wrong");
        r.log = [&](const QString &line) { lines.append(line); };
        const QString text = failure(Publisher(shared).publish(std::move(r), token));
        fake.replaceAnswer = {};
        ASSERT_TRUE(struck);
        // The index is left open because either of the two images may have been the one whose
        // reservation was struck.
        EXPECT_TRUE(text.startsWith("Transfer failed for new-wrong-")) << text.toStdString();
        EXPECT_TRUE(text.contains("App Store Connect lists image " + other + " as another file."))
            << text.toStdString();
        EXPECT_TRUE(text.contains("Existing placements were preserved.")) << text.toStdString();
        EXPECT_FALSE(lines.join('\n').contains("Uploaded and assigned")) << text.toStdString();
        EXPECT_EQ(placedFiles(), (QStringList { "old-a.png", "old-b.png" }));
        // The final state alone would not show a placement that was removed and put back, so the
        // requests are counted as well.
        EXPECT_EQ(sent("DELETE", "/v1/appAssetLibraryPlacements/p1"), 0);
        EXPECT_EQ(sent("POST", "/v1/appAssetLibraryPlacements"), 0);
        // The earlier images are nobody's reservation to clean up.
        EXPECT_NE(fake.libraryImage("A"), nullptr);
        EXPECT_NE(fake.libraryImage("B"), nullptr);
        // A cleanup that went by the answered ID would delete an earlier image here.
        EXPECT_EQ(sent("DELETE", "/v1/appAssetLibraryImages/" + other), 0);
        // The reservation that the answer hid is found by its reference name and taken back.
        EXPECT_TRUE(awaitingUpload().isEmpty()) << awaitingUpload().join(", ").toStdString();
    }
}

// A reservation throttled on every send: that publish fails, says how long App Store Connect
// asked to wait, and takes back the reservations it made and did not commit. Throttled once,
// the reservation waits as asked and is sent again, and the publish ends with the new set.
TEST_F(FaultTableTest, ARateLimitedReservationSaysTheWaitOnceAndLeavesNoReservationBehind)
{
    reset();
    QStringList told;
    library.onWait = [&](const QString &line) { told.append(line); };
    // Counts reservation requests as they are sent, refused ones included.
    int reservations = 0;
    fake.intercept = [&](const Fake::Request &r) -> std::optional<Fake::Reply> {
        // The first image's bytes never arrive; the second image's reservation is refused.
        if (r.method == "PUT") {
            Fake::Reply hung;
            // Keeping the bytes of the first image from arriving leaves its reservation
            // uncommitted, so there is exactly one to take back when the second image fails.
            hung.hang = true;
            return hung;
        }
        // The counter comes last in the condition, so only reservation requests raise it. The
        // first is let through, and the second and later ones are refused.
        if (r.method == "POST" && r.path == "/v1/appAssetLibraryImages" && ++reservations >= 2)
            return Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "6" } });
        return std::nullopt;
    };
    QStringList lines;
    Publisher::Request r = request("limited");
    r.log = [&](const QString &line) { lines.append(line); };
    const QString text = failure(Publisher(shared).publish(std::move(r), token));
    fake.intercept = {};
    EXPECT_TRUE(text.contains("Server error (HTTP 429): Asset Library POST failed. App Store Connect asked to wait "
                              "6 seconds. Apple says: RATE_LIMIT: Too many"))
        << text.toStdString();
    // One reservation accepted, plus the refused one sent as often as the change policy allows:
    // with 3 attempts that would be 4.
    EXPECT_EQ(reservations, 1 + ASCLibraryClient::changePolicy().attempts);
    EXPECT_FALSE(told.isEmpty());
    // Equal counts mean that each reported line names the wait. An empty list would satisfy this
    // too, hence the check before it.
    EXPECT_EQ(told.filter("App Store Connect asked to wait 6 seconds.").size(), told.size())
        << told.join('\n').toStdString();
    EXPECT_EQ(placedFiles(), (QStringList { "old-a.png", "old-b.png" }));
    EXPECT_TRUE(awaitingUpload().isEmpty()) << awaitingUpload().join(", ").toStdString();
    EXPECT_TRUE(lines.contains("Removed 1 unfinished reservation(s) from Asset Library."))
        << lines.join('\n').toStdString();
    // The next publish succeeds and leaves nothing awaiting its bytes either.
    (void)finished(Publisher(shared).publish(request("limited"), token));
    // The names repeat those of the failed publish, which placed nothing, so the files found here
    // come from the second one.
    EXPECT_EQ(placedFiles(), newFiles("limited"));
    EXPECT_TRUE(awaitingUpload().isEmpty());

    // Throttled once: waited out, sent again, placed.
    told.clear();
    // Lines and pauses of the first part would otherwise be counted in the exact comparisons
    // below.
    pauses->clear();
    fake.server().clearLog();
    fake.fault("POST", "/v1/appAssetLibraryImages",
        { Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "6" } }) });
    (void)finished(Publisher(shared).publish(request("waited"), token));
    EXPECT_EQ(placedFiles(), newFiles("waited"));
    EXPECT_EQ(told, QStringList { "App Store Connect asked to wait 6 seconds." });
    // The fixture records each pause in seconds, and 6,000,000,000 nanoseconds divided by 1e9 is
    // exactly 6.0, so comparing doubles for equality is sound here.
    EXPECT_EQ(std::count(pauses->begin(), pauses->end(), 6.0), 1);
    // Two images need two reservations, and the throttled one is sent twice, which makes three.
    EXPECT_EQ(sent("POST", "/v1/appAssetLibraryImages"), 3);
    EXPECT_TRUE(awaitingUpload().isEmpty());
}

} // namespace

#include "LibraryFixture.h"
#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCLibraryRecovery.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ASCOpaquePNG.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSslCertificate>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Fake = FakeAppStoreConnect;
using Json = nlohmann::json;
using Publisher = ASCLibraryPublisher;

// How the prompt and the log name the group the tests interrupt: its ID, which the catalog
// alone can name, and its localization's language.
const QString interruptedG = "Publishing the screenshots for G in English (United States) was interrupted.";
// And the same group after a publish whose restore did not end with the earlier set.
const QString failedG = "Publishing the screenshots for G in English (United States) failed, and the previous "
                        "screenshots could not be put back then.";

// The phase the journal's own file holds; nothing when the file is gone or unreadable.
std::optional<QString> phaseOnDisk(const ASCLibraryRecoveryJournal &journal)
{
    QFile file(journal.fileURL());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto read = ASCLibraryRecoveryJournal::decode(file.readAll());
    return read ? std::optional(read->phase) : std::nullopt;
}

ASCLibraryCatalog::Target recoveryTarget()
{
    return { "APP_SCREENSHOT", "G", "APP_SCREENSHOTS_AND_PREVIEWS",
        { "assetSpec", { 40, 40, 30, 30 }, std::nullopt, { "APP_SCREENSHOT" }, false, { "png" }, 1 << 20,
            std::nullopt },
        10 };
}

Publisher::Request recoveryRequest()
{
    std::vector<ASCAPIClient::ASCImage> images;
    for (int i = 0; i < 2; ++i) {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(qRgb(10 * i, 100, 0));
        images.push_back({ QString("new-%1.png").arg(i), ASCOpaquePNG::prepare(image), 40, 30, QString("screenshot"),
            std::nullopt });
    }
    return { images, std::vector(images.size(), recoveryTarget()), "lib", "loc" };
}

// The publishing program that the kill-and-restart cases start and kill: the real client
// and publisher against the parent's fake, writing journals into the parent's folder.
TEST(PublishKillChild, PublishesUntilKilled)
{
    const QByteArray base = qgetenv("GLIMMET_KILL_CHILD_BASE");
    if (base.isEmpty())
        GTEST_SKIP() << "started only by the kill-and-restart cases";
    qputenv("XDG_DATA_HOME", qgetenv("GLIMMET_KILL_CHILD_DATA"));
    auto clock = std::make_shared<ManualClock>();
    auto scheduler = std::make_shared<ManualScheduler>(clock);
    auto session = std::make_shared<ASCHttpSession>(
        QSslCertificate::fromPath(QString::fromUtf8(qgetenv("GLIMMET_KILL_CHILD_CA"))));
    const QString issuer = QString::fromUtf8(qgetenv("GLIMMET_KILL_CHILD_ISSUER"));
    const QString keyID = QString::fromUtf8(qgetenv("GLIMMET_KILL_CHILD_KEY_ID"));
    const QString key = QString::fromUtf8(qgetenv("GLIMMET_KILL_CHILD_KEY"));
    auto library = std::make_shared<ASCLibraryClient>(
        session, [=] { return ASCAPIClient::makeJWT(issuer, keyID, key, 900, *clock); }, scheduler,
        QUrl(QString::fromUtf8(base)));
    library->recoveryDirectory = ASCLibraryRecoveryJournal::folder();
    library->sleep = [clock](quint64 nanoseconds, CancellationToken token) -> QCoro::Task<> {
        token.throwIfCancelled();
        clock->advance(Clock::Duration(qint64(nanoseconds)));
        co_return;
    };
    Publisher publisher(library);
    (void)finished(publisher.publish(recoveryRequest(), CancellationToken()), 60'000);
}

// The creation that arrives `nth` is refused, and so is each of its sends again.
bool refusedOnEverySend(int arrival, int nth)
{
    return arrival >= nth && arrival < nth + ASCLibraryClient::changePolicy().attempts;
}

class RecoveryTest : public LibraryTest
{
protected:
    QStringList lines;

    void SetUp() override
    {
        LibraryTest::SetUp();
        UserDefaults::standard().remove("ASCPlaceWhileProcessing");
        placeTwoEarlierScreenshots();
    }
    [[nodiscard]] QStringList placedImages() const
    {
        QStringList ids;
        for (const auto &placement : fake.placementsOf("loc"))
            ids.append(placement.imageID.value_or("-"));
        return ids;
    }
    [[nodiscard]] QStringList newImageIDs() const
    {
        QStringList ids;
        for (const auto &image : fake.libraryImages) {
            if (image.fileName.startsWith("new-"))
                ids.append(image.id);
        }
        return ids;
    }

    // Runs the publishing program and kills it with SIGKILL once the fake has carried out
    // request `nth` of `method` on a path starting with `path`; true when it was killed there.
    // `beforeKill` runs there while the program still lives.
    bool publishUntilKilled(
        const QByteArray &method, const QString &path, int nth, const std::function<void()> &beforeKill = {})
    {
        QProcess child;
        int seen = 0;
        bool killed = false;
        fake.afterEffect = [&](const Fake::Request &request) {
            if (killed || request.method != method || !request.path.startsWith(path) || ++seen != nth)
                return;
            if (beforeKill)
                beforeKill();
            ::kill(pid_t(child.processId()), SIGKILL);
            killed = true;
        };
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GLIMMET_KILL_CHILD_BASE", fake.baseURL().toString());
        environment.insert("GLIMMET_KILL_CHILD_CA", fake.authorityFile());
        environment.insert("GLIMMET_KILL_CHILD_ISSUER", account.issuerID);
        environment.insert("GLIMMET_KILL_CHILD_KEY_ID", account.keyID);
        environment.insert("GLIMMET_KILL_CHILD_KEY", QString::fromUtf8(account.key.privatePem));
        environment.insert("GLIMMET_KILL_CHILD_DATA", qEnvironmentVariable("XDG_DATA_HOME"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=PublishKillChild.*" });
        EXPECT_TRUE(child.waitForStarted());
        EXPECT_TRUE(TestSupport::spinUntil([&] { return child.state() == QProcess::NotRunning; }));
        fake.afterEffect = {};
        return killed && child.exitStatus() == QProcess::CrashExit;
    }
};

// The program is killed at each step of the swap; the next start reads the journal back,
// names what was interrupted and puts the earlier screenshots back in their order.
TEST_F(RecoveryTest, AReplacementKilledAtEachStepIsRestoredFromItsJournalAtTheNextStart)
{
    struct Case {
        QByteArray method;
        QString path;
        int nth;
    };
    const std::vector<Case> cases = {
        { "DELETE", "/v1/appAssetLibraryPlacements/p1", 1 },
        { "DELETE", "/v1/appAssetLibraryPlacements/p2", 1 },
        { "POST", "/v1/appAssetLibraryPlacements", 1 },
        { "POST", "/v1/appAssetLibraryPlacements", 2 },
        { "POST", "/v1/appAssetLibraryPlacementOrderingRequests", 1 },
    };
    for (const Case &c : cases) {
        SetUp();
        const std::string name = c.method.toStdString() + " " + c.path.toStdString() + " #" + std::to_string(c.nth);
        ASSERT_TRUE(publishUntilKilled(c.method, c.path, c.nth)) << name;
        EXPECT_NE(placedImages(), (QStringList { "A", "B" })) << name;

        const auto interrupted = ASCLibraryRecovery::interrupted();
        ASSERT_EQ(interrupted.size(), 1u) << name;
        const ASCLibraryRecoveryJournal &journal = interrupted.front();
        EXPECT_EQ(journal.phase, "replacing-placements") << name;
        EXPECT_EQ(journal.uploadedImageIDs, newImageIDs()) << name;
        ASSERT_EQ(journal.original.size(), 2u) << name;
        // The start-up offer: asked once, restored, told.
        const Offered offered = offerRestoringEvery();
        EXPECT_EQ(offered.asked, QStringList { interruptedG }) << name;
        EXPECT_EQ(offered.told,
            QStringList { interruptedG
                + " The previous screenshots were restored "
                  "and verified." })
            << name;
        EXPECT_EQ(placedImages(), (QStringList { "A", "B" })) << name;
        // Restored and read back: the journal says so and stays, its lock file goes.
        EXPECT_EQ(phaseOnDisk(journal), "previous-placements-restored") << name;
        EXPECT_FALSE(QFile::exists(journal.lockURL())) << name;
        EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty()) << name;
    }
}

TEST_F(RecoveryTest, TheNextPublishToTheGroupRestoresOrFinishesAnInterruptedOne)
{
    // Finish Publishing: the new run replaces the half-replaced group and closes the old journal.
    ASSERT_TRUE(publishUntilKilled("DELETE", "/v1/appAssetLibraryPlacements/p2", 1));
    const auto interrupted = ASCLibraryRecovery::interrupted("loc", "APP_SCREENSHOT", "G");
    ASSERT_EQ(interrupted.size(), 1u);
    EXPECT_TRUE(ASCLibraryRecovery::interrupted("loc", "APP_SCREENSHOT", "other").empty());
    Publisher::Request finishing = recoveryRequest();
    finishing.log = [this](const QString &line) { lines.append(line); };
    (void)finished(Publisher(shared).publish(std::move(finishing), token));
    EXPECT_TRUE(lines.contains(interruptedG + " This publish finishes it."));
    ASSERT_EQ(placedImages().size(), 2);
    for (const QString &id : placedImages())
        EXPECT_TRUE(fake.libraryImage(id)->fileName.startsWith("new-")) << id.toStdString();
    EXPECT_EQ(phaseOnDisk(interrupted.front()), "verified");
    EXPECT_EQ(journalPhases(), (QStringList { "verified", "verified" }));
    EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty());

    // Restore Previous Screenshots: the earlier set comes back and nothing new is placed.
    SetUp();
    ASSERT_TRUE(publishUntilKilled("POST", "/v1/appAssetLibraryPlacements", 1));
    Publisher::Request restoring = recoveryRequest();
    QString asked;
    restoring.onInterrupted
        = [&](ASCLibraryRecoveryJournal, QString text) -> QCoro::Task<Publisher::InterruptedChoice> {
        asked = text;
        co_return Publisher::InterruptedChoice::restorePrevious;
    };
    const int reservationsBefore = sent("POST", "/v1/appAssetLibraryImages");
    EXPECT_EQ(failure(Publisher(shared).publish(std::move(restoring), token)),
        interruptedG
            + " The previous screenshots were restored and "
              "verified. Nothing new was published.");
    EXPECT_EQ(asked, interruptedG);
    EXPECT_EQ(placedImages(), (QStringList { "A", "B" }));
    EXPECT_EQ(sent("POST", "/v1/appAssetLibraryImages"), reservationsBefore);
    EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty());
}

// The program is killed while its own restore runs (a new placement failed, the restore
// has removed the new one or put back the first earlier one): the next start reads the
// journal back and puts the earlier screenshots back.
TEST_F(RecoveryTest, ARestoreKilledHalfWayIsFinishedFromItsJournalAtTheNextStart)
{
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        int nth;
        QStringList whenKilled;
    };
    // p1 and p2 go (DELETE 1, 2), the first new placement is made, the second refused; the
    // restore removes the first new one (DELETE 3) and makes A (POST 2), then B.
    const std::vector<Case> cases = {
        { "after the restore emptied the group", "DELETE", "/v1/appAssetLibraryPlacements/", 3, {} },
        { "after the restore put back A", "POST", "/v1/appAssetLibraryPlacements", 2, { "A" } },
    };
    for (const Case &c : cases) {
        SetUp();
        int creations = 0;
        fake.intercept = [&](const Fake::Request &request) -> std::optional<Fake::Reply> {
            if (request.method == "POST" && request.path == "/v1/appAssetLibraryPlacements"
                && refusedOnEverySend(++creations, 2))
                return Fake::error(500, "INTERNAL", "Broken");
            return std::nullopt;
        };
        QStringList atKill;
        ASSERT_TRUE(publishUntilKilled(c.method, c.path, c.nth, [&] { atKill = placedImages(); })) << c.name;
        fake.intercept = {};
        EXPECT_EQ(atKill, c.whenKilled) << c.name;
        const auto interrupted = ASCLibraryRecovery::interrupted();
        ASSERT_EQ(interrupted.size(), 1u) << c.name;
        EXPECT_EQ(offerRestoringEvery().told,
            QStringList { interruptedG
                + " The previous screenshots were restored "
                  "and verified." })
            << c.name;
        EXPECT_EQ(placedImages(), (QStringList { "A", "B" })) << c.name;
        // Restored and read back: nothing is left to offer; the journal says so, its lock file goes.
        EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty()) << c.name;
        EXPECT_EQ(phaseOnDisk(interrupted.front()), "previous-placements-restored") << c.name;
        EXPECT_FALSE(QFile::exists(interrupted.front().lockURL())) << c.name;
    }
}

// A restore whose retries ran out says that the group is incomplete and keeps its journal:
// the next publish to the group restores the set from before, not the broken group, and so
// does the next start.
TEST_F(RecoveryTest, ARestoreThatRanOutIsOfferedAndPutsBackTheSetFromBefore)
{
    const QString incomplete = "The screenshots of this display type are incomplete: the earlier ones could not be "
                               "put back. Glimmet offers to restore the earlier screenshots at the next start and "
                               "before the next publish to this group.";
    const auto breakTheGroup = [&] {
        // After the first new placement every creation is refused, the restore's included.
        int creations = 0;
        fake.intercept = [creations](const Fake::Request &request) mutable -> std::optional<Fake::Reply> {
            if (request.method == "POST" && request.path == "/v1/appAssetLibraryPlacements" && ++creations >= 2)
                return Fake::error(500, "INTERNAL", "Broken");
            return std::nullopt;
        };
        const QString text = failure(Publisher(shared).publish(recoveryRequest(), token));
        EXPECT_TRUE(text.contains(incomplete)) << text.toStdString();
        EXPECT_FALSE(text.contains("restored and verified")) << text.toStdString();
        EXPECT_TRUE(placedImages().isEmpty()) << placedImages().join(", ").toStdString();
        EXPECT_EQ(journalPhases(), QStringList { "restoration-needs-attention" });
    };

    // The next publish fails in its swap too: it restores the set from before the first.
    breakTheGroup();
    int creations = 0;
    fake.intercept = [&](const Fake::Request &request) -> std::optional<Fake::Reply> {
        if (request.method == "POST" && request.path == "/v1/appAssetLibraryPlacements"
            && refusedOnEverySend(++creations, 2))
            return Fake::error(500, "INTERNAL", "Broken");
        return std::nullopt;
    };
    Publisher::Request again = recoveryRequest();
    again.log = [this](const QString &line) { lines.append(line); };
    const QString text = failure(Publisher(shared).publish(std::move(again), token));
    fake.intercept = {};
    EXPECT_TRUE(lines.contains(failedG + " This publish finishes it.")) << lines.join('\n').toStdString();
    EXPECT_TRUE(text.contains("The previous placements were restored and verified.")) << text.toStdString();
    EXPECT_EQ(placedImages(), (QStringList { "A", "B" }));
    EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty());
    EXPECT_EQ(journalPhases(), (QStringList { "previous-placements-restored", "previous-placements-restored" }));

    // The next start: offered, restored, told, and nothing left to offer or lock.
    SetUp();
    breakTheGroup();
    fake.intercept = {};
    const Offered offered = offerRestoringEvery();
    EXPECT_EQ(offered.asked, QStringList { failedG });
    EXPECT_EQ(offered.told, QStringList { failedG + " The previous screenshots were restored and verified." });
    EXPECT_EQ(placedImages(), (QStringList { "A", "B" }));
    EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty());
    EXPECT_EQ(journalPhases(), QStringList { "previous-placements-restored" });
    EXPECT_TRUE(QDir(ASCLibraryRecoveryJournal::folder()).entryList({ "*.lock" }, QDir::Files).isEmpty());
}

// A second instance of the program, started while the first is in the middle of its swap,
// does not offer that replacement; once the first is gone, the next start does.
TEST_F(RecoveryTest, AReplacementStillRunningIsNotOfferedAsInterrupted)
{
    std::optional<std::size_t> whileRunning;
    ASSERT_TRUE(publishUntilKilled("DELETE", "/v1/appAssetLibraryPlacements/p2", 1,
        [&] { whileRunning = ASCLibraryRecovery::interrupted().size(); }));
    EXPECT_EQ(whileRunning, 0u);
    const auto afterwards = ASCLibraryRecovery::interrupted();
    ASSERT_EQ(afterwards.size(), 1u);
    EXPECT_EQ(afterwards.front().phase, "replacing-placements");

    // While one start-up offers it, another does not ask about it too.
    const ASCLibraryRecoveryJournal::Lock held = afterwards.front().lock();
    ASSERT_TRUE(held.isHeld());
    int asked = 0;
    finished(ASCLibraryRecovery::offer(
        shared,
        [&](const QString &) {
            ++asked;
            return true;
        },
        {}, token));
    EXPECT_EQ(asked, 0);
    EXPECT_NE(placedImages(), (QStringList { "A", "B" }));
}

// A run cancelled after its images are in the library but before the swap touched nothing:
// its journal is closed and its lock file gone, nothing for a start-up to offer.
TEST_F(RecoveryTest, ARunCancelledJustBeforeItsSwapLeavesItsJournalClosed)
{
    CancellationToken run;
    Publisher::Request request = recoveryRequest();
    request.beforeReplacing = [run](CancellationToken) -> QCoro::Task<> {
        run.cancel();
        co_return;
    };
    EXPECT_THROW(finished(Publisher(shared).publish(std::move(request), run)), CancellationError);
    EXPECT_EQ(placedImages(), (QStringList { "A", "B" }));
    EXPECT_EQ(sent("DELETE", "/v1/appAssetLibraryPlacements/p1"), 0);
    EXPECT_EQ(journalPhases(), QStringList { "upload-incomplete-existing-placements-preserved" });
    EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty());
    EXPECT_TRUE(QDir(ASCLibraryRecoveryJournal::folder()).entryList({ "*.lock" }, QDir::Files).isEmpty());
}

TEST_F(RecoveryTest, OnlyWholeJournalsOfARunStoppedInItsSwapAreReadBack)
{
    ASCLibraryRecoveryJournal journal;
    journal.startedAt = clock->wallNow();
    journal.localizationID = "loc";
    journal.placementType = "APP_SCREENSHOT";
    journal.groupID = "G";
    journal.original = { { "p1", QString("A"), "APP_SCREENSHOT", "G", "ACTIVE" } };
    journal.uploadedImageIDs = { "N1" };
    for (const char *phase : { "prepared", "images-ready", "images-transferred", "verified",
             "upload-incomplete-existing-placements-preserved", "previous-placements-restored" }) {
        journal.phase = phase;
        journal.save();
        EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty()) << phase;
    }
    // A restore that did not end verified is offered as well.
    journal.phase = "restoration-needs-attention";
    journal.save();
    ASSERT_EQ(ASCLibraryRecovery::interrupted().size(), 1u);
    journal.phase = "watch-images-ready";
    journal.save();
    const auto found = ASCLibraryRecovery::interrupted();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().id, journal.id);
    EXPECT_EQ(found.front().original, journal.original);
    EXPECT_EQ(found.front().uploadedImageIDs, journal.uploadedImageIDs);
    EXPECT_EQ(found.front().startedAt, journal.startedAt);

    // A journal cut short, one with a member of the wrong type and a copy under another name
    // are not read back.
    const QString folder = ASCLibraryRecoveryJournal::folder();
    const QByteArray bytes = journal.encoded();
    QFile cut(folder + "/11111111-1111-1111-1111-111111111111.json");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    QFile copy(folder + "/22222222-2222-2222-2222-222222222222.json");
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();
    Json wrong = Json::parse(bytes.toStdString());
    wrong["original"] = "p1";
    EXPECT_FALSE(ASCLibraryRecoveryJournal::decode(QByteArray::fromStdString(wrong.dump())));
    EXPECT_EQ(ASCLibraryRecovery::interrupted().size(), 1u);
}

// A pipe put where a journal's lock belongs is no live run, and reading it holds nothing:
// start-up would otherwise wait on it forever.
TEST_F(RecoveryTest, APipeInPlaceOfALockHoldsNothingAndLocksNothing)
{
    ASCLibraryRecoveryJournal journal;
    journal.startedAt = clock->wallNow();
    journal.localizationID = "loc";
    journal.placementType = "APP_SCREENSHOT";
    journal.groupID = "G";
    journal.phase = "replacing-placements";
    journal.save();
    const QByteArray pipe = QFile::encodeName(journal.lockURL());
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);

    auto scan = std::async(std::launch::async, [] { return ASCLibraryRecovery::interrupted().size(); });
    if (scan.wait_for(TestSupport::hangBound) != std::future_status::ready) {
        // A writer lets the blocked open return, so the test can end.
        const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        scan.wait();
        ::close(writer);
        FAIL() << "reading the lock waited on the pipe";
    }
    EXPECT_EQ(scan.get(), 1u);
    EXPECT_FALSE(journal.isLocked());
    EXPECT_FALSE(journal.lock().isHeld());
}

} // namespace

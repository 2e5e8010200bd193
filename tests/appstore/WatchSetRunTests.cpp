/*
 * Exercises the whole replacement route: making a plan, removing the old sets, publishing, and
 * checking the result against the server. A plan holds the inventory as it was read, and later
 * steps compare it with a new read before they change anything. The tests therefore plan first,
 * alter the fake next, and then run the step. Changes in the middle of a run are made from the
 * line handler, since the service reports its progress at known points. Two fixtures prepare this,
 * one for removal alone and one for complete runs.
 */
#include "WatchSetFixture.h"

#include <QFile>

namespace {

using Json = nlohmann::json;
using Watch = ASCWatchScreenshotReplacement;
using Fake = FakeAppStoreConnect;

const QString watchNotConfirmed
    = "App Store Connect did not confirm the screenshot changes in time. Review the result and retry.";
const QString watchChanged = "The App Store destination changed. Publish again to refresh it.";

// Adds a second, empty German set of another type, so that a removal has two sets to delete in
// order. French has none.
class WatchRemovalTest : public WatchSetTest
{
protected:
    Watch::Result result;
    Watch::Plan plan;
    // The inventory handed to the removal next to the plan. Both start from one read, so a
    // difference found later comes from the test's own change.
    std::vector<Watch::Localization> working;

    void SetUp() override
    {
        // The base goes first because it resets the fake's sets. Preparing comes last so that the
        // plan includes the second set.
        WatchSetTest::SetUp();
        fake.screenshotSets.push_back({ "set-de2", "loc-de", "APP_WATCH_SERIES_7" });
        prepare();
    }
    void prepare()
    {
        result = {};
        working = finished(service.readInventory("ver", token));
        // Built by hand without batches, as the removal tests upload nothing. The final value
        // marks the plan as a migration.
        plan = Watch::Plan { "ver", "app", Watch::Size::ultra, {}, working, true };
        // Forgets the reads made for the plan, so the counts begin with the removal.
        fake.server().clearLog();
    }
    QString remove(const QString &locale)
    {
        // The listed languages are the ones being replaced; sets in any other language are checked
        // for the target size.
        return failure(
            service.removeOldSets(locale, working, plan, { "de-DE", "fr-FR" }, result, recordLines(), token));
    }
};

TEST_F(WatchRemovalTest, PlannedSetsAreDeletedInOrderAndTheLanguageWaitsUntilNoneIsListed)
{
    // Deleted sets stay listed for three reads. Each read that still shows one costs a pause of a
    // second, and the language is finished at the first read that shows none.
    fake.setDeletionReads = 3;
    EXPECT_EQ(remove("de-DE"), "");
    EXPECT_EQ(
        changes(), (QStringList { "DELETE /v1/appScreenshotSets/set-de", "DELETE /v1/appScreenshotSets/set-de2" }));
    EXPECT_EQ(lines,
        (QStringList { "de-DE: removing Watch set set-de (APP_WATCH_ULTRA).",
            "de-DE: removing Watch set set-de2 (APP_WATCH_SERIES_7)." }));
    EXPECT_EQ(result.cleared, std::set<QString> { "de-DE" });
    EXPECT_EQ(*pauses, (std::vector<double> { 1, 1, 1 }));

    // A language without planned sets: one read after the inventory, nothing deleted.
    EXPECT_EQ(remove("fr-FR"), "");
    EXPECT_EQ(result.cleared, std::set<QString> { "de-DE" });
    EXPECT_EQ(sent("DELETE", "/v1/appScreenshotSets/set-fr"), 0);
}

// The comparison covers screenshots, set types, localization IDs and sets that are new since
// planning. It has to come before the first DELETE, because a deletion cannot be taken back.
TEST_F(WatchRemovalTest, NothingIsDeletedWhenTheLanguageChangedSincePlanning)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        QString text;
    };
    const Case cases[] = {
        { "screenshot added", [this] { seedShot("new", "set-de2", "n.png", png(396, 484, qRgb(1, 1, 1))); },
            watchChanged },
        { "set of another type", [this] { fake.screenshotSets[0].displayType = "APP_WATCH_SERIES_4"; }, watchChanged },
        { "localization under another ID", [this] { fake.localizations[0].id = "loc-de-new"; }, watchChanged },
        { "set appeared in a language without planned sets",
            [this] {
                fake.screenshotSets.push_back({ "set-fr", "loc-fr", "APP_WATCH_ULTRA" });
            },
            watchChanged },
        { "other language of another size",
            [this] {
                // Italian is not among the replaced languages, so its set is no change to the
                // plan's own languages. It is caught by the size check instead, which has its own
                // message.
                fake.localizations.push_back({ "loc-it", "ver", "it-IT" });
                fake.screenshotSets.push_back({ "set-it", "loc-it", "APP_WATCH_SERIES_3" });
                seedShot("it", "set-it", "it.png", png(312, 390, qRgb(1, 1, 1)));
            },
            "Apple Watch screenshots in it-IT use another size. Include those languages with matching new artboards, "
            "or use their existing size." },
    };
    for (const Case &c : cases) {
        // Resets the fake and plans afresh, so each change is measured against an unaltered state.
        SetUp();
        c.change();
        // The language is picked by the words in the case's name, so renaming that row would
        // silently test German instead.
        const QString locale = std::string(c.name).find("without planned") != std::string::npos ? "fr-FR" : "de-DE";
        EXPECT_EQ(remove(locale), c.text) << c.name;
        EXPECT_EQ(changes(), QStringList {}) << c.name;
        EXPECT_TRUE(result.cleared.empty()) << c.name;
    }
}

TEST_F(WatchRemovalTest, DeletionFailuresAndTheClearingWait)
{
    // Gone before its DELETE arrives: the 404 counts as removed.
    const auto vanish = [this](const QString &line) {
        // The blank after "set-de" keeps the line about set-de2 from matching. The line is written
        // before its DELETE is sent, which gives the handler time to remove the set first.
        if (line.contains("set-de "))
            fake.screenshotSets.erase(fake.screenshotSets.begin());
    };
    EXPECT_EQ(failure(service.removeOldSets("de-DE", working, plan, { "de-DE" }, result, vanish, token)), "");
    EXPECT_EQ(fake.requests("DELETE", "/v1/appScreenshotSets/set-de").size(), 1U);
    EXPECT_EQ(sent("DELETE", "/v1/appScreenshotSets/set-de2"), 1);

    SetUp();
    // A refused deletion ends the removal at once, so the second set is not touched.
    fake.fault("DELETE", "/v1/appScreenshotSets/set-de", { Fake::error(403, "FORBIDDEN", "No.") });
    EXPECT_EQ(remove("de-DE"),
        "Server error (HTTP 403): Unauthorized (/v1/appScreenshotSets/set-de). Check Issuer ID, Key ID, and Private "
        "Key permissions (role, resource access). Client error: App Store Connect refused the key.");
    EXPECT_EQ(sent("DELETE", "/v1/appScreenshotSets/set-de2"), 0);
    // The language is marked although its first DELETE was refused: the mark says that clearing
    // was begun, not that it succeeded. A caller must treat such a language as possibly changed.
    EXPECT_EQ(result.cleared, std::set<QString> { "de-DE" });

    SetUp();
    fake.setDeletionReads = 1;
    result = {};
    lines.clear();
    // Adds a set the plan does not know just before the last DELETE. The wait has to tell it from
    // a deleted set that is still listed for a moment: the latter is worth waiting for, while the
    // stranger fails the run without a pause.
    const auto appear = [this](const QString &line) {
        lines.append(line);
        if (line.contains("set-de2"))
            fake.screenshotSets.push_back({ "set-de3", "loc-de", "APP_WATCH_ULTRA" });
    };
    EXPECT_EQ(failure(service.removeOldSets("de-DE", working, plan, { "de-DE" }, result, appear, token)),
        "Another Apple Watch screenshot set appeared during publishing. Publish again to refresh it.");
    EXPECT_TRUE(pauses->empty());

    SetUp();
    pauses->clear();
    fake.setDeletionReads = 5;
    // With no time allowed, the first read that still lists a set is already too late.
    service.clearingTimeout = 0;
    EXPECT_EQ(remove("de-DE"), watchNotConfirmed);
    EXPECT_TRUE(pauses->empty());
}

// A plan must leave the server untouched, so it can be made and thrown away. Its migration mark
// later decides whether languages are cleared one at a time or together before the first upload.
TEST_F(WatchSetTest, APlanReadsOnlyAndMarksAMigrationWhenASelectedLanguageShowsAnotherSize)
{
    // An empty selection is refused before any request is sent.
    EXPECT_EQ(failure(service.makePlan("ver", std::nullopt, {}, token)), "Select Apple Watch screenshots to publish.");
    EXPECT_TRUE(fake.log().empty());
    // The version belongs to "app", and the mismatch is noticed before the inventory is read.
    EXPECT_EQ(failure(service.makePlan("ver", QString("other-app"), selection(), token)), "Invalid response.");
    EXPECT_EQ(sent("GET", "/v1/appStoreVersions/ver/appStoreVersionLocalizations"), 0);

    const Watch::Plan plan = finished(service.makePlan("ver", QString("app"), selection(), token));
    EXPECT_EQ(plan.appID, "app");
    EXPECT_EQ(plan.size, Watch::Size::ultra);
    ASSERT_EQ(plan.batches.size(), 2U);
    // The selection says "fr", and the plan resolves it to the version's own localization fr-FR.
    EXPECT_EQ(plan.batches[1].locale, "fr-FR");
    EXPECT_EQ(plan.inventory.size(), 2U);
    EXPECT_FALSE(plan.migration);
    for (const auto &request : fake.log())
        EXPECT_EQ(request.method, "GET");

    struct Case {
        const char *name;
        std::function<void()> setUp;
        bool migration;
    };
    // A selected language counts as showing another size when a set holding screenshots has
    // another type, or when a picture has other dimensions inside a set of the right type. Empty
    // sets do not count, nor does a screenshot whose dimensions are not yet known.
    const Case cases[] = {
        { "selected language in another type", [this] { fake.screenshotSets[0].displayType = "APP_WATCH_SERIES_7"; },
            true },
        { "empty sets of another type",
            [this] {
                fake.screenshots.clear();
                fake.screenshotSets[0].displayType = "APP_WATCH_SERIES_7";
            },
            false },
        { "a screenshot of another size in the plan's type",
            [this] { fake.screenshots[0].received = png(396, 484, qRgb(9, 9, 9)); }, true },
        { "a screenshot without dimensions", [this] { fake.screenshots[0].processingReads = 5; }, false },
    };
    for (const Case &c : cases) {
        fake.screenshotSets = { { "set-de", "loc-de", "APP_WATCH_ULTRA" } };
        fake.screenshots.clear();
        seedShot("old-de", "set-de", "old.png", png(410, 502, qRgb(9, 9, 9)));
        c.setUp();
        EXPECT_EQ(finished(service.makePlan("ver", std::nullopt, selection(), token)).migration, c.migration) << c.name;
    }

    fake.localizations.push_back({ "loc-it", "ver", "it-IT" });
    fake.screenshotSets.push_back({ "set-it", "loc-it", "APP_WATCH_SERIES_3" });
    seedShot("it", "set-it", "it.png", png(312, 390, qRgb(1, 1, 1)));
    // A language outside the selection is not migrated along. Its other size stops the plan
    // instead, because its screenshots would stay as they are.
    EXPECT_EQ(failure(service.makePlan("ver", std::nullopt, selection(), token)),
        "Apple Watch screenshots in it-IT use another size. Include those languages with matching new artboards, or "
        "use their existing size.");
}

class WatchPublishTest : public WatchSetTest
{
protected:
    // Called inside the run after a line is recorded, so a test can change the fake or cancel at a
    // chosen step. Empty means no interference.
    std::function<void(const QString &)> hook;

    Watch::Result publish(const Watch::Plan &plan, CancellationToken runToken = {})
    {
        // Drops the requests made while planning, so the checks see those of the run alone.
        fake.server().clearLog();
        return finished(service.publish(
            plan,
            [this](const QString &line) {
                lines.append(line);
                if (hook)
                    hook(line);
            },
            runToken));
    }
};

TEST_F(WatchPublishTest, TwoLanguagesAreReplacedInFileOrderAndVerified)
{
    fake.screenshotProcessingReads = 2;
    // Kept in a variable because the checksums are compared with the server's bytes later and the
    // same files are published a second time.
    const auto chosen = selection();
    const Watch::Plan plan = finished(service.makePlan("ver", std::nullopt, chosen, token));
    pauses->clear();
    const Watch::Result result = publish(plan);
    ASSERT_FALSE(result.error) << result.error->toStdString();
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.verified, (std::map<QString, int> { { "de-DE", 2 }, { "fr-FR", 1 } }));
    EXPECT_TRUE(result.unchanged.empty());
    EXPECT_EQ(result.cleared, std::set<QString> { "de-DE" });
    ASSERT_EQ(result.createdIDs.at("de-DE").size(), 2);
    ASSERT_EQ(result.createdSetIDs.size(), 2U);
    const QString deSet = result.createdSetIDs.at("de-DE");
    const QString frSet = result.createdSetIDs.at("fr-FR");
    const QStringList de = result.createdIDs.at("de-DE");
    const QString fr = result.createdIDs.at("fr-FR").front();
    // Without a migration, one language is completed before the next begins: the old set goes, a
    // new set is made, each file is reserved and committed in turn, and a last PATCH sets the
    // order. French had no set, so its part starts with the creation.
    EXPECT_EQ(changes(),
        (QStringList { "DELETE /v1/appScreenshotSets/set-de", "POST /v1/appScreenshotSets", "POST /v1/appScreenshots",
            "PATCH /v1/appScreenshots/" + de[0], "POST /v1/appScreenshots", "PATCH /v1/appScreenshots/" + de[1],
            "PATCH /v1/appScreenshotSets/" + deSet + "/relationships/appScreenshots", "POST /v1/appScreenshotSets",
            "POST /v1/appScreenshots", "PATCH /v1/appScreenshots/" + fr,
            "PATCH /v1/appScreenshotSets/" + frSet + "/relationships/appScreenshots" }));
    const auto order = fake.requests("PATCH", "/v1/appScreenshotSets/" + deSet + "/relationships/appScreenshots");
    // The order request names the set's screenshots completely, in file order, not just those that
    // moved.
    EXPECT_EQ(order[0].json(),
        (Json { { "data",
            Json::array({ { { "type", "appScreenshots" }, { "id", de[0].toStdString() } },
                { { "type", "appScreenshots" }, { "id", de[1].toStdString() } } }) } }));
    EXPECT_EQ(checksumsIn("loc-de"), (QStringList { chosen[0].second[0].checksum, chosen[0].second[1].checksum }));
    EXPECT_EQ(checksumsIn("loc-fr"), QStringList { chosen[1].second[0].checksum });
    // Two processing pauses per language.
    EXPECT_EQ(*pauses, (std::vector<double> { 1, 1, 1, 1 }));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0],
        "Watch replacement: app app, version ver, size APP_WATCH_ULTRA, locales de-DE, fr-FR, 3 "
        "screenshots.");
    EXPECT_TRUE(lines.contains("de-DE: created Watch set " + deSet + " (APP_WATCH_ULTRA)."));

    // Published again, nothing is touched: every language already shows its files.
    const Watch::Plan again = finished(service.makePlan("ver", std::nullopt, chosen, token));
    const Watch::Result second = publish(again);
    EXPECT_FALSE(second.error);
    // Languages left alone are counted as verified too, so the totals equal those of the first
    // run.
    EXPECT_EQ(second.verified, result.verified);
    EXPECT_EQ(second.unchanged, (std::set<QString> { "de-DE", "fr-FR" }));
    EXPECT_TRUE(second.createdIDs.empty() && second.createdSetIDs.empty() && second.cleared.empty());
    EXPECT_EQ(changes(), QStringList {});
}

TEST_F(WatchPublishTest, AMissingLocalizationIsCreatedAndAMigrationClearsEveryLanguageFirst)
{
    // French loses its localization, while German gets a set whose type and pixel size both differ
    // from the plan's.
    fake.localizations = { { "loc-de", "ver", "de-DE" } };
    fake.screenshotSets[0].displayType = "APP_WATCH_SERIES_7";
    fake.screenshots[0].received = png(396, 484, qRgb(9, 9, 9));
    const Watch::Plan plan = finished(service.makePlan("ver", std::nullopt, selection(), token));
    ASSERT_TRUE(plan.migration);
    const Watch::Result result = publish(plan);
    ASSERT_FALSE(result.error) << result.error->toStdString();
    const QStringList made = changes();
    ASSERT_GE(made.size(), 3);
    // Missing localizations are made before anything is deleted, so a refusal at this point would
    // leave the old screenshots in place.
    EXPECT_EQ(made[0], "POST /v1/appStoreVersionLocalizations");
    EXPECT_EQ(made[1], "DELETE /v1/appScreenshotSets/set-de");
    // The first new set comes after the deletion, so the version does not hold new and old sizes
    // side by side.
    EXPECT_EQ(made[2], "POST /v1/appScreenshotSets");
    EXPECT_EQ(result.verified.size(), 2U);
    EXPECT_EQ(fake.localizations.back().locale, "fr-FR");
}

TEST_F(WatchPublishTest, AFaultAtEachStepEndsInTheResultAndTheReconciliation)
{
    struct Case {
        const char *name;
        std::function<void()> inject;
        QString error;
        std::map<QString, int> verified;
        std::set<QString> cleared;
        // A set is counted from its creation on, even if uploading into it then fails: a refused
        // reservation gives 1, a refused set creation gives 0.
        std::size_t createdSets;
        // Whether a DELETE was sent, not whether it worked; the refused deletion is also true
        // here.
        bool deleted;
    };
    const Fake::Reply refused = Fake::error(422, "REFUSED", "Refused.");
    const QString refusedText
        = "Server error (HTTP 422): REFUSED. Refused. Client error: App Store Connect refused the request.";
    // The first three faults are found by the checks that come before any change, so nothing is
    // cleared, created or deleted. From the refused deletion on, German is marked as cleared. The
    // error text is that of the original fault, not of the read that follows it. For the last row,
    // the number of reads is so large that the processing time runs out first.
    const Case cases[] = {
        { "staged file changed",
            [this] {
                // Alters the second file after planning. The staged files are checked before the
                // old set is deleted, so German keeps its screenshots.
                QFile changed(folder.filePath("de2.png"));
                changed.open(QIODevice::Append);
                changed.write("x");
            },
            "A staged screenshot changed. Publish again.", {}, {}, 0, false },
        { "version moved to another app", [this] { fake.versions[0].appID = "other"; }, watchChanged, {}, {}, 0,
            false },
        { "inventory changed", [this] { seedShot("extra", "set-de", "x.png", png(410, 502, qRgb(4, 4, 4))); },
            watchChanged, {}, {}, 0, false },
        { "old set not deleted", [this, refused] { fake.fault("DELETE", "/v1/appScreenshotSets/set-de", { refused }); },
            refusedText, {}, { "de-DE" }, 0, true },
        { "set creation refused", [this, refused] { fake.fault("POST", "/v1/appScreenshotSets", { refused }); },
            refusedText, {}, { "de-DE" }, 0, true },
        { "reservation refused", [this, refused] { fake.fault("POST", "/v1/appScreenshots", { refused }); },
            refusedText, {}, { "de-DE" }, 1, true },
        { "second language's reservation refused",
            [this, refused] {
                // Queued only once the French set exists. The German reservations use the same
                // path and would otherwise use up the fault.
                hook = [this, refused](const QString &line) {
                    if (line.startsWith("fr-FR: created"))
                        fake.fault("POST", "/v1/appScreenshots", { refused });
                };
            },
            refusedText, { { "de-DE", 2 } }, { "de-DE" }, 2, true },
        { "processing failed", [this] { fake.failingScreenshotNames = { "-de2.png" }; },
            "App Store Connect could not process the Apple Watch screenshots for de-DE.", {}, { "de-DE" }, 1, true },
        { "processing never ends", [this] { fake.screenshotProcessingReads = 100'000; }, watchNotConfirmed, {},
            { "de-DE" }, 1, true },
    };
    for (const Case &c : cases) {
        SetUp();
        // SetUp leaves these three settings alone, so without this reset a fault would carry over
        // into the next row.
        hook = nullptr;
        fake.failingScreenshotNames.clear();
        fake.screenshotProcessingReads = 0;
        // Planned before the fault is put in place, so each row starts from a valid plan.
        const Watch::Plan plan = finished(service.makePlan("ver", std::nullopt, selection(), token));
        c.inject();
        const Watch::Result result = publish(plan);
        EXPECT_EQ(result.error.value_or(""), c.error) << c.name;
        EXPECT_FALSE(result.cancelled) << c.name;
        // When French fails, German keeps its count of 2: a later failure does not erase a
        // language that is already complete.
        EXPECT_EQ(result.verified, c.verified) << c.name;
        EXPECT_EQ(result.cleared, c.cleared) << c.name;
        EXPECT_EQ(result.createdSetIDs.size(), c.createdSets) << c.name;
        EXPECT_EQ(sent("DELETE", "/v1/appScreenshotSets/set-de") > 0, c.deleted) << c.name;
        // The reconciliation read follows every failure.
        ASSERT_FALSE(fake.log().empty()) << c.name;
        // A final GET shows that the server was read after the failure, so the result reflects
        // what is really there.
        EXPECT_EQ(fake.log().back().method, "GET") << c.name;
    }
}

} // namespace

namespace {

TEST_F(WatchPublishTest, ACancelledRunReportsItWithoutFurtherRequests)
{
    const Watch::Plan plan = finished(service.makePlan("ver", std::nullopt, selection(), token));
    // The handler and the run each get a copy, and cancelling works because copies share one
    // state.
    CancellationToken runToken;
    // At this line the reservation has been answered but no part has been uploaded, so the run
    // stops halfway through a screenshot.
    hook = [runToken](const QString &line) {
        if (line.startsWith("de-DE: reserved screenshot"))
            runToken.cancel();
    };
    const Watch::Result result = publish(plan, runToken);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(
        result.error.value_or(""), "Publishing was cancelled. Some screenshot changes may already have completed.");
    EXPECT_EQ(result.cleared, std::set<QString> { "de-DE" });
    // The reserved screenshot is recorded although its upload never began, so what was left behind
    // can be identified.
    EXPECT_EQ(result.createdIDs.at("de-DE").size(), 1);
    ASSERT_FALSE(fake.log().empty());
    // Unlike a failed run, a cancelled one does not read the server again: the reservation stays
    // the last request.
    EXPECT_EQ(fake.log().back().method, "POST");
    EXPECT_EQ(fake.log().back().path, "/v1/appScreenshots");
}

// Languages already showing their files are skipped early in the run. This test makes sure the
// closing check reads them again instead of relying on the earlier look.
TEST_F(WatchPublishTest, ALanguageChangedAfterItsSkipFailsTheFinalVerification)
{
    auto chosen = selection();
    const Watch::Result first = publish(finished(service.makePlan("ver", std::nullopt, chosen, token)));
    ASSERT_FALSE(first.error);
    // Only the French file is new, so German is skipped and French is replaced.
    chosen[1].second = { file("fr-new.png", qRgb(8, 8, 8)) };
    const Watch::Plan plan = finished(service.makePlan("ver", std::nullopt, chosen, token));
    // When the French set is created, German has already been passed over, so the change falls
    // between its skip and the final check.
    hook = [this](const QString &line) {
        if (line.startsWith("fr-FR: created")) {
            // The first run removed set-de and then made the German set before the French one,
            // which leaves the German set at the front.
            const QString deSet = fake.screenshotSets.front().id;
            fake.screenshots.erase(std::find_if(fake.screenshots.begin(), fake.screenshots.end(),
                [&](const Fake::Screenshot &shot) { return shot.setID == deSet; }));
        }
    };
    const Watch::Result result = publish(plan);
    EXPECT_EQ(result.error.value_or(""), "Final Apple Watch screenshot verification failed for de-DE.");
    // German stays in unchanged, since nothing was sent for it, but it is missing from verified.
    // French is still confirmed in spite of the error.
    EXPECT_EQ(result.verified, (std::map<QString, int> { { "fr-FR", 1 } }));
    EXPECT_EQ(result.unchanged, std::set<QString> { "de-DE" });
}

} // namespace

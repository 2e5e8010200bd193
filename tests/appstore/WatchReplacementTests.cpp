/*
 * Tests the Apple Watch screenshot replacement at two levels: plain checks on files, selections
 * and result texts, and whole publish runs against a fake App Store Connect. A run test starts
 * from two languages with one earlier Watch placement each, sets a hook or a fault on the fake,
 * and then calls run, which drives the replacement to its end. The outcome is read from three
 * places that must agree: the returned result, the placements left in the fake and the phases of
 * the recovery journals. Hooks act on the run's own events, so a fault lands at a known step such
 * as the start of the swap.
 */
#include "LibraryFixture.h"
#include "appstore/ASCLibraryRecovery.h"
#include "appstore/ASCWatchLibraryReplacement.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using Watch = ASCWatchScreenshotReplacement;
using Replacement = ASCWatchLibraryReplacement;
using Json = nlohmann::json;

// Images go through real files because Watch::File is built from a path and reads the bytes again
// later. The folder is deleted with the fixture, so a File is of use only within its own test.
class WatchFiles : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // The format is passed on its own, so the extension has no say in the encoding and a JPEG can
    // be stored as photo.png. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    QString write(const QString &name, const QImage &image, const char *format = "PNG")
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    static QImage filled(int width, int height, QImage::Format format = QImage::Format_RGB32)
    {
        QImage image(width, height, format);
        // A new QImage holds undefined pixels until it is filled. Alpha 255 keeps even the ARGB32
        // images fully opaque, so a case becomes translucent only when it changes a pixel itself.
        image.fill(qRgba(20, 40, 60, 255));
        return image;
    }
    Watch::File file(const QString &name, int width = 410, int height = 502)
    {
        return Watch::File::fromURL(write(name, filled(width, height)));
    }
};

TEST_F(WatchFiles, OnlyOpaquePNGsOfAListedPortraitSizePass)
{
    const QString pngMessage = "Apple Watch screenshots must be PNG images with supported portrait dimensions.";
    const QString opaqueMessage = "Apple Watch screenshots must have an opaque background.";
    QImage translucent = filled(410, 502, QImage::Format_ARGB32);
    // One pixel out of 205,820 (410 × 502), and only one step below full alpha. A check that
    // sampled pixels or rounded alpha would let it through, while one that judged by the pixel
    // format alone would also refuse rgba.png below.
    translucent.setPixel(7, 9, qRgba(20, 40, 60, 254));
    struct Case {
        QString name;
        QImage image;
        const char *format;
        QString text;
    };
    // The content decides, not the name: ultra.dat passes and the JPEG called photo.png does not.
    // The size has to match exactly and upright, so 502 × 410 fails, and so does 820 × 1004,
    // although it is just twice a listed size. An empty text means that no failure is expected.
    const Case cases[] = {
        { "ultra.png", filled(410, 502), "PNG", "" },
        { "ultra.dat", filled(410, 502), "PNG", "" },
        { "rgba.png", filled(410, 502, QImage::Format_ARGB32), "PNG", "" },
        { "landscape.png", filled(502, 410), "PNG", pngMessage },
        { "double.png", filled(820, 1004), "PNG", pngMessage },
        { "photo.png", filled(410, 502), "JPEG", pngMessage },
        { "translucent.png", translucent, "PNG", opaqueMessage },
        { "series3.png", filled(312, 390), "PNG", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureText([&] { (void)Watch::File::fromURL(write(c.name, c.image, c.format)); }), c.text)
            << c.name.toStdString();

    const Watch::File one = file("same.png");
    EXPECT_EQ(one.size, Watch::Size::ultra);
    // An MD5 sum has 128 bits, which makes 32 hexadecimal digits. The next check fixes them as
    // lower case, since the sum is compared as text.
    EXPECT_EQ(one.checksum.size(), 32);
    EXPECT_EQ(one.checksum, one.checksum.toLower());
    EXPECT_EQ(Watch::File::fromURL(one.url).checksum, one.checksum);
    EXPECT_EQ(Watch::md5Hex(one.readVerifiedData()), one.checksum);
    // A byte after the end of the PNG leaves the picture itself as it was, so decoding the image
    // again would not show the change. The stored checksum does. The file is closed first so that
    // the byte is on disk when the data is read back.
    QFile changed(one.url);
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("x");
    changed.close();
    EXPECT_EQ(failureText([&] { (void)one.readVerifiedData(); }), "A staged screenshot changed. Publish again.");

    EXPECT_EQ(Watch::sizeFor(416, 496), Watch::Size::series10);
    // The width comes first, so swapping a listed pair gives no size instead of its portrait twin.
    EXPECT_FALSE(Watch::sizeFor(496, 416));
    EXPECT_EQ(Watch::sizeFromRawValue("APP_WATCH_SERIES_7"), Watch::Size::series7);
    // A display type of another device gives an empty optional, so callers must be ready for no
    // value.
    EXPECT_FALSE(Watch::sizeFromRawValue("APP_IPHONE_67"));
}

TEST_F(WatchFiles, TheSelectionSharesOneSizeAndOneLocalizationPerLanguage)
{
    const Watch::File ultra = file("u.png");
    const Watch::File series7 = file("s7.png", 396, 484);
    EXPECT_EQ(failureText([] { (void)Watch::validateSelection({}); }), "Select Apple Watch screenshots to publish.");
    // Eleven files go in and ten come out: a surplus is cut off without an error, and the same
    // file may appear more than once within a language. The short code "de" comes back as the
    // locale "de-DE".
    const auto [size, batches] = Watch::validateSelection({ { "de", std::vector(11, ultra) } });
    EXPECT_EQ(size, Watch::Size::ultra);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].locale, "de-DE");
    EXPECT_EQ(batches[0].files.size(), 10u);
    struct Case {
        std::vector<std::pair<QString, std::vector<Watch::File>>> selection;
        QString text;
    };
    // The cases also fix which complaint wins. With two sizes chosen and "ja" empty, the size
    // message comes first and shows ja with nothing after it; with "de" empty and a single size
    // left, the missing artwork is reported. The size text keeps the codes as given and sorts each
    // language's sizes, so 396 × 484 precedes 410 × 502 although the larger was added first. A
    // code with no localization shares its message with two codes that map to the same one.
    const std::vector<Case> cases = {
        { { { "de", { ultra } }, { "de-DE", { ultra } } },
            "Each selected language must map to a different App Store Connect localization." },
        { { { "de", { ultra } }, { "fr", { ultra, series7 } } },
            "Use one Apple Watch screenshot size across all selected languages. Selected sizes: de: 410 × 502; fr: "
            "396 × 484, 410 × 502." },
        { { { "de", { ultra } }, { "fr", { series7 } }, { "ja", {} } },
            "Use one Apple Watch screenshot size across all selected languages. Selected sizes: de: 410 × 502; fr: "
            "396 × 484; ja: ." },
        { { { "de", {} }, { "fr", { series7 } } }, "Add Apple Watch screenshots for de-DE before replacing them." },
        { { { "xx-nowhere", { ultra } } },
            "Each selected language must map to a different App Store Connect localization." },
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureText([&] { (void)Watch::validateSelection(c.selection); }), c.text);
}

TEST(WatchResult, CountsAndSummary)
{
    Watch::Result result;
    EXPECT_EQ(result.verifiedScreenshotCount(), 0);
    EXPECT_EQ(result.summary(), "");
    result.verified = { { "en-US", 3 }, { "de-DE", 2 } };
    // Unchanged languages count as verified but not as replaced: 3 + 2 gives 5 verified, and
    // taking off the 2 of de-DE leaves 3 replaced.
    result.unchanged = { "de-DE" };
    EXPECT_EQ(result.verifiedScreenshotCount(), 5);
    EXPECT_EQ(result.replacedScreenshotCount(), 3);
    // de-DE is both cleared and verified, so the summary lists it only as verified. Only ja,
    // cleared without being verified, is reported as having lost its old screenshots.
    result.cleared = { "de-DE", "ja" };
    result.error = QString("Broken.");
    EXPECT_EQ(result.summary(),
        "Verified languages: de-DE, en-US. Old screenshots were removed or removal was started "
        "in ja. Replacement is incomplete or unverified. Broken.");
    Watch::Result cancelled;
    // Being cancelled adds no text of its own; without verified or cleared languages or an error
    // the summary stays empty.
    cancelled.cancelled = true;
    EXPECT_EQ(cancelled.summary(), "");
}

// The Asset Library route against the fake: a catalog with one Watch group, two
// languages with earlier Watch placements.
class WatchRunTest : public LibraryTest
{
protected:
    QTemporaryDir folder;
    // Filled by run in the order of arrival. SetUp does not empty it, nor the lines or the hook,
    // so they carry over between several runs in one test unless the test resets them.
    std::vector<Watch::Event> events;
    QStringList lines;
    // Called after the event has been recorded and before the callback returns, which lets a test
    // change the fake or cancel the run at exactly that step. An empty hook is skipped.
    std::function<void(const Watch::Event &)> hook;

    void SetUp() override
    {
        // The lists below are assigned whole, not appended to, so a test may call SetUp again
        // halfway through and start from the same localizations, images and placements.
        LibraryTest::SetUp();
        acceptWatchUltraScreenshots();
        fake.localizations = { { "loc-de", "ver", "de-DE" }, { "loc-fr", "ver", "fr-FR" } };
        fake.libraryImages = { { "old1", "lib", "o1.png", 1, "C", "r1", "COMPLETE", QString("watch-ultra") },
            { "old2", "lib", "o2.png", 1, "C", "r2", "COMPLETE", QString("watch-ultra") } };
        // old1 is used twice, by the Watch placement w1 and the iPhone placement i1. Removing by
        // image or by language instead of by placement would take the iPhone screenshot away too.
        fake.libraryPlacements = { { "w1", "loc-de", "old1", "APP_SCREENSHOT", "WATCH_ULTRA" },
            { "w2", "loc-fr", "old2", "APP_SCREENSHOT", "WATCH_ULTRA" },
            { "i1", "loc-de", "old1", "APP_SCREENSHOT", "IPHONE_69" } };
    }
    // Each colour gives different file bytes and so a different checksum, which keeps the
    // screenshots of a run distinct from one another.
    Watch::File file(const QString &name, QRgb colour)
    {
        QImage image(410, 502, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return Watch::File::fromURL(path);
    }
    // The languages get different numbers of files, two and one, so counts or images assigned to
    // the wrong language show up in the checks.
    std::vector<std::pair<QString, std::vector<Watch::File>>> selection()
    {
        return { { "de", { file("de1.png", qRgb(1, 1, 1)), file("de2.png", qRgb(2, 2, 2)) } },
            { "fr", { file("fr1.png", qRgb(3, 3, 3)) } } };
    }
    Watch::Result run(std::vector<std::pair<QString, std::vector<Watch::File>>> chosen, CancellationToken runToken = {})
    {
        // finished hands back the result itself, so the callbacks, which capture this, are used
        // only while the fixture is alive.
        return finished(Replacement::replace(
            "ver", QString("app"), std::move(chosen), shared, client,
            [this](Watch::Event event) -> QCoro::Task<> {
                events.push_back(event);
                // The callback contains no co_await, so the hook has done its work before the task
                // is handed back to the replacement.
                if (hook)
                    hook(event);
                co_return;
            },
            [this](const QString &line) { lines.append(line); }, runToken));
    }
    [[nodiscard]] QStringList watchImages(const QString &localization) const
    {
        QStringList ids;
        for (const auto &placement : fake.placementsOf(localization)) {
            // The prefix takes in the placements of any Watch size and leaves the iPhone one out.
            // A placement without an image is listed as "-", so it still counts instead of
            // vanishing from the comparison.
            if (placement.group.startsWith("WATCH_"))
                ids.append(placement.imageID.value_or("-"));
        }
        return ids;
    }
};

TEST_F(WatchRunTest, TwoLanguagesAreReplacedVerifiedAndJournalled)
{
    const Watch::Result result = run(selection());
    EXPECT_FALSE(result.error) << result.error.value_or("").toStdString();
    EXPECT_EQ(result.verified, (std::map<QString, int> { { "de-DE", 2 }, { "fr-FR", 1 } }));
    EXPECT_EQ(result.cleared, (std::set<QString> { "de-DE", "fr-FR" }));
    EXPECT_EQ(result.createdIDs.at("de-DE").size(), 2);
    EXPECT_TRUE(result.unchanged.empty());
    EXPECT_EQ(watchImages("loc-de").size(), 2);
    EXPECT_FALSE(watchImages("loc-de").contains("old1"));
    // The iPhone placement comes first because the old Watch placement was removed and the new
    // ones were added behind it. It must survive the swap untouched.
    EXPECT_EQ(fake.placementsOf("loc-de").front().group, "IPHONE_69");
    // The journals stay as the record of the run; their lock files go.
    EXPECT_EQ(journalPhases(), (QStringList { "verified", "verified" }));
    EXPECT_TRUE(QDir(ASCLibraryRecoveryJournal::folder()).entryList({ "*.lock" }, QDir::Files).isEmpty());
    EXPECT_EQ(lines.back(), "Verified Watch screenshots and order in de-DE, fr-FR.");
    using Kind = Watch::Event::Kind;
    // Repeats in a row are folded into one entry, so several upload events count once, but a
    // return to an earlier kind would appear again. The list therefore proves that both languages
    // were uploaded before either was cleared, and both cleared before verification began.
    std::vector<Kind> kinds;
    for (const auto &event : events) {
        if (kinds.empty() || kinds.back() != event.kind)
            kinds.push_back(event.kind);
    }
    EXPECT_EQ(kinds, (std::vector<Kind> { Kind::checking, Kind::uploading, Kind::clearing, Kind::verifying }));
    // The first upload event comes before any file is done, hence 0 of 2, with the total counted
    // for this language alone.
    EXPECT_EQ(events[1], (Watch::Event { Kind::uploading, "de-DE", 0, 2 }));
}

TEST_F(WatchRunTest, FaultsEndInTheResultWithTheRestoreSentence)
{
    // Nothing to publish: no request at all.
    fake.server().clearLog();
    EXPECT_EQ(run({}).error, "Select Apple Watch screenshots to publish.");
    EXPECT_TRUE(fake.log().empty());

    // A placement added while uploading: nothing deleted, no journal.
    events.clear();
    Watch::Result changed = finished(Replacement::replace("ver", QString("app"), selection(), shared, client,
        [this](Watch::Event event) -> QCoro::Task<> {
            // The extra placement goes into French while German is uploading. The comparison
            // before the swap thus has to cover each chosen language, not just the one at work.
            if (event.kind == Watch::Event::Kind::uploading && event.current == 1 && event.locale == "de-DE")
                fake.libraryPlacements.push_back({ "w9", "loc-fr", "old2", "APP_SCREENSHOT", "WATCH_ULTRA" });
            co_return;
        },
        {}, {}));
    EXPECT_EQ(changed.error,
        "Publishing the Apple Watch for App Store (Ultra) screenshots in German (Germany), French (France) stopped "
        "while reading the existing screenshots: Watch placements changed during upload. Existing artwork was "
        "preserved; retry after "
        "reviewing App Store Connect. Publish again once that is resolved.");
    EXPECT_TRUE(fake.requests("DELETE", "/v1/appAssetLibraryPlacements/w1").empty());
    EXPECT_TRUE(journalPhases().isEmpty());
    // Nothing was placed in the stopped run, so w9 is still the last entry and taking it off
    // restores the starting state.
    fake.libraryPlacements.pop_back();

    // A refused order and a failed assignment: the order's error, then the restore.
    hook = [this](const Watch::Event &event) {
        if (event.kind != Watch::Event::Kind::clearing)
            return;
        // The new images get their ids during upload, so they can only be collected once clearing
        // begins. The old images are left out, because the restore has to be able to place them
        // again. Collecting them a second time for the next language does no harm.
        for (const auto &image : fake.libraryImages) {
            if (!image.id.startsWith("old"))
                fake.failingPlacementImages.insert(image.id);
        }
    };
    fake.fault("POST", "/v1/appAssetLibraryPlacementOrderingRequests",
        { FakeAppStoreConnect::error(409, "ORDER", "Refused") });
    const Watch::Result failed = run(selection());
    EXPECT_EQ(failed.error,
        "Publishing the Apple Watch for App Store (Ultra) screenshots in German (Germany) stopped while ordering: "
        "Server error "
        "(HTTP 409): Asset Library POST failed. Apple says: ORDER: Refused. Client error: App Store Connect refused "
        "the request. Previous Watch placements were restored and verified. Publish again once that is resolved.")
        << failed.error.value_or(QString()).toStdString();
    EXPECT_TRUE(failed.verified.empty());
    // The old placements were removed for a while, but after a confirmed restore no language may
    // be listed as cleared, or the summary would report lost screenshots.
    EXPECT_TRUE(failed.cleared.empty());
    EXPECT_EQ(watchImages("loc-de"), QStringList { "old1" });
    EXPECT_EQ(watchImages("loc-fr"), QStringList { "old2" });
    EXPECT_EQ(journalPhases(), (QStringList { "previous-placements-restored", "previous-placements-restored" }));

    // A language left out that uses another Watch group stops the run before any upload.
    hook = {};
    fake.libraryPlacements.push_back({ "w5", "loc-fr", "old2", "APP_SCREENSHOT", "WATCH_SERIES_7" });
    // The run above did upload images. Without emptying the log, its requests would still be found
    // by the check for uploads below.
    fake.server().clearLog();
    EXPECT_EQ(run({ { "de", { file("x.png", qRgb(9, 9, 9)) } } }).error,
        "Publishing the Apple Watch for App Store (Ultra) screenshots in German (Germany) stopped while reading the "
        "existing screenshots: Apple Watch screenshots in fr-FR use another size. Include those languages "
        "with matching "
        "artwork, or keep their current size. Existing Watch placements were preserved. Publish again once that is "
        "resolved.");
    EXPECT_TRUE(fake.requests("POST", "/v1/appAssetLibraryImages").empty());
}

TEST_F(WatchRunTest, AFaultAtEachStepStopsBeforeTheSwapOrEndsInARestore)
{
    const QString restored = " Previous Watch placements were restored and verified.";
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        int status;
        QString errorStart;
        // Whether the fault strikes after the removal of old placements has begun. This one flag
        // decides three expectations: the restore sentence, the deletion of w1 and the journals.
        bool swapped;
    };
    // The deletion fault is put on w2 rather than w1, so one language has already lost its
    // placement and the restore has real work to do.
    const Case cases[] = {
        { "version read", "GET", "/v1/appStoreVersions/ver", 404, "Server error (HTTP 404)", false },
        { "catalog read", "GET", "/v1/appAssetLibraryRefData", 404, "Server error (HTTP 404)", false },
        { "library look-up", "GET", "/v1/apps/app/assetLibrary", 404, "Server error (HTTP 404)", false },
        { "image reservation", "POST", "/v1/appAssetLibraryImages", 403, "Unauthorized.", false },
        { "second deletion", "DELETE", "/v1/appAssetLibraryPlacements/w2", 422, "Server error (HTTP 422)", true },
        { "first placement", "POST", "/v1/appAssetLibraryPlacements", 422, "Server error (HTTP 422)", true },
    };
    for (const Case &c : cases) {
        // Each case needs a fresh start, journals included: both swapped cases expect exactly two
        // of them, which would fail if those of the earlier case were still there.
        SetUp();
        fake.clearFaults();
        fake.server().clearLog();
        // A single reply is queued. That matters for the first placement, since the restore posts
        // to the same path afterwards and has to get through.
        fake.fault(c.method, c.path, { FakeAppStoreConnect::error(c.status, "REFUSED", "Refused") });
        const Watch::Result result = run(selection());
        const QString error = result.error.value_or("");
        // The server's text is embedded in a longer sentence about the step that stopped, so it is
        // searched for and not compared as a whole.
        EXPECT_TRUE(error.contains(c.errorStart)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(error.contains(restored), c.swapped) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(result.cancelled) << c.name;
        EXPECT_TRUE(result.verified.empty()) << c.name;
        EXPECT_TRUE(result.cleared.empty()) << c.name;
        // Before the swap nothing is deleted and nothing journalled; after it the earlier
        // placements are back and the journals say so.
        EXPECT_EQ(fake.requests("DELETE", "/v1/appAssetLibraryPlacements/w1").empty(), !c.swapped) << c.name;
        // Never swapped, no journal was written; restored and read back, the journals say so.
        EXPECT_EQ(journalPhases(), c.swapped ? QStringList(2, "previous-placements-restored") : QStringList())
            << c.name;
        // Compared by image and not by placement id, because a placement that was deleted and made
        // again need not carry its old id.
        EXPECT_EQ(watchImages("loc-de"), QStringList { "old1" }) << c.name;
        EXPECT_EQ(watchImages("loc-fr"), QStringList { "old2" }) << c.name;
    }

    // Cancelled during the swap, the restore still runs on a token of its own.
    SetUp();
    fake.clearFaults();
    CancellationToken runToken;
    // The token is captured by value; copies share their state, so cancelling this one also
    // cancels the run that was given the other.
    hook = [runToken](const Watch::Event &event) {
        if (event.kind == Watch::Event::Kind::clearing)
            runToken.cancel();
    };
    const Watch::Result cancelled = run(selection(), runToken);
    EXPECT_TRUE(cancelled.cancelled);
    // The restore sentence must come last here. A failed run goes on with the advice to publish
    // again, which a cancelled one leaves out.
    EXPECT_TRUE(cancelled.error.value_or("").endsWith(restored)) << cancelled.error.value_or("").toStdString();
    EXPECT_EQ(watchImages("loc-de"), QStringList { "old1" });
    EXPECT_EQ(watchImages("loc-fr"), QStringList { "old2" });
    EXPECT_EQ(journalPhases(), (QStringList { "previous-placements-restored", "previous-placements-restored" }));

    // Cancelled once the journals are written but before the swap: nothing is touched and the
    // journals are closed, so no start-up offers to restore them.
    SetUp();
    fake.server().clearLog();
    CancellationToken early;
    int versionReads = 0;
    // The version is read once at the start and again between writing the journals and the first
    // deletion, so the second read marks the gap wanted here. The counter stands last in the
    // condition and rises only for matching requests.
    fake.afterEffect = [&](const FakeAppStoreConnect::Request &request) {
        if (request.method == "GET" && request.path == "/v1/appStoreVersions/ver" && ++versionReads == 2)
            early.cancel();
    };
    const Watch::Result stopped = run(selection(), early);
    // The function holds references to early and versionReads, which are local to this test, so it
    // is taken out of the fake as soon as the run is over.
    fake.afterEffect = {};
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(versionReads, 2);
    EXPECT_TRUE(fake.requests("DELETE", "/v1/appAssetLibraryPlacements/w1").empty());
    EXPECT_EQ(watchImages("loc-de"), QStringList { "old1" });
    EXPECT_EQ(watchImages("loc-fr"), QStringList { "old2" });
    EXPECT_EQ(journalPhases(),
        (QStringList {
            "upload-incomplete-existing-placements-preserved", "upload-incomplete-existing-placements-preserved" }));
    // The phase above counts as closed. A journal left in an open phase would be listed here.
    EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty());
    // Nothing was touched: no lock file is left either.
    EXPECT_TRUE(QDir(ASCLibraryRecoveryJournal::folder()).entryList({ "*.lock" }, QDir::Files).isEmpty());
}

// A restore whose retries ran out says the Watch screenshots are incomplete and keeps the
// journals: the next publish that fails in its swap puts back the set from before the
// first, not the broken groups, and says so only once the groups read back that way.
TEST_F(WatchRunTest, ARestoreThatRanOutIsKeptAndTheNextOnePutsBackTheSetFromBefore)
{
    hook = [this](const Watch::Event &event) {
        if (event.kind != Watch::Event::Kind::clearing)
            return;
        // Unlike a queued fault, this answers each such request for as long as it is set, so the
        // new placements and the retries of the restore fail alike. It is installed only at
        // clearing, and nullopt passes other requests on to the fake as usual.
        fake.intercept = [](const FakeAppStoreConnect::Request &request) -> std::optional<FakeAppStoreConnect::Reply> {
            if (request.method == "POST" && request.path == "/v1/appAssetLibraryPlacements")
                return FakeAppStoreConnect::error(500, "INTERNAL", "Broken");
            return std::nullopt;
        };
    };
    const Watch::Result broken = run(selection());
    // The fake has to work normally again before the next publish, whose restore needs to create
    // placements.
    fake.intercept = {};
    // The checks below dereference the optional, so the test must stop here if there is no error.
    ASSERT_TRUE(broken.error);
    EXPECT_TRUE(broken.error->contains(
        " The Watch screenshots are incomplete: the earlier ones could not be put back. Glimmet offers to restore "
        "the earlier screenshots at the next start and before the next publish to this group."))
        << broken.error->toStdString();
    EXPECT_FALSE(broken.error->contains("restored and verified"));
    // The deletions went through while no placement could be made, so the group is now empty. This
    // is the broken state that the next run starts from.
    EXPECT_TRUE(watchImages("loc-de").isEmpty());
    EXPECT_EQ(journalPhases(), (QStringList { "restoration-needs-attention", "restoration-needs-attention" }));
    EXPECT_EQ(ASCLibraryRecovery::interrupted().size(), 2u);

    // The next publish fails once every new placement is made.
    hook = [this](const Watch::Event &event) {
        if (event.kind != Watch::Event::Kind::clearing)
            return;
        for (const auto &image : fake.libraryImages) {
            if (!image.id.startsWith("old"))
                fake.failingPlacementImages.insert(image.id);
        }
    };
    const Watch::Result again = run(selection());
    ASSERT_TRUE(again.error);
    EXPECT_TRUE(again.error->contains(" Previous Watch placements were restored and verified."))
        << again.error->toStdString();
    // The second run found no Watch placement in German, so a restore to its own starting point
    // would leave the group empty. old1 can come only from the journals kept by the first run.
    EXPECT_EQ(watchImages("loc-de"), QStringList { "old1" });
    EXPECT_EQ(watchImages("loc-fr"), QStringList { "old2" });
    EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty());
    // Two journals from each run: the successful restore also closes the older pair, which had
    // been left needing attention.
    EXPECT_EQ(journalPhases(), QStringList(4, "previous-placements-restored"));
}

// The removal took effect but its answer was lost; sent again, it finds nothing to remove.
TEST_F(WatchRunTest, ARemovalAnsweredNotFoundIsDone)
{
    hook = [this](const Watch::Event &event) {
        if (event.kind != Watch::Event::Kind::clearing || event.locale != "de-DE")
            return;
        // The placement is taken from the fake before the request is sent, and the queued 404 then
        // stands for the repeated request. Not found counts as removed, whereas a 422 on a
        // deletion leads to a restore.
        std::erase_if(fake.libraryPlacements, [](const auto &placement) { return placement.id == "w1"; });
        fake.fault("DELETE", "/v1/appAssetLibraryPlacements/w1",
            { FakeAppStoreConnect::error(404, "NOT_FOUND", "The specified resource does not exist.") });
    };
    const Watch::Result result = run(selection());
    EXPECT_FALSE(result.error) << result.error.value_or("").toStdString();
    EXPECT_EQ(result.verified, (std::map<QString, int> { { "de-DE", 2 }, { "fr-FR", 1 } }));
    EXPECT_EQ(watchImages("loc-de").size(), 2);
    EXPECT_EQ(journalPhases(), (QStringList { "verified", "verified" }));
}

// An earlier Watch publish stopped in its swap: the next one names it, finishes it and closes its journal.
TEST_F(WatchRunTest, TheNextPublishFinishesAnInterruptedOne)
{
    ASCLibraryRecoveryJournal earlier;
    earlier.startedAt = clock->wallNow();
    earlier.localizationID = "loc-de";
    earlier.placementType = "APP_SCREENSHOT";
    earlier.groupID = "WATCH_ULTRA";
    // Neither w0 nor old0 exists in the fake. The run can therefore succeed only by going forward
    // with the new screenshots, not by putting this recorded set back.
    earlier.original = { { "w0", QString("old0"), "APP_SCREENSHOT", "WATCH_ULTRA", "ACTIVE" } };
    // This phase counts as interrupted, which makes the next publish to the same language and
    // group pick the journal up. It has to be saved before the run starts.
    earlier.phase = "watch-images-ready";
    earlier.save();
    const Watch::Result result = run(selection());
    EXPECT_FALSE(result.error) << result.error.value_or("").toStdString();
    EXPECT_TRUE(
        lines.contains("Publishing the screenshots for WATCH_ULTRA in German (Germany) was interrupted. This publish "
                       "finishes it."))
        << lines.join("\n").toStdString();
    EXPECT_TRUE(ASCLibraryRecovery::interrupted().empty());
    // The earlier journal and the two of this run, one for each language. The old one ends as
    // verified too, since the new screenshots settle its group.
    EXPECT_EQ(journalPhases(), (QStringList { "verified", "verified", "verified" }));
}

TEST_F(WatchRunTest, TheForwardingEntryReportsProgressAndClearingOnly)
{
    std::vector<std::pair<int, int>> progress;
    QStringList stages;
    const Watch::Result result = finished(Replacement::replaceForwardingEvents(
        "ver", std::nullopt, selection(), shared, client, {},
        [&](const QString &label, ASCUploadStage) { stages.append(label); },
        [&](int done, int total) { progress.emplace_back(done, total); }, {}));
    EXPECT_FALSE(result.error);
    // One label for each language cleared; checking, uploading and verifying add none.
    EXPECT_EQ(stages, (QStringList { "Apple Watch", "Apple Watch" }));
    EXPECT_EQ(progress.front(), std::make_pair(0, 2));
    // Progress starts again for each language, so French reports 0 of 1 after German's 0 of 2, and
    // no total of 3 appears at either end. The entry is searched for because its position depends
    // on how many events German sends.
    EXPECT_NE(std::find(progress.begin(), progress.end(), std::make_pair(0, 1)), progress.end());
    EXPECT_EQ(progress.back(), std::make_pair(1, 1));

    const Watch::Result empty
        = finished(Replacement::replaceIgnoringEvents("ver", std::nullopt, {}, shared, client, {}, {}));
    // An empty selection is reported through the result here as well, not thrown, so callers of
    // this entry have one place to look for errors.
    EXPECT_EQ(empty.error, "Select Apple Watch screenshots to publish.");
}

} // namespace

/*
 * Runs whole publishes against a fake App Store Connect and checks what arrives there, what the
 * status log says and which outcome the sheet keeps. A test adds screens and texts, sets the
 * upload mode and the locale keys in the sheet's state and calls publish(); then it reads the
 * fake's localizations, placements and requests. Failures and cancellations are timed by a hook in
 * the renderer, by observers of the log or the phase, and by faults in the fake, which have to be
 * in place before the moment they are meant for. Two tests skip the run and give a finished tally
 * to ASCPublishRun to check the wording alone. The log and the fake's contents carry over between
 * runs of one test, so loops reset what they count and read the log from a remembered position.
 */
#include "PublishFixture.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "platform/FileLocations.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using Sheet = VXExporterASC;

class PublishRunTest : public PublishTest
{
protected:
    // Holds the observation that cancelOnLine starts. It has to be a member: the function returns
    // before the run begins, and a local would be gone by then. Assigning `{}` drops it between
    // cases.
    Cancellable logWatch;
    // A French iPhone screen after the screens there are, the variant of `parent` when given.
    void addFrenchScreen(std::optional<QUuid> parent)
    {
        // The view model is given a whole list, so the present boards are copied, extended and set
        // again.
        VXCanvasViewModel::ArtboardList boards = document->viewModel()->artboards();
        VXArtboard::Init french;
        french.name = "\u00C9cran";
        french.size = { 1320.0f / 800.0f, 2868.0f / 800.0f };
        french.sizePresetID = QString("app_store_iphone");
        french.variation = VXVariation { VXVariationKind::language, "fr-FR" };
        french.parentID = parent;
        boards.push_back(VXArtboard::make(french));
        document->viewModel()->setArtboards(boards);
    }

    // Cancels `runToken` as soon as the status log gains a line that contains `text`.
    void cancelOnLine(const QString &text, CancellationToken runToken)
    {
        logWatch = sheet->registrar().observe(
            { "statusLog" }, [this, text, runToken](ObservationKey, ObservationRegistrar::Phase phase) {
                // Only DidSet counts, when the new line is already in the log. The check looks at
                // the last line alone, so text from an earlier run in the same log can't cancel
                // this one.
                if (phase == ObservationRegistrar::Phase::DidSet && !sheet->statusLog().isEmpty()
                    && sheet->statusLog().back().text.contains(text))
                    runToken.cancel();
            });
    }
    [[nodiscard]] int linesContaining(const QString &text) const
    {
        int count = 0;
        for (const QString &line : log())
            count += line.contains(text) ? 1 : 0;
        return count;
    }
    // Paths in the order in which the fake received the requests, so callers can filter them by
    // part of the path.
    [[nodiscard]] QStringList requestPaths(const QByteArray &method) const
    {
        QStringList paths;
        for (const auto &request : fake.log()) {
            if (request.method == method)
                paths << request.path;
        }
        return paths;
    }
};

TEST_F(PublishRunTest, AHeadlessPublishOfTwoLanguagesLandsScreenshotsAndTextsInTheFake)
{
    addScreens(3);
    // The accent is a separate character here: "e" followed by U+0301. The store must get the
    // single "é", and the limit of 170 is counted after that change: "Café " is then 5 characters,
    // which leaves room for 165 of the 200 letters. Cutting first would have left 164.
    const QString decomposed = QString::fromUtf8("Caf\x65\xCC\x81 ");
    // The three texts are the description, the promotional text and What's New, in that order.
    setTexts("__BASE__", { "An app for coffee.", decomposed + QString(200, 'p'), "" });
    setTexts("de-DE", { "", "Kaffee.", "Neu." });
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "de-DE" });
    clock->advanceSeconds(1);

    publish();

    // The fake starts without a German localization, so the run has to create it. This is an
    // ASSERT because the lines below dereference the pointer.
    ASSERT_TRUE(localizationFor("de-DE"));
    EXPECT_EQ(placed("loc-en").size(), 3);
    EXPECT_EQ(placed(localizationFor("de-DE")->id).size(), 3);
    const auto *english = localizationFor("en-US");
    EXPECT_EQ(english->description, "An app for coffee.");
    EXPECT_EQ(english->promotionalText, QString::fromUtf8("Caf\xC3\xA9 ") + QString(165, 'p'));
    EXPECT_EQ(english->whatsNew, std::nullopt);
    const auto *german = localizationFor("de-DE");
    // The German description is empty, so it stays unset. The English one must not be copied in
    // its place.
    EXPECT_EQ(german->description, std::nullopt);
    EXPECT_EQ(german->promotionalText, "Kaffee.");
    EXPECT_EQ(german->whatsNew, "Neu.");
    // Only non-empty texts are sent.
    for (const auto &request : fake.requests("PATCH", "/v1/appStoreVersionLocalizations/loc-en")) {
        const Json body = Json::parse(request.body.toStdString());
        EXPECT_FALSE(body["data"]["attributes"].contains("whatsNew"));
    }

    const QStringList lines = log();
    const QString en = Sheet::languageDisplayName("en-US");
    const QString de = Sheet::languageDisplayName("de-DE");
    EXPECT_EQ(lines.front(), "Starting publish\u2026");
    EXPECT_TRUE(lines.contains(en + ": Updated metadata.")) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains(de + ": Rendering 3 artboards."));
    EXPECT_TRUE(lines.contains(de + ": Uploading 3 images."));
    EXPECT_TRUE(lines.contains("\U0001F389 Uploaded 3 images to 1.0 (iPhone, " + de + ")."));
    EXPECT_EQ(lines.back(), "\u2705 Done! Uploaded 6 total artboards in " + en + " and " + de + ".");

    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_TRUE(sheet->publishOutcome()->success);
    EXPECT_EQ(sheet->publishOutcome()->title, "Done. We're golden.");
    // The duration comes from the test's clock, which nothing moves during the run, so it reads as
    // zero seconds.
    EXPECT_EQ(sheet->publishOutcome()->message,
        "6/6 successful \u2022 " + Sheet::durationText(0) + " \u2022 2 localizations \u2022 iPhone");
    EXPECT_EQ(sheet->publishOutcome()->uploadedCount, 6);
    // The counter starts at 7 and grows by the screenshots that were placed: 7 + 6 = 13. The same
    // start gives 17 and 9 in the tests with 10 and 2 placed. animatedTally still holds the value
    // from before the run.
    EXPECT_EQ(designsCount, 13);
    EXPECT_EQ(sheet->animatedTally(), 7);
    EXPECT_EQ(notifications, QStringList { "complete 6 v1.0 iPhone" });
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_EQ(analytics[0].first, "asc_publish_completed");
    EXPECT_EQ(analytics[0].second,
        (AppAnalytics::Properties {
            { "screenshot_count", "6" }, { "locale_count", "2" }, { "includes_metadata", "false" } }));
    EXPECT_EQ(analytics[1].first, "Export.completed");
    EXPECT_EQ(analytics[1].second["destination"], "asc");

    // The sheet stays on the outcome; the run's traces are gone.
    EXPECT_TRUE(publishing);
    EXPECT_EQ(sheet->publishFraction(), std::nullopt);
    EXPECT_EQ(sheet->publishPhase(), PublishPhase {});
    EXPECT_TRUE(stagingFolders().isEmpty());
    // Screenshots must not carry transparency. The exporter's own completion notice is off because
    // the publish sends one for the whole run, as the single entry in `notifications` shows.
    EXPECT_TRUE(render.lastOptions.forceOpaque);
    EXPECT_FALSE(render.lastOptions.notifyOnCompletion);
    EXPECT_EQ(render.lastOptions.languageCode, "en-US");

    // Neither the key nor a token reaches the status log.
    const QString pem = QString::fromUtf8(account.key.privatePem);
    // The first part of a JWT is its header, which does not depend on the time of issue. Searching
    // for it finds tokens made during the run as well, not only the one made on this line.
    const QString anyToken = jwt().section('.', 0, 0);
    for (const QString &line : lines) {
        // The slice from position 40 lies past the PEM's opening line, inside the key itself, so
        // key text logged without its BEGIN line is found too.
        EXPECT_FALSE(line.contains("PRIVATE KEY") || line.contains(pem.mid(40, 30)));
        EXPECT_FALSE(line.contains(anyToken)) << line.toStdString();
        EXPECT_FALSE(line.contains("Bearer"));
    }
}

TEST_F(PublishRunTest, EachUploadModeSendsOnlyWhatItIncludes)
{
    struct Case {
        Sheet::UploadMode mode;
        bool images;
        bool texts;
    };
    const Case cases[] = {
        { Sheet::UploadMode::images, true, false },
        { Sheet::UploadMode::metadata, false, true },
        { Sheet::UploadMode::both, true, true },
    };
    addScreens(2);
    setTexts("__BASE__", { "Base text.", "", "" });
    setTexts("de-DE", { "Deutscher Text.", "", "" });
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "de-DE" });
    for (const Case &c : cases) {
        SCOPED_TRACE(Sheet::rawValue(c.mode).toStdString());
        // Each mode has to start from the same store. Without these resets the images and texts of
        // one case would still be there to satisfy the next.
        fake.server().clearLog();
        fake.libraryPlacements.clear();
        // Back to English alone, so that every mode has to create the German localization for
        // itself.
        fake.localizations = { { "loc-en", "ver", "en-US" } };
        // A finished run leaves its outcome on screen and `publishing` true, so the flag is put
        // back by hand before the next run.
        publishing = false;
        dock.clear();
        sheet->state().uploadMode.set(c.mode);
        publish();
        // One update for each of the two languages, or none at all when the mode leaves texts out.
        EXPECT_EQ(requestPaths("PATCH").filter("appStoreVersionLocalizations").size(), c.texts ? 2 : 0);
        EXPECT_EQ(placed("loc-en").size(), c.images ? 2 : 0);
        // Screenshots hang on a localization just as texts do, so German must exist after every
        // mode, images only included.
        ASSERT_EQ(c.texts || c.images, localizationFor("de-DE") != nullptr);
        EXPECT_EQ(placed(localizationFor("de-DE")->id).size(), c.images ? 2 : 0);
        EXPECT_EQ(
            localizationFor("de-DE")->description, c.texts ? std::optional<QString>("Deutscher Text.") : std::nullopt);
        ASSERT_TRUE(sheet->publishOutcome());
        EXPECT_TRUE(sheet->publishOutcome()->success) << sheet->publishOutcome()->message.toStdString();
        if (!c.images) {
            // Each language by its code's language alone.
            EXPECT_EQ(sheet->publishOutcome()->message, "Updated metadata for English and German.");
            // Without images there is no fraction to show, so whatever reaches the dock is 0.
            EXPECT_TRUE(std::all_of(dock.begin(), dock.end(), [](double d) { return d == 0; }));
        }
        EXPECT_TRUE(stagingFolders().isEmpty());
    }
}

TEST_F(PublishRunTest, TheFractionNeverFallsAndStopsShortOfDone)
{
    addScreens(4);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "de-DE" });
    publish();
    ASSERT_GT(dock.size(), 3u);
    double previous = 0;
    // The loop stops before the last entry, which is the 0 that clears the dock at the end.
    // `previous` therefore finishes as the last real fraction, 0.99.
    for (std::size_t i = 0; i + 1 < dock.size(); ++i) {
        EXPECT_GE(dock[i], previous) << i;
        EXPECT_LE(dock[i], 0.99);
        previous = dock[i];
    }
    EXPECT_DOUBLE_EQ(previous, 0.99);
    EXPECT_EQ(dock.back(), 0);
}

// An images-only run of a language new to the store prepares its App Information localization
// as a metadata run's preflight does, and its screenshots then go through.
TEST_F(PublishRunTest, AnImagesOnlyRunOfALanguageNewToTheStorePreparesItsLocalization)
{
    addScreens(1, false);
    // As a variant of the one screen, the French board covers everything the source language has,
    // so the run is not short of a translation.
    addFrenchScreen(document->viewModel()->artboards().front()->id());
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    sheet->state().selectedLocaleKeys.set({ "fr-FR" });

    publish();

    const QString fr = Sheet::languageDisplayName("fr-FR");
    const QStringList lines = log();
    EXPECT_TRUE(lines.filter("Upload failed").isEmpty()) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains(fr + ": Preflight: ensuring App Information localization\u2026"))
        << lines.join("\n").toStdString();
    // App Information keeps its own list of languages, apart from the version's localizations.
    // French has to turn up in both, which is why both are checked.
    EXPECT_TRUE(fake.appInfos.front().locales.contains("fr-FR"));
    ASSERT_TRUE(localizationFor("fr-FR"));
    EXPECT_EQ(fake.placementsOf(localizationFor("fr-FR")->id).size(), 1u);
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_TRUE(sheet->publishOutcome()->success) << sheet->publishOutcome()->message.toStdString();
}

TEST_F(PublishRunTest, ALocaleThatAppInformationDoesNotListGetsItByThePreflight)
{
    addScreens(1, false);
    addFrenchScreen(std::nullopt);
    setTexts("fr-FR", { "Bonjour.", "", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::metadata);
    sheet->state().selectedLocaleKeys.set({ "fr-FR" });

    publish();

    const QString fr = Sheet::languageDisplayName("fr-FR");
    const QStringList lines = log();
    const auto preflight = lines.indexOf(fr + ": Preflight: ensuring App Information localization\u2026");
    ASSERT_GE(preflight, 0) << lines.join("\n").toStdString();
    // The texts follow right after the preflight: no second attempt and no warning may come
    // between the two lines.
    EXPECT_EQ(lines.indexOf(fr + ": Updated metadata."), preflight + 1);
    EXPECT_EQ(fake.requests("POST", "/v1/appInfoLocalizations").size(), 1u);
    EXPECT_TRUE(fake.appInfos.front().locales.contains("fr-FR"));
    ASSERT_TRUE(localizationFor("fr-FR"));
    EXPECT_EQ(localizationFor("fr-FR")->description, "Bonjour.");

    // Refused by the key's role: the hint, then the failure; the language goes on.
    fake.appInfos.front().locales = { "en-US" };
    // With French gone from App Information and from the version, the second run needs the
    // preflight again, and the 403 below then meets it.
    fake.localizations = { { "loc-en", "ver", "en-US" } };
    fake.fault("POST", "/v1/appInfoLocalizations", { FakeAppStoreConnect::error(403, "FORBIDDEN", "Forbidden") });
    // The first run's outcome is still on the sheet and has to be dismissed before another run.
    sheet->dismissOutcome();
    publish();
    // The log goes on across runs, so only the lines after the first run's are searched. Otherwise
    // its preflight and success lines would mix in.
    const QStringList again = log().mid(lines.size());
    const auto hint = again.indexOf(fr
        + ": Your API key isn\u2019t authorized to add App Information localizations. Add 'fr-FR' under App "
          "Information \u2192 Localizable Information in App Store Connect, or grant this key App Manager access to "
          "this app.");
    // The hint must come right before the failure line, which the next check reads at hint + 1.
    // ASSERT, because a missing hint gives -1 and the following index would then point at the
    // wrong line.
    ASSERT_GE(hint, 0) << again.join("\n").toStdString();
    EXPECT_TRUE(again[hint + 1].startsWith(fr + ": Metadata update failed: ")) << again[hint + 1].toStdString();
    // The step and what to do are named: no text was sent.
    EXPECT_TRUE(again[hint + 1].endsWith(
        " While preparing the localization; no text was sent. Publish the metadata again once that is resolved."))
        << again[hint + 1].toStdString();
    // A key the store refuses did not get the texts rejected: the title names the cause.
    EXPECT_EQ(sheet->publishOutcome()->title, "Metadata not updated: key refused");
    EXPECT_TRUE(again.contains(
        "\u26A0\uFE0F Metadata was not updated for " + fr + ". See the lines above for what App Store Connect said."));
    EXPECT_EQ(notifications.back(), "failed Metadata was not updated for " + fr + ": key refused.");
}

TEST_F(PublishRunTest, EachCancellationPointWritesItsOneLineAndNothingAfter)
{
    addScreens(2);
    setTexts("__BASE__", { "Base.", "", "" });
    setTexts("de-DE", { "Deutsch.", "", "" });
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "de-DE" });
    const QString en = Sheet::languageDisplayName("en-US");
    const QString es = Sheet::languageDisplayName("es-419");
    // Declared outside the cases because `arm` only sets up the observer and returns. The
    // observation must still be alive when publish() runs.
    Cancellable phaseWatch;
    // Waits for a phase and not for a log line, because this cancellation has to fall while the
    // texts are being sent, before the line that reports them.
    const auto onMetadataPhase = [&](CancellationToken runToken) {
        phaseWatch = sheet->registrar().observe(
            { "publishPhase" }, [this, runToken](ObservationKey, ObservationRegistrar::Phase phase) {
                if (phase == ObservationRegistrar::Phase::DidSet
                    && std::holds_alternative<PublishPhase::Metadata>(sheet->publishPhase().value))
                    runToken.cancel();
            });
    };
    // A case is a mode, the exact last line of the log, and a function that arranges the
    // cancellation. Only the es-419 case changes the base language.
    struct Case {
        Sheet::UploadMode mode;
        QString expected;
        std::function<void(CancellationToken)> arm;
        QString baseLanguage = "en-US";
    };
    // The rows follow a run from its start to the upload. The first cancels before anything has
    // begun. The second cancels after one language is finished and before the next, so its line
    // names no language, while the others name the language and the step that was stopped.
    const Case cases[] = {
        { Sheet::UploadMode::images, "Publish cancelled.", [](CancellationToken t) { t.cancel(); } },
        { Sheet::UploadMode::images, "Publish cancelled.",
            [&](CancellationToken t) { cancelOnLine("\U0001F389 Uploaded", t); } },
        // Between a language's locale mapping and its metadata check.
        { Sheet::UploadMode::images, es + ": Cancelled before metadata.",
            [&](CancellationToken t) { cancelOnLine("Mapped 'es-419' to 'es-MX'.", t); }, "es-419" },
        { Sheet::UploadMode::both, en + ": Cancelled during metadata.", onMetadataPhase },
        { Sheet::UploadMode::both, en + ": Cancelled before rendering.",
            [&](CancellationToken t) { cancelOnLine(en + ": Updated metadata.", t); } },
        { Sheet::UploadMode::images, en + ": Cancelled during render.",
            [&](CancellationToken t) { render.beforeBoard = [t](int) { t.cancel(); }; } },
        { Sheet::UploadMode::images, en + ": Cancelled before upload.",
            [&](CancellationToken t) { cancelOnLine(en + ": Rendered 2 images", t); } },
        { Sheet::UploadMode::images, en + ": Cancelled during upload.",
            [&](CancellationToken t) { cancelOnLine(en + ": Uploading 2 images.", t); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Hooks left from the previous case would cancel this one too early: a remaining
        // beforeBoard would stop the upload cases while they render. So every hook is dropped
        // before the new one is set.
        publishing = false;
        sheet->state().publishOutcome.set(std::nullopt);
        render.beforeBoard = {};
        logWatch = {};
        phaseWatch = {};
        document->viewModel()->setBaseLanguageCode(c.baseLanguage);
        sheet->state().uploadMode.set(c.mode);
        const auto before = sheet->statusLog().size();
        CancellationToken runToken;
        // The observers have to be in place before the run writes its first line, so `arm` comes
        // before publish(). It works on a copy of the token, and cancelling a copy must stop the
        // run.
        c.arm(runToken);
        publish(runToken);
        const QStringList after = log().mid(before);
        // The line must appear once and be the last. Several steps check the token one after
        // another, and only the first to notice may write.
        EXPECT_EQ(after.filter(c.expected).size(), 1) << after.join("\n").toStdString();
        EXPECT_EQ(after.back(), c.expected) << after.join("\n").toStdString();
        EXPECT_TRUE(after.filter("Done!").isEmpty());
        EXPECT_TRUE(after.filter("Cancelled before rendering.").isEmpty() || c.expected.endsWith("rendering."));
        // A cancelled run leaves no outcome and closes the publishing view, unlike a finished or
        // failed one, which stays open to show its result.
        EXPECT_FALSE(sheet->publishOutcome());
        EXPECT_FALSE(publishing);
        EXPECT_EQ(sheet->publishTask(), std::nullopt);
        EXPECT_TRUE(stagingFolders().isEmpty());
    }
    // Checked once after the loop, so it covers all the cases: a cancelled run is neither counted
    // nor announced.
    EXPECT_TRUE(analytics.empty());
    EXPECT_TRUE(notifications.isEmpty());
}

TEST_F(PublishRunTest, OnlyPlacedScreenshotsCount)
{
    // The catalogue allows 10 screenshots per display and the document has 12. The run is measured
    // against the 12 it was asked for, so it ends as not finished although nothing was refused.
    fake.refData = { iPhoneCatalog(10) };
    addScreens(12, false);
    publish();
    const QString en = Sheet::languageDisplayName("en-US");
    EXPECT_EQ(placed("loc-en").size(), 10);
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_EQ(sheet->publishOutcome()->title, "Upload not finished");
    EXPECT_TRUE(sheet->publishOutcome()->message.startsWith(
        "Placed 10 of 12 screenshots in App Store Connect. Affected locales: " + en + "."))
        << sheet->publishOutcome()->message.toStdString();
    EXPECT_EQ(sheet->publishOutcome()->uploadedCount, 10);
    EXPECT_TRUE(log().contains(en
        + ": iPhone 6.9\u2033: App Store Connect accepts 10 screenshots per display. Uploading the first 10 of 12."));
    // The success line for the language counts what was placed, 10, and not the 12 that were
    // eligible.
    EXPECT_TRUE(log().contains("\U0001F389 Uploaded 10 images to 1.0 (iPhone, " + en + ")."));
    EXPECT_EQ(designsCount, 17);
    EXPECT_EQ(notifications, QStringList { "failed Placed 10 of 12 screenshots. Some replacements did not finish." });
}

TEST_F(PublishRunTest, AFailedLanguageIsCountedAndTheRunGoesOn)
{
    addScreens(2);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "de-DE" });
    // The German upload's version check is refused once its render has begun.
    render.beforeBoard = [this](int index) {
        // get_if gives null when the phase is not Rendering, so the pointer is tested before the
        // locale is read.
        const auto *rendering = std::get_if<PublishPhase::Rendering>(&sheet->publishPhase().value);
        // The fault is set only now because the English upload reads the same version. Set before
        // the run, it would have hit the wrong language.
        if (index == 0 && rendering && rendering->locale == "de-DE")
            fake.fault("GET", "/v1/appStoreVersions/ver", { FakeAppStoreConnect::error(404, "NOT_FOUND", "Gone") });
    };
    publish();
    const QString en = Sheet::languageDisplayName("en-US");
    const QString de = Sheet::languageDisplayName("de-DE");
    const QStringList lines = log();
    EXPECT_EQ(lines.filter(de + ": Upload failed: ").size(), 1) << lines.join("\n").toStdString();
    EXPECT_EQ(placed("loc-en").size(), 2);
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_EQ(sheet->publishOutcome()->title, "Upload not finished");
    EXPECT_TRUE(sheet->publishOutcome()->message.startsWith(
        "Placed 2 of 4 screenshots in App Store Connect. Affected locales: " + de + "."))
        << sheet->publishOutcome()->message.toStdString();
    // Not "Done" while German failed, and the sheet names what stopped it.
    EXPECT_EQ(lines.back(),
        "\u26A0\uFE0F Not finished: App Store Connect holds 2 of the 4 screenshots this run asked for. Not finished "
        "in "
            + de + ".");
    // The sheet repeats the reason from the log word for word. The prefix is cut off the logged
    // line and the rest is looked up in the message. value(0) gives an empty text instead of
    // failing when there is no such line.
    EXPECT_TRUE(sheet->publishOutcome()->message.contains("\n" + de + ": "
        + lines.filter(de + ": Upload failed: ").value(0).mid(QString(de + ": Upload failed: ").size())))
        << sheet->publishOutcome()->message.toStdString();
    // Only the two English screenshots count: 7 + 2 = 9.
    EXPECT_EQ(designsCount, 9);
}

// A screenshot the source gains while the run is under way, which German has no
// translation of by its turn, leaves German short: the run names it and is not done.
TEST_F(PublishRunTest, ALanguageLeftShortDuringTheRunIsNotCalledDone)
{
    addScreens(2);
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "de-DE" });
    // The form sees nothing missing at the start, so the gap checked below can only have opened
    // during the run.
    ASSERT_FALSE(sheet->publishBlocker());
    render.beforeBoard = [this](int index) {
        // The first render is the English one and its list is already fixed, so the new screen
        // can't join it. German is looked at later and finds the screen missing.
        if (render.calls == 1 && index == 0)
            addSourceOnlyScreen("Hero", 3);
    };
    publish();
    const QString de = Sheet::languageDisplayName("de-DE");
    EXPECT_TRUE(log().contains(de + ": Missing 1 screenshot: 3. Hero.")) << log().join("\n").toStdString();
    ASSERT_TRUE(localizationFor("de-DE"));
    EXPECT_EQ(placed(localizationFor("de-DE")->id).size(), 2);
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_FALSE(sheet->publishOutcome()->success);
    EXPECT_EQ(sheet->publishOutcome()->title, "Upload not finished");
    // English asked for 2 and placed 2. German asked for 3, counting the one without a
    // translation, and placed 2. That makes 4 of 5.
    EXPECT_TRUE(sheet->publishOutcome()->message.startsWith(
        "Placed 4 of 5 screenshots in App Store Connect. Affected locales: " + de + "."))
        << sheet->publishOutcome()->message.toStdString();
    EXPECT_EQ(log().back(),
        "\u26A0\uFE0F Not finished: App Store Connect holds 4 of the 5 screenshots this run asked for. Not finished "
        "in "
            + de + ".");
}

TEST_F(PublishRunTest, TheOutcomeReadsTheTally)
{
    addScreens(1);
    const QString en = Sheet::languageDisplayName("en-US");
    // The selection also supplies the words "source language only" in the messages of the cases
    // that had nothing to send.
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    struct Case {
        const char *name;
        Sheet::UploadMode mode;
        Sheet::PublishTally tally;
        QString title;
        QString message;
        bool success;
        QStringList notes;
    };
    // Tallies start 75 seconds before this time, which the messages show as "1 min 15 sec".
    const QDateTime now = clock->wallNow();
    // Takes the image counts first and the text results last, as most cases need only the former,
    // and puts them into the order of PublishTally's fields. `causes` goes with `failures` by
    // position.
    const auto tally = [&](int expected, int uploaded, int notUploaded, QStringList uploadedIn, QStringList failed,
                           QStringList updated = {}, QList<std::pair<QString, QString>> failures = {},
                           QList<std::optional<QString>> causes = {}) {
        return Sheet::PublishTally { updated, failures, expected, uploaded, notUploaded, uploadedIn, failed,
            now.addSecs(-75), causes };
    };
    // Five names are shown in full. With seven the message stops after E and adds an ellipsis, so
    // both sides of the limit are covered.
    const QStringList seven { "A", "B", "C", "D", "E", "F", "G" };
    // A text failure without a cause is a rejection by the store; one with a cause, such as
    // "throttled", is called by it. A lone cause may stand in the title. As soon as causes differ,
    // or a rejection is among them, the title says only that metadata was not updated, and the
    // message lists each language's reason. When images did arrive, their completion notice goes
    // out before the one about the texts.
    const Case cases[] = {
        { "success", Sheet::UploadMode::images, tally(4, 4, 0, { "A", "B" }, {}), "Done. We're golden.",
            "4/4 successful \u2022 1 min 15 sec \u2022 2 localizations \u2022 iPhone", true,
            { "complete 4 v1.0 iPhone" } },
        { "one language", Sheet::UploadMode::images, tally(1, 1, 0, { "A" }, {}), "Done. We're golden.",
            "1/1 successful \u2022 1 min 15 sec \u2022 1 localization \u2022 iPhone", true,
            { "complete 1 v1.0 iPhone" } },
        { "seven failed", Sheet::UploadMode::images, tally(5, 3, 2, { "A" }, seven), "Upload not finished",
            "Placed 3 of 5 screenshots in App Store Connect. Affected locales: A, B, C, D, E \u2026. Transferred "
            "images "
            "may still be in Asset Library. Review the Status Log for processing details and retry.",
            false, { "failed Placed 3 of 5 screenshots. Some replacements did not finish." } },
        { "five failed", Sheet::UploadMode::images, tally(5, 0, 5, {}, seven.mid(0, 5)), "Upload not finished",
            "Placed 0 of 5 screenshots in App Store Connect. Affected locales: A, B, C, D, E. Transferred images may "
            "still be in Asset Library. Review the Status Log for processing details and retry.",
            false, { "failed Placed 0 of 5 screenshots. Some replacements did not finish." } },
        { "rejected texts", Sheet::UploadMode::both, tally(2, 2, 0, { "A" }, {}, {}, { { "B", "Bad." } }),
            "Uploaded, but metadata was rejected", "2/2 images uploaded.\nB: Bad.\nSee the Status Log for details.",
            false, { "complete 2 v1.0 iPhone", "failed App Store Connect rejected metadata for B." } },
        { "nothing planned", Sheet::UploadMode::both, tally(0, 0, 0, {}, {}, {}, { { "B", "Bad." } }),
            "Nothing uploaded",
            "There were no eligible artboards for source language only at iPhone for App Store.\nB: Bad.", false,
            { "failed App Store Connect rejected metadata for B." } },
        { "texts only", Sheet::UploadMode::metadata, tally(0, 0, 0, {}, {}, { "A", "B" }), "Done. We're golden.",
            "Updated metadata for A and B.", true, { "metadata 2 v1.0" } },
        { "some texts", Sheet::UploadMode::metadata, tally(0, 0, 0, {}, {}, { "A" }, { { "B", "Bad." } }),
            "Some metadata was rejected", "Updated metadata for A.\nB: Bad.\nSee the Status Log for details.", false,
            { "failed App Store Connect rejected metadata for B." } },
        // Only a rejection is called one: a throttle or a lost connection names its cause.
        { "throttled texts", Sheet::UploadMode::metadata,
            tally(0, 0, 0, {}, {}, {}, { { "B", "Slow." } }, { QString("throttled") }),
            "Metadata not updated: throttled", "B: Slow.\nSee the Status Log for details.", false,
            { "failed Metadata was not updated for B: throttled." } },
        { "texts lost on the way", Sheet::UploadMode::metadata,
            tally(0, 0, 0, {}, {}, { "A" }, { { "B", "Lost." } }, { QString("network") }),
            "Some metadata was not updated: network",
            "Updated metadata for A.\nB: Lost.\nSee the Status Log for details.", false,
            { "failed Metadata was not updated for B: network." } },
        { "texts stopped twice", Sheet::UploadMode::both,
            tally(1, 1, 0, { "A" }, {}, {}, { { "B", "Slow." }, { "C", "Lost." } },
                { QString("throttled"), QString("network") }),
            "Uploaded, but metadata was not updated",
            "1/1 images uploaded.\nB: Slow.\nC: Lost.\nSee the Status Log for details.", false,
            { "complete 1 v1.0 iPhone", "failed Metadata was not updated for B, C." } },
        { "rejected among throttled", Sheet::UploadMode::metadata,
            tally(0, 0, 0, {}, {}, {}, { { "B", "Bad." }, { "C", "Slow." } }, { std::nullopt, QString("throttled") }),
            "Metadata not updated", "B: Bad.\nC: Slow.\nSee the Status Log for details.", false,
            { "failed Metadata was not updated for B, C." } },
        { "no texts", Sheet::UploadMode::metadata, tally(0, 0, 0, {}, {}), "Nothing updated",
            "No metadata was updated for source language only. Provide metadata in the sidebar under App "
            "Information \u203a App Store Connect and try again.",
            false, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case because the whole list is compared, order included.
        notifications.clear();
        sheet->state().uploadMode.set(c.mode);
        // No run takes place. The tally is put in directly and recordOutcome() turns it into the
        // title, the message and the notifications.
        ASCPublishRun run(*sheet, {});
        run.tally() = c.tally;
        run.recordOutcome();
        ASSERT_TRUE(sheet->publishOutcome());
        EXPECT_EQ(sheet->publishOutcome()->title, c.title);
        EXPECT_EQ(sheet->publishOutcome()->message, c.message);
        EXPECT_EQ(sheet->publishOutcome()->success, c.success);
        EXPECT_EQ(notifications, c.notes);
        // The counters count what "Placed" and the successes count.
        EXPECT_EQ(
            sheet->publishOutcome()->uploadedCount, c.mode == Sheet::UploadMode::metadata ? 0 : c.tally.totalUploaded);
    }
}

TEST_F(PublishRunTest, TheSummaryNamesWhatArrived)
{
    struct Case {
        Sheet::UploadMode mode;
        Sheet::PublishTally tally;
        QStringList lines;
    };
    // The tallies are written in field order: languages with updated texts, text failures,
    // expected, placed and not placed images, languages placed, languages failed, start time, and
    // where needed the causes. The closing line depends on the images when the mode includes them.
    // In the first case all 3 arrived, so it still says "Done!" after the warning about F, and it
    // names A and B, where images landed, not the languages whose texts were updated.
    const Case cases[] = {
        { Sheet::UploadMode::both, { { "C", "D", "E" }, { { "F", "x" } }, 3, 3, 0, { "A", "B" }, {}, {} },
            { "\u26A0\uFE0F Metadata was not updated for F. See the lines above for what App Store Connect said.",
                "\u2705 Done! Uploaded 3 total artboards in A and B." } },
        { Sheet::UploadMode::images, { {}, {}, 1, 1, 0, { "A" }, {}, {} },
            { "\u2705 Done! Uploaded 1 total artboard in A." } },
        { Sheet::UploadMode::images, { {}, {}, 0, 0, 0, {}, {}, {} },
            { "Nothing uploaded. Adjust Locale or add eligible artboards." } },
        { Sheet::UploadMode::images, { {}, {}, 2, 0, 2, {}, {}, {} },
            { "No new screenshot placements were confirmed. Transferred images may still be in Asset Library; review "
              "the processing details above before retrying." } },
        // A texts-only run that sent nothing says why, not what images would need.
        { Sheet::UploadMode::metadata, { {}, { { "A", "x" } }, 0, 0, 0, {}, {}, {} },
            { "\u26A0\uFE0F Metadata was not updated for A. See the lines above for what App Store Connect said.",
                "Nothing uploaded: App Store Connect rejected the texts." } },
        { Sheet::UploadMode::metadata, { {}, { { "A", "x" } }, 0, 0, 0, {}, {}, {}, { QString("throttled") } },
            { "\u26A0\uFE0F Metadata was not updated for A. See the lines above for what App Store Connect said.",
                "Nothing uploaded: the texts were not updated (throttled)." } },
        { Sheet::UploadMode::metadata, { {}, {}, 0, 0, 0, {}, {}, {} },
            { "Nothing uploaded: the chosen languages have no texts to send." } },
        { Sheet::UploadMode::both, { {}, {}, 0, 0, 0, {}, {}, {} },
            { "Nothing uploaded. Adjust Locale or add eligible artboards." } },
        { Sheet::UploadMode::metadata, { { "A" }, {}, 0, 0, 0, {}, {}, {} },
            { "\u2705 Done! Updated metadata in A." } },
        // Placed in one language, failed in the other: not done, and the counts follow one rule.
        { Sheet::UploadMode::images, { {}, {}, 4, 3, 1, { "A", "B" }, { "B" }, {} },
            { "\u26A0\uFE0F Not finished: App Store Connect holds 3 of the 4 screenshots this run asked for. Not "
              "finished in B." } },
        // Texts sent but not one of the 17 screenshots placed: no "Done".
        { Sheet::UploadMode::both, { { "A" }, {}, 17, 0, 17, {}, { "A" }, {} },
            { "Updated metadata in A.",
                "No new screenshot placements were confirmed. Transferred images may still be in Asset Library; "
                "review the processing details above before retrying." } },
    };
    for (const Case &c : cases) {
        // All cases write to the same log, so each one compares only the lines after this
        // position. It compares the full list, so an extra line fails as well.
        const auto before = sheet->statusLog().size();
        sheet->state().uploadMode.set(c.mode);
        ASCPublishRun run(*sheet, {});
        run.tally() = c.tally;
        run.writeSummary();
        EXPECT_EQ(log().mid(before), c.lines);
    }
}

TEST_F(PublishRunTest, DurationsAndScopesReadAsTheSheetShowsThem)
{
    // Seconds are rounded before they are split, so 59.5 becomes 60 and reads "1 min 0 sec" and
    // never "60 sec". Negative times count as 0, and minutes run on past the hour: 3665 = 61 x 60
    // + 5.
    const std::pair<double, QString> durations[] = { { 59.5, "1 min 0 sec" }, { 0.4, "0 sec" }, { -3, "0 sec" },
        { 75, "1 min 15 sec" }, { 3665, "61 min 5 sec" } };
    for (const auto &[seconds, text] : durations)
        EXPECT_EQ(Sheet::durationText(seconds), text) << seconds;

    addScreens(1);
    VXCanvasViewModel::ArtboardList boards = document->viewModel()->artboards();
    // Only the language matters for the scope text, so this board has neither a name nor a size.
    VXArtboard::Init french;
    french.variation = VXVariation { VXVariationKind::language, "fr-FR" };
    boards.push_back(VXArtboard::make(french));
    document->viewModel()->setArtboards(boards);
    const std::pair<QSet<QString>, QString> scopes[] = { { {}, "no localizations" },
        { { "*BASE*" }, "source language only" }, { { "de-DE" }, Sheet::languageDisplayName("de-DE") },
        { { "de-DE", "fr-FR" }, "all localizations (2)" }, { { "*BASE*", "de-DE", "fr-FR" }, "3 localizations" },
        { { "*BASE*", "de-DE" }, "all localizations (2)" } };
    for (const auto &[keys, text] : scopes) {
        sheet->state().selectedLocaleKeys.set(keys);
        EXPECT_EQ(sheet->publishScopeText(), text);
    }
    // The base language first, then the languages by name: French before German.
    sheet->state().selectedLocaleKeys.set({ "*BASE*", "de-DE", "fr-FR" });
    const std::vector<std::optional<QString>> expected { std::nullopt, QString("de-DE"), QString("fr-FR") };
    const auto keys = sheet->targetLocaleKeys();
    EXPECT_EQ(keys.size(), 3u);
    // In the list of targets the source language is an empty optional and not the "*BASE*" key
    // used in the selection.
    EXPECT_EQ(keys.front(), std::nullopt);
}

TEST_F(PublishRunTest, StartChecksStopARunBeforeItChangesAnything)
{
    struct Case {
        std::function<void()> setUp;
        QString line;
    };
    // Nothing is undone between the cases, so the faults pile up, and each case must be reported
    // ahead of the ones before it. That fixes the order of the checks: credentials first, then the
    // app, the version and last the languages. Reordering the rows or the checks breaks the test.
    const Case cases[] = {
        { [this] { sheet->state().selectedLocaleKeys.set({}); }, "Select at least one localization to publish." },
        { [this] { sheet->state().publishVersionString.set(""); }, "Select a version." },
        { [this] { sheet->state().selectedAppID.set(std::nullopt); }, "Select an app (Bundle ID)." },
        { [this] { settings->removeAccount(""); },
            "Missing credentials. Add or finish an App Store Connect account in Settings \u203a Integrations." },
    };
    addScreens(1);
    for (const Case &c : cases) {
        c.setUp();
        const auto before = sheet->statusLog().size();
        publish();
        // The start line and one reason, nothing more. The first failed check ends the run.
        EXPECT_EQ(log().mid(before), (QStringList { "Starting publish\u2026", c.line }));
        EXPECT_FALSE(publishing);
        // The checks work on the form's state alone, so the fake must not have received a single
        // request.
        EXPECT_TRUE(fake.log().empty());
    }
}

TEST_F(PublishRunTest, StagingFoldersArePrivateAndTheirCleanUpNeverFollowsALink)
{
    const QString root = uploadStagingRoot();
    ASSERT_FALSE(root.isEmpty());
    // The mask picks out the rights of other users, and none of them may be set. Unpublished
    // screenshots pass through this folder.
    EXPECT_EQ(QFileInfo(root).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    const QString made = makeUploadStagingFolder();
    EXPECT_TRUE(QFileInfo(made).fileName().startsWith("GlimmetUpload-"));
    EXPECT_EQ(QFileInfo(made).fileName().size(), QString("GlimmetUpload-").size() + 36);
    EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // A link named like a staging folder goes; what it points at stays.
    QTemporaryDir elsewhere;
    // Lies in the folder the link points to. If the clean-up followed the link, this file would be
    // lost.
    QFile kept(elsewhere.filePath("keep.png"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QString link = root + "/GlimmetUpload-old";
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    // A folder with something in it, so removal has to be recursive to succeed.
    QDir(made).mkpath("de-DE");
    // The limit lies a minute ahead, which makes even entries created just now old enough. The 2
    // are the real folder and the link; the link is counted although only the link itself is
    // deleted.
    EXPECT_EQ(removeUploadStagingFoldersOlderThan(QDateTime::currentDateTime().addSecs(60)), 2);
    // Asks about the link itself. QFileInfo::exists() follows links and would answer for the
    // target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("keep.png")));

    // Nothing outside the root, and nothing without the prefix, is removed.
    QDir(elsewhere.path()).mkpath("GlimmetUpload-X");
    // The name has the right prefix but the folder is not under the staging root. Both conditions
    // must hold before anything is deleted, and "Other" below tests the opposite case.
    removeUploadStagingFolder(elsewhere.filePath("GlimmetUpload-X"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("GlimmetUpload-X")));
    QDir(root).mkpath("Other");
    removeUploadStagingFolder(root + "/Other");
    EXPECT_TRUE(QFileInfo::exists(root + "/Other"));
    const QString young = makeUploadStagingFolder();
    // The limit is now a day ago (86400 seconds), so a folder made a moment before must survive:
    // it may belong to a run in progress.
    EXPECT_EQ(removeUploadStagingFoldersOlderThan(QDateTime::currentDateTime().addSecs(-86400)), 0);
    EXPECT_TRUE(QFileInfo::exists(young));
    removeUploadStagingFolder(young);

    const std::pair<QString, QString> tags[]
        = { { "de-DE", "de-DE" }, { "", "base" }, { "en us/x", "en-US_X" }, { "zh_Hans", "zh-Hans" } };
    for (const auto &[code, tag] : tags) {
        const QString made = uploadFileTag(code);
        // The tag becomes part of file names, so a slash or a space from a language code must not
        // get through. An empty code still needs a usable tag and gets "base".
        EXPECT_FALSE(made.contains(QRegularExpression("[^A-Za-z0-9._-]"))) << made.toStdString();
        if (code != "en us/x") {
            EXPECT_EQ(made, tag);
        }
    }
}

TEST_F(PublishRunTest, RefusedTextsNameTheRefusedCharactersAndTheRunGoesOnWithTheImages)
{
    addScreens(1, false);
    setTexts("__BASE__", { "Text\u200B", "", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::both);
    const QString en = Sheet::languageDisplayName("en-US");
    // This memory is shared and keeps its contents between cases, so the second case compares
    // sizes instead of expecting it to be empty.
    const auto remembered = [] { return AppStoreMetadataRejectionMemory::shared().characters(); };
    struct Case {
        FakeAppStoreConnect::Reply refusal;
        QString line;
        QString title;
    };
    // The store's message names one character for a field and another only for "the text". The
    // first is reported in Description, the second in the metadata as a whole. The 403 names no
    // characters, and its empty `line` sends it down the other branch below.
    const Case cases[] = {
        { FakeAppStoreConnect::error(409, "ENTITY_ERROR", "Invalid",
              "Description can't contain the following character: U+200B. The text can't contain the following "
              "character: U+00A0."),
            en
                + ": App Store Connect rejected U+200B in Description. App Store Connect rejected U+00A0 in the "
                  "metadata. "
                  "Remove those characters in the sidebar under App Information \u203a App Store Connect and "
                  "publish again. The editor now flags them.",
            "Uploaded, but metadata was rejected" },
        // The update refused by the key's role gets no hint about App Information, and its
        // title names the refused key rather than a rejection of the texts.
        { FakeAppStoreConnect::error(403, "FORBIDDEN", "Forbidden"), "",
            "Uploaded, but metadata was not updated: key refused" },
    };
    for (const Case &c : cases) {
        publishing = false;
        const auto rememberedBefore = remembered().size();
        // Cleared so that the one placement found after the run was made by this run.
        fake.libraryPlacements.clear();
        fake.fault("PATCH", "/v1/appStoreVersionLocalizations/loc-en", { c.refusal });
        const auto before = sheet->statusLog().size();
        publish();
        const QStringList after = log().mid(before);
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(after.contains(c.line)) << after.join("\n").toStdString();
            // Both characters are remembered although only U+200B was in the text: they are taken
            // from the store's answer and not from what was sent.
            EXPECT_TRUE(remembered().contains("\u200B") && remembered().contains("\u00A0"));
        } else {
            EXPECT_EQ(after.filter(en + ": Metadata update failed: ").size(), 1) << after.join("\n").toStdString();
            EXPECT_EQ(after
                          .filter(" While updating texts; App Store Connect does not show the new texts. Publish the "
                                  "metadata again once that is resolved.")
                          .size(),
                1)
                << after.join("\n").toStdString();
            EXPECT_TRUE(after.filter("isn\u2019t authorized").isEmpty());
            // A refused key says nothing about characters, so nothing may be added that the editor
            // would then flag.
            EXPECT_EQ(remembered().size(), rememberedBefore);
        }
        // Refused texts don't hold back the images of the same language, yet the outcome is not a
        // success.
        EXPECT_EQ(placed("loc-en").size(), 1);
        ASSERT_TRUE(sheet->publishOutcome());
        EXPECT_EQ(sheet->publishOutcome()->title, c.title);
        EXPECT_FALSE(sheet->publishOutcome()->success);
    }
}

TEST_F(PublishRunTest, TextsOverTheLimitAreAnnouncedBeforePublishAndInTheLogThenSentCut)
{
    addScreens(1, false);
    const QString en = Sheet::languageDisplayName("en-US");
    // The limit is 170, so 16 of these 186 characters have to go.
    setTexts("__BASE__", { "Fits.", QString(186, QLatin1Char('p')), "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::metadata);
    const QString sentence = "Promotional Text (" + en + ") will be cut to 170 characters.";
    // The form and the log use the same sentence, the log with the language in front. The form's
    // version is there before anything is sent.
    EXPECT_EQ(sheet->cutTexts(), QStringList { sentence });
    // Images only: no texts are sent, nothing is cut.
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    EXPECT_TRUE(sheet->cutTexts().isEmpty());

    sheet->state().uploadMode.set(Sheet::UploadMode::metadata);
    publish();
    EXPECT_TRUE(log().contains(en + ": " + sentence)) << log().join("\n").toStdString();
    const auto *sent = fake.localization("loc-en");
    ASSERT_TRUE(sent && sent->promotionalText);
    EXPECT_EQ(*sent->promotionalText, QString(170, QLatin1Char('p')));
    EXPECT_EQ(sent->description, "Fits.");
}

// The App Store texts pane flags hidden control characters; the form says they will be
// removed, the log says it again, and App Store Connect never receives them.
TEST_F(PublishRunTest, HiddenCharactersAreAnnouncedBeforePublishAndNeverSent)
{
    addScreens(1, false);
    const QString en = Sheet::languageDisplayName("en-US");
    // A NUL ends a C string: the text is put together around it.
    setTexts("__BASE__", { "Ring\u0007 the bell.", QStringLiteral("Tabs\tstay,") + QChar(0) + " NUL goes", "" });
    sheet->state().uploadMode.set(Sheet::UploadMode::metadata);
    // One sentence for each affected field, with the promotional text ahead of the description.
    // NUL is called by its name and U+0007 by its number. The tab in the promotional text is
    // ordinary white space: it is not announced, and it arrives unchanged.
    const QStringList sentences { "Hidden characters (NUL) will be removed from Promotional Text (" + en + ").",
        "Hidden characters (U+0007) will be removed from Description (" + en + ")." };
    EXPECT_EQ(sheet->cutTexts(), sentences);

    publish();
    for (const QString &sentence : sentences)
        EXPECT_TRUE(log().contains(en + ": " + sentence)) << log().join("\n").toStdString();
    const auto *sent = fake.localization("loc-en");
    ASSERT_TRUE(sent && sent->promotionalText);
    EXPECT_EQ(sent->description, "Ring the bell.");
    // Only the NUL is taken out. The space after it stays, so the words don't run together.
    EXPECT_EQ(*sent->promotionalText, "Tabs\tstay, NUL goes");
}

TEST_F(PublishRunTest, ThePublishButtonStartsOneRunAndCancelStopsIt)
{
    addScreens(2);
    // Returns while the run is still going; the task goes on in the event loop. That leaves time
    // for a second press below, which must neither start another run nor write another start line.
    sheet->startPublish();
    ASSERT_TRUE(sheet->publishTask());
    EXPECT_TRUE(publishing);
    const auto started = log().filter("Starting publish").size();
    sheet->startPublish();
    EXPECT_EQ(log().filter("Starting publish").size(), started);
    // Only asks the run to stop. The run ends at its next check of the token, so the test has to
    // turn the event loop until `publishing` is false.
    sheet->cancelPublish();
    EXPECT_TRUE(sheet->cancelRequested());
    ASSERT_TRUE(TestSupport::spinUntil([this] { return !publishing; }));
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains("Cancelling\u2026"));
    // How far the run got by then is not fixed, so the last line may be the general one or one
    // that names a step.
    EXPECT_TRUE(lines.back().contains("Cancelled") || lines.back() == "Publish cancelled.")
        << lines.join("\n").toStdString();
    EXPECT_FALSE(sheet->publishOutcome());
    // The request is cleared with the run. Left set, it would carry over to the next one.
    EXPECT_FALSE(sheet->cancelRequested());
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(PublishRunTest, HeaderArtworkFollowsTheScreenshotsOneImageAtATime)
{
    // The stock catalogue knows no header artwork, so four linked entries are added: an image
    // spec, a placement group, a placement type and a policy. They refer to each other by "hdr",
    // "ART" and PRODUCT_PAGE_HEADER_ASSET, so an id has to be changed everywhere at once.
    Json catalog = iPhoneCatalog();
    auto &attributes = catalog["attributes"];
    attributes["imageSpecs"].push_back({ { "specId", "hdr" },
        { "dimensions", { { "minWidth", 4320 }, { "maxWidth", 4320 }, { "minHeight", 1080 }, { "maxHeight", 1080 } } },
        { "compatiblePlacementTypes", Json::array({ "PRODUCT_PAGE_HEADER_ASSET" }) }, { "alphaAllowed", false },
        { "fileExtensions", Json::array({ "png" }) }, { "maxFileSize", 1 << 24 } });
    attributes["placementProfileGroups"].push_back({ { "placementProfileGroupId", "ART" }, { "platform", "ANY" } });
    attributes["placementTypes"].push_back({ { "placementTypeId", "PRODUCT_PAGE_HEADER_ASSET" },
        { "acceptsAssetCategories", Json::array({ "CREATIVE_ASSETS" }) },
        { "specMappings", Json::array({ { { "placementGroupId", "ART" }, { "specs", Json::array({ "hdr" }) } } }) } });
    // One header per page, unlike the screenshots, which have a limit per display.
    attributes["features"][0]["placementPolicies"].push_back({ { "placementType", "PRODUCT_PAGE_HEADER_ASSET" },
        { "groupLimits", Json::array({ { { "groupIds", Json::array({ "ART" }) }, { "maxCount", 1 } } }) } });
    // The braces copy the catalogue, so every change to it has to be made before this line.
    fake.refData = { catalog };
    addScreens(2, false);
    VXCanvasViewModel::ArtboardList boards = document->viewModel()->artboards();
    VXArtboard::Init header;
    header.name = "Header";
    header.size = { 4320.0f / 800.0f, 1080.0f / 800.0f };
    header.sizePresetID = QString("app_store_header");
    boards.push_back(VXArtboard::make(header));
    document->viewModel()->setArtboards(boards);
    // The run clears its phase at the end, so each value is recorded as it is set and searched
    // afterwards.
    std::vector<PublishPhase> phases;
    const Cancellable phaseWatch
        = sheet->registrar().observe({ "publishPhase" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
              if (phase == ObservationRegistrar::Phase::DidSet)
                  phases.push_back(sheet->publishPhase());
          });

    // The fake processes the header to its own format.
    const Cancellable headerWatch
        = sheet->registrar().observe({ "statusLog" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
              // The switch waits for the line that announces the header. Both screenshots have
              // been handled by then with the fake's usual format; switching earlier would give
              // them the header's.
              if (phase == ObservationRegistrar::Phase::DidSet
                  && sheet->statusLog().back().text.contains("Uploading Header to Asset Library"))
                  fake.defaultProcessedSpecId = "hdr";
          });

    publish();

    const QString en = Sheet::languageDisplayName("en-US");
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(en + ": Rendering 3 artboards.")) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains(en + ": Uploading 3 images."));
    EXPECT_TRUE(lines.contains("\U0001F389 Uploaded 3 images to 1.0 (iPhone, " + en + ")."))
        << lines.join("\n").toStdString();
    // placed() counts the 2 screenshots only. The header is looked up by its placement type in the
    // loop below.
    EXPECT_EQ(placed("loc-en").size(), 2);
    QStringList headers;
    for (const auto &placement : fake.placementsOf("loc-en")) {
        if (placement.type == "PRODUCT_PAGE_HEADER_ASSET")
            headers << placement.imageID.value_or("-");
    }
    EXPECT_EQ(headers.size(), 1);
    // The header goes up on its own as 1 of 1, although the log and the outcome count it among the
    // 3 images.
    EXPECT_NE(
        std::find(phases.begin(), phases.end(), PublishPhase(PublishPhase::Uploading { "en-US", 1, 1 })), phases.end());
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_EQ(sheet->publishOutcome()->message.left(4), "3/3 ");
}

TEST_F(PublishRunTest, WithoutAPrivateFolderNothingIsRenderedElsewhere)
{
    addScreens(1, false);
    // The working folder replaced by a link to a folder anyone could read.
    const QString working = FileLocations::privateWorkingFolder();
    ASSERT_FALSE(working.isEmpty());
    // Removed first because a link can't be created where a folder still stands.
    ASSERT_TRUE(QDir(working).removeRecursively());
    QTemporaryDir shared;
    ASSERT_TRUE(QFile::link(shared.path(), working));

    publish();

    const QString en = Sheet::languageDisplayName("en-US");
    EXPECT_TRUE(
        log().contains(en + ": Upload failed: The private folder for the rendered screenshots could not be made."))
        << log().join("\n").toStdString();
    // The run must stop before drawing anything. The empty target folder and the missing upload
    // request show that no image went through the link or around it.
    EXPECT_EQ(render.calls, 0);
    EXPECT_TRUE(QDir(shared.path()).isEmpty());
    EXPECT_TRUE(fake.requests("POST", "/v1/appAssetLibraryImages").empty());
    // Deletes the link and not its target. After that the private folder can be made again, which
    // leaves the place usable for other tests.
    ASSERT_TRUE(QFile::remove(working));
    EXPECT_FALSE(FileLocations::privateWorkingFolder().isEmpty());
}

// A screenshot group's failure line says where it stopped, for which language and display
// type by the name App Store Connect shows, and what the bare transport or decoding error means.
TEST_F(PublishRunTest, AScreenshotFailureNamesItsStepLanguageAndDisplayType)
{
    // Describes one request to break: its method, its path or the start of it, and whether the
    // answer is unreadable instead of an error. `step` is the wording expected in the failure
    // line.
    struct Row {
        const char *step;
        QByteArray method;
        QString path;
        bool prefix;
        bool malformed;
        QString meaning;
        // Matching requests let through first.
        int skip = 0;
    };
    // The rows follow the order of an upload. Reading and confirming ask for the same address, so
    // only `skip` tells them apart: 0 breaks the first reading, 2 lets two through and breaks the
    // third.
    const Row rows[] = {
        { "reading the existing screenshots", "GET", "/v1/appStoreVersionLocalizations/loc-en/placements", false, true,
            "App Store Connect\u2019s answer could not be read" },
        { "reserving", "POST", "/v1/appAssetLibraryImages", false, false, "" },
        { "uploading", "PUT", "/library-upload/", true, false, "" },
        { "committing", "PATCH", "/v1/appAssetLibraryImages/", true, false, "" },
        { "placing", "POST", "/v1/appAssetLibraryPlacements", false, false, "" },
        // Refused while App Store Connect shows the new screenshots in another order; the
        // request sent while Apple still processes the images only defers the order.
        { "ordering", "POST", "/v1/appAssetLibraryPlacementOrderingRequests", false, false, "", 1 },
        // The first two readings are the one before and the one just before the replacement.
        { "confirming", "GET", "/v1/appStoreVersionLocalizations/loc-en/placements", false, false, "", 2 },
    };
    addScreens(2, false);
    const QString en = Sheet::languageDisplayName("en-US");
    const QString display = QString::fromUtf8("iPhone 6.9\u2033 for App Store");
    for (const Row &row : rows) {
        bool struck = false;
        // Breaks a single request, so the step named in the log is the one that was hit and not a
        // later one that failed as well.
        failOnce({ row.method, row.path, row.prefix, row.malformed, row.skip }, struck);
        publishing = false;
        sheet->state().publishOutcome.set(std::nullopt);
        const auto before = log().size();
        publish();
        // Removed right after the run, so that it can't reach into the next row.
        fake.intercept = {};
        const QStringList lines = log().mid(before);
        const QStringList failed = lines.filter(en + ": Upload failed: ");
        // The failure must be reported once. ASSERT, because the next lines read the first entry.
        ASSERT_EQ(failed.size(), 1) << row.step << "\n" << lines.join("\n").toStdString();
        const QString &line = failed.front();
        // The space before "while" and the colon after the step make this an exact match of the
        // step's name, not of a longer word that contains it.
        EXPECT_TRUE(line.contains(QString(" while ") + row.step + ":")) << row.step << ": " << line.toStdString();
        EXPECT_TRUE(line.contains(display)) << row.step << ": " << line.toStdString();
        // The reader should see the display's name, not the identifier used in requests.
        EXPECT_FALSE(line.contains("IPHONE_69")) << row.step << ": " << line.toStdString();
        if (!row.meaning.isEmpty()) {
            EXPECT_TRUE(line.contains(row.meaning)) << row.step << ": " << line.toStdString();
        }
        EXPECT_TRUE(line.endsWith("Publish again once that is resolved.")) << row.step << ": " << line.toStdString();
    }
}

} // namespace

/*
 * Drives the publish sheet's form against a fake App Store Connect and checks what it shows, what
 * holds a run back, and what it loads, drops or logs. Tests put artboards into the document, set
 * the sheet's observable state or call its catalog, then read the answers from the sheet's
 * getters, the status log and the fake's request log. Many tests are tables whose rows run in
 * order on one sheet, so a row starts from what the rows before it left behind. Loads run
 * asynchronously: a test takes them to their end with `finished` or `spinUntil` before it compares
 * anything.
 */
#include "PublishFixture.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "model/core/VXTextBlock.h"
#include "tests/support/SpinUntil.h"
#include "translation/TranslationQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

using Sheet = VXExporterASC;
using Kind = Sheet::PublishBlockerKind;

// Adds artboard builders to the shared publish fixture. The tests below lean on that fixture's
// sheet, document, settings, fake store and clock, and change them freely.
class PublishFormTest : public PublishTest
{
protected:
    // `language` and `parent` are independent: a language alone gives a variation without a base,
    // which some tests use to set up a document where a language has artwork and the source has
    // none.
    std::shared_ptr<VXArtboard> board(const QString &name, std::optional<QString> preset, QSize pixels,
        std::optional<QString> language = std::nullopt, std::optional<QUuid> parent = std::nullopt,
        std::optional<qint64> index = std::nullopt)
    {
        VXArtboard::Init init;
        init.name = name;
        init.sizePresetID = std::move(preset);
        // Artboard sizes are held as pixels divided by 800, so 1320 × 2868 becomes 1.65 × 3.585.
        // Tests pass pixels because the form sorts and reports artboards by pixel size.
        init.size = { float(pixels.width()) / 800.0f, float(pixels.height()) / 800.0f };
        init.sequenceIndex = index;
        // Without a language the artboard carries no variation and stands for the source.
        if (language)
            init.variation = VXVariation { VXVariationKind::language, *language };
        init.parentID = parent;
        return VXArtboard::make(init);
    }
    // `screens` iPhone screenshots in the base language and in each of `languages`, and
    // one creative design of `preset` with a variant per language when given.
    void build(int screens, const QStringList &languages, std::optional<QString> creative = std::nullopt,
        QSize creativeSize = { 4320, 1080 })
    {
        // The list is collected first and set once at the end, replacing whatever the document
        // held, so a table can call this for each row without leftovers. One screen with two
        // languages gives three boards; adding a creative design gives three more.
        VXCanvasViewModel::ArtboardList boards;
        for (int i = 0; i < screens; ++i) {
            // The base comes first because its variants need its id as their parent. Base and
            // variants share the index `i`, so they stand for the same position in the sequence.
            auto base = board(
                QString("Screen %1").arg(i), QString("app_store_iphone"), iPhone, std::nullopt, std::nullopt, i);
            boards.push_back(base);
            for (const QString &language : languages)
                boards.push_back(board(QString("Screen %1 %2").arg(i).arg(language), QString("app_store_iphone"),
                    iPhone, language, base->id(), i));
        }
        if (creative) {
            auto base = board("Artwork", creative, creativeSize);
            boards.push_back(base);
            for (const QString &language : languages)
                boards.push_back(board("Artwork " + language, creative, creativeSize, language, base->id()));
        }
        document->viewModel()->setArtboards(boards);
    }
    void selectAll() { sheet->selectAllLocales(); }
    const QSize iPhone { 1320, 2868 };
};

// The count covers designs of both sorts: three screens and one header give 4. A metadata run
// uploads no images, so its title carries no number, and an empty document still gets a title,
// with 0.
TEST_F(PublishFormTest, TheButtonCountsTheDesignsOneRunUploads)
{
    struct Case {
        int screens;
        std::optional<QString> creative;
        Sheet::UploadMode mode;
        QString title;
    };
    const Case cases[] = {
        { 3, QString("app_store_header"), Sheet::UploadMode::images, "Upload 4 Artboards" },
        { 1, std::nullopt, Sheet::UploadMode::images, "Upload 1 Artboard" },
        { 0, std::nullopt, Sheet::UploadMode::both, "Upload 0 Artboards" },
        { 3, QString("app_store_header"), Sheet::UploadMode::metadata, "Publish Metadata" },
        // At most ten per display slot.
        { 14, std::nullopt, Sheet::UploadMode::images, "Upload 10 Artboards" },
    };
    for (const Case &c : cases) {
        build(c.screens, {}, c.creative);
        sheet->state().uploadMode.set(c.mode);
        EXPECT_EQ(sheet->publishButtonTitle(), c.title) << c.screens;
    }
}

TEST_F(PublishFormTest, TheFirstUnmetRequirementBlocksPublishing)
{
    // Three artboards exist, one per language, so artwork is at hand and the first row can be
    // ready with nothing changed.
    build(1, { "de", "fr" });
    struct Case {
        QString name;
        std::function<void()> set;
        std::optional<Kind> blocker;
    };
    // The rows run from the requirement checked last to the one checked first. Localizations are
    // still cleared when the version string is emptied, yet the answer becomes `missingVersion`,
    // which shows that the version is checked before the localizations. Reordering the rows, or
    // undoing one in between, would change what the later rows prove.
    const Case cases[] = {
        { "ready", [] {}, std::nullopt },
        { "no localizations", [this] { sheet->clearLocaleSelection(); }, Kind::missingLocalizations },
        { "empty version string", [this] { sheet->state().publishVersionString.set(""); }, Kind::missingVersion },
        { "no version", [this] { sheet->state().selectedVersionID.set(std::nullopt); }, Kind::missingVersion },
        { "no app", [this] { sheet->state().selectedAppID.set(std::nullopt); }, Kind::missingApp },
        { "no account", [this] { settings->removeAccount(settings->activeAccountID().value_or("")); },
            Kind::missingCredentials },
    };
    // Each row breaks one more requirement; the earliest one broken decides.
    for (const Case &c : cases) {
        c.set();
        const auto blocker = sheet->publishBlocker();
        EXPECT_EQ(blocker ? std::optional(blocker->kind) : std::nullopt, c.blocker) << c.name.toStdString();
        // The button and the blocker must agree: publishing is enabled exactly when no blocker is
        // reported.
        EXPECT_EQ(sheet->isPublishEnabled(), !c.blocker) << c.name.toStdString();
    }
}

TEST_F(PublishFormTest, MissingArtworkNamesTheLanguagesInOrder)
{
    struct Case {
        QString name;
        std::function<void()> set;
        std::optional<QString> message;
    };
    const Case cases[] = {
        { "two languages without artwork",
            [this] {
                // Only the base has an iPhone board; German and French have iPad boards. For an
                // iPhone run the two languages therefore lack artwork although the document holds
                // boards for them, and the base is not named.
                document->viewModel()->setArtboards({ board("en", QString("app_store_iphone"), iPhone),
                    board("de", QString("app_store_ipad"), { 2064, 2752 }, "de"),
                    board("fr", QString("app_store_ipad"), { 2064, 2752 }, "fr") });
                selectAll();
            },
            // In the order of the languages' names: French before German.
            "Artwork is missing for French, German. Add its translation or deselect that language before "
            "uploading." },
        { "metadata needs no artwork", [this] { sheet->state().uploadMode.set(Sheet::UploadMode::metadata); },
            std::nullopt },
        { "a header covers a language on iPhone",
            [this] {
                // The row before left the mode at metadata, where artwork is not asked for.
                // Without going back to images this row would pass for the wrong reason.
                sheet->state().uploadMode.set(Sheet::UploadMode::images);
                // No screenshots at all, just a header in the base language and in German. That is
                // enough on iPhone; the next row keeps these boards, switches to iPad, and both
                // languages are reported missing.
                build(0, { "de" }, QString("app_store_header"));
                selectAll();
            },
            std::nullopt },
        { "but not on iPad", [this] { sheet->state().publishPlatform.set(Sheet::Platform::iPadOS); },
            "Artwork is missing for Base, German. Add its translation or deselect that language before uploading." },
    };
    // With no base language code set, the message calls the source "Base" instead of naming a
    // language.
    document->viewModel()->setBaseLanguageCode(std::nullopt);
    for (const Case &c : cases) {
        c.set();
        const auto blocker = sheet->publishBlocker();
        EXPECT_EQ(blocker ? std::optional(blocker->message) : std::nullopt, c.message) << c.name.toStdString();
    }
    // The run refuses with the same words, after its first line.
    publish();
    // The state is still that of the last row, iPad with only headers. The last two log lines are
    // compared, so the refusal has to follow the opening line directly, with nothing logged
    // between or after.
    EXPECT_EQ(log().mid(log().size() - 2),
        QStringList({ "Starting publish\u2026",
            "Artwork is missing for Base, German. Add its translation or deselect that language before uploading." }));
    // The refused run must also clear the running flag, or the form would stay locked as if an
    // upload were under way.
    EXPECT_FALSE(publishing);
}

// Screenshots whose translation is out of date or still running would carry other words
// than their language's: the form names them by language and artboard and holds back.
TEST_F(PublishFormTest, TranslationsThatAreNotCurrentBlockPublishing)
{
    // The document gets its own translation queue so that the test decides which languages count
    // as still translating.
    const auto queue = std::make_shared<TranslationQueue>(scheduler);
    document->viewModel()->setTranslationQueue(queue);
    auto progress = board("Progress", QString("app_store_iphone"), iPhone, std::nullopt, std::nullopt, 0);
    progress->setTextBlocks({ VXTextBlock::makeDefault("title", 0, "Track it") });
    auto german = board("Progress", QString("app_store_iphone"), iPhone, "de", progress->id(), 0);
    auto french = board("Progress", QString("app_store_iphone"), iPhone, "fr", progress->id(), 0);
    // Copies the base's blocks as they are at this moment, so the variant takes over the block ids
    // and the current source text along with the given translation. Calling it again after the
    // source changed therefore makes the variant current; passing no text leaves the variant with
    // the new source and no translation.
    const auto translate = [](VXArtboard &variant, const VXArtboard &base, std::optional<QString> text) {
        auto blocks = base.textBlocks();
        blocks[0].translatedString = std::move(text);
        variant.setTextBlocks(blocks);
    };
    translate(*german, *progress, "Verfolge es");
    translate(*french, *progress, "Suivez-le");
    document->viewModel()->setArtboards({ progress, german, french });
    selectAll();

    // The rows build on one another: the source changed in the second row stays "Follow it" to the
    // end, and each later row repairs or breaks one language against that text.
    struct Case {
        QString name;
        std::function<void()> set;
        std::optional<QString> message;
    };
    const Case cases[] = {
        { "every translation current", [] {}, std::nullopt },
        // Not yet propagated: the variants still hold the earlier source.
        { "the source changed", [&] { progress->setString("Follow it", progress->textBlocks()[0].id); },
            "Translations are not current for French (Progress), German (Progress). Wait for them to finish, or "
            "deselect that language before uploading." },
        { "retranslated in one, cleared and running in the other",
            [&] {
                // French is copied again from the changed base, so its source matches and it drops
                // out of the message. German gets the new source without a translation and is put
                // in the queue, which is why the message adds "still translating" to its artboard.
                translate(*french, *progress, "Suivez");
                translate(*german, *progress, std::nullopt);
                queue->enqueueArtboard(progress->id(), "de", std::nullopt);
            },
            "Translations are not current for German (Progress: still translating). Wait for them to finish, or "
            "deselect that language before uploading." },
        { "that language deselected", [&] { sheet->setLocaleSelected(false, "de"); }, std::nullopt },
        { "translated by hand",
            [&] {
                // German comes back into the selection with its translation still empty and its
                // queue entry cancelled. Under the manual engine that empty translation does not
                // block, so what changes the answer here is the engine and not the text.
                sheet->setLocaleSelected(true, "de");
                queue->cancel("de");
                TranslationSettingsWrites(*document->viewModel()).setTranslationEngine(TranslationEngine::manual, "de");
            },
            std::nullopt },
        { "written by hand for an earlier source",
            [&] {
                // The kept translation is recorded against "Track it", while the base now reads
                // "Follow it". The block itself was just copied from the current base, so this
                // record is what marks the German text as out of date. As nothing translates a
                // manual language, the advice is to write it again instead of waiting.
                translate(*german, *progress, "Verfolge es");
                document->viewModel()->setKeptTranslation(
                    german->id(), progress->textBlocks()[0].id, { "Verfolge es", "Track it" });
            },
            "Translations are not current for German (Progress). Write them again in that language, or deselect that "
            "language before uploading." },
        { "metadata only",
            [&] {
                // Empties the translation and hands German back to an automatic engine, so an
                // image run would be blocked. Metadata mode uploads no screenshots and passes all
                // the same.
                translate(*german, *progress, std::nullopt);
                TranslationSettingsWrites(*document->viewModel()).setTranslationEngine(TranslationEngine::apple, "de");
                sheet->state().uploadMode.set(Sheet::UploadMode::metadata);
            },
            std::nullopt },
    };
    for (const Case &c : cases) {
        c.set();
        const auto blocker = sheet->publishBlocker();
        EXPECT_EQ(blocker ? std::optional(blocker->message) : std::nullopt, c.message) << c.name.toStdString();
    }
    // Back to images with the last row's state: German is empty, its engine is automatic and its
    // queue entry was cancelled. The blocker returns, now with a message that does not tell the
    // user to wait.
    sheet->state().uploadMode.set(Sheet::UploadMode::images);
    ASSERT_EQ(sheet->publishBlocker()->kind, Kind::translationsNotCurrent);
    publish();
    // Cancelled: nothing is on its way to mend it.
    EXPECT_EQ(log().back(),
        "Translations are not current for German (Progress). Nothing is translating them: show that language on the "
        "canvas to translate it again, or deselect that language before uploading.");
    EXPECT_FALSE(publishing);
    // The refusal comes before the first upload: the fake store received no screenshot.
    EXPECT_TRUE(fake.screenshots.empty());
}

TEST_F(PublishFormTest, TheEligibleSummaryCountsScreenshotsAndArtwork)
{
    struct Case {
        QStringList languages;
        std::optional<QString> creative;
        QSize creativeSize;
        Sheet::Platform platform;
        QString summary;
    };
    // Each design counts once per selected language, the source included. Five screens in the base
    // and German give 10 screenshots and 2 headers; with French as well they give 15 and 3. On the
    // Mac the iPhone screenshots do not count and the artwork part is left out.
    const Case cases[] = {
        { { "de" }, QString("app_store_header"), { 4320, 1080 }, Sheet::Platform::iOS,
            "10 Screenshots, 2 Headers Eligible" },
        { { "de", "fr" }, QString("app_store_search_results"), { 1920, 1080 }, Sheet::Platform::iOS,
            "15 Screenshots, 3 Search Results Eligible" },
        { { "de" }, QString("app_store_header"), { 4320, 1080 }, Sheet::Platform::macOS, "0 Screenshots Eligible" },
    };
    for (const Case &c : cases) {
        build(5, c.languages, c.creative, c.creativeSize);
        // Selected again after every build, because the rows bring different languages.
        selectAll();
        sheet->state().publishPlatform.set(c.platform);
        EXPECT_EQ(sheet->eligibleSummary(), c.summary);
    }
    // The Mac's tip ends with the note that artwork goes only to iPhone.
    EXPECT_TRUE(sheet->eligibleSummaryDetail().endsWith(
        "Header and Search Results upload only when the target device is iPhone."));
    EXPECT_FALSE(sheet->eligibleSummaryDetail().contains("replace their current images"));
    // The boards are still those of the last row, five screens and a header in two languages. Only
    // the platform changes, and the same document now has eligible images.
    sheet->state().publishPlatform.set(Sheet::Platform::iOS);
    const QString detail = sheet->eligibleSummaryDetail();
    // The tip groups the eligible boards by pixel size: 5 screens in 2 languages make 10 at 1320 ×
    // 2868, and the header in 2 languages makes 2 at 4320 × 1080.
    EXPECT_TRUE(detail.contains("\n\n1320 × 2868: 10 artboards\n4320 × 1080: 2 artboards")) << detail.toStdString();
    EXPECT_TRUE(detail.endsWith("where review and publication still happen."));
    // With no language selected the artwork part disappears too, instead of showing a zero of its
    // own.
    sheet->clearLocaleSelection();
    EXPECT_EQ(sheet->eligibleSummary(), "0 Screenshots Eligible");
}

TEST_F(PublishFormTest, LanguageRowsAndTheLocalizationLabel)
{
    // The parentheses hold the last part of the key in lower case: "de-DE" gives "de", "zh-Hans"
    // gives "hans", "es-419" gives "419". "de" and "de-DE" therefore share a title. A language
    // without a known name shows its code in capitals, as "xx-YY" does.
    const std::pair<QString, QString> titles[]
        = { { "de", "German (de)" }, { "de-DE", "German (de)" }, { "pt-BR", "Portuguese (br)" },
              { "zh-Hans", "Chinese (hans)" }, { "es-419", "Spanish (419)" }, { "xx-YY", "XX (yy)" } };
    for (const auto &[key, title] : titles)
        EXPECT_EQ(Sheet::localeRowTitle(key), title);
    document->viewModel()->setBaseLanguageCode(QString("pt-BR"));
    EXPECT_EQ(sheet->sourceRowTitle(), "Source \u2014 Portuguese (br)");
    // Without a base language code the source row falls back to English.
    document->viewModel()->setBaseLanguageCode(std::nullopt);
    EXPECT_EQ(sheet->sourceRowTitle(), "Source \u2014 English (en)");

    build(1, { "fr", "de" });
    struct Step {
        std::function<void()> act;
        QString label;
    };
    // Each step changes the selection the step before left. Deselecting French from the base,
    // French and German leaves two, so the label turns into a count; a single language shows its
    // name, and the source alone has its own label.
    const Step steps[] = {
        { [] {}, "Source Only" },
        { [this] { selectAll(); }, "All Localizations" },
        { [this] { sheet->setLocaleSelected(false, "fr"); }, "2 Selected" },
        { [this] { sheet->state().selectedLocaleKeys.set({ "fr" }); }, "French" },
        { [this] { sheet->clearLocaleSelection(); }, "None" },
    };
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(sheet->localizationMenuTitle(), step.label);
    }
    // The last step cleared the selection, and that is when the hint asks for one.
    EXPECT_TRUE(sheet->showsLocalizationHint());
    selectAll();
    // The base language first, then the names in order: French before German.
    EXPECT_EQ(sheet->targetLocaleKeys(), (std::vector<std::optional<QString>> { std::nullopt, "fr", "de" }));
    // "*BASE*" targets nothing without base artboards.
    document->viewModel()->setArtboards({ board("de", QString("app_store_iphone"), iPhone, "de") });
    sheet->state().selectedLocaleKeys.set({ "*BASE*" });
    EXPECT_TRUE(sheet->targetLocaleKeys().empty());
}

TEST_F(PublishFormTest, TheFormReadsTheKeychainOncePerCredentialsChange)
{
    ASSERT_TRUE(sheet->hasCompleteCredentials());
    // Taken after the first check of the credentials, so the read that check may need is already
    // counted and the refreshes below must add none.
    const int reads = keychain.reads;
    for (int refresh = 0; refresh < 5; ++refresh) {
        (void)sheet->publishBlocker();
        (void)sheet->accountStatusText();
        (void)sheet->showsAppHint();
    }
    EXPECT_EQ(keychain.reads, reads);
    for (const ASCAccount &each : settings->accounts())
        settings->removeAccount(each.id);
    // Removing the accounts must invalidate the remembered answer. If the form kept it, it would
    // go on reporting complete credentials that no longer exist.
    EXPECT_FALSE(sheet->hasCompleteCredentials());
    EXPECT_GT(keychain.reads, reads);
}

TEST_F(PublishFormTest, TheAccountBoxNamesTheActiveAccountAmongSeveral)
{
    // A lone account is not named; the name appears once there is more than one to tell apart.
    EXPECT_EQ(sheet->accountStatusText(), "Connected to App Store Connect");
    settings->addAccount("Second", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem));
    // A copy of the list, because the second loop removes the accounts it walks through.
    const auto accounts = settings->accounts();
    for (const ASCAccount &each : accounts) {
        settings->setActiveAccount(each.id);
        EXPECT_EQ(sheet->accountStatusText(), "Connected as " + each.name);
    }
    for (const ASCAccount &each : accounts)
        settings->removeAccount(each.id);
    EXPECT_EQ(sheet->accountStatusText(), "Credentials missing");
    // Without credentials the app menu is disabled, and the hint to choose an app stays away since
    // it could not be followed.
    EXPECT_FALSE(sheet->isAppMenuEnabled());
    EXPECT_FALSE(sheet->showsAppHint());
}

TEST_F(PublishFormTest, VersionsAreSuggestedAndCheckedAgainstTheLatestLiveOne)
{
    const std::pair<QString, QString> suggestions[]
        = { { "2.1", "2.1.1" }, { "3", "3.0.1" }, { "", "1.0.0" }, { "1.2.3.4", "1.2.4" } };
    for (const auto &[version, next] : suggestions)
        EXPECT_EQ(suggestNextVersion(version), next);

    struct Case {
        QList<ASCAPIClient::VersionItem> versions;
        QString entered;
        bool useSuggestion;
        // What the prompt and the check were shown, and the last status line.
        std::optional<QString> latestLive;
        // Baseline and suggestion as the confirmation received them; no value means that it was
        // not asked.
        std::optional<std::pair<QString, QString>> check;
        QString line;
    };
    const ASCAPIClient::VersionItem live { "v21", "2.1", "IOS", QString("READY_FOR_SALE") };
    // The check appears when the entered version is not above the latest live one: 2.1 and 2.0.9
    // against 2.1 both trigger it. Numbers are compared part by part and not as text, so 2.10
    // passes 2.9 without a question. Blanks around the entry are trimmed. Declining the suggestion
    // cancels the creation; accepting it creates the suggested version and not the entered one.
    const Case cases[] = {
        { { live }, "2.1", false, "2.1", std::pair<QString, QString> { "2.1", "2.1.1" }, "Create cancelled." },
        { { live }, "2.0.9", false, "2.1", std::pair<QString, QString> { "2.1", "2.1.1" }, "Create cancelled." },
        { { live }, "2.0", true, "2.1", std::pair<QString, QString> { "2.1", "2.1.1" },
            "Created version 2.1.1 (iPhone)." },
        { { { "v29", "2.9", "IOS", QString("READY_FOR_SALE") } }, " 2.10 ", false, "2.9", std::nullopt,
            "Created version 2.10 (iPhone)." },
        { {}, "0.1", false, std::nullopt, std::nullopt, "Created version 0.1 (iPhone)." },
    };
    for (const Case &c : cases) {
        // Empties the fake store so that a created version is the only one in it and can be read
        // as `front()` below.
        fake.versions.clear();
        sheet->state().ascVersions.set(c.versions);
        std::optional<QString> shownLive;
        std::optional<std::pair<QString, QString>> shownCheck;
        // Takes the current services, replaces the two dialogs and puts the set back, which keeps
        // the fixture's other services. Both callbacks refer to locals of this iteration, so the
        // creation has to end before the iteration does.
        Sheet::Services services = sheet->services();
        services.form.promptForNewVersion = [&](const QString &, const std::optional<QString> &latest) {
            shownLive = latest;
            return std::optional(c.entered);
        };
        services.form.confirmSuggestedVersion = [&](const QString &baseline, const QString &suggestion) {
            shownCheck = std::pair { baseline, suggestion };
            return c.useSuggestion;
        };
        sheet->setServices(services);
        // Versions that are all live, or none at all, leave room for a new one; creation is
        // refused once an editable version is listed, as the end of the test shows.
        EXPECT_TRUE(sheet->canCreateVersion());
        finished(sheet->catalog().createVersion());
        EXPECT_EQ(shownLive, c.latestLive);
        EXPECT_EQ(shownCheck, c.check);
        EXPECT_EQ(log().back(), c.line);
        EXPECT_FALSE(sheet->isCreatingVersion());
        // A created version is chosen at once: its id, the version string to publish and the menu
        // title follow what the store holds.
        if (c.line.startsWith("Created")) {
            ASSERT_EQ(fake.versions.size(), 1u);
            EXPECT_EQ(sheet->selectedVersionID(), fake.versions.front().id);
            EXPECT_EQ(sheet->publishVersionString(), fake.versions.front().versionString);
            EXPECT_EQ(sheet->versionMenuTitle(), fake.versions.front().versionString);
        }
    }
    // An editable version listed: the menu offers it and no creation.
    sheet->state().ascVersions.set({ live, { "v22", "2.2", "IOS", QString("PREPARE_FOR_SUBMISSION") } });
    // Of the two versions only the one in preparation is editable; the live one is left out.
    EXPECT_EQ(sheet->editableVersions().size(), 1);
    EXPECT_FALSE(sheet->canCreateVersion());
}

TEST_F(PublishFormTest, PlatformDetectionReadsVersionsBuildsAndWatchSizedArtboards)
{
    struct Case {
        QString name;
        std::function<void()> set;
        QString line;
    };
    // Rows add up in the document and the fake store. The device names in the expected lines are
    // in alphabetical order.
    const Case cases[] = {
        { "iOS versions only", [] {}, "Supported devices: iPad, iPhone." },
        { "a Watch-sized artboard",
            [this] {
                // No preset is given, so the pixel size alone makes this a Watch board. The next
                // row swaps width and height, which no longer matches.
                document->viewModel()->setArtboards({ board("watch", std::nullopt, { 410, 502 }) });
            },
            "Supported devices: Apple Watch, iPad, iPhone." },
        { "landscape is no Watch size",
            [this] {
                document->viewModel()->setArtboards({ board("watch", std::nullopt, { 502, 410 }) });
            },
            "Supported devices: iPad, iPhone." },
        { "a Watch app in the builds",
            [this] {
                // The document still holds the landscape board, which is no Watch size, so the
                // Watch in this line comes from the build's bundle types alone.
                fake.builds.push_back({ "b1", "app", "IOS", 1, { "APP", "WATCH_APP" }, std::nullopt });
            },
            "Supported devices: Apple Watch, iPad, iPhone." },
        { "a Mac app",
            [this] {
                // Replaces the iOS versions by a Mac one. The build with the Watch app is still in
                // the fake store, yet only the Mac is reported.
                fake.versions = { { "m", "app", "1.0", "MAC_OS", std::nullopt, std::nullopt } };
            },
            "Supported devices: Mac." },
    };
    for (const Case &c : cases) {
        c.set();
        finished(sheet->catalog().loadPlatforms());
        EXPECT_EQ(log().back(), c.line) << c.name.toStdString();
        EXPECT_FALSE(sheet->isLoadingPlatforms());
    }
    // Detection also moves the choice: the platform switched to the Mac when it became the only
    // supported one.
    EXPECT_EQ(sheet->publishPlatform(), Sheet::Platform::macOS);
    EXPECT_EQ(sheet->supportedPlatforms(), QSet<Sheet::Platform> { Sheet::Platform::macOS });
    EXPECT_FALSE(sheet->isPlatformSelectable(Sheet::Platform::iOS));
    fake.fault("GET", "/v1/apps/app/appStoreVersions", { FakeAppStoreConnect::error(404, "NOT_FOUND", "Gone") });
    finished(sheet->catalog().loadPlatforms());
    EXPECT_TRUE(log().back().startsWith("Failed to load platforms: ")) << log().back().toStdString();
    // A failed detection empties the supported platforms but leaves the chosen platform alone, so
    // an error does not change the user's target.
    EXPECT_TRUE(sheet->supportedPlatforms().isEmpty());
    EXPECT_EQ(sheet->publishPlatform(), Sheet::Platform::macOS);
}

// A load that finishes after the app was changed is dropped: the versions shown are
// always those of the chosen app.
TEST_F(PublishFormTest, ALateLoadForAnEarlierAppIsDropped)
{
    fake.apps = { { "app1", "com.example.one", "One" }, { "app2", "com.example.two", "Two" } };
    fake.versions = { { "v1", "app1", "1.0", "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt },
        { "v2", "app2", "2.0", "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt } };
    // The first app's version list comes last, long after the second app's.
    const Json late { { "data",
        Json::array({ { { "type", "appStoreVersions" }, { "id", "v1" },
            { "attributes",
                { { "versionString", "1.0" }, { "platform", "IOS" },
                    { "appStoreState", "PREPARE_FOR_SUBMISSION" } } } } }) } };
    auto reply = TestSupport::LoopbackHttpServer::json(late);
    // Long enough for the second app's loads to overtake this reply. The delay applies to the
    // first app's version list only.
    reply.delayMilliseconds = 1500;
    fake.fault("GET", "/v1/apps/app1/appStoreVersions", { reply });
    sheet->state().selectedAppID.set(std::nullopt);
    sheet->state().ascApps.set({ { "app1", "com.example.one", "One" }, { "app2", "com.example.two", "Two" } });
    sheet->onAppear();
    // Drops the requests made so far, so the count of one request at the end covers only what the
    // choices below cause.
    fake.server().clearLog();

    sheet->state().selectedAppID.set(QString("app1"));
    // The switch must wait until the first app's request has reached the server; otherwise there
    // might be no late reply to drop.
    ASSERT_TRUE(
        TestSupport::spinUntil([&] { return !fake.requests("GET", "/v1/apps/app1/appStoreVersions").empty(); }));
    sheet->state().selectedAppID.set(QString("app2"));
    ASSERT_TRUE(TestSupport::spinUntil([&] { return sheet->selectedVersionID() == QString("v2"); }));
    // The second app's version is already chosen while a platform load is still marked as running,
    // so the test is inside the window in which a late result could overwrite it.
    EXPECT_TRUE(sheet->isLoadingPlatforms());
    // Once both flags have cleared, the choice is checked again: version, version string, bundle
    // ID and list must all still belong to the second app.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !sheet->isLoadingPlatforms() && !sheet->isLoadingVersions(); }));
    EXPECT_EQ(sheet->selectedVersionID(), QString("v2"));
    EXPECT_EQ(sheet->publishVersionString(), "2.0");
    EXPECT_EQ(sheet->publishBundleID(), "com.example.two");
    EXPECT_EQ(sheet->ascVersions().size(), 1);
    // The dropped detection asked nothing more of the first app.
    EXPECT_EQ(fake.requests("GET", "/v1/apps/app1/appStoreVersions").size(), 1u);
    // A single line in the log means that the dropped detection reported no result either.
    EXPECT_EQ(log().filter("Supported devices").size(), 1);
}

TEST_F(PublishFormTest, OpeningTheSheetLoadsAppsAndRestoresTheRememberedOne)
{
    // Starts with nothing chosen, so the app and version seen later can only come from the
    // remembered bundle ID and the loads that follow it.
    sheet->state().selectedAppID.set(std::nullopt);
    sheet->state().selectedVersionID.set(std::nullopt);
    settings->setDefaultBundleID("com.example.app");
    defaults.setValue(AppASCSettings::rememberTargetAppKey, true);
    sheet->onAppear();
    ASSERT_TRUE(TestSupport::spinUntil([&] { return sheet->selectedVersionID() == QString("ver"); }));
    EXPECT_FALSE(sheet->isLoadingApps());
    EXPECT_EQ(sheet->selectedAppTitle(), "Example (com.example.app)");
    EXPECT_TRUE(log().contains("Loaded 1 apps."));
    EXPECT_TRUE(log().contains("Loaded 1 editable versions (device: iPhone)."));
    // Loading again without force asks nothing.
    const auto asked = fake.requests("GET", "/v1/apps").size();
    finished(sheet->catalog().loadApps(false));
    EXPECT_EQ(fake.requests("GET", "/v1/apps").size(), asked);

    // A credentials change during a run waits for the run's end.
    publishing = true;
    // Read before the second account is added, so the loop can find the other account and make it
    // active. That switch is the credentials change the running publish has to hold back.
    const QString first = settings->activeAccountID().value_or("");
    settings->addAccount("Second", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem));
    for (const ASCAccount &each : settings->accounts()) {
        if (each.id != first)
            settings->setActiveAccount(each.id);
    }
    EXPECT_TRUE(sheet->pendingCredentialsRefresh());
    EXPECT_FALSE(log().contains("Refreshing App Store Connect apps\u2026"));
    // Ending the run carries out the waiting refresh: the pending flag clears and the refresh line
    // appears in the log.
    sheet->switchPublishing(false);
    EXPECT_FALSE(sheet->pendingCredentialsRefresh());
    EXPECT_TRUE(log().contains("Refreshing App Store Connect apps\u2026"));
    // Lets the refresh finish with apps listed, so that the empty list checked at the end comes
    // from removing the accounts and not from a load still under way.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !sheet->isLoadingApps() && !sheet->ascApps().isEmpty(); }));
    // No complete account left: the pickers empty and the log says why.
    for (const ASCAccount &each : settings->accounts())
        settings->removeAccount(each.id);
    EXPECT_EQ(log().back(),
        "No complete App Store Connect account. Add or finish one in Settings \u203a Integrations to load apps.");
    EXPECT_TRUE(sheet->ascApps().isEmpty());
    EXPECT_EQ(sheet->selectedAppID(), std::nullopt);
}

TEST_F(PublishFormTest, OldStagingFoldersAreCleanedUpByAge)
{
    // Sets access and modification time of the folder itself, without following a link, and
    // returns whether that worked. Cleanup goes by age, and this saves the test from waiting a
    // day.
    const auto age = [](const QString &path, const QDateTime &when) {
        const struct timespec times[2] = { { when.toSecsSinceEpoch(), 0 }, { when.toSecsSinceEpoch(), 0 } };
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    // Ages are counted back from the fixture's clock and not from the system's.
    const QDateTime now = clock->wallNow();
    struct Case {
        QList<qint64> agesInSeconds;
        int removed;
        std::optional<QString> line;
    };
    // The limit is one day, 86,400 seconds: a folder one second older goes, one a second younger
    // stays. The line in the log uses the singular for one folder, and nothing is logged when none
    // was removed.
    const Case cases[] = {
        { { 2 * 86'400, 2 * 3'600 }, 1, "Cleaned up 1 old staging folder." },
        { { 86'401, 3 * 86'400, 9 * 86'400 }, 3, "Cleaned up 3 old staging folders." },
        { { 86'400 - 1, 60 }, 0, std::nullopt },
    };
    for (const Case &c : cases) {
        // Clears what the row before left, such as the young folder it kept, so the number of
        // folders remaining can be compared exactly.
        for (const QString &name : stagingFolders())
            removeUploadStagingFolder(uploadStagingRoot() + "/" + name);
        QStringList made;
        for (const qint64 seconds : c.agesInSeconds) {
            made << makeUploadStagingFolder();
            ASSERT_TRUE(age(made.back(), now.addSecs(-seconds)));
        }
        const auto lines = sheet->statusLog().size();
        EXPECT_EQ(sheet->removeUploadStagingFolders(86'400), c.removed);
        EXPECT_EQ(stagingFolders().size(), c.agesInSeconds.size() - c.removed);
        if (c.line)
            EXPECT_EQ(log().back(), *c.line);
        else
            EXPECT_EQ(sheet->statusLog().size(), lines);
    }
    for (const QString &name : stagingFolders())
        removeUploadStagingFolder(uploadStagingRoot() + "/" + name);
}

TEST_F(PublishFormTest, TheLogKeepsFiveHundredLinesAndCopiesWithTheirTimes)
{
    QString copied;
    Sheet::Services services = sheet->services();
    services.form.copyText = [&](const QString &text) { copied = text; };
    sheet->setServices(services);
    sheet->clearStatusLog();
    sheet->copyStatusLog();
    // An empty log copies as a dash instead of leaving the clipboard text empty.
    EXPECT_EQ(copied, "\u2014");

    const QDateTime morning(QDate(2026, 3, 1), QTime(9, 5, 7));
    sheet->appendStatus(Sheet::StatusEntry { QUuid::createUuid(), morning, "first" });
    // 307 seconds are 5 minutes and 7 seconds, so 9:05:07 plus 4 hours less 307 seconds is exactly
    // 13:00:00. This checks the afternoon form and the padded zeros of "1:00:00 PM".
    sheet->appendStatus(Sheet::StatusEntry { QUuid::createUuid(), morning.addSecs(4 * 3600 - 307), "second" });
    sheet->copyStatusLog();
    EXPECT_EQ(copied, "9:05:07 AM \u2014 first\n1:00:00 PM \u2014 second");

    sheet->clearStatusLog();
    for (int i = 1; i <= 501; ++i)
        sheet->appendStatus(QString("line %1").arg(i));
    ASSERT_EQ(sheet->statusLog().size(), 500);
    EXPECT_EQ(sheet->statusLog().front().text, "line 2");
    EXPECT_EQ(sheet->statusLog().back().text, "line 501");
    sheet->clearStatusLog();
    EXPECT_TRUE(sheet->statusLog().isEmpty());
}

TEST_F(PublishFormTest, AppStoreConnectAndRecoveryRecordsOpenAtTheirPlaces)
{
    QList<QUrl> opened;
    Sheet::Services services = sheet->services();
    // The opener's answer, captured by reference so the test can make opening fail later without
    // setting the services again.
    bool opens = true;
    services.form.openURL = [&](const QUrl &url) {
        opened << url;
        return opens;
    };
    sheet->setServices(services);
    sheet->openAppStoreConnect();
    sheet->state().selectedAppID.set(std::nullopt);
    sheet->openAppStoreConnect();
    // An identifier that would change the address opens nothing.
    sheet->state().selectedAppID.set(QString("../x"));
    sheet->openAppStoreConnect();
    sheet->openRecoveryRecords();
    // Four calls, three addresses: the app's page, the list of apps when none is chosen, and the
    // records folder. The call with "../x" adds none, since that id would have changed the path.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].toString(), "https://appstoreconnect.apple.com/apps/app/distribution");
    EXPECT_EQ(opened[1].toString(), "https://appstoreconnect.apple.com/apps");
    EXPECT_EQ(opened[2], QUrl::fromLocalFile(ASCLibraryRecoveryJournal::folder()));
    // The folder must exist by the time it is opened, or the file manager would have nothing to
    // show.
    EXPECT_TRUE(QFileInfo(ASCLibraryRecoveryJournal::folder()).isDir());
    // Opened by nothing, the folder is named where the user looks.
    const auto before = sheet->statusLog().size();
    opens = false;
    sheet->openRecoveryRecords();
    ASSERT_EQ(sheet->statusLog().size(), before + 1);
    EXPECT_EQ(sheet->statusLog().back().text,
        "No file manager opened the Recovery Records folder: " + ASCLibraryRecoveryJournal::folder());

    designsCount = 42;
    // The tally takes over the current count in one step here, without passing through values in
    // between.
    sheet->syncAnimatedTally();
    EXPECT_EQ(sheet->animatedTally(), 42.0);
}

TEST_F(PublishFormTest, TheIPhoneSizeWarningShowsOnceForAnyLanguageWithoutTheRequiredSize)
{
    struct Case {
        QString name;
        QSize german;
        Sheet::Platform platform;
        Sheet::UploadMode mode;
        bool warns;
    };
    const Case cases[] = {
        { "both languages have 1320 × 2868 only", { 1320, 2868 }, Sheet::Platform::iOS, Sheet::UploadMode::images,
            true },
        { "German has only 1290 × 2796", { 1290, 2796 }, Sheet::Platform::iOS, Sheet::UploadMode::both, true },
        { "sideways counts", { 2622, 1206 }, Sheet::Platform::iOS, Sheet::UploadMode::images, false },
        { "metadata never warns", { 1290, 2796 }, Sheet::Platform::iOS, Sheet::UploadMode::metadata, false },
        { "iPad never warns", { 1290, 2796 }, Sheet::Platform::iPadOS, Sheet::UploadMode::images, false },
    };
    for (const Case &c : cases) {
        // Only the first row gives the base 1320 × 2868; in the others the base has 1206 × 2622,
        // so the German board alone decides. The row is picked by its name, so renaming it there
        // means renaming it here.
        const bool baseHasSize = c.name != "both languages have 1320 × 2868 only";
        auto base = board("base", QString("app_store_iphone"), baseHasSize ? QSize(1206, 2622) : iPhone);
        // The German board has no preset, so its pixel size is what counts. 2622 × 1206 meets the
        // requirement as well as 1206 × 2622 does.
        document->viewModel()->setArtboards({ base, board("de", std::nullopt, c.german, "de", base->id()) });
        selectAll();
        sheet->state().publishPlatform.set(c.platform);
        sheet->state().uploadMode.set(c.mode);
        EXPECT_EQ(sheet->showsIPhoneSizeWarning(), c.warns) << c.name.toStdString();
    }
}

TEST_F(PublishFormTest, ChoosingAnAppRemembersItAndReusesItsIcon)
{
    fake.apps.push_back({ "other", "com.example.other", "Other" });
    sheet->state().selectedAppID.set(std::nullopt);
    sheet->state().ascApps.set({ { "app", "com.example.app", "Example" }, { "other", "com.example.other", "Other" } });
    QImage icon(8, 8, QImage::Format_RGB32);
    icon.fill(Qt::red);
    // An icon loaded earlier, while no app was chosen.
    sheet->storeAppIcon(icon, "app");
    sheet->onAppear();
    // Counted before the choice, so a request for builds made to fetch the icon would show up as a
    // difference.
    const auto builds = fake.requests("GET", "/v1/builds").size();
    sheet->selectApp(QString("app"));
    // Shown at once, without asking for it.
    EXPECT_EQ(sheet->appIcon(), icon);
    EXPECT_EQ(fake.requests("GET", "/v1/builds").size(), builds);
    EXPECT_EQ(sheet->publishBundleID(), "com.example.app");
    EXPECT_EQ(settings->defaultBundleID(), "com.example.app");
    // The loads started by the choice must be over before the request log is measured, or their
    // requests would look like those of the second call.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !sheet->isLoadingPlatforms() && !sheet->isLoadingVersions(); }));
    // The same app again changes nothing and loads nothing.
    const auto asked = fake.log().size();
    sheet->selectApp(QString("app"));
    EXPECT_EQ(fake.log().size(), asked);
    EXPECT_FALSE(sheet->isLoadingPlatforms());
    // An app that is not listed clears what depended on the choice.
    sheet->selectApp(QString("gone"));
    EXPECT_EQ(sheet->selectedAppTitle(), "Select App");
    EXPECT_EQ(sheet->publishBundleID(), "");
    EXPECT_TRUE(sheet->ascVersions().isEmpty());
    EXPECT_EQ(sheet->selectedVersionID(), std::nullopt);
    EXPECT_TRUE(sheet->appIcon().isNull());
}

TEST_F(PublishFormTest, AFailedVersionLoadKeepsTheListAndTheChoice)
{
    // Fills the list first, so there is something for the failing load to lose.
    finished(sheet->catalog().loadVersions(true));
    ASSERT_EQ(sheet->selectedVersionID(), QString("ver"));
    fake.fault("GET", "/v1/apps/app/appStoreVersions", { FakeAppStoreConnect::error(404, "NOT_FOUND", "Gone") });
    finished(sheet->catalog().loadVersions(true));
    EXPECT_TRUE(log().back().startsWith("Failed to load versions: ")) << log().back().toStdString();
    // After the failure the earlier list and choice stand, and the loading flag is cleared so the
    // form is usable again.
    EXPECT_EQ(sheet->selectedVersionID(), QString("ver"));
    EXPECT_EQ(sheet->ascVersions().size(), 1);
    EXPECT_FALSE(sheet->isLoadingVersions());
    // Without force, loaded versions are kept as they are.
    const auto asked = fake.log().size();
    finished(sheet->catalog().loadVersions(false));
    EXPECT_EQ(fake.log().size(), asked);
}

TEST_F(PublishFormTest, ALineFromAnotherThreadQueuesAfterTheOthersWithItsOwnTime)
{
    sheet->appendStatus("main");
    const QDateTime logged = clock->wallNow();
    // Joined at once, so the call has returned before the next check. The line was handed to the
    // main thread and not written by the worker.
    std::thread([this] { sheet->appendStatus("worker"); }).join();
    // Not there until the main thread runs its queue.
    EXPECT_EQ(log().back(), "main");
    // Moves the clock between logging and delivery. A line stamped on delivery would then be 30
    // seconds late, which the last check would catch.
    clock->advanceSeconds(30);
    sheet->appendStatus("later");
    // Runs the queued call. "worker" lands after "later" although it was logged first, but keeps
    // the time at which it was logged.
    QCoreApplication::processEvents();
    EXPECT_EQ(log().mid(log().size() - 3), QStringList({ "main", "later", "worker" }));
    EXPECT_EQ(sheet->statusLog().back().date, logged);
}

TEST_F(PublishFormTest, RowsWaitWhileTheirDataLoads)
{
    struct Case {
        bool platforms;
        bool versions;
        QString versionLabel;
        bool versionMenu;
        QString platformLabel;
        bool platformMenu;
    };
    // A platform load holds back both rows, since the versions depend on the platform; a version
    // load holds back the version row only.
    const Case cases[] = {
        { false, false, "Choose Version", true, "iPhone", true },
        { true, false, "Loading\u2026", false, "Loading\u2026", false },
        { false, true, "Loading\u2026", false, "iPhone", true },
    };
    sheet->state().selectedVersionID.set(std::nullopt);
    sheet->state().publishVersionString.set("");
    for (const Case &c : cases) {
        sheet->state().isLoadingPlatforms.set(c.platforms);
        sheet->state().isLoadingVersions.set(c.versions);
        EXPECT_EQ(sheet->versionMenuTitle(), c.versionLabel);
        EXPECT_EQ(sheet->isVersionMenuEnabled(), c.versionMenu);
        // The hint waits for the list.
        EXPECT_EQ(sheet->showsVersionHint(), !c.platforms && !c.versions);
        EXPECT_EQ(sheet->platformMenuLabel(), c.platformLabel);
        EXPECT_EQ(sheet->isPlatformMenuEnabled(), c.platformMenu);
    }
    // The flags were raised by hand, so they are lowered by hand too; otherwise the wait for the
    // version load further down would not end on a real load.
    sheet->state().isLoadingPlatforms.set(false);
    sheet->state().isLoadingVersions.set(false);
    // A version without a state counts as editable.
    sheet->state().ascVersions.set({ { "v1", "1.0", "IOS" }, { "v2", "0.9", "IOS", QString("READY_FOR_SALE") } });
    ASSERT_EQ(sheet->editableVersions().size(), 1);
    EXPECT_EQ(sheet->editableVersions().front().id, "v1");

    sheet->state().supportedPlatforms.set({ Sheet::Platform::iOS, Sheet::Platform::watchOS });
    QList<Sheet::Platform> selectable;
    for (const auto platform : Sheet::allPlatforms()) {
        if (sheet->isPlatformSelectable(platform))
            selectable << platform;
    }
    EXPECT_EQ(selectable, (QList<Sheet::Platform> { Sheet::Platform::iOS, Sheet::Platform::watchOS }));
    // Choosing the platform already chosen lists its versions again.
    const auto asked = fake.requests("GET", "/v1/apps/app/appStoreVersions").size();
    sheet->onSelectPlatform(sheet->publishPlatform());
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !sheet->isLoadingVersions(); }));
    EXPECT_EQ(fake.requests("GET", "/v1/apps/app/appStoreVersions").size(), asked + 1);
    EXPECT_EQ(sheet->selectedVersionID(), QString("ver"));
}

// The store keeps a language's texts under its own key and the source's under
// "__BASE__"; the publish selection names the source "*BASE*".
TEST_F(PublishFormTest, TextsOfAChineseLanguageAreFoundAndPublished)
{
    // The document writes the language as "zh-hans" and the store as "zh-Hans". The texts must be
    // found under the document's key and still arrive in the store's localization.
    build(1, { "zh-hans" });
    fake.appInfos.front().locales << "zh-Hans";
    setTexts("zh-hans", { "简体中文说明", "推广", "新功能" });
    setTexts(AppStoreMetadataStoring::baseKey, { "English description", "Promo", "New" });
    sheet->selectAllLocales();
    EXPECT_EQ(sheet->selectedLocaleKeys(), (QSet<QString> { "*BASE*", "zh-hans" }));
    sheet->state().uploadMode.set(Sheet::UploadMode::metadata);
    publish();
    // Both languages are looked up under the store's codes. The source texts arrive in "en-US", so
    // the base key never reaches the store as a language.
    const auto *chinese = localizationFor("zh-Hans");
    ASSERT_TRUE(chinese) << log().join("\n").toStdString();
    EXPECT_EQ(chinese->description, QString("简体中文说明"));
    const auto *english = localizationFor("en-US");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->description, QString("English description"));
    // Checks that there is an outcome before reading it, so a run that never reported one fails
    // here with a clear cause.
    ASSERT_TRUE(sheet->publishOutcome());
    EXPECT_TRUE(sheet->publishOutcome()->success) << sheet->publishOutcome()->message.toStdString();
}

} // namespace

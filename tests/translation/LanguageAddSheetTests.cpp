/*
 * Drives the model behind the sheet that adds languages to a document: which languages it offers,
 * which engine it starts on, when adding is allowed and what adding leaves behind. The usual path
 * is to build a sheet, choose an engine, tick codes and add; the tests then look at the artboards,
 * the stored settings, the metadata entries and the queued batches. Batches are not run over a
 * network: a test calls a job's apply itself with made-up answers. The second fixture adds a fake
 * translator and a hand-moved scheduler, so language pack downloads play out without real waiting.
 */
#include "FakeOnDeviceTranslation.h"
#include "TranslationTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "translation/LanguageAddSheetModel.h"

namespace {

using Selection = LanguageAddSheetModel::ModelSelection;

class LanguageAddSheetTest : public QueueTest
{
protected:
    std::shared_ptr<BasicAppStoreMetadataStore> metadata = std::make_shared<BasicAppStoreMetadataStore>();
    int closed = 0;
    // Ids of the models that count as having an API key. The sheet's callback looks here on every
    // call, so a test can add a key while a sheet is open.
    QSet<QUuid> keyed;
    CloudModelConfig modelA { QUuid::createUuid(), QStringLiteral("Model A") };
    CloudModelConfig modelB { QUuid::createUuid(), QStringLiteral("Model B") };

    // Builds a sheet on the fixture's shared document, metadata and queue. The key lookup is
    // filled in only if the caller left it empty. The callbacks hold this fixture, so the sheet
    // must not outlive it.
    LanguageAddSheetModel sheet(
        LanguageAddSheetModel::Settings settings = {}, std::shared_ptr<OnDeviceTranslation> onDevice = {})
    {
        if (!settings.hasAPIKey)
            settings.hasAPIKey = [this](const QUuid &id) { return keyed.contains(id); };
        return LanguageAddSheetModel({ viewModel, languages, metadata, queue, std::move(settings), [this] { ++closed; },
            {}, std::move(onDevice), {} });
    }
    // Collects the queued jobs without their ids, in the order the queue's own container gives
    // them.
    std::vector<TranslationQueue::BatchJobPtr> batches() const
    {
        std::vector<TranslationQueue::BatchJobPtr> jobs;
        for (const auto &[id, job] : queue->batchJobs())
            jobs.push_back(job);
        return jobs;
    }
};

} // namespace

TEST_F(LanguageAddSheetTest, CandidatesAreTheStoreLanguagesButTheSourceAndTheSearchNarrowsThem)
{
    // Only the exact base code is taken out of the candidates, so another English such as en-GB
    // can still be added.
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    auto model = sheet();
    const QStringList candidates = model.candidateCodes();
    EXPECT_EQ(candidates.size(), 49);
    EXPECT_FALSE(candidates.contains("en-US"));
    EXPECT_TRUE(candidates.contains("en-GB"));
    EXPECT_EQ(candidates.front(), "ar-SA") << "by name: Arabic first";

    struct Case {
        QString query;
        QStringList visible;
    };
    // The search matches the name ("germ") as well as the code ("PT-b"), ignores case and trims
    // spaces around the query. A query without a match gives an empty list, not the full one.
    const Case cases[] = {
        { "germ", { "de-DE" } },
        { "PT-b", { "pt-BR" } },
        { "  zh-hant ", { "zh-Hant" } },
        { "klingon", {} },
    };
    for (const Case &c : cases) {
        model.setQuery(c.query);
        EXPECT_EQ(model.visibleCodes(), c.visible) << c.query.toStdString();
    }
    model.setQuery("   ");
    EXPECT_EQ(model.visibleCodes().size(), 49) << "a query of spaces keeps everything";
}

TEST_F(LanguageAddSheetTest, TickingHoldsLowerCaseCodesAndSkipsLanguagesTheDocumentHas)
{
    const auto home = addBase();
    addVariant(home, "de-DE");
    auto model = sheet();
    EXPECT_EQ(model.addButtonTitle(), "Add Localizations");
    EXPECT_FALSE(model.canAdd());

    // The document already has this language, so the tick is ignored and the count in the button
    // title won't include it.
    model.toggleSelection("de-DE");
    EXPECT_TRUE(model.selectedLanguages().isEmpty()) << "already added";
    model.toggleSelection("zh-Hans");
    // The sheet shows zh-Hans but holds zh-hans; whoever compares against the selection has to use
    // the lower-case form.
    EXPECT_EQ(model.selectedLanguages(), QSet<QString>({ "zh-hans" }));
    EXPECT_EQ(model.addButtonTitle(), "Add 1 Localization");
    model.toggleSelection("fr-FR");
    model.toggleSelection("ja");
    EXPECT_EQ(model.addButtonTitle(), "Add 3 Localizations");
    // A second toggle takes the tick away again, so the count goes from 3 back to 2.
    model.toggleSelection("ja");
    EXPECT_EQ(model.addButtonTitle(), "Add 2 Localizations");

    model.setSelectedModel(Selection::manual());
    EXPECT_TRUE(model.selectedLanguages().isEmpty()) << "a new engine empties the selection";
}

// Where the system has a translator the sheet starts on it; where it has none (Linux),
// on Manual, so no language is greyed out before the user picks an engine.
TEST_F(LanguageAddSheetTest, DefaultEngineFromTheSettings)
{
    // One stored setting with two expected results: with a working translator and without one.
    // Settings that lead to a cloud model or to Manual give the same answer in both.
    struct Case {
        std::optional<QString> stored;
        std::optional<QUuid> defaultID;
        bool withModels;
        Selection withTranslator;
        Selection withoutTranslator;
    };
    const QUuid chosen = QUuid::createUuid();
    // Without a default id the first configuration is taken, even a disabled one; with a default
    // id that id is used although no configuration here has it. "openAI" with no configurations
    // falls back to the system's engine, or to Manual where there is none. Names are matched by
    // exact case, so "Manual", like an empty or absent value, ends up on the fallback.
    const Case cases[] = {
        { QStringLiteral("openAI"), std::nullopt, true, Selection::cloud(modelA.id), Selection::cloud(modelA.id) },
        { QStringLiteral("openAI"), chosen, true, Selection::cloud(chosen), Selection::cloud(chosen) },
        { QStringLiteral("openAI"), std::nullopt, false, Selection::apple(), Selection::manual() },
        { QStringLiteral("manual"), std::nullopt, true, Selection::manual(), Selection::manual() },
        { QStringLiteral("Manual"), std::nullopt, true, Selection::apple(), Selection::manual() },
        { QStringLiteral("apple"), std::nullopt, true, Selection::apple(), Selection::manual() },
        { QStringLiteral(""), std::nullopt, true, Selection::apple(), Selection::manual() },
        { std::nullopt, std::nullopt, true, Selection::apple(), Selection::manual() },
    };
    const auto translator = std::make_shared<FakeOnDeviceTranslation>(scheduler);
    for (const Case &c : cases) {
        // Keeps modelA's id, so the first row shows that being switched off doesn't make the sheet
        // skip to modelB.
        CloudModelConfig disabled = modelA;
        disabled.enabled = false;
        const auto configs
            = c.withModels ? std::vector<CloudModelConfig> { disabled, modelB } : std::vector<CloudModelConfig> {};
        auto model = sheet({ c.stored, c.defaultID, configs, {} }, translator);
        model.applyDefaultModelSelection();
        EXPECT_EQ(model.selectedModel(), c.withTranslator) << c.stored.value_or("(none)").toStdString();
        // A null translator and the unsupported one must look the same to the sheet: neither may
        // make it start on the on-device engine.
        for (const auto &none : { std::shared_ptr<OnDeviceTranslation>(), OnDeviceTranslation::unsupported() }) {
            auto bare = sheet({ c.stored, c.defaultID, configs, {} }, none);
            bare.applyDefaultModelSelection();
            EXPECT_EQ(bare.selectedModel(), c.withoutTranslator) << c.stored.value_or("(none)").toStdString();
        }
    }
}

TEST_F(LanguageAddSheetTest, AModelWithoutItsKeyBlocksAdding)
{
    addBase();
    auto model = sheet({ {}, {}, { modelA }, {} });
    // The selected engine is a cloud model whose id isn't in keyed yet. The language is ticked as
    // well, so the missing key is the one thing that blocks adding.
    model.setSelectedModel(Selection::cloud(modelA.id));
    model.toggleSelection("fr-FR");
    EXPECT_TRUE(model.isAPIKeyMissing());
    EXPECT_FALSE(model.canAdd());
    // The same sheet must notice the new key without being rebuilt, because a user may enter it
    // while the sheet is open.
    keyed.insert(modelA.id);
    EXPECT_FALSE(model.isAPIKeyMissing()) << "read each time";
    EXPECT_TRUE(model.canAdd());
}

TEST_F(LanguageAddSheetTest, AddingInSortedOrderWithEnginesEntriesAndTheLastActive)
{
    addBase();
    metadata->setEntry(AppStoreMetadataStoring::baseKey, { "A description", "Promo", "" });
    keyed.insert(modelB.id);
    auto model = sheet({ {}, {}, { modelA, modelB }, {} });
    model.setSelectedModel(Selection::cloud(modelB.id));
    // Ticked out of order on purpose: the selection is a set, so the order of the new layers has
    // to come from sorting when they are added.
    for (const char *code : { "ja", "fr-FR", "de-DE" })
        model.toggleSelection(code);
    model.addSelectedLanguages();

    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), (QStringList { "de-de", "fr-fr", "ja" }));
    // The last language in sorted order becomes active, not the last one ticked, which was de-DE.
    EXPECT_EQ(languages->activeLanguage(), "ja");
    for (const char *code : { "de-de", "fr-fr", "ja" }) {
        const auto stored = TranslationSettingsReads(*viewModel).storedTranslationSettings(code);
        EXPECT_EQ(stored.engine, "openAI") << code;
        // Compared as ids and not as text, so the test doesn't depend on how the id is spelled in
        // the settings.
        EXPECT_EQ(QUuid::fromString(stored.cloudConfigID.value_or(QString())), modelB.id) << code;
        // Each new language gets its metadata entry at once, before any batch has delivered a
        // text.
        ASSERT_TRUE(metadata->entries().count(code)) << code;
    }
    EXPECT_EQ(batches().size(), 3u) << "one metadata batch per language";
    EXPECT_EQ(closed, 1);
}

TEST_F(LanguageAddSheetTest, ManualAddsLayersWithoutTranslating)
{
    addBase();
    // The base has a text that could be translated, so the empty queue checked below is due to the
    // engine and not to a lack of work.
    metadata->setEntry(AppStoreMetadataStoring::baseKey, { "A description", "", "" });
    auto model = sheet();
    model.setSelectedModel(Selection::manual());
    model.toggleSelection("it");
    model.addSelectedLanguages();
    EXPECT_EQ(TranslationSettingsReads(*viewModel).storedTranslationSettings("it").engine, "manual");
    EXPECT_TRUE(queue->workQueue().isEmpty());
    EXPECT_TRUE(batches().empty());
    // The entry exists but stays blank: the base text isn't copied in as a starting point.
    EXPECT_EQ(metadata->entries().at("it"), AppStoreMetadataEntry {});
}

// The code the sheet stores is the key the translated texts land under.
TEST_F(LanguageAddSheetTest, LowerCasedCodeRoundTripsThroughTheMetadataBatch)
{
    addBase();
    metadata->setEntry(AppStoreMetadataStoring::baseKey, { "Hello", "Promo", "New" });
    // Texts from an earlier time under the lower-case key, with just the description missing.
    metadata->setEntry("zh-hans", { "", "old promo", "old news" });
    keyed.insert(modelA.id);
    auto model = sheet({ {}, {}, { modelA }, {} });
    model.setSelectedModel(Selection::cloud(modelA.id));
    model.toggleSelection("zh-Hans");
    model.addSelectedLanguages();

    const auto jobs = batches();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]->languageCode, "zh-hans");
    EXPECT_EQ(jobs[0]->label, "Metadata");
    // Fields that already have text are sent as empty strings and not dropped, so that each answer
    // still lines up with its field by position.
    EXPECT_EQ(jobs[0]->sources, QStringList({ "Hello", "", "" })) << "only the empty field is sent";
    EXPECT_EQ(metadata->entries().at("zh-hans"), (AppStoreMetadataEntry { "", "old promo", "old news" }))
        << "the texts kept for the code stay";

    // The entry changes after the batch was made. Applying must work on the current entry, since
    // writing back the texts seen at queue time would bring the old ones back.
    metadata->setEntry("zh-hans", { "", "kept promo", "kept news" });
    // Two answers for three fields: one with foreign line ends, one blank and one missing. Line
    // ends become plain newlines and the trailing one is dropped.
    jobs[0]->apply({ "你好\r\n世界\r", "   " });
    const auto entry = metadata->entries().at("zh-hans");
    EXPECT_EQ(entry.description, "你好\n世界");
    EXPECT_EQ(entry.promotionalText, "kept promo") << "a blank result keeps the field";
    EXPECT_EQ(entry.whatsNew, "kept news") << "a missing result keeps the field";
}

// A language added again keeps the App Store texts it had: the machine fills only what is
// empty, also when its answer comes back after the user typed into a field.
TEST_F(LanguageAddSheetTest, KeptAppStoreTextsAreNeverReplacedByTheMachine)
{
    addBase();
    metadata->setEntry(AppStoreMetadataStoring::baseKey, { "Hello", "Promo", "New" });
    // The description was written by hand, so it is already left out of the request, while the two
    // empty fields are sent.
    metadata->setEntry("de", { "Hallo, von Hand", "", "" });
    keyed.insert(modelA.id);
    auto model = sheet({ {}, {}, { modelA }, {} });
    model.setSelectedModel(Selection::cloud(modelA.id));
    model.toggleSelection("de");
    model.addSelectedLanguages();
    const auto jobs = batches();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]->sources, QStringList({ "", "Promo", "New" }));

    // The user types the promotional text while the batch runs.
    metadata->setEntry("de", { "Hallo, von Hand", "Werbung, getippt", "" });
    // Answers come for all three fields, but only whatsNew is still empty now. The description had
    // text before the batch, and the promotional text was filled in after it was sent, so the
    // check for an empty field is needed again when the answer arrives.
    jobs[0]->apply({ "Hallo", "Werbung", "Neu" });
    EXPECT_EQ(metadata->entries().at("de"), (AppStoreMetadataEntry { "Hallo, von Hand", "Werbung, getippt", "Neu" }));
}

TEST_F(LanguageAddSheetTest, BlankSourceTextsQueueNothing)
{
    addBase();
    // Spaces and line breaks count as no text, so the base has nothing to translate even though
    // two of its fields aren't empty strings.
    metadata->setEntry(AppStoreMetadataStoring::baseKey, { " ", "\n", "" });
    auto model = sheet();
    model.toggleSelection("sv");
    model.addSelectedLanguages();
    EXPECT_TRUE(batches().empty());
}

namespace {

// The sheet's availability over a fake on-device translator whose statuses the test sets.
class LanguageAvailabilityTest : public LanguageAddSheetTest
{
protected:
    // The order of these two members matters: packs is built from onDevice, and members are
    // initialised in the order they are declared.
    std::shared_ptr<FakeOnDeviceTranslation> onDevice = std::make_shared<FakeOnDeviceTranslation>(scheduler);
    std::shared_ptr<LanguagePackStatuses> packs = std::make_shared<LanguagePackStatuses>(onDevice, scheduler->clock());

    // Every model counts as having its key, so a row's state depends on the packs, the engine and
    // the document alone. The sheet and the pack statuses share one translator, which means a
    // status set by a test is seen by both.
    LanguageAddSheetModel availabilitySheet()
    {
        LanguageAddSheetModel::Settings settings;
        settings.hasAPIKey = [](const QUuid &) { return true; };
        LanguageAddSheetModel::Services services { viewModel, languages, metadata, queue, std::move(settings),
            [this] { ++closed; }, packs, onDevice, scheduler };
        return LanguageAddSheetModel(std::move(services));
    }
};

} // namespace

TEST_F(LanguageAvailabilityTest, RowStatesFollowTheEngineThePacksAndTheDocument)
{
    using Status = LanguageAddSheetModel::RowStatus;
    using Kind = Selection::Kind;
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    addVariant(addBase(), QStringLiteral("ja"));
    // Being listed here and having a status are separate things: a language left out is not
    // available on the device at all, while a listed one without a status counts as installed,
    // which is the fake's default.
    onDevice->languages = { { "en", {} }, { "de", {} }, { "fr", {} }, { "ja", {} } };
    // Statuses go by language family, so this one entry decides the rows of both fr-FR and fr-CA.
    onDevice->statuses.insert("en->fr", OnDeviceTranslation::Status::supported);
    onDevice->statuses.insert("en->ja", OnDeviceTranslation::Status::installed);
    auto model = availabilitySheet();
    EXPECT_TRUE(model.isLoading());
    // The fake answers inside the call, so loading is already over when this returns and the
    // scheduler needn't be moved.
    model.loadAvailability();
    EXPECT_FALSE(model.isLoading());

    struct Case {
        Kind engine;
        QString code;
        Status status;
        bool disabled;
    };
    // A language the document has is "added" under any engine, and that comes before the packs. On
    // the device, de is installed and ready, fr is supported but needs its pack and can't be
    // ticked yet, and "it" isn't listed, so it is left to the cloud. Cloud and Manual ignore the
    // packs, which is why fr-FR is ready there.
    const Case cases[] = {
        { Kind::apple, "ja", Status::added, true },
        { Kind::manual, "ja", Status::added, true },
        { Kind::apple, "de-DE", Status::ready, false },
        { Kind::apple, "fr-FR", Status::download, true },
        { Kind::apple, "it", Status::cloudOnly, true },
        // The source family is never on the device.
        { Kind::apple, "en-GB", Status::cloudOnly, true },
        { Kind::cloud, "en-GB", Status::ready, false },
        { Kind::cloud, "fr-FR", Status::ready, false },
        { Kind::manual, "it", Status::ready, false },
    };
    for (const Case &c : cases) {
        // One model goes through all the cases, so a row has to follow the engine chosen now,
        // without loading the availability again.
        model.setSelectedModel(c.engine == Kind::cloud ? Selection::cloud(modelA.id)
                : c.engine == Kind::manual             ? Selection::manual()
                                                       : Selection::apple());
        const auto row = model.row(c.code);
        EXPECT_EQ(row.status(), c.status) << c.code.toStdString() << " engine " << int(c.engine);
        EXPECT_EQ(row.isDisabled(), c.disabled) << c.code.toStdString() << " engine " << int(c.engine);
    }
}

TEST_F(LanguageAvailabilityTest, ADownloadWaitsForTheInstalledPackEveryTwoSecondsAndGivesUpAfter600)
{
    using Status = LanguageAddSheetModel::RowStatus;
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    onDevice->languages = { { "en", {} }, { "fr", {} } };
    onDevice->statuses.insert("en->fr", OnDeviceTranslation::Status::supported);
    auto model = availabilitySheet();
    int changes = 0;
    model.setOnChange([&] { ++changes; });
    model.loadAvailability();
    model.startPackDownload(QStringLiteral("fr-FR"));
    // The request to prepare goes out once; after that the sheet only asks for the status again
    // until the pack is there.
    EXPECT_EQ(onDevice->preparations, 1);
    EXPECT_EQ(model.row("fr-CA").status(), Status::downloading) << "one pack per family";

    // Four seconds cover two more queries, and since the status is still "supported" the row must
    // go on waiting.
    scheduler->advance(std::chrono::seconds(4));
    EXPECT_EQ(model.row("fr-FR").status(), Status::downloading);
    // Changing the status alone does nothing to the row; the next query, two seconds later, picks
    // it up.
    onDevice->statuses.insert("en->fr", OnDeviceTranslation::Status::installed);
    scheduler->advance(std::chrono::seconds(2));
    EXPECT_EQ(model.row("fr-FR").status(), Status::ready);
    EXPECT_FALSE(model.row("fr-FR").isDisabled());
    EXPECT_GT(changes, 2);

    // A pack that never arrives: 600 queries, then the download is offered again.
    onDevice->languages.push_back({ "de", {} });
    onDevice->statuses.insert("en->de", OnDeviceTranslation::Status::supported);
    // German was added after the first load, so a second load is needed before its row can offer a
    // download.
    model.loadAvailability();
    ASSERT_EQ(model.row("de-DE").status(), Status::download) << "the confirmed download emptied the cache";
    model.startPackDownload(QStringLiteral("de-DE"));
    // 600 queries have 599 gaps of two seconds between them, so the last one falls 1198 seconds
    // after the first. At 2 * 598 = 1196 seconds the row still waits, and the next two seconds end
    // it.
    scheduler->advance(std::chrono::seconds(2 * 598));
    EXPECT_EQ(model.row("de-DE").status(), Status::downloading);
    scheduler->advance(std::chrono::seconds(2));
    EXPECT_EQ(model.row("de-DE").status(), Status::download);
}

TEST_F(LanguageAvailabilityTest, ARefusedDownloadIsOfferedAgainWithoutAnyQuery)
{
    LanguageLayerWrites(*languages).setBaseLanguage(QStringLiteral("en-US"));
    onDevice->languages = { { "en", {} }, { "fr", {} } };
    onDevice->statuses.insert("en->fr", OnDeviceTranslation::Status::supported);
    // The fake hands this outcome back inside the prepare call, so the refusal has arrived by the
    // time startPackDownload returns.
    onDevice->prepareOutcome = { OnDeviceTranslation::Outcome::Kind::failed, QStringLiteral("refused") };
    auto model = availabilitySheet();
    model.loadAvailability();
    model.startPackDownload(QStringLiteral("fr-FR"));
    // The scheduler is never advanced in this test: the family must leave the waiting set because
    // of the refusal itself, not after a later query or the time limit.
    EXPECT_TRUE(model.downloadingFamilies().isEmpty());
    EXPECT_EQ(model.row("fr-FR").status(), LanguageAddSheetModel::RowStatus::download);
}

TEST_F(LanguageAvailabilityTest, TheLinuxTranslatorLeavesEveryLanguageCloudOnlyOnTheDevice)
{
    // Filled field by field, with the metadata, queue, settings and close callback left at their
    // defaults. That is enough to load the availability and read rows, which is all this test
    // does.
    LanguageAddSheetModel::Services sheetServices;
    sheetServices.viewModel = viewModel;
    sheetServices.languageManager = languages;
    // The statuses and the sheet both get the unsupported translator, so that neither of them can
    // report a language as available on the device.
    sheetServices.packStatuses
        = std::make_shared<LanguagePackStatuses>(OnDeviceTranslation::unsupported(), scheduler->clock());
    sheetServices.onDevice = OnDeviceTranslation::unsupported();
    sheetServices.scheduler = scheduler;
    LanguageAddSheetModel model(std::move(sheetServices));
    model.loadAvailability();
    // No engine is chosen, so this is also the state of the rows on a freshly built sheet before a
    // default selection is applied.
    for (const QString &code : model.candidateCodes())
        EXPECT_EQ(model.row(code).status(), LanguageAddSheetModel::RowStatus::cloudOnly) << code.toStdString();
}

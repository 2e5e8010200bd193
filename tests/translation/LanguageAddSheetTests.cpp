#include "TranslationTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/TranslationSettingsOperations.h"
#include "translation/LanguageAddSheetModel.h"

namespace {

using Selection = LanguageAddSheetModel::ModelSelection;

class LanguageAddSheetTest : public QueueTest
{
protected:
    std::shared_ptr<BasicAppStoreMetadataStore> metadata = std::make_shared<BasicAppStoreMetadataStore>();
    int closed = 0;
    QSet<QUuid> keyed;
    CloudModelConfig modelA { QUuid::createUuid(), QStringLiteral("Model A") };
    CloudModelConfig modelB { QUuid::createUuid(), QStringLiteral("Model B") };

    LanguageAddSheetModel sheet(LanguageAddSheetModel::Settings settings = {})
    {
        if (!settings.hasAPIKey)
            settings.hasAPIKey = [this](const QUuid &id) { return keyed.contains(id); };
        return LanguageAddSheetModel(
            { viewModel, languages, metadata, queue, std::move(settings), [this] { ++closed; } });
    }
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
    languages->setBaseLanguage(QStringLiteral("en-US"));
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

    model.toggleSelection("de-DE");
    EXPECT_TRUE(model.selectedLanguages().isEmpty()) << "already added";
    model.toggleSelection("zh-Hans");
    EXPECT_EQ(model.selectedLanguages(), QSet<QString>({ "zh-hans" }));
    EXPECT_EQ(model.addButtonTitle(), "Add 1 Localization");
    model.toggleSelection("fr-FR");
    model.toggleSelection("ja");
    EXPECT_EQ(model.addButtonTitle(), "Add 3 Localizations");
    model.toggleSelection("ja");
    EXPECT_EQ(model.addButtonTitle(), "Add 2 Localizations");

    model.setSelectedModel(Selection::manual());
    EXPECT_TRUE(model.selectedLanguages().isEmpty()) << "a new engine empties the selection";
}

TEST_F(LanguageAddSheetTest, DefaultEngineFromTheSettings)
{
    struct Case {
        std::optional<QString> stored;
        std::optional<QUuid> defaultID;
        bool withModels;
        Selection expected;
    };
    const QUuid chosen = QUuid::createUuid();
    const Case cases[] = {
        { QStringLiteral("openAI"), std::nullopt, true, Selection::cloud(modelA.id) },
        { QStringLiteral("openAI"), chosen, true, Selection::cloud(chosen) },
        { QStringLiteral("openAI"), std::nullopt, false, Selection::apple() },
        { QStringLiteral("manual"), std::nullopt, true, Selection::manual() },
        { QStringLiteral("Manual"), std::nullopt, true, Selection::apple() },
        { QStringLiteral(""), std::nullopt, true, Selection::apple() },
        { std::nullopt, std::nullopt, true, Selection::apple() },
    };
    for (const Case &c : cases) {
        CloudModelConfig disabled = modelA;
        disabled.enabled = false;
        auto model = sheet({ c.stored, c.defaultID,
            c.withModels ? std::vector<CloudModelConfig> { disabled, modelB } : std::vector<CloudModelConfig> {}, {} });
        model.applyDefaultModelSelection();
        EXPECT_EQ(model.selectedModel(), c.expected) << c.stored.value_or("(none)").toStdString();
    }
}

TEST_F(LanguageAddSheetTest, AModelWithoutItsKeyBlocksAdding)
{
    addBase();
    auto model = sheet({ {}, {}, { modelA }, {} });
    model.setSelectedModel(Selection::cloud(modelA.id));
    model.toggleSelection("fr-FR");
    EXPECT_TRUE(model.isAPIKeyMissing());
    EXPECT_FALSE(model.canAdd());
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
    for (const char *code : { "ja", "fr-FR", "de-DE" })
        model.toggleSelection(code);
    model.addSelectedLanguages();

    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), (QStringList { "de-de", "fr-fr", "ja" }));
    EXPECT_EQ(languages->activeLanguage(), "ja");
    for (const char *code : { "de-de", "fr-fr", "ja" }) {
        const auto stored = TranslationSettingsOperations(*viewModel).storedTranslationSettings(code);
        EXPECT_EQ(stored.engine, "openAI") << code;
        EXPECT_EQ(QUuid::fromString(stored.cloudConfigID.value_or(QString())), modelB.id) << code;
        ASSERT_TRUE(metadata->entries().count(code)) << code;
    }
    EXPECT_EQ(batches().size(), 3u) << "one metadata batch per language";
    EXPECT_EQ(closed, 1);
}

TEST_F(LanguageAddSheetTest, ManualAddsLayersWithoutTranslating)
{
    addBase();
    metadata->setEntry(AppStoreMetadataStoring::baseKey, { "A description", "", "" });
    auto model = sheet();
    model.setSelectedModel(Selection::manual());
    model.toggleSelection("it");
    model.addSelectedLanguages();
    EXPECT_EQ(TranslationSettingsOperations(*viewModel).storedTranslationSettings("it").engine, "manual");
    EXPECT_TRUE(queue->workQueue().isEmpty());
    EXPECT_TRUE(batches().empty());
    EXPECT_EQ(metadata->entries().at("it"), AppStoreMetadataEntry {});
}

// The code the sheet stores is the key the translated texts land under.
TEST_F(LanguageAddSheetTest, LowerCasedCodeRoundTripsThroughTheMetadataBatch)
{
    addBase();
    metadata->setEntry(AppStoreMetadataStoring::baseKey, { "Hello", "Promo", "New" });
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
    EXPECT_EQ(jobs[0]->sources, QStringList({ "Hello", "Promo", "New" }));
    EXPECT_EQ(metadata->entries().at("zh-hans"), AppStoreMetadataEntry {}) << "a fresh entry first";

    metadata->setEntry("zh-hans", { "", "kept promo", "kept news" });
    jobs[0]->apply({ "你好\r\n世界\r", "   " });
    const auto entry = metadata->entries().at("zh-hans");
    EXPECT_EQ(entry.description, "你好\n世界");
    EXPECT_EQ(entry.promotionalText, "kept promo") << "a blank result keeps the field";
    EXPECT_EQ(entry.whatsNew, "kept news") << "a missing result keeps the field";
}

TEST_F(LanguageAddSheetTest, BlankSourceTextsQueueNothing)
{
    addBase();
    metadata->setEntry(AppStoreMetadataStoring::baseKey, { " ", "\n", "" });
    auto model = sheet();
    model.toggleSelection("sv");
    model.addSelectedLanguages();
    EXPECT_TRUE(batches().empty());
}

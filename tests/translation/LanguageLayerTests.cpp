/*
 * Checks how languages are added to a document, listed and shown, and how translation into a
 * language is held back for a time. Writes go through LanguageLayerWrites, and the results are
 * read back from the artboards, the queue, the stored settings and the language manager. The
 * fixture collects analytics events and notifications while a test runs, so a test can check what
 * an add reports as well as what it changes. Suppression is reached through static calls, and its
 * test passes the time in.
 */
#include "TranslationTestSupport.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/writes/LanguageLayerAdded.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "platform/AppAnalytics.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"

namespace {

class LanguageLayerTest : public QueueTest
{
protected:
    std::vector<std::pair<QString, AppAnalytics::Properties>> events;
    // The recorder writes into events, so events is declared first: it exists before the hook is
    // installed and is destroyed after it.
    ScopedServices<PlatformServices> analytics { [this](PlatformServices &platform) {
        platform.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
            events.emplace_back(event, properties);
        };
    } };
    NotificationLog added { LanguageLayerAdded::notificationName() };

    // The first-language event is remembered across adds under this key. Without the removal, the
    // expected events would depend on which tests ran before.
    LanguageLayerTest() { UserDefaults::standard().remove("analytics.firstLanguageAdded"); }
    std::vector<QString> eventNames() const
    {
        std::vector<QString> names;
        for (const auto &[name, properties] : events)
            names.push_back(name);
        return names;
    }
};

TEST_F(LanguageLayerTest, AddingALanguageMakesVariantsQueuesThemAndTellsOnce)
{
    const auto home = addBase();
    const auto settingsBoard = addBase();
    addVariant(home, "de");
    LanguageLayerWrites(*languages).addLanguage("fr", *viewModel, true);

    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), (QStringList { "de", "fr" }));
    EXPECT_NE(itemFor(home->id(), "fr"), nullptr);
    EXPECT_NE(itemFor(settingsBoard->id(), "fr"), nullptr);
    // One item for fr on each of the two base artboards. The de variant made by hand above is not
    // queued.
    EXPECT_EQ(queue->workQueue().size(), 2);
    EXPECT_EQ(TranslationSettingsReads(*viewModel).storedTranslationSettings("fr").engine, "openAI");
    ASSERT_EQ(added.posts.size(), 1u);
    EXPECT_EQ(added.posts[0].value("code"), "fr");
    EXPECT_EQ(eventNames(), (std::vector<QString> { "Translations.Language.added", "first_language_added" }));
    EXPECT_EQ(events[0].second.value("artboardsAffected"), "2");
    EXPECT_EQ(languages->activeLanguage(), std::nullopt);

    // Once per settings domain, and nothing at all for a language already there.
    LanguageLayerWrites(*languages).addLanguage("FR", *viewModel, true);
    LanguageLayerWrites(*languages).addLanguage("fr", *viewModel, true);
    // The two calls together add one event and one post, so the totals go from 2 to 3 and from 1
    // to 2.
    EXPECT_EQ(eventNames(),
        (std::vector<QString> {
            "Translations.Language.added", "first_language_added", "Translations.Language.added" }));
    EXPECT_EQ(events[2].second.value("code"), "fr");
    EXPECT_EQ(added.posts.size(), 2u);
}

// Asked not to translate, adding makes the variants and queues nothing, even with a cloud
// engine that a new variant would otherwise set to work.
TEST_F(LanguageLayerTest, WithoutTranslateNothingIsQueued)
{
    const auto home = addBase();
    LanguageLayerWrites(*languages).addLanguage("fr", *viewModel, false);
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList { "fr" });
    EXPECT_TRUE(queue->workQueue().isEmpty());
    EXPECT_EQ(TranslationSettingsReads(*viewModel).storedTranslationSettings("fr").engine, "openAI");
}

TEST_F(LanguageLayerTest, AStoredChoiceIsKeptAndADocumentWithoutSourcesIsLeftAlone)
{
    const auto home = addBase();
    const QUuid model = QUuid::createUuid();
    settings->cloudOverrides.insert("it", model);
    // The choice is stored before fr has any variant, and the add below must not replace it with
    // the default engine.
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::manual, "fr");
    LanguageLayerWrites(*languages).addLanguage("fr", *viewModel, true);
    LanguageLayerWrites(*languages).addLanguage("it", *viewModel, true);
    const auto stored = TranslationSettingsReads(*viewModel).storedTranslationSettings("fr");
    EXPECT_EQ(stored.engine, "manual");
    EXPECT_EQ(stored.cloudConfigID, std::nullopt);
    // The model's id is stored as upper-case text without braces, so a comparison with the plain
    // QUuid text would fail.
    EXPECT_EQ(TranslationSettingsReads(*viewModel).storedTranslationSettings("it").cloudConfigID,
        model.toString(QUuid::WithoutBraces).toUpper());
    // With the manual engine nothing is queued, even though the add was asked to translate.
    EXPECT_EQ(itemFor(home->id(), "fr"), nullptr);

    viewModel->setArtboards({});
    // A variant whose parent is not in the document: there is an artboard, but no source from
    // which a ja variant could be made.
    const auto orphan = VXArtboard::make(
        { .parentID = QUuid::createUuid(), .variation = VXVariation { VXVariationKind::language, "de" } });
    viewModel->appendArtboards({ orphan });
    // The fr and it adds above left events behind; clearing them lets the check below speak for ja
    // alone.
    events.clear();
    LanguageLayerWrites(*languages).addLanguage("ja", *viewModel, true);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(LanguageLayerManager::languageCodes(viewModel->artboards()).contains("ja"));
}

TEST_F(LanguageLayerTest, ListsLayersAndSuggestions)
{
    const auto home = addBase();
    addVariant(home, "fr");
    addVariant(home, "de");
    // The source layer comes first as nullopt, then the codes in sorted order, not in the order
    // they were added.
    EXPECT_EQ(LanguageLayerManager::variantLanguageCodes(viewModel->artboards()),
        (std::vector<std::optional<QString>> { std::nullopt, "de", "fr" }));
    addVariant(home, "es");
    addVariant(home, "pt-BR");
    // Suggestions leave out whole codes already in use: de, es and fr are gone, but pt stays
    // because pt-BR is a different code.
    EXPECT_EQ(LanguageLayerManager::suggestedLanguages(viewModel->artboards()),
        (QStringList { "it", "pt", "ja", "ko", "zh", "ru", "ar", "hi", "th" }));
    // With the source artboards filtered out, the nullopt entry must go too.
    std::vector<std::shared_ptr<VXArtboard>> variantsOnly;
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->variation())
            variantsOnly.push_back(artboard);
    }
    EXPECT_EQ(LanguageLayerManager::variantLanguageCodes(variantsOnly),
        (std::vector<std::optional<QString>> { "de", "es", "fr", "pt-BR" }));
}

TEST_F(LanguageLayerTest, TheShownLayerAndTheBaseLanguage)
{
    LanguageLayerWrites(*languages).setActiveLanguage("de");
    // Deactivating a language that is not the one shown changes nothing, so de stays.
    LanguageLayerWrites(*languages).deactivateLanguage("fr");
    EXPECT_EQ(languages->activeLanguage(), "de");
    LanguageLayerWrites(*languages).deactivateLanguage("de");
    EXPECT_EQ(languages->activeLanguage(), std::nullopt);
    LanguageLayerWrites(*languages).setBaseLanguage(QString("en_us"));
    EXPECT_EQ(languages->baseLanguageCode(), "en-US");
    LanguageLayerWrites(*languages).setBaseLanguage(std::nullopt);
    EXPECT_EQ(languages->baseLanguageCode(), std::nullopt);
}

TEST(TranslationSuppression, AnExpiredEntryIsRemovedByTheFirstCheck)
{
    // A fixed moment is passed to each check, so the result does not depend on the machine's
    // clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'000'000, Qt::UTC);
    LanguageLayerWrites::suppressTranslation("pt-BR", false, now.addSecs(10));
    // Entries are kept by the language subtag and the flag: pt-BR also covers pt-PT and pt, but
    // the same language with the flag true is not covered.
    EXPECT_TRUE(LanguageLayerManager::isTranslationSuppressed("pt-PT", false, now));
    EXPECT_FALSE(LanguageLayerManager::isTranslationSuppressed("pt-BR", true, now));
    // Expired at its own moment, and removed by that check: an earlier moment no longer finds it.
    EXPECT_FALSE(LanguageLayerManager::isTranslationSuppressed("pt", false, now.addSecs(10)));
    EXPECT_FALSE(LanguageLayerManager::isTranslationSuppressed("pt", false, now));
    LanguageLayerWrites::suppressTranslation("pt", false, now.addSecs(10));
    EXPECT_TRUE(LanguageLayerManager::isTranslationSuppressed("pt", false, now));
    // Clearing goes by the subtag as well, so pt-BR removes the entry made for pt. The entries
    // outlive a single call, and this leaves none for pt behind.
    LanguageLayerWrites::clearTranslationSuppression("pt-BR", false);
    EXPECT_FALSE(LanguageLayerManager::isTranslationSuppressed("pt", false, now));
}

} // namespace

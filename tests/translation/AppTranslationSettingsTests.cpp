/*
 * The tests check how AppTranslationSettings picks a translation engine and a cloud model per
 * language, and how it keeps models in the user defaults and their API keys in the keychain. Both
 * stores belong to the fixture, so a second settings object built over them behaves like the next
 * start of the application. Data from older settings has to be in place before that object is
 * built, since the constructor is what carries it over. Changes renew an observation token, and a
 * change of the default engine is also recorded as an analytics event.
 */
#include "MemoryKeychain.h"
#include "platform/AppAnalytics.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "tests/support/ScopedServices.h"
#include "translation/AppTranslationSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Settings = AppTranslationSettings;

class SettingsTest : public ::testing::Test
{
protected:
    // A random name for each test keeps stored values from leaking from one test into another.
    UserDefaults defaults { QStringLiteral("translation-settings-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    std::vector<QString> events;
    ScopedServices<PlatformServices> analytics { [this](PlatformServices &platform) {
        // Joins the event name and its engine property into one string, so a test compares both at
        // once.
        platform.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
            events.push_back(event + " " + properties.value("engine"));
        };
    } };

    // A system with an on-device translator unless told otherwise.
    std::unique_ptr<Settings> start(bool hasOnDeviceTranslator = true)
    {
        // Every call works on the same defaults and keychain, so calling it twice within a test
        // plays a restart.
        return std::make_unique<Settings>(defaults, keychain, hasOnDeviceTranslator);
    }
    // Writes the raw stored form past the settings' own setters, which lets a test plant older,
    // partial or malformed data.
    void storeJSON(const QString &key, const nlohmann::json &json)
    {
        defaults.setValue(key, QByteArray::fromStdString(json.dump()));
    }
    // Gives each model a fresh id, so two models with the same name are still different ones.
    static CloudModelConfig model(const QString &name, CloudModelPreset preset = CloudModelPreset::openAI)
    {
        return { QUuid::createUuid(), name, preset, "https://api.openai.com", "gpt-4o-mini", std::nullopt, true,
            std::nullopt };
    }
    // Looks into the keychain directly instead of asking the settings; an absent key reads as an
    // empty array.
    QByteArray keyOf(const QUuid &id) const
    {
        return keychain.items.value({ "app.glimmet.translation", Settings::apiKeyAccount(id) });
    }
};

TEST_F(SettingsTest, EnginesComeFromTheLanguagesOverrideThenTheDefault)
{
    auto settings = start();
    EXPECT_EQ(settings->engine("de"), TranslationEngine::apple);
    // Stored engine names are matched exactly. With its capital "O" this one is unknown, so the
    // default falls back to the on-device engine.
    defaults.setValue(Settings::defaultEngineKey, "OpenAI");
    EXPECT_EQ(settings->engine("de"), TranslationEngine::apple);
    // Written straight into the defaults and effective on the next call: the settings read the
    // value when asked and keep no copy of their own.
    defaults.setValue(Settings::defaultEngineKey, "openAI");
    // "DE" must answer for "de" and "De" alike. "Cloud" names no engine, so French uses the
    // default, just like Japanese, which has no entry.
    storeJSON(Settings::overridesKey, { { "DE", "manual" }, { "fr", "Cloud" } });
    const std::pair<const char *, TranslationEngine> rows[] = {
        { "de", TranslationEngine::manual },
        { "De", TranslationEngine::manual },
        { "fr", TranslationEngine::openAI },
        { "ja", TranslationEngine::openAI },
    };
    for (const auto &[code, engine] : rows)
        EXPECT_EQ(settings->engine(code), engine) << code;
}

// Linux has no on-device translator: nothing defaults to it, and the first model to get
// its key becomes the default, unless an engine was chosen by hand.
TEST_F(SettingsTest, WithoutAnOnDeviceTranslatorTheDefaultIsManualUntilAModelHasItsKey)
{
    auto settings = start(false);
    EXPECT_EQ(settings->defaultEngine(), TranslationEngine::manual);
    EXPECT_EQ(settings->engine("de"), TranslationEngine::manual);
    defaults.setValue(Settings::defaultEngineKey, "apple");
    EXPECT_EQ(settings->defaultEngine(), TranslationEngine::manual) << "a stored on-device choice can only fail";
    // The settings already made a first model at start, one without a key. This second model is
    // the one to receive a key, so the test can tell "the model with the key" from "the first in
    // the list".
    const CloudModelConfig second = model("Second");
    settings->addCloudConfig(second);
    // Surrounding blanks are cut off before the key is stored.
    settings->setAPIKey("  sk-second  ", second.id);
    EXPECT_EQ(keyOf(second.id), "sk-second");
    EXPECT_EQ(settings->defaultEngine(), TranslationEngine::openAI);
    EXPECT_EQ(settings->defaultCloudConfigID(), second.id) << "the model with the key, not the first one";
    EXPECT_EQ(settings->engine("de"), TranslationEngine::openAI);

    // Chosen by hand, Manual stays; an empty key changes nothing.
    defaults.setValue(Settings::defaultEngineKey, "manual");
    // This is the start-up model, which had no key until now. A newly keyed model may not override
    // an engine chosen by hand.
    settings->setAPIKey("sk-again", settings->cloudConfigs().front().id);
    EXPECT_EQ(settings->defaultEngine(), TranslationEngine::manual);
    // Clears the manual choice first, since otherwise it would hide whether the blank key had
    // switched the default.
    defaults.remove(Settings::defaultEngineKey);
    settings->setAPIKey("   ", settings->cloudConfigs().front().id);
    EXPECT_EQ(settings->defaultEngine(), TranslationEngine::manual);

    // Where the translator exists it stays the default.
    defaults.remove(Settings::defaultEngineKey);
    auto withTranslator = start(true);
    // The model is known to this new object because its list was read from the shared defaults.
    withTranslator->setAPIKey("sk-mac", second.id);
    EXPECT_EQ(withTranslator->defaultEngine(), TranslationEngine::apple);
}

TEST_F(SettingsTest, SettingTheSameEngineRecordsNothingButStillRenews)
{
    auto settings = start();
    // The token is compared before and after: observers are told about the call even when the
    // value stays the same, while the analytics count real changes.
    const QUuid token = settings->observationToken();
    settings->setDefaultEngine(TranslationEngine::apple);
    EXPECT_TRUE(events.empty());
    EXPECT_NE(settings->observationToken(), token);
    settings->setDefaultEngine(TranslationEngine::openAI);
    EXPECT_EQ(events, std::vector<QString> { "Translations.DefaultEngine.changed openAI" });
}

TEST_F(SettingsTest, TheFirstStartMakesTheOpenAIModelTheDefault)
{
    auto settings = start();
    // Nothing was stored, so the constructor itself made this model and saved it together with its
    // default id.
    ASSERT_EQ(settings->cloudConfigs().size(), 1u);
    const CloudModelConfig made = settings->cloudConfigs().front();
    EXPECT_EQ(made.name, "OpenAI");
    EXPECT_EQ(made.preset, CloudModelPreset::openAI);
    EXPECT_EQ(made.baseURL, "https://api.openai.com");
    EXPECT_EQ(made.model, "gpt-5.6-terra");
    EXPECT_EQ(made.temperature, 0.35);
    EXPECT_TRUE(made.enabled);
    EXPECT_EQ(made.apiKeyHeaderName, std::nullopt);
    EXPECT_EQ(settings->defaultCloudConfig(), made);
    // QUuid prints lower-case digits in braces, while the stored form has upper-case digits and no
    // braces, hence the conversion.
    EXPECT_EQ(
        defaults.stringValue(Settings::defaultCloudConfigIDKey), made.id.toString(QUuid::WithoutBraces).toUpper());

    // A second start reads what the first wrote.
    EXPECT_EQ(start()->cloudConfigs(), settings->cloudConfigs());
}

TEST_F(SettingsTest, TheOlderSettingsShapeTheFirstModel)
{
    // Both values must be stored before the start, because they are read while the first model is
    // being made.
    defaults.setValue(Settings::openAIModelKey, "gpt-4.1");
    defaults.setValue(Settings::openAITemperatureDisabledKey, true);
    auto settings = start();
    EXPECT_EQ(settings->cloudConfigs().front().model, "gpt-4.1");
    // With temperature switched off the model carries none at all, instead of the usual 0.35.
    EXPECT_EQ(settings->cloudConfigs().front().temperature, std::nullopt);
}

TEST_F(SettingsTest, TheOlderKeyFillsOnlyOpenAIModelsWithoutAKey)
{
    const CloudModelConfig keyed = model("Keyed");
    const CloudModelConfig bare = model("Bare");
    const CloudModelConfig gemini = model("Gemini", CloudModelPreset::geminiCompat);
    // A list with models in it keeps the start from adding one of its own, so the test deals with
    // exactly these three.
    storeJSON(Settings::cloudConfigsKey, { keyed, bare, gemini });
    // The older setup had one key for the whole application, under this fixed account. Now each
    // model has an account of its own.
    keychain.items.insert({ "app.glimmet.translation", "openai_api_key" }, "sk-legacy");
    keychain.items.insert({ "app.glimmet.translation", Settings::apiKeyAccount(keyed.id) }, "sk-own");
    auto settings = start();
    // A model's own key wins over the older one, the bare OpenAI model receives the older one, and
    // the Gemini model gets nothing because the key belongs to another service.
    EXPECT_EQ(keyOf(keyed.id), "sk-own");
    EXPECT_EQ(keyOf(bare.id), "sk-legacy");
    EXPECT_EQ(keyOf(gemini.id), "");
    EXPECT_EQ(settings->apiKey(bare.id), "sk-legacy");
    // Never deleted, so it runs again at the next start.
    EXPECT_TRUE(keychain.items.contains({ "app.glimmet.translation", "openai_api_key" }));
}

// The application hands the keychain half to another thread: the settings are usable at
// once, and the carried key renews the token on the settings' thread once it is in.
TEST_F(SettingsTest, TheOlderKeyCanBeCarriedOverLaterThroughTheRunner)
{
    const CloudModelConfig bare = model("Bare");
    storeJSON(Settings::cloudConfigsKey, { bare });
    keychain.items.insert({ "app.glimmet.translation", "openai_api_key" }, "sk-legacy");
    std::function<bool()> pending;
    std::function<void(bool)> delivered;
    // Keeps both halves instead of running them, so the test decides when the keychain work
    // happens and when its result arrives.
    const Settings::KeychainRunner later = [&](std::function<bool()> work, std::function<void(bool)> done) {
        pending = std::move(work);
        delivered = std::move(done);
    };
    auto settings = std::make_unique<Settings>(defaults, keychain, true, later);
    ASSERT_TRUE(pending);
    EXPECT_EQ(keyOf(bare.id), "") << "nothing is carried before the runner runs it";
    const QUuid before = settings->observationToken();
    // Stands for the other thread. The work returns true because it copied a key, and it leaves
    // the token alone, as that belongs to the settings' own thread.
    const bool carried = pending();
    EXPECT_TRUE(carried);
    EXPECT_EQ(keyOf(bare.id), "sk-legacy");
    EXPECT_EQ(settings->observationToken(), before) << "renewed only where the result is delivered";
    // Only a result of true gives observers something new to read, so this is where the token
    // changes.
    delivered(carried);
    EXPECT_NE(settings->observationToken(), before);

    // A result that arrives after the settings went is dropped.
    keychain.items.remove({ "app.glimmet.translation", Settings::apiKeyAccount(bare.id) });
    // The bare model's key was just removed, so the work has something to copy again.
    settings = std::make_unique<Settings>(defaults, keychain, true, later);
    // The settings go away while the work is still waiting. Neither half may rely on the object
    // afterwards; the keychain lives on in the fixture.
    settings.reset();
    delivered(pending());
}

TEST_F(SettingsTest, KeysLiveUnderTheServiceAndTheUpperCaseIdentifier)
{
    auto settings = start();
    const QUuid id = settings->cloudConfigs().front().id;
    // The trailing line break, typical of a pasted key, is cut off along with the blanks.
    settings->setAPIKey("  sk-123 \n", id);
    EXPECT_EQ(Settings::apiKeyAccount(id), "cloud_api_key:" + id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(keyOf(id), "sk-123");
    EXPECT_EQ(settings->apiKey(id), "sk-123");
    // These two bytes are not valid UTF-8, so the key reads as absent instead of as garbled text.
    keychain.items.insert({ "app.glimmet.translation", Settings::apiKeyAccount(id) }, QByteArray("\xff\xfe", 2));
    EXPECT_EQ(settings->apiKey(id), std::nullopt);
    // With the keychain failing, a read simply gives no key, but a write throws, so the caller
    // learns that the key was not saved.
    keychain.failing.insert(Settings::apiKeyAccount(id));
    EXPECT_EQ(settings->apiKey(id), std::nullopt);
    EXPECT_THROW(settings->setAPIKey("sk-9", id), KeychainError);
}

TEST_F(SettingsTest, DeletingAModelTakesItsKeyDefaultAndLanguageChoicesAlong)
{
    auto settings = start();
    const CloudModelConfig first = settings->cloudConfigs().front();
    const CloudModelConfig second = model("Second");
    const CloudModelConfig third = model("Third");
    settings->addCloudConfig(second);
    settings->addCloudConfig(third);
    settings->setAPIKey("sk-first", first.id);
    // Two languages point at the model about to be deleted, one of them in upper case, and Italian
    // points at another model and must survive.
    settings->saveCloudOverrides({ { "DE", first.id }, { "fr", first.id }, { "it", third.id } });

    settings->deleteCloudConfig(first.id);
    EXPECT_EQ(settings->cloudConfigs(), (std::vector<CloudModelConfig> { second, third }));
    // The deleted model was the default, so the first one left takes its place.
    EXPECT_EQ(settings->defaultCloudConfigID(), second.id);
    EXPECT_FALSE(keychain.items.contains({ "app.glimmet.translation", Settings::apiKeyAccount(first.id) }));
    EXPECT_EQ(settings->cloudOverridesPerLanguage(), (QHash<QString, QUuid> { { "it", third.id } }));
    // German lost its own choice with the model and now follows the new default.
    EXPECT_EQ(settings->cloudConfigForLanguage("de"), second);
    EXPECT_EQ(settings->cloudConfigForLanguage("it"), third);

    // A default naming another model stays; the last one gone removes it.
    settings->deleteCloudConfig(third.id);
    EXPECT_EQ(settings->defaultCloudConfigID(), second.id);
    // A key that cannot be removed must not stop the deletion of its model.
    keychain.failing.insert(Settings::apiKeyAccount(second.id));
    settings->deleteCloudConfig(second.id);
    EXPECT_TRUE(settings->cloudConfigs().empty());
    EXPECT_FALSE(defaults.contains(Settings::defaultCloudConfigIDKey));
    // An empty stored list is treated like a first start, so the next start makes the OpenAI model
    // again.
    ASSERT_EQ(start()->cloudConfigs().size(), 1u);
}

TEST_F(SettingsTest, UpdatingReplacesByIdentifierOnly)
{
    auto settings = start();
    // A copy that keeps the original's id, which is what the update looks for.
    CloudModelConfig changed = settings->cloudConfigs().front();
    changed.apiKeyHeaderName = "x-api-key";
    const QUuid token = settings->observationToken();
    // This id is not in the list, so nothing is added and observers are not disturbed.
    settings->updateCloudConfig(model("Unknown"));
    EXPECT_EQ(settings->observationToken(), token);
    settings->updateCloudConfig(changed);
    EXPECT_NE(settings->observationToken(), token);
    // Read through a new settings object, which proves that the change was saved and not just held
    // in memory.
    EXPECT_EQ(start()->cloudConfigs().front().apiKeyHeaderName, "x-api-key");
}

TEST_F(SettingsTest, StoredLanguageChoicesKeepTheReadableEntriesUnderLowerCaseCodes)
{
    const QUuid id = QUuid::createUuid();
    // One bad entry does not spoil the others: the number and the unknown name are dropped, while
    // "DE" and "Ja" are kept as "de" and "ja".
    storeJSON(Settings::overridesKey, { { "DE", "manual" }, { "fr", 3 }, { "it", "nope" }, { "Ja", "apple" } });
    // The same rule for model choices: a text that is no identifier and a null are skipped, and
    // "PT-br" is kept as "pt-br".
    storeJSON(Settings::cloudOverridesKey,
        { { "PT-br", id.toString(QUuid::WithoutBraces).toStdString() }, { "es", "nope" }, { "nl", nullptr } });
    auto settings = start();
    EXPECT_EQ(settings->engineOverrides(),
        (QHash<QString, TranslationEngine> {
            { "de", TranslationEngine::manual }, { "ja", TranslationEngine::apple } }));
    EXPECT_EQ(settings->cloudOverridesPerLanguage(), (QHash<QString, QUuid> { { "pt-br", id } }));
}

TEST_F(SettingsTest, UnreadableStoredDataReadsAsNothing)
{
    defaults.setValue(Settings::cloudOverridesKey, QByteArray("{not json"));
    // Valid JSON of the wrong shape, a list where an object keyed by language is expected, reads
    // as no overrides.
    storeJSON(Settings::overridesKey, nlohmann::json::array({ 1, 2 }));
    defaults.setValue(Settings::defaultCloudConfigIDKey, "nope");
    // The single entry has a malformed id and lacks the other fields, so the list cannot be
    // decoded as models.
    storeJSON(Settings::cloudConfigsKey, nlohmann::json::array({ { { "id", "x" } } }));
    // None of the damaged values may make the constructor throw.
    auto settings = start();
    EXPECT_TRUE(settings->cloudOverridesPerLanguage().isEmpty());
    EXPECT_TRUE(settings->engineOverrides().isEmpty());
    // The unreadable list counts as empty, so the start-up model replaced it.
    EXPECT_EQ(settings->cloudConfigs().size(), 1u);
}

} // namespace

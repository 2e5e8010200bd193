// The Translate page of the settings window, driven as a user drives it, over real
// settings, a keychain in memory and a loopback cloud model.
#include "MemoryKeychain.h"
#include "TranslationTestSupport.h"
#include "platform/UserDefaults.h"
#include "tests/support/LoopbackHttpServer.h"
#include "translation/AppTranslationSettings.h"
#include "translation/CloudTranslationSession.h"
#include "translation/TranslationsTabModel.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Model = TranslationsTabModel;
using Server = TestSupport::LoopbackHttpServer;

// Drives a TranslationsTabModel through its public calls and checks the outcome in the model's own
// answers, in the stored settings and in the keychain's item map. start() fills the store and
// builds fresh settings and a fresh tab, while the defaults, keychain, server, session and
// scheduler last for the whole test, so keys and log entries from an earlier start() are still
// there after a later one. The usual order is start(), then storeKey(), then appear(), then the
// user's actions. Delayed saves run on the manual scheduler, and the session's requests go to the
// loopback server through its proxy.
class TranslationsTabTest : public ::testing::Test
{
protected:
    // The random suffix gives each fixture its own store, so values left by another test or an
    // earlier run can't be read here.
    UserDefaults defaults { QStringLiteral("translations-tab-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    Server server;
    // Members are initialised in declaration order, so the scheduler and the server must stay
    // above the session that is built from them.
    CloudTranslationSession session { scheduler, server.proxy() };
    std::unique_ptr<AppTranslationSettings> settings;
    // Declared last, so that it is destroyed before the settings, session and keychain it was
    // built with.
    std::unique_ptr<Model> tab;

    // Settings with exactly these models, no default model, and `engine` stored or not.
    void start(std::vector<CloudModelConfig> configs, std::optional<QString> engine = std::nullopt,
        std::optional<QUuid> defaultID = std::nullopt, bool hasOnDeviceTranslator = true)
    {
        settings = std::make_unique<AppTranslationSettings>(defaults, keychain, hasOnDeviceTranslator);
        settings->saveCloudConfigs(std::move(configs));
        settings->setDefaultCloudConfigID(defaultID);
        // Written straight to the store after the two calls above, so this has the last word on
        // the key. Without an engine the key is removed rather than set to a default, which lets
        // tests use contains() to tell that nothing was written.
        if (engine)
            defaults.setValue(AppTranslationSettings::defaultEngineKey, *engine);
        else
            defaults.remove(AppTranslationSettings::defaultEngineKey);
        tab = std::make_unique<Model>(*settings, keychain, session, scheduler);
    }
    // Plain http: the loopback model stands in for every host as a proxy without TLS.
    static CloudModelConfig model(const QString &name, CloudModelPreset preset = CloudModelPreset::custom)
    {
        // A new ID on each call keeps models of the same name apart, and keeps their keys apart
        // too, since the keychain account is made from the ID.
        return { QUuid::createUuid(), name, preset, "http://api.openai.com", "gpt-4o-mini", std::nullopt, true,
            std::nullopt };
    }
    void storeKey(const CloudModelConfig &config, const QByteArray &key)
    {
        // Goes around the settings and the model, so neither is told of the new key. Call it
        // before appear() or select(), which are what make the page read it.
        keychain.items.insert(
            { AppTranslationSettings::keychainService, AppTranslationSettings::apiKeyAccount(config.id) }, key);
    }
    QByteArray keyOf(const CloudModelConfig &config) const
    {
        // A missing item reads as an empty array, the same as an empty key. Where that difference
        // matters, look at items.contains() instead.
        return keychain.items.value(
            { AppTranslationSettings::keychainService, AppTranslationSettings::apiKeyAccount(config.id) });
    }
    // Reads the model afresh, so a setter is handed the current values and not a copy from before
    // the last edit. The ID must belong to a stored model.
    CloudModelConfig stored(const QUuid &id) const { return *settings->cloudConfig(id); }
};

TEST_F(TranslationsTabTest, TheFirstSelectionFollowsTheStoredEngine)
{
    start({});
    tab->appear();
    EXPECT_EQ(tab->selectedConfigID(), Model::onDeviceID);
    EXPECT_TRUE(tab->onDeviceIsDefault());

    const auto a = model("A"), b = model("B");
    start({ a, b }, QStringLiteral("openAI"), b.id);
    storeKey(b, "sk-b");
    tab->appear();
    EXPECT_EQ(tab->selectedConfigID(), b.id);
    EXPECT_EQ(tab->apiKeyText(b, true), Model::maskedPlaceholder);
    // This counts UTF-8 bytes, so a mask of non-ASCII characters has fewer than 30 of them.
    EXPECT_EQ(Model::maskedPlaceholder.toUtf8().size(), 30);

    start({ a, b }, QStringLiteral("manual"));
    tab->appear();
    EXPECT_EQ(tab->selectedConfigID(), a.id);
    // The rows include the on-device entry, so this covers it as well as both models.
    for (const auto &row : tab->configRows())
        EXPECT_FALSE(tab->isDefault(row)) << "nothing is the default of a manual engine";

    // A stored default that no model has is selected, with no details to show.
    start({ a }, QStringLiteral("openAI"), QUuid::createUuid());
    tab->appear();
    EXPECT_FALSE(tab->selectedCloudConfig());
}

TEST_F(TranslationsTabTest, OneDefaultAtATimeAndTheOnDeviceSwitchCannotBeTurnedOff)
{
    const auto a = model("A"), b = model("B");
    start({ a, b });
    tab->appear();
    tab->setOnDeviceIsDefault(false);
    EXPECT_TRUE(tab->onDeviceIsDefault());
    // The refused switch must write nothing at all. Storing "apple" would look the same on the
    // page but would turn an unset choice into an explicit one.
    EXPECT_FALSE(defaults.contains(AppTranslationSettings::defaultEngineKey));

    const QUuid token = tab->listRefreshToken();
    tab->setCloudConfigDefault(a.id, true);
    EXPECT_NE(tab->listRefreshToken(), token);
    EXPECT_TRUE(tab->isDefaultCloudConfig(a.id));
    tab->setCloudConfigDefault(b.id, true);
    EXPECT_FALSE(tab->isDefaultCloudConfig(a.id));
    EXPECT_TRUE(tab->isDefaultCloudConfig(b.id));
    // Turning off the current default hands it back to the on-device entry: the engine becomes
    // "apple" and the stored model ID is cleared.
    tab->setCloudConfigDefault(b.id, false);
    EXPECT_EQ(defaults.stringValue(AppTranslationSettings::defaultEngineKey), "apple");
    EXPECT_EQ(settings->defaultCloudConfigID(), std::nullopt);
    EXPECT_TRUE(tab->onDeviceIsDefault());
}

TEST_F(TranslationsTabTest, TheTemperatureFieldKeepsWhatWasTypedAndStoresANumberInRange)
{
    const auto a = model("A");
    start({ a });
    struct Row {
        const char *typed;
        const char *shown;
        std::optional<double> stored;
    };
    // The shown text and the stored number may differ. "1,5" loses its comma and shows 15, which
    // is stored as the upper limit 2.0; "1.2.3" keeps only its first point and gives 1.23; "0."
    // stays as typed so that a digit can follow, and stores 0.0. Text with nothing usable in it
    // clears the stored value.
    for (const Row &row : { Row { "-0.5", "0.5", 0.5 }, Row { "1,5", "15", 2.0 }, Row { ".7", "0.7", 0.7 },
             Row { "1.2.3", "1.23", 1.23 }, Row { "3", "3", 2.0 }, Row { "0.", "0.", 0.0 },
             Row { "abc", "", std::nullopt }, Row { "   ", "", std::nullopt } }) {
        tab->setTemperatureText(QString::fromUtf8(row.typed), stored(a.id));
        EXPECT_EQ(tab->temperatureText(stored(a.id)), QString::fromUtf8(row.shown)) << row.typed;
        EXPECT_EQ(stored(a.id).temperature, row.stored) << row.typed;
    }
    // A fraction passes the filter but is no number: the stored value stays.
    tab->setTemperatureText("0.4", stored(a.id));
    tab->setTemperatureText(QString(QChar(0x00BD)), stored(a.id));
    EXPECT_EQ(stored(a.id).temperature, 0.4);

    // Without typing, the stored value shows with a fractional part.
    auto whole = model("Whole");
    // This model was never typed into, so no typed text hides the stored value and 1 is formatted
    // as "1.0".
    whole.temperature = 1;
    EXPECT_EQ(tab->temperatureText(whole), "1.0");
}

TEST_F(TranslationsTabTest, AStoredKeyIsNeverShownAndATypedOneIsSavedTrimmedAfterAPause)
{
    auto a = model("A");
    start({ a }, QStringLiteral("openAI"), a.id);
    storeKey(a, "sk-old");
    tab->appear();
    EXPECT_EQ(tab->apiKeyText(a, true), Model::maskedPlaceholder);
    tab->keyFieldFocused(a);
    EXPECT_EQ(tab->apiKeyText(a, true), "") << "focusing a masked field empties it";
    tab->keyFieldLeft(a);
    EXPECT_EQ(tab->apiKeyText(a, true), Model::maskedPlaceholder);
    EXPECT_EQ(keyOf(a), "sk-old");

    tab->keyFieldFocused(a);
    tab->setAPIKeyText(" sk-n", a);
    // The second change finds the first still waiting, writes it trimmed as "sk-n", and starts a
    // new pause for itself.
    tab->setAPIKeyText(" sk-new\n", a);
    EXPECT_EQ(keyOf(a), "sk-n") << "a newer change writes the older text at once";
    tab->keyFieldLeft(a);
    EXPECT_EQ(tab->apiKeyText(a, true), Model::maskedPlaceholder);
    // Leaving the field brought the mask back but did not hurry the save. 399 ms and then 1 ms
    // more pin the pause at exactly 400 ms after the last change.
    scheduler->advance(399ms);
    EXPECT_EQ(keyOf(a), "sk-n");
    scheduler->advance(1ms);
    EXPECT_EQ(keyOf(a), "sk-new");

    // Emptied, the key goes after the pause; leaving the page writes at once.
    tab->setAPIKeyText("", a);
    scheduler->advance(400ms);
    EXPECT_FALSE(keychain.items.contains(
        { AppTranslationSettings::keychainService, AppTranslationSettings::apiKeyAccount(a.id) }));
    tab->setAPIKeyText("sk-last", a);
    // The scheduler isn't advanced here, so only disappear() can have written the key.
    tab->disappear();
    EXPECT_EQ(keyOf(a), "sk-last");
}

TEST_F(TranslationsTabTest, OpenAIModelsShareOneKeyBufferReloadedOnSelection)
{
    const auto withKey = model("With", CloudModelPreset::openAI), without = model("Without", CloudModelPreset::openAI);
    start({ withKey, without });
    storeKey(withKey, "sk-1");
    tab->appear();
    tab->select(withKey.id);
    EXPECT_EQ(tab->apiKeyText(withKey, true), Model::maskedPlaceholder);
    // The buffer still holds the state of the first model. Without a reload on selection, the mask
    // would show for a model that has no key.
    tab->select(without.id);
    EXPECT_EQ(tab->apiKeyText(without, false), "");
}

TEST_F(TranslationsTabTest, TheListNamesModelsMarksMissingKeysAndRemovesWithoutAsking)
{
    // The suffix is dropped from the title only in this exact spelling: "Gemini (Compat)" shows as
    // "Gemini", while the lower-case one below keeps its name whole.
    auto compat = model("Gemini (Compat)");
    auto lower = model("Gemini (compat)");
    auto unnamed = model("");
    start({ compat, lower, unnamed }, QStringLiteral("openAI"), compat.id);
    storeKey(compat, "k");
    storeKey(lower, "k");
    tab->appear();
    QStringList titles;
    for (const auto &row : tab->configRows())
        titles << Model::rowTitle(row);
    EXPECT_EQ(titles, (QStringList { "On-device", "Gemini", "Gemini (compat)", "Model (missing API key)" }));

    tab->select(compat.id);
    // This model is both selected and the default, so one removal has to move the selection, move
    // the default and delete the key.
    tab->removeConfig(compat.id);
    EXPECT_EQ(tab->selectedConfigID(), lower.id);
    EXPECT_EQ(settings->defaultCloudConfigID(), lower.id) << "the first model left takes over the default";
    EXPECT_TRUE(keyOf(compat).isEmpty());
    tab->removeConfig(lower.id);
    tab->removeConfig(unnamed.id);
    // With no model left the selection falls back to the on-device entry, the one row that
    // remains.
    EXPECT_EQ(tab->selectedConfigID(), Model::onDeviceID);
    EXPECT_EQ(tab->configRows().size(), 1);
}

TEST_F(TranslationsTabTest, AddingAProviderSelectsTheNewModel)
{
    start({});
    tab->appear();
    tab->addPresetConfig(Model::Preset::openRouter);
    ASSERT_EQ(settings->cloudConfigs().size(), 1u);
    const auto made = settings->cloudConfigs().front();
    EXPECT_EQ(tab->selectedConfigID(), made.id);
    EXPECT_EQ(made.name, "OpenRouter");
    EXPECT_TRUE(made.baseURL.startsWith("https://") && made.baseURL.endsWith("/api/v1"));
    EXPECT_EQ(made.model, "openai/gpt-5.6-terra");
    EXPECT_EQ(Model::modelPrompt(made.preset), "openai/gpt-5.6-terra");
    // `made` is a copy taken before this edit, so the result is read back through stored(). The
    // name is trimmed, and one of blanks alone becomes no name rather than an empty one.
    tab->setAPIKeyHeaderName(made, "  x-api-key ");
    EXPECT_EQ(stored(made.id).apiKeyHeaderName, "x-api-key");
    tab->setAPIKeyHeaderName(stored(made.id), "  ");
    EXPECT_EQ(stored(made.id).apiKeyHeaderName, std::nullopt);
}

TEST_F(TranslationsTabTest, TheConnectionTestReportsInTheStatusAndTheLog)
{
    auto a = model("OpenAI", CloudModelPreset::openAI);
    a.model.clear();
    start({ a });
    tab->appear();
    // No key is stored or typed yet, so the test stops at asking for one and the status stays at
    // waiting instead of turning to failure.
    finished(tab->testConnection(a));
    EXPECT_EQ(tab->status(a.id), Model::SimpleStatus::waiting);
    EXPECT_EQ(tab->statusLog().front().text, "OpenAI: Enter API key");

    // A typed key is saved before the test.
    tab->setAPIKeyText(" sk-typed ", a);
    struct Row {
        const char *answer;
        const char *word;
    };
    // The word depends on the answer: "¡HOLA!" counts as the expected greeting despite its
    // capitals and punctuation, while another text is merely "Completed". Both leave the status at
    // success.
    for (const Row &row : { Row { "¡HOLA!", "Success" }, Row { "Buenos días", "Completed" } }) {
        // The handler outlives this turn of the loop, so it captures the pointer to the literal
        // and not the row. It picks the reply's format by the request's path.
        server.fallback([answer = row.answer](const Server::Request &request) {
            const std::string outputs = Server::outputsText({ QString::fromUtf8(answer) });
            return request.path.endsWith(QLatin1String("/responses")) ? Server::responsesReply(outputs)
                                                                      : Server::chatReply(outputs);
        });
        finished(tab->testConnection(stored(a.id)));
        // No time has passed on the scheduler, so the connection test itself must have saved the
        // typed key.
        EXPECT_EQ(keyOf(a), "sk-typed");
        EXPECT_EQ(tab->status(a.id), Model::SimpleStatus::success);
        EXPECT_TRUE(tab->statusLog().front().text.startsWith(QString::fromUtf8("OpenAI: ") + row.word + " — "))
            << tab->statusLog().front().text.toStdString();
        // The log is newest first, so the line written at the start of the test sits just behind
        // its result. The model name was cleared above, which the log gives as "default".
        EXPECT_EQ(tab->statusLog()[1].text, "Testing OpenAI @ http://api.openai.com model=default");
    }

    server.fallback([](const Server::Request &) { return Server::text(500, "boom"); });
    finished(tab->testConnection(stored(a.id)));
    EXPECT_EQ(tab->status(a.id), Model::SimpleStatus::failure);
    EXPECT_TRUE(tab->statusLog().front().text.startsWith("OpenAI error: "))
        << tab->statusLog().front().text.toStdString();
    EXPECT_FALSE(tab->isTesting(a.id));
    // The log still holds the lines of the two successful runs and the failed one, so this covers
    // them all.
    EXPECT_FALSE(tab->statusLogText().contains("sk-typed")) << "the key never reaches the log";
}

// The log names the protocol the test used, which the address's host chooses.
TEST_F(TranslationsTabTest, TheConnectionTestNamesTheProtocolItUsed)
{
    struct Row {
        const char *address;
        const char *path;
        const char *protocol;
    };
    // All three use the custom preset, so only the address can decide the protocol. The first two
    // addresses gain "/v1" in the path, while the third already ends in it and must not get it
    // twice.
    const Row rows[] = {
        { "http://api.anthropic.com", "/v1/messages", "messages" },
        { "http://api.openai.com", "/v1/chat/completions", "chat" },
        { "http://models.example.com/v1", "/v1/responses", "responses" },
    };
    for (const Row &row : rows) {
        auto config = model("Model");
        config.baseURL = QString::fromUtf8(row.address);
        start({ config });
        storeKey(config, "sk-test");
        tab->appear();
        server.fallback([](const Server::Request &request) {
            const std::string outputs = Server::outputsText({ QStringLiteral("Hola") });
            if (request.path.endsWith(QLatin1String("/messages")))
                return Server::messagesReply(outputs);
            return request.path.endsWith(QLatin1String("/responses")) ? Server::responsesReply(outputs)
                                                                      : Server::chatReply(outputs);
        });
        // The server's log carries over from the earlier rows, so the count is taken just before
        // the test. Exactly one more entry means the protocol was right at the first try, with no
        // second request after a refusal.
        const auto sent = server.log().size();
        finished(tab->testConnection(stored(config.id)));
        ASSERT_EQ(server.log().size(), sent + 1) << row.address;
        EXPECT_EQ(server.log().back().path, row.path);
        const QString line = tab->statusLog().front().text;
        EXPECT_TRUE(line.startsWith("Model: Success — ")) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral("s via ") + row.protocol)) << line.toStdString();
    }
}

TEST_F(TranslationsTabTest, TheLogKeepsTheNewest200AndCopiesNewestFirst)
{
    start({});
    for (int i = 1; i <= 201; ++i)
        tab->appendStatus(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(tab->statusLog().size(), 200);
    EXPECT_EQ(tab->statusLog().front().text, "line 201");
    EXPECT_EQ(tab->statusLog().back().text, "line 2");
    tab->clearStatusLog();
    tab->appendStatus("first");
    // Entries are copied newest first, but the lines inside one keep their order and only the
    // first carries the time. The three lines are therefore "two" with its time, "lines" bare, and
    // "first" with its time.
    tab->appendStatus("two\nlines");
    const QStringList lines = tab->statusLogText().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" — two"));
    EXPECT_TRUE(lines[2].endsWith(" — first"));
    const QDateTime afternoon(QDate(2026, 12, 19), QTime(15, 7, 45));
    EXPECT_EQ(Model::formatStatusTime(afternoon), "3:07:45 PM");
}

} // namespace

// Where the system has no on-device translator, the entry is marked unavailable, never
// becomes the default, and taking a model's default away leaves Manual.
TEST_F(TranslationsTabTest, WithoutAnOnDeviceTranslatorTheEntryIsUnavailableAndManualIsTheFallback)
{
    const auto a = model("A");
    start({ a }, std::nullopt, std::nullopt, false);
    tab->appear();
    EXPECT_FALSE(tab->onDeviceIsDefault());
    const auto rows = tab->configRows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(Model::rowTitle(rows.front()), "On-device (not available)");
    // Both ways of choosing the on-device entry, its switch and its row, must be ignored without
    // writing an engine. With nothing stored, the engine then reads as manual.
    tab->setOnDeviceIsDefault(true);
    tab->makeDefault(rows.front());
    EXPECT_FALSE(defaults.contains(AppTranslationSettings::defaultEngineKey));
    EXPECT_EQ(settings->defaultEngine(), TranslationEngine::manual);
    tab->setCloudConfigDefault(a.id, true);
    EXPECT_TRUE(tab->isDefaultCloudConfig(a.id));
    tab->setCloudConfigDefault(a.id, false);
    // The same step stores "apple" where an on-device translator exists.
    EXPECT_EQ(defaults.stringValue(AppTranslationSettings::defaultEngineKey), "manual");
    EXPECT_FALSE(tab->onDeviceIsDefault());
}

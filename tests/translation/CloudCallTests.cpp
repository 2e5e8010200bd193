/*
 * Checks the cloud translation on two levels: the functions that choose addresses, headers,
 * prompts and schemas are called directly, and whole calls run against a loopback HTTP server that
 * answers in place of the providers. The fixture gives its session the server as a proxy, so a
 * request to a provider's http address lands in the server's log, where the test inspects it. The
 * settings exist twice, as the config handed to the call and as the stored copy the call writes
 * back to, and the two have to be kept in step by hand. Time stands still on a manual scheduler
 * until a test advances it. The last two tests belong together: one is a child program that quits
 * with a translation waiting, the other starts it and judges its exit.
 */
#include "TranslationTestSupport.h"
#include "platform/Scheduler.h"
#include "platform/gui/ReplySizeLimit.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManyObjects.h"
#include "tests/support/QuitWithRequestUnderWay.h"
#include "translation/CloudEndpoints.h"
#include "translation/CloudTranslationProvider.h"
#include "translation/TranslationProviderError.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

using Server = TestSupport::LoopbackHttpServer;
namespace Provider = CloudTranslationProvider;

// True asks for the chat address and false for the responses address. The result is text, so a
// mismatch prints both addresses in full.
QString path(const QString &base, bool chat)
{
    return CloudEndpoints::cloudEndpointURL(QUrl(base), chat).toString();
}

TEST(CloudEndpoints, EndpointsFollowTheHostClass)
{
    struct Row {
        const char *base;
        const char *chat;
        const char *responses;
    };
    // The three generativelanguage rows give the host alone, the host with its version, and the
    // full path with a trailing slash. They must all meet at one address, with no segment or slash
    // doubled.
    const Row rows[] = {
        { "https://api.openai.com", "https://api.openai.com/v1/chat/completions",
            "https://api.openai.com/v1/responses" },
        { "https://api.openai.com/v1", "https://api.openai.com/v1/chat/completions",
            "https://api.openai.com/v1/responses" },
        { "https://generativelanguage.googleapis.com",
            "https://generativelanguage.googleapis.com/v1beta/openai/chat/completions",
            "https://generativelanguage.googleapis.com/v1beta/openai/responses" },
        { "https://generativelanguage.googleapis.com/v1beta",
            "https://generativelanguage.googleapis.com/v1beta/openai/chat/completions",
            "https://generativelanguage.googleapis.com/v1beta/openai/responses" },
        { "https://generativelanguage.googleapis.com/v1beta/openai/",
            "https://generativelanguage.googleapis.com/v1beta/openai/chat/completions",
            "https://generativelanguage.googleapis.com/v1beta/openai/responses" },
        { "https://api.anthropic.com", "https://api.anthropic.com/v1/messages",
            "https://api.anthropic.com/v1/messages" },
        { "https://api.anthropic.com/v1", "https://api.anthropic.com/v1/messages",
            "https://api.anthropic.com/v1/messages" },
        { "https://openrouter.ai/api/v1", "https://openrouter.ai/api/v1/chat/completions",
            "https://openrouter.ai/api/v1/responses" },
        { "http://llm.local:8080/v1", "http://llm.local:8080/v1/chat/completions",
            "http://llm.local:8080/v1/responses" },
        { "http://llm.local", "http://llm.local/chat/completions", "http://llm.local/responses" },
    };
    for (const Row &row : rows) {
        EXPECT_EQ(path(row.base, true), row.chat) << row.base;
        EXPECT_EQ(path(row.base, false), row.responses) << row.base;
    }
}

// Plain http would carry the API key in the clear: only a server on this computer gets it.
TEST(CloudEndpoints, PlainHttpIsTakenOnlyForLoopbackHosts)
{
    struct Row {
        const char *text;
        bool refused;
    };
    const Row rows[] = { { "https://api.openai.com", false }, { "http://localhost:11434/v1", false },
        { "http://LOCALHOST:8080", false }, { "http://127.0.0.1:1234", false }, { "http://127.8.9.1", false },
        { "http://[::1]:8080", false }, { "http:", false }, { "", false }, { "http://api.openai.com", true },
        // A name under "localhost" is looked up in DNS, which may answer any address.
        { "http://models.localhost", true }, { "http://localhost.", true }, { "HTTP://api.example.com/v1", true },
        { "http://192.168.1.20:8080", true }, { "http://localhost.example.com", true },
        { "http://127.0.0.1.example.com", true } };
    for (const Row &row : rows) {
        // An empty optional means the address is accepted, so the wording is looked at only when
        // there is a problem to read.
        const auto problem = CloudEndpoints::baseURLProblem(row.text);
        EXPECT_EQ(problem.has_value(), row.refused) << row.text;
        if (problem) {
            EXPECT_TRUE(problem->contains("only for a model server on this computer")) << row.text;
        }
    }
}

TEST(CloudEndpoints, ModelsTemperaturesAndKeyHeaders)
{
    CloudModelConfig config;
    // A model of blanks counts as none, so each host falls back to its own default. An unknown
    // host gets the same default as api.openai.com.
    config.model = "   ";
    EXPECT_EQ(CloudEndpoints::resolvedModelName(QUrl("https://openrouter.ai/api/v1"), config), "openai/gpt-5.6-terra");
    EXPECT_EQ(CloudEndpoints::resolvedModelName(QUrl("https://api.anthropic.com"), config), "claude-sonnet-5");
    EXPECT_EQ(CloudEndpoints::resolvedModelName(QUrl("https://generativelanguage.googleapis.com"), config),
        "gemini-3.5-flash");
    EXPECT_EQ(CloudEndpoints::resolvedModelName(QUrl("https://api.openai.com"), config), "gpt-5.6-terra");
    EXPECT_EQ(CloudEndpoints::resolvedModelName(QUrl("http://llm.local"), config), "gpt-5.6-terra");
    // A name that was typed in is trimmed and then wins over the host's default.
    config.model = " my-model ";
    EXPECT_EQ(CloudEndpoints::resolvedModelName(QUrl("http://llm.local"), config), "my-model");

    // The answer depends on model and address together: a gpt-5 name, in any letter case, takes no
    // temperature at api.openai.com or at an address ending in /openai/v1, but the same name does
    // through openrouter.ai.
    EXPECT_FALSE(CloudEndpoints::modelAcceptsTemperature("GPT-5-mini", QUrl("https://api.openai.com")));
    EXPECT_FALSE(CloudEndpoints::modelAcceptsTemperature("gpt-5", QUrl("https://x.example/openai/v1")));
    EXPECT_TRUE(CloudEndpoints::modelAcceptsTemperature("gpt-5", QUrl("https://openrouter.ai/api/v1")));
    EXPECT_TRUE(CloudEndpoints::modelAcceptsTemperature("gpt-4o", QUrl("https://api.openai.com")));

    // The order of the list is the order of probing. The header that suits the address comes first
    // and the other three follow, so a wrong first guess still leaves every name to try. A path
    // with /openai/deployments/ is enough to put api-key first, whatever the host.
    EXPECT_EQ(CloudEndpoints::candidateAPIKeyHeaderNames(QUrl("https://api.anthropic.com")),
        (QStringList { "x-api-key", "Authorization", "x-goog-api-key", "api-key" }));
    EXPECT_EQ(CloudEndpoints::candidateAPIKeyHeaderNames(QUrl("https://corp.example/openai/deployments/gpt/")),
        (QStringList { "api-key", "Authorization", "x-api-key", "x-goog-api-key" }));
    EXPECT_EQ(CloudEndpoints::defaultAPIKeyHeaderName(QUrl("https://me.openai.azure.com")), "api-key");
    // Only the Authorization header takes a Bearer prefix, and its name is matched in any letter
    // case. A key that already brings the prefix is trimmed but not given a second one, so "
    // BEARER sk-1 " becomes "BEARER sk-1". The x-api-key header carries the bare key.
    EXPECT_EQ(CloudEndpoints::apiKeyHeaderValue("authorization", " sk-1 "), "Bearer sk-1");
    EXPECT_EQ(CloudEndpoints::apiKeyHeaderValue("Authorization", " BEARER sk-1 "), "BEARER sk-1");
    EXPECT_EQ(CloudEndpoints::apiKeyHeaderValue("x-api-key", "sk-1"), "sk-1");
    // A subdomain of opencode.ai matches, and its go path segment does so in any letter case. The
    // name notopencode.ai merely ends in the same letters, so a plain comparison of the end of the
    // host would wrongly take it.
    EXPECT_TRUE(CloudEndpoints::isOpenCodeGoAddress(QUrl("https://api.opencode.ai/zen/GO/v1")));
    EXPECT_FALSE(CloudEndpoints::isOpenCodeGoAddress(QUrl("https://notopencode.ai/go")));
}

TEST(CloudPrompt, SystemTextAndRequestContent)
{
    // With no source language the prompt speaks of "the source language", the target de_de is
    // normalised to de-DE, and instructions made only of whitespace count as none. The text must
    // then end with the output rule, with no empty heading after it.
    const QString plain = Provider::systemText(std::nullopt, "de_de", QString(" \n "));
    EXPECT_TRUE(plain.startsWith(
        "You are a professional translation engine. Translate each input string from the source language to de-DE.\n"
        "Requirements:\n- Preserve all line breaks and whitespace exactly.\n"));
    EXPECT_TRUE(plain.endsWith(
        "- Return strictly a JSON object with an array field named \"outputs\", where outputs[i] is the translation "
        "of inputs[i]."));
    // Real instructions are trimmed and go last under a heading of their own, so they follow the
    // fixed rules and do not split them.
    EXPECT_TRUE(Provider::systemText(QString("en"), "fr", QString("\n\nBe brief.\n"))
                    .endsWith("inputs[i].\n\nAdditional user instructions:\nBe brief."));

    // The content is JSON in a string, so it is parsed before the comparison and neither key order
    // nor spacing matters. A missing source becomes "auto" and zh-TW becomes zh-Hant. As the whole
    // object is compared, this also proves that an empty label list adds no "labels" key.
    const auto content
        = nlohmann::json::parse(Provider::requestContent({ "Hi" }, std::nullopt, "zh-TW", QStringList {}));
    EXPECT_EQ(content,
        (nlohmann::json { { "sourceLanguage", "auto" }, { "targetLanguage", "zh-Hant" }, { "inputs", { "Hi" } } }));
    const auto labelled = nlohmann::json::parse(
        Provider::requestContent({ "a" }, QString("en_us"), "de", QStringList { "description" }));
    EXPECT_EQ(labelled.at("sourceLanguage"), "en-US");
    EXPECT_EQ(labelled.at("labels"), nlohmann::json::array({ "description" }));
}

TEST(CloudPrompt, TheResponseSchemaCountsOrNamesTheOutputs)
{
    // Without labels the schema can only fix how many outputs there are, so the lower and the
    // upper bound are both the count, 3. With labels "outputs" is an object that requires each
    // label as a property, so an answer can be matched by name and not by position.
    const auto counted = Provider::responseSchema(3, QStringList {});
    const auto &outputs = counted.at("properties").at("outputs");
    EXPECT_EQ(outputs.at("type"), "array");
    EXPECT_EQ(outputs.at("minItems"), 3);
    EXPECT_EQ(outputs.at("maxItems"), 3);
    EXPECT_EQ(counted.at("required"), nlohmann::json::array({ "outputs" }));
    // OpenAI's strict schema mode demands additionalProperties to be false and the properties to
    // be listed as required at each object level, which is why the outer and the nested object are
    // both checked.
    EXPECT_EQ(counted.at("additionalProperties"), false);
    const auto named = Provider::responseSchema(3, QStringList { "description", "promotional", "whatsNew" });
    const auto &object = named.at("properties").at("outputs");
    EXPECT_EQ(object.at("type"), "object");
    EXPECT_EQ(object.at("required"), nlohmann::json::array({ "description", "promotional", "whatsNew" }));
    EXPECT_EQ(object.at("properties").size(), 3u);
    EXPECT_EQ(object.at("additionalProperties"), false);
}

TEST(CloudPrompt, TemperatureRefusalsNeedTheWordAndAPhrase)
{
    // The function under test takes an exception_ptr, so the error is wrapped the way a catch
    // handler would hold it.
    const auto refusal = [](int status, const char *message) {
        return Provider::isTemperatureRejection(
            std::make_exception_ptr(TranslationProviderError::httpError(status, QString(message))));
    };
    // The status has to fit as well as the text. 422 with "must be between 0 and 2" has the status
    // and the word but complains of the value, 500 has the word and the phrase but the wrong
    // status, and the top_p message lacks the word. Each of them must stay an ordinary error.
    EXPECT_TRUE(refusal(400, "Unsupported value: 'temperature' does not support 0.3"));
    EXPECT_TRUE(refusal(422, "Temperature: unsupported"));
    EXPECT_FALSE(refusal(422, "temperature must be between 0 and 2"));
    EXPECT_FALSE(refusal(500, "temperature is not supported"));
    EXPECT_FALSE(refusal(400, "top_p is not supported"));
    EXPECT_FALSE(Provider::isTemperatureRejection(std::make_exception_ptr(TranslationProviderError::decodingError())));
    // A reply without a message still yields a full sentence, since the description is shown to
    // the user as it is.
    EXPECT_EQ(TranslationProviderError::httpError(401, std::nullopt).errorDescription(), "HTTP 401: Unknown error");
}

// One call of the cloud translation against the loopback server, which stands in for
// every provider host through the proxy setting.
class CloudCallTest : public ::testing::Test
{
protected:
    // The order of these members matters. The session's initialiser uses the scheduler and the
    // server's proxy, and members are built from top to bottom, so both must stay above it.
    // Destruction runs the other way, so the session goes while the server still exists.
    Server server;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    CloudTranslationSession session { scheduler, server.proxy() };
    // Plays the stored settings. The key is filed under the config's id, and a call writes what it
    // learns back here, such as the header that worked or a temperature it had to drop.
    FakeTranslationSettings settings;
    CloudModelConfig config;

    CloudCallTest()
    {
        // The id comes first because it links the two stores: config is copied into the settings
        // with it, and the key is inserted under it. The temperature is set so that tests can tell
        // a value that was sent, kept or dropped.
        config.id = QUuid::createUuid();
        config.name = "Model";
        config.temperature = 0.35;
        settings.configs = { config };
        settings.keys.insert(config.id, "sk-test");
    }
    // Overwrites the stored copy, so whatever an earlier call wrote there is gone. A field of
    // config changed after this reaches the settings only when a test assigns settings.configs
    // again.
    void use(const QString &baseURL, const QString &model = QStringLiteral("gpt-4o-mini"))
    {
        config.baseURL = baseURL;
        config.model = model;
        settings.configs = { config };
    }
    // Learned values are read here and not from config, which stays as the test left it. The
    // constructor puts one entry into the list, so front() is valid.
    const CloudModelConfig &stored() const { return settings.configs.front(); }

    // Hands back the running task, so a test can wait for a request or move the clock before it
    // collects the result; run() is the short form that waits. The token made here is out of the
    // test's reach, so a test that cancels spells the call out itself.
    QCoro::Task<QStringList> start(const QStringList &inputs, TranslationOutputs::Labels labels = std::nullopt)
    {
        return Provider::translate(inputs, QString("en"), "de", config, std::move(labels), std::nullopt,
            Provider::Call { session, settings, CancellationToken() });
    }
    QStringList run(const QStringList &inputs, TranslationOutputs::Labels labels = std::nullopt)
    {
        return finished(start(inputs, std::move(labels)));
    }
    // The description of what the call threw.
    QString failure(const QStringList &inputs)
    {
        // Network errors get a prefix so that a broken exchange cannot be mistaken for something
        // the provider said. An error of another type is not caught and fails the test, and a call
        // that succeeds returns "no failure", which equals none of the expected texts.
        try {
            run(inputs);
        } catch (const TranslationProviderError &error) {
            return error.errorDescription();
        } catch (const CloudNetworkError &error) {
            return QStringLiteral("network: ") + error.errorDescription();
        }
        return QStringLiteral("no failure");
    }
    // Runs the call while the session's clock moves on 200 ms at a time, each step once
    // the network has had its turn, so waits on the clock end without real sleeps.
    template <typename T> T onTheClock(QCoro::Task<T> task)
    {
        // The bound ends the loop after 400 s on the manual clock (2000 steps of 200 ms), so a
        // call that never gets ready does not keep it spinning. The steps are small so that a wait
        // is overshot by little: a test can ask for at least 5 s and less than 6 s.
        for (int step = 0; step < 2000 && !task.isReady(); ++step) {
            TestSupport::spinUntil([&] { return task.isReady(); }, 8);
            scheduler->advance(std::chrono::milliseconds(200));
        }
        return finished(std::move(task));
    }
    static Server::Handler german()
    {
        // The answer is built from the input, so a lost input or a changed order shows in the
        // result, which a fixed answer would hide.
        return Server::translator([](const QString &in, const QString &) { return "DE:" + in; });
    }
};

TEST_F(CloudCallTest, EachProviderGetsItsStyleAndHeaders)
{
    server.fallback(german());
    struct Row {
        const char *base;
        const char *host;
        const char *path;
        std::vector<QByteArray> headers;
        std::vector<QByteArray> absent;
    };
    const Row rows[] = {
        { "http://api.openai.com", "api.openai.com", "/v1/chat/completions", { "Authorization: Bearer sk-test" },
            { "x-api-key", "anthropic-version" } },
        { "http://api.anthropic.com", "api.anthropic.com", "/v1/messages",
            { "x-api-key: sk-test", "anthropic-version: 2023-06-01", "Accept: application/json" },
            { "Authorization" } },
        { "http://generativelanguage.googleapis.com", "generativelanguage.googleapis.com",
            "/v1beta/openai/chat/completions", { "Authorization: Bearer sk-test" }, { "x-goog-api-key" } },
        { "http://openrouter.ai/api/v1", "openrouter.ai", "/api/v1/chat/completions",
            { "Authorization: Bearer sk-test", "X-Title: ", "HTTP-Referer: https://" }, { "x-api-key", "Referer" } },
        { "http://me.openai.azure.com/openai/deployments/gpt", "me.openai.azure.com",
            "/openai/deployments/gpt/chat/completions", { "api-key: sk-test" }, { "Authorization" } },
        { "http://llm.example/v1", "llm.example", "/v1/responses", { "Authorization: Bearer sk-test" }, {} },
        { "http://api.opencode.ai/zen/go/v1", "api.opencode.ai", "/zen/go/v1/chat/completions",
            { "x-opencode-session: " }, {} },
    };
    for (const Row &row : rows) {
        // Each row has to begin without a remembered header. use() copies config, with its name
        // unset, over what the previous call stored, so the reset must come before it. The server
        // takes any header, so the one request in the log shows the call's first guess of style
        // and header.
        server.clearLog();
        config.apiKeyHeaderName.reset();
        use(row.base);
        EXPECT_EQ(run({ "Hello", "World" }), (QStringList { "DE:Hello", "DE:World" })) << row.base;
        // ASSERT ends the test here if the log is empty, as front() on an empty list is undefined.
        ASSERT_EQ(server.log().size(), 1u) << row.base;
        const auto &request = server.log().front();
        EXPECT_EQ(request.host, row.host);
        EXPECT_EQ(request.path, row.path);
        EXPECT_EQ(request.header("content-type"), "application/json");
        for (const QByteArray &header : row.headers) {
            const qsizetype colon = header.indexOf(':');
            EXPECT_TRUE(request.header(header.left(colon)).startsWith(header.mid(colon + 2)))
                << row.base << " " << header.constData() << " = " << request.header(header.left(colon)).constData();
        }
        for (const QByteArray &name : row.absent)
            EXPECT_FALSE(request.hasHeader(name)) << row.base << " " << name.constData();
    }
    // The log still holds the request of the last row, because it is cleared only when a row
    // begins, so the opencode row must stay last. The header's value is the config's id in lower
    // case without braces.
    EXPECT_EQ(
        server.log().front().header("x-opencode-session"), config.id.toString(QUuid::WithoutBraces).toLower().toUtf8());
}

TEST_F(CloudCallTest, TheRequestCarriesTheModelTheMessagesAndTheSchema)
{
    use("http://api.openai.com", "gpt-4o");
    server.fallback(german());
    run({ "One" });
    // The system text travels as the first message and the inputs as the second, the user's. The
    // test checks what was really sent, as the server logged it.
    const auto body = server.log().front().json();
    EXPECT_EQ(body.at("model"), "gpt-4o");
    EXPECT_EQ(body.at("temperature"), 0.35);
    EXPECT_EQ(body.at("messages").at(0).at("role"), "system");
    EXPECT_EQ(body.at("messages").at(1).at("role"), "user");
    EXPECT_EQ(body.at("response_format").at("json_schema").at("name"), "translation_result");
    EXPECT_EQ(body.at("response_format").at("json_schema").at("strict"), true);
    // The four are model, temperature, messages and response_format. A new top-level field makes
    // this fail, so it cannot slip into the requests unnoticed.
    EXPECT_EQ(body.size(), 4u);
}

// A 401 to the first header and a 200 to the second: the second is remembered and the
// next call sends only it.
TEST_F(CloudCallTest, TheKeyHeaderIsFoundByProbingAndRemembered)
{
    use("http://llm.example/v1");
    // The key is accepted only under x-api-key and only when Authorization is absent, so a call
    // that sent several key headers at once would not pass for one that probes.
    server.route("llm.example", "/v1/responses", [](const Server::Request &request) {
        if (request.header("x-api-key") != "sk-test" || request.hasHeader("Authorization"))
            return Server::text(401, "{\"error\":\"no key\"}");
        return german()(request);
    });
    EXPECT_EQ(run({ "One" }), QStringList { "DE:One" });
    // An unknown host is tried with Authorization first and x-api-key second, which makes two
    // requests.
    ASSERT_EQ(server.log().size(), 2u);
    EXPECT_EQ(server.log()[0].header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(stored().apiKeyHeaderName, "x-api-key");

    // Stands for the next call of a program that has read its settings again. Without this the
    // call would be handed a config that names no header.
    config = stored();
    server.clearLog();
    EXPECT_EQ(run({ "Two" }), QStringList { "DE:Two" });
    ASSERT_EQ(server.log().size(), 1u);
    EXPECT_EQ(server.log()[0].header("x-api-key"), "sk-test");
    EXPECT_FALSE(server.log()[0].hasHeader("Authorization"));
}

// Server replies are untrusted: one that quotes the key back never shows it in the
// failure's text.
TEST_F(CloudCallTest, AnErrorQuotingTheKeyHidesIt)
{
    use("http://llm.example/v1");
    // With the header named there is nothing to probe, so the failure comes from the styles alone.
    config.apiKeyHeaderName = "Authorization";
    settings.configs = { config };
    // The key is stored with blanks around it but sent and quoted without them, so the text to
    // hide is the trimmed key. The word Bearer is not part of the key and stays readable.
    settings.keys.insert(config.id, " sk-secret-123 ");
    const auto echo = [](const Server::Request &request) {
        return Server::text(401, "Incorrect API key provided: " + request.header("Authorization") + ".");
    };
    // A 401 moves the call on to the next style, so both paths have to quote the key back: the
    // text of the last one is the one that is shown.
    server.route("llm.example", "/v1/responses", echo);
    server.route("llm.example", "/v1/chat/completions", echo);
    EXPECT_EQ(failure({ "One" }), "HTTP 401: Incorrect API key provided: Bearer \u2022\u2022\u2022\u2022.");
}

// A server that sends the key back, as the "translation" or spelt in JSON escapes in its
// error, used to put it into the variant's text (and so the agent's view and the file)
// or the failure alert.
TEST_F(CloudCallTest, AKeyEchoedBackIsNeverATranslationNorShownInAnError)
{
    use("http://llm.example/v1");
    settings.keys.insert(config.id, "sk-secret-123");
    // One answer is the key alone, the other holds it after a different word. Either one fails the
    // whole call, and the error is a fixed sentence that repeats nothing of the answer.
    for (const QString &answer : { QStringLiteral("sk-secret-123"), QStringLiteral("Schl\u00FCssel: sk-secret-123") }) {
        server.fallback(Server::translator([answer](const QString &, const QString &) { return answer; }));
        EXPECT_EQ(failure({ "One" }), "Invalid translation response.") << answer.toStdString();
    }
    // The same words without the key are a translation like any other.
    server.fallback(
        Server::translator([](const QString &, const QString &) { return QStringLiteral("Schl\u00FCssel"); }));
    EXPECT_EQ(run({ "Key" }), QStringList { QStringLiteral("Schl\u00FCssel") });

    const auto echo = [](const Server::Request &) {
        return Server::text(401,
            R"({"error":{"message":"Incorrect API key provided: \u0073\u006b-secret-\u0031\u0032\u0033."}})",
            "application/json");
    };
    server.route("llm.example", "/v1/responses", echo);
    server.route("llm.example", "/v1/chat/completions", echo);
    EXPECT_EQ(failure({ "One" }), "HTTP 401: Incorrect API key provided: \u2022\u2022\u2022\u2022.");
}

// A placeholder key of a local server, or a plain word, is no secret: a translation holding it
// arrives. A key that can be told from words is refused where it stands on its own, and
// never named in the failure.
TEST_F(CloudCallTest, OnlyAKeyStandingOnItsOwnIsAnEcho)
{
    use("http://llm.example/v1");
    struct Row {
        const char *key;
        const char *answer;
        bool refused;
    };
    // The key "test" passes even as the whole answer, since a key of plain letters cannot be told
    // from a word. "Geheim2024" mixes letters and digits, so it counts, but only where no letter
    // or digit touches it: UnserGeheim2024Plan and Geheim20245 are ordinary text. Quotes, brackets
    // and spaces around a key leave it standing on its own.
    const Row rows[] = {
        { "test", "Jetzt kostenlos testen", false },
        { "test", "test", false },
        { "lm", "Film", false },
        { "placeholder", "placeholder", false },
        { "sk-secret-123", "Jetzt kostenlos testen", false },
        { "sk-secret-123", "Jetzt sk-secret-123 testen", true },
        { "sk-secret-123", "\"sk-secret-123\"", true },
        { "sk-secret-123", "(Bearer sk-secret-123)", true },
        { "Geheim2024", "Geheim2024", true },
        { "Geheim2024", "UnserGeheim2024Plan", false },
        { "Geheim2024", "Geheim20245", false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.key) + " in " + row.answer);
        // The same id is used for each row, so the new key replaces the one before it.
        settings.keys.insert(config.id, QString::fromUtf8(row.key));
        const QString answer = QString::fromUtf8(row.answer);
        server.fallback(Server::translator([answer](const QString &, const QString &) { return answer; }));
        if (row.refused) {
            EXPECT_EQ(failure({ "Try it free" }), "Invalid translation response.");
        } else {
            // An accepted answer must arrive whole, with nothing in it masked.
            EXPECT_EQ(run({ "Try it free" }), QStringList { answer });
        }
    }
}

// A reply costs its size to read, not the square of its objects.
TEST_F(CloudCallTest, AReplyOfManyObjectsIsReadInTimeItsSize)
{
    use("http://llm.example/v1");
    for (const std::size_t count : TestSupport::manyObjectCounts) {
        // The padding opens an object, holds one member and ends in a comma. mid(1) below cuts the
        // opening brace off the real reply, so the two join into one valid document:
        // {"padding":[...], followed by the reply's own members and its closing brace.
        const QByteArray padding
            = R"({"padding":[)" + QByteArray::fromStdString(TestSupport::emptyObjects(count)) + "],";
        server.fallback([padding](const Server::Request &request) {
            Server::Reply reply = german()(request);
            reply.body = padding + reply.body.mid(1);
            return reply;
        });
        // Processor time is measured and not elapsed time, so waiting for the network or for other
        // programs does not count. The limit is the same for each count, which a reading time
        // growing with the square would break first at the largest.
        const double start = TestSupport::processorSeconds();
        const QStringList translated = run({ "One" });
        const double seconds = TestSupport::processorSeconds() - start;
        EXPECT_EQ(translated, QStringList { "DE:One" }) << count;
        EXPECT_LT(seconds, TestSupport::manyObjectsSeconds) << count;
    }
}

TEST_F(CloudCallTest, HeaderNamesAndKeysAsStored)
{
    server.fallback(german());
    use("http://llm.example");
    // Name and key both carry blanks and must be sent trimmed. The name is set after use(), so the
    // stored copy has none, and the last check shows that a call which was given its header does
    // not write it back.
    config.apiKeyHeaderName = "  api-key ";
    settings.keys.insert(config.id, "  sk-spaced  ");
    run({ "One" });
    ASSERT_EQ(server.log().size(), 1u);
    EXPECT_EQ(server.log()[0].header("api-key"), "sk-spaced");
    EXPECT_EQ(stored().apiKeyHeaderName, std::nullopt);

    // A blank stored name probes, and a success does not overwrite it.
    server.clearLog();
    config.apiKeyHeaderName = QString();
    settings.configs = { config };
    run({ "One" });
    EXPECT_EQ(server.log()[0].header("Authorization"), "Bearer sk-spaced");
    // An unset optional does not equal an empty string, so this also proves that a value is still
    // stored. Only an unset name is filled in after a success.
    EXPECT_EQ(stored().apiKeyHeaderName, QString());

    // No key: one request without any key header; its refusal is the answer.
    server.clearLog();
    settings.keys.remove(config.id);
    config.apiKeyHeaderName.reset();
    server.route("", "/responses", [](const Server::Request &) { return Server::text(401, "who are you"); });
    server.route("", "/chat/completions", [](const Server::Request &) { return Server::text(401, "who are you"); });
    EXPECT_EQ(failure({ "One" }), "HTTP 401: who are you");
    // Without a key there is nothing to probe with, so each style is sent once. The three are
    // responses, chat with a schema and chat without one; with a key, four headers would be tried
    // for each.
    for (const auto &request : server.log()) {
        for (const char *name : { "Authorization", "x-api-key", "x-goog-api-key", "api-key" })
            EXPECT_FALSE(request.hasHeader(name));
    }
    // One per style of the chain.
    EXPECT_EQ(server.log().size(), 3u);
}

TEST_F(CloudCallTest, ARefusedTemperatureIsRetriedOnceWithoutItAndForgotten)
{
    use("http://llm.example/v1");
    // With the header fixed, a second request can come only from the temperature and not from
    // probing.
    config.apiKeyHeaderName = "Authorization";
    settings.configs = { config };
    server.route("llm.example", "/v1/responses", [](const Server::Request &request) {
        if (request.json().contains("temperature"))
            return Server::text(400,
                "{\"error\":{\"message\":\"Unsupported parameter: 'temperature' is not supported with this model.\"}}");
        return german()(request);
    });
    EXPECT_EQ(run({ "One" }), QStringList { "DE:One" });
    ASSERT_EQ(server.log().size(), 2u);
    EXPECT_FALSE(server.log()[1].json().contains("temperature"));
    // The stored temperature is cleared, so the next call need not be refused first. The header
    // name stays, as the refusal said nothing about the key.
    EXPECT_EQ(stored().temperature, std::nullopt);
    EXPECT_EQ(stored().apiKeyHeaderName, "Authorization");
}

TEST_F(CloudCallTest, ARefusalOfSomethingElseIsNotRetried)
{
    use("http://api.anthropic.com");
    config.apiKeyHeaderName = "x-api-key";
    settings.configs = { config };
    // 422 is a status that can mean a refused parameter, but this message objects to the value.
    // Dropping the temperature would hide a setting the user can correct, so the call fails after
    // one request and 0.35 stays stored. The host's chain has only the messages style, so nothing
    // follows.
    server.script("api.anthropic.com", "/v1/messages", { Server::text(422, "temperature must be at most 1") });
    EXPECT_EQ(failure({ "One" }), "HTTP 422: temperature must be at most 1");
    EXPECT_EQ(server.log().size(), 1u);
    EXPECT_EQ(stored().temperature, 0.35);
}

TEST_F(CloudCallTest, TheMessagesStyleSendsItsTemperatureUntilRefused)
{
    use("http://api.anthropic.com");
    config.apiKeyHeaderName = "x-api-key";
    settings.configs = { config };
    server.route("api.anthropic.com", "/v1/messages", [](const Server::Request &request) {
        // This wording does not say "not supported", yet it has to count as a refusal too, or the
        // call would end with the 400.
        if (request.json().contains("temperature"))
            return Server::text(400, "temperature: Extra inputs are not permitted");
        return german()(request);
    });
    EXPECT_EQ(run({ "One" }), QStringList { "DE:One" });
    ASSERT_EQ(server.log().size(), 2u);
    const auto first = server.log()[0].json();
    // The messages style differs in form from chat: the API requires max_tokens, and the system
    // text is a field of its own, so the list of messages holds only the user's one.
    EXPECT_EQ(first.at("max_tokens"), 2048);
    EXPECT_TRUE(first.at("system").is_string());
    EXPECT_EQ(first.at("messages").size(), 1u);
    EXPECT_EQ(stored().temperature, std::nullopt);
}

TEST_F(CloudCallTest, GPT5OnOpenAIGoesWithoutTemperature)
{
    use("http://api.openai.com", "gpt-5-mini");
    server.fallback(german());
    run({ "One" });
    // The field is left out from the start, without waiting for a refusal, and the stored 0.35 is
    // cleared as well, so the settings match what was sent.
    EXPECT_FALSE(server.log().front().json().contains("temperature"));
    EXPECT_EQ(stored().temperature, std::nullopt);
}

// An HTTP error moves on to the next style of the address's chain; the last one's error
// is the answer.
TEST_F(CloudCallTest, TheChainFallsBackAfterHTTPErrors)
{
    use("http://api.openai.com");
    config.apiKeyHeaderName = "Authorization";
    settings.configs = { config };
    server.script("api.openai.com", "/v1/chat/completions", { Server::text(400, "bad schema") });
    server.script(
        "api.openai.com", "/v1/responses", { Server::text(500, "<html><body>Oops</body></html>", "text/html") });
    EXPECT_EQ(failure({ "One" }), "HTTP 500: <html><body>Oops</body></html>");
    ASSERT_EQ(server.log().size(), 3u);
    // The chain for api.openai.com is chat with a schema, chat without one, then responses. The
    // second step helps a server that refuses only the schema. The third asks for any JSON object,
    // with no schema.
    EXPECT_TRUE(server.log()[0].json().contains("response_format"));
    EXPECT_FALSE(server.log()[1].json().contains("response_format"));
    EXPECT_EQ(server.log()[2].path, "/v1/responses");
    EXPECT_EQ(server.log()[2].json().at("text"), (nlohmann::json { { "format", { { "type", "json_object" } } } }));
    // The diagnostics name the last style that was tried, even though it failed.
    EXPECT_EQ(session.diagnostics().lastStyle, CloudTranslationDiagnostics::Style::responses);
    EXPECT_EQ(session.diagnostics().lastEndpoint, QUrl("http://api.openai.com/v1/responses"));

    // A custom host starts with responses; its 404 hands over to chat completions.
    server.clearLog();
    use("http://llm.example");
    server.script("llm.example", "/responses", { Server::text(404, "not here") });
    server.route("llm.example", "/chat/completions", german());
    EXPECT_EQ(run({ "One" }), QStringList { "DE:One" });
    EXPECT_EQ(server.log().back().path, "/chat/completions");
    EXPECT_EQ(session.diagnostics().lastStyle, CloudTranslationDiagnostics::Style::chat);
}

// A server that fails fails under every header and in every style: it is asked once. A
// 501 says only that the style is not served, so the next style is tried.
TEST_F(CloudCallTest, AServerFailingIsAskedOnceAndA501TriesTheNextStyle)
{
    use("http://llm.example/v1");
    // The 501 count is the product of four key headers and the three styles of a custom address, 4
    // x 3 = 12. The other statuses end the call at its first request.
    const std::pair<int, std::size_t> rows[] = { { 500, 1 }, { 502, 1 }, { 503, 1 }, { 501, 12 } };
    for (const auto &[status, requests] : rows) {
        server.clearLog();
        // The handler is kept by the server beyond this line, so it holds its own copy of the
        // status.
        server.fallback([status = status](const Server::Request &) { return Server::text(status, "busy"); });
        EXPECT_EQ(failure({ "One" }), QString("HTTP %1: busy").arg(status));
        EXPECT_EQ(server.log().size(), requests) << status;
        // A header is stored only after a success, and none came.
        EXPECT_EQ(stored().apiKeyHeaderName, std::nullopt);
    }
}

// The alert carries what the provider said, not its JSON: the sentence of an error document,
// any other body as it came.
TEST_F(CloudCallTest, AFailedReplyIsToldByTheProvidersOwnSentence)
{
    use("http://llm.example/v1");
    // The sentence may be error.message, error itself as text, message or detail. A message made
    // of blanks counts as none, and then the whole body is shown so that the user still gets
    // something to go by. The status is 500 for each row because that ends the call after a single
    // reply.
    const std::pair<const char *, const char *> rows[] = {
        { R"({"error":{"message":"The server had an error.","type":"server_error","code":null}})",
            "HTTP 500: The server had an error." },
        { R"({"error":"model overloaded"})", "HTTP 500: model overloaded" },
        { R"({"message":"Internal failure"})", "HTTP 500: Internal failure" },
        { R"({"detail":"Upstream timed out"})", "HTTP 500: Upstream timed out" },
        { R"({"error":{"message":"  "},"status":500})", R"(HTTP 500: {"error":{"message":"  "},"status":500})" },
        { "<html>Bad gateway</html>", "HTTP 500: <html>Bad gateway</html>" },
    };
    for (const auto &[body, said] : rows) {
        server.fallback([body = QByteArray(body)](const Server::Request &) { return Server::text(500, body); });
        EXPECT_EQ(failure({ "One" }), said) << body;
    }
}

TEST_F(CloudCallTest, ALostConnectionEndsTheCallAtOnce)
{
    use("http://api.openai.com");
    server.fallback([](const Server::Request &) { return Server::Reply { .drop = true }; });
    const QString text = failure({ "One" });
    // Only the prefix is compared: it shows that the call ended as a network error and not as a
    // reply.
    EXPECT_TRUE(text.startsWith("network: ")) << text.toStdString();
    // Qt sends a request again itself when its connection closes before any answer; the
    // call tries no other header and no other style.
    ASSERT_FALSE(server.log().empty());
    // The number of requests is left open because of that repeat. What must hold is that each one
    // is the first style under the first header.
    for (const auto &request : server.log()) {
        EXPECT_EQ(request.path, "/v1/chat/completions");
        EXPECT_TRUE(request.json().contains("response_format"));
        EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
        EXPECT_FALSE(request.hasHeader("x-api-key"));
    }
}

TEST_F(CloudCallTest, AStalledExchangeTimesOutAfter240Seconds)
{
    use("http://api.openai.com");
    server.fallback([](const Server::Request &) { return Server::Reply { .hang = true }; });
    // start() is used because run() would wait for a result while nobody moves the clock.
    auto task = start({ "One" });
    // The request must have arrived before the clock moves. Time that passes before the exchange
    // has begun would not count towards its limit.
    ASSERT_TRUE(server.waitForRequests(1));
    scheduler->advance(std::chrono::seconds(239));
    // Gives a time-out that came too early the chance to finish the task, so that the next check
    // would notice it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    scheduler->advance(std::chrono::seconds(1));
    try {
        finished(std::move(task));
        ADD_FAILURE() << "no time-out";
    } catch (const CloudNetworkError &error) {
        EXPECT_EQ(error.kind(), CloudNetworkError::Kind::timedOut);
    }
    // A time-out ends the call: neither another header nor another style follows, as each could
    // cost a further 240 s.
    EXPECT_EQ(server.log().size(), 1u);
}

TEST_F(CloudCallTest, CancellingTheTokenAbortsTheExchange)
{
    use("http://api.openai.com");
    server.fallback([](const Server::Request &) { return Server::Reply { .hang = true }; });
    // The test keeps this token to cancel with, which is why the call is written out here and does
    // not go through start().
    CancellationToken token;
    auto task = Provider::translate(
        { "One" }, std::nullopt, "de", config, std::nullopt, std::nullopt, Provider::Call { session, settings, token });
    ASSERT_TRUE(server.waitForRequests(1));
    token.cancel();
    try {
        finished(std::move(task));
        ADD_FAILURE() << "not cancelled";
    } catch (const CloudNetworkError &error) {
        // A cancelled call ends with the same error type as a broken connection, and isCancelled()
        // tells the two apart.
        EXPECT_TRUE(error.isCancelled());
    }
}

// A hostile or broken model server's answer fails the call with a clear error; the next
// call is answered as before.
TEST_F(CloudCallTest, NestedAndOversizedRepliesFailTheCall)
{
    use("http://api.openai.com");
    // 300,000 levels deep: code that calls itself once for each level could run out of stack, so
    // the depth has to end in an ordinary error.
    const QByteArray deep = QByteArray(300'000, '[') + QByteArray(300'000, ']');
    struct Row {
        const char *name;
        Server::Reply reply;
        QString failure;
    };
    // The nesting sits in the reply's choices, in the type of an output part, and in the answer
    // text, which is JSON inside a string and parsed on its own. The last two rows pass the size
    // limit differently: a declared length of 1 GiB is refused though the body has one byte, and
    // the body without a length goes 1024 bytes over and can be noticed only while it arrives.
    const Row rows[] = {
        { "nested reply", { 200, "{\"choices\":[" + deep + "]}" }, "Failed to decode response." },
        { "nested parts", { 200, "{\"output\":[{\"type\":" + deep + "}]}" }, "Failed to decode response." },
        { "nested answer", Server::chatReply("{\"outputs\":" + deep.toStdString() + "}"),
            "Failed to decode response." },
        { "declared too long", { .body = "{", .declaredLength = qint64(1024) * 1024 * 1024 },
            "network: The reply is larger than 32 MB." },
        { "sent without a length", { .body = QByteArray(ReplySizeLimit::jsonReplyBytes + 1024, ' '), .unsized = true },
            "network: The reply is larger than 32 MB." },
    };
    for (const Row &row : rows) {
        server.fallback([reply = row.reply](const Server::Request &) { return reply; });
        EXPECT_EQ(failure({ "One" }), row.failure) << row.name;
    }
    server.fallback(german());
    EXPECT_EQ(run({ "One" }), QStringList { "DE:One" });
}

TEST_F(CloudCallTest, AnUnusableBaseAddressSendsNothing)
{
    // Empty, blank and malformed addresses all end in the same error. The empty log and the unset
    // style below show that the call stopped before it began with any style.
    for (const char *base : { "", "   ", "not a url" }) {
        use(base);
        EXPECT_EQ(failure({ "One" }), "Invalid translation response.") << base;
    }
    EXPECT_TRUE(server.log().empty());
    EXPECT_EQ(session.diagnostics().lastStyle, CloudTranslationDiagnostics::Style::unset);
}

// A remote http address saved before the settings field refused one: the key never leaves,
// and the failure names the setting to change. A server on this computer is still reached.
TEST_F(CloudCallTest, PlainHttpReachesOnlyThisComputer)
{
    server.fallback(german());
    // The fixture's session has a proxy and takes http addresses of remote hosts, which the other
    // tests rely on. The refusal shows only in a session without one.
    CloudTranslationSession direct { scheduler };
    const auto translate = [&](const QString &base) {
        use(base);
        try {
            return finished(Provider::translate({ "One" }, QString("en"), "de", config, std::nullopt, std::nullopt,
                                Provider::Call { direct, settings, CancellationToken() }))
                .join(u',');
        } catch (const CloudNetworkError &error) {
            return error.errorDescription();
        }
    };
    EXPECT_EQ(translate("http://models.example.com/v1"),
        "Plain http:// would send your API key to models.example.com unencrypted, so it is used only for a model "
        "server on this computer. Change the URL in Settings > Translations to an https:// address.");
    // The message names the host alone, without the port 9 or the path. The name ends in localhost
    // but is still refused, as only localhost itself is taken.
    EXPECT_EQ(translate("http://models.localhost:9/v1"),
        "Plain http:// would send your API key to models.localhost unencrypted, so it is used only for a model "
        "server on this computer. Change the URL in Settings > Translations to an https:// address.");
    EXPECT_TRUE(server.log().empty());
    // The server's own address is a loopback one, so this call goes through without a proxy and is
    // the only one in the log.
    EXPECT_EQ(translate(server.url("/v1").toString()), "DE:One");
    EXPECT_EQ(server.log().size(), 1u);
}

// The answer shapes models give, each through the whole call.
TEST_F(CloudCallTest, AnswersInEveryShape)
{
    use("http://api.openai.com");
    config.apiKeyHeaderName = "Authorization";
    settings.configs = { config };
    struct Row {
        Server::Reply reply;
        QStringList expected;
    };
    const std::string fenced = "```json\n{\"outputs\": [\"Eins\", \"Zwei\"]}\n```";
    // In order: an answer in a code fence, a bare array, an outputs array whose one string is
    // itself an array of both answers, a text split over two content parts, and a choice with a
    // plain text field. The split falls inside "Eins", so the parts must be joined before they are
    // parsed.
    const Row rows[] = {
        { Server::chatReply(fenced), { "Eins", "Zwei" } },
        { Server::chatReply("[\"Eins\", \"Zwei\"]"), { "Eins", "Zwei" } },
        { Server::chatReply("{\"outputs\": [\"[\\\"Eins\\\", \\\"Zwei\\\"]\"]}"), { "Eins", "Zwei" } },
        { Server::json({ { "choices",
              { { { "message",
                  { { "content",
                      { { { "type", "text" }, { "text", "{\"outputs\": [\"Ei" } },
                          { { "type", "text" }, { "text", "ns\", \"Zwei\"]}" } } } } } } } } } }),
            { "Eins", "Zwei" } },
        { Server::json({ { "choices", { { { "text", "[\"Eins\", \"Zwei\"]" } } } } }), { "Eins", "Zwei" } },
    };
    for (const Row &row : rows) {
        server.script("api.openai.com", "/v1/chat/completions", { row.reply });
        EXPECT_EQ(run({ "One", "Two" }), row.expected);
    }
    // Three answers that cannot be read, then a readable one from the responses style.
    server.script(
        "api.openai.com", "/v1/chat/completions", { Server::text(200, "<html>Bad gateway</html>", "text/html") });
    // The top-level output_text cannot be parsed, so the search goes on through the output items,
    // passes over the refusal and takes the text that can be read.
    server.script("api.openai.com", "/v1/responses",
        { Server::json({ { "output_text", "not json" },
            { "output",
                { { { "type", "refusal" } },
                    { { "type", "output_text" }, { "text", "[\"Eins\", \"Zwei\"]" } } } } }) });
    EXPECT_EQ(run({ "One", "Two" }), (QStringList { "Eins", "Zwei" }));
    // Every style has now given something unreadable. An answer that cannot be read moves on to
    // the next style as an HTTP error does, and after the last one the decoding error is the
    // result.
    server.script("api.openai.com", "/v1/responses", { Server::chatReply("nothing useful") });
    EXPECT_EQ(failure({ "One", "Two" }), "Failed to decode response.");
}

TEST_F(CloudCallTest, LabelledAnswersComeInLabelOrder)
{
    use("http://llm.example/v1");
    config.apiKeyHeaderName = "Authorization";
    settings.configs = { config };
    // The answer has the labels in another order and leaves out "promotional". The result follows
    // the label list and puts an empty string in the gap, so it still has one entry for each input
    // at the input's index.
    server.script("llm.example", "/v1/responses",
        { Server::responsesReply("{\"outputs\": {\"whatsNew\": \"Neu\", \"description\": \"Beschreibung\"}}") });
    EXPECT_EQ(run({ "Description", "Promo", "New" }, QStringList { "description", "promotional", "whatsNew" }),
        (QStringList { "Beschreibung", "", "Neu" }));
    const auto body = server.log().back().json();
    // With labels the responses style sends a full schema, whose outputs are an object keyed by
    // label.
    EXPECT_EQ(body.at("text").at("format").at("type"), "json_schema");
    EXPECT_EQ(body.at("text").at("format").at("schema").at("properties").at("outputs").at("type"), "object");
}

// A provider we know is refused under its own header: the others are never tried, so each
// style of its chain is sent once.
TEST_F(CloudCallTest, AKnownProviderGetsOnlyItsOwnHeader)
{
    server.fallback([](const Server::Request &) { return Server::text(401, "invalid key"); });
    struct Row {
        const char *base;
        QByteArray header;
        std::size_t styles;
    };
    // Only one header is tried, so the number of requests equals the length of the address's
    // chain. The messages host has a single style, and two of the others stop after two.
    const Row rows[] = {
        { "http://api.openai.com", "Authorization", 3 },
        { "http://api.anthropic.com", "x-api-key", 1 },
        { "http://generativelanguage.googleapis.com", "Authorization", 2 },
        { "http://openrouter.ai/api/v1", "Authorization", 2 },
        { "http://me.openai.azure.com/openai/deployments/gpt", "api-key", 3 },
    };
    for (const Row &row : rows) {
        server.clearLog();
        use(row.base);
        EXPECT_EQ(failure({ "One" }), "HTTP 401: invalid key") << row.base;
        EXPECT_EQ(server.log().size(), row.styles) << row.base;
        for (const auto &request : server.log()) {
            // The expected value is itself a comparison, so one line checks that the right header
            // is there and that the other three are not.
            for (const QByteArray name : { "Authorization", "x-api-key", "x-goog-api-key", "api-key" })
                EXPECT_EQ(request.hasHeader(name), name == row.header) << row.base << " " << name.constData();
        }
    }
}

// A reply in the documented shape of OpenAI's Responses API (the text nested in the
// message item) is read: a custom address is asked once, not again in the chat style.
TEST_F(CloudCallTest, TheDocumentedResponsesReplyIsReadTheFirstTime)
{
    use("http://llm.example/v1");
    server.fallback(german());
    EXPECT_EQ(run({ "One", "Two" }), (QStringList { "DE:One", "DE:Two" }));
    ASSERT_EQ(server.log().size(), 1u);
    EXPECT_EQ(server.log()[0].path, "/v1/responses");

    // OpenAI's own address without chat completions: responses is the third style.
    server.clearLog();
    use("http://api.openai.com");
    server.script("api.openai.com", "/v1/chat/completions", { Server::text(404, "no chat here") });
    server.route("api.openai.com", "/v1/responses", german());
    EXPECT_EQ(run({ "One" }), QStringList { "DE:One" });
    // Chat with a schema and chat without one each get the 404, then responses answers: three
    // requests.
    EXPECT_EQ(server.log().size(), 3u);
}

// A 429 is answered by waiting as long as the provider asks, on the session's clock, and
// sending the same request under the same header again; never by another header.
TEST_F(CloudCallTest, TooManyRequestsWaitsForRetryAfterAndSendsTheSameRequestAgain)
{
    use("http://llm.example/v1");
    std::vector<double> arrivals;
    // Holds the single 429 to be given; once it is used up the route translates. The list sits
    // behind a shared pointer because a lambda that is not mutable could not erase from a list
    // captured by value.
    auto replies = std::make_shared<std::vector<Server::Reply>>(std::vector<Server::Reply> {
        { 429, "{\"error\":\"slow down\"}", "application/json", false, false, { { "Retry-After", "5" } } } });
    server.route("llm.example", "/v1/responses", [&, replies](const Server::Request &request) {
        // Arrivals are taken from the manual clock, so the differences below are simulated seconds
        // and do not depend on how fast the machine is.
        arrivals.push_back(Clock::seconds(scheduler->now().time_since_epoch()));
        if (!replies->empty()) {
            Server::Reply next = replies->front();
            replies->erase(replies->begin());
            return next;
        }
        return german()(request);
    });
    // run() would not do here: the wait for the retry ends only when somebody advances the clock.
    EXPECT_EQ(onTheClock(start({ "One" })), QStringList { "DE:One" });
    ASSERT_EQ(arrivals.size(), 2u);
    // Less than 5 s would mean the provider's wish was ignored. The upper bound leaves room for
    // the 200 ms steps.
    EXPECT_GE(arrivals[1] - arrivals[0], 5.0);
    EXPECT_LT(arrivals[1] - arrivals[0], 6.0);
    for (const auto &request : server.log()) {
        EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
        EXPECT_FALSE(request.hasHeader("x-api-key"));
    }
    // The header is stored after the success, so the 429 before it did not count against the key
    // or its header.
    EXPECT_EQ(stored().apiKeyHeaderName, "Authorization");
}

// A wait longer than the App Store Connect client's cap is cut to 8 s; after three
// re-sends the 429 is the answer, and no other style is tried.
TEST_F(CloudCallTest, ALongRetryAfterIsCappedAndTheRateLimitEndsTheCall)
{
    use("http://llm.example/v1");
    std::vector<double> arrivals;
    server.fallback([&](const Server::Request &) {
        arrivals.push_back(Clock::seconds(scheduler->now().time_since_epoch()));
        return Server::Reply { 429, "rate limited", "text/plain", false, false, { { "Retry-After", "3600" } } };
    });
    QString text;
    try {
        // failure() cannot be used, as it runs the call without moving the clock, so the error is
        // caught here.
        onTheClock(start({ "One" }));
    } catch (const TranslationProviderError &error) {
        text = error.errorDescription();
    }
    EXPECT_EQ(text, "HTTP 429: rate limited");
    // One request and three re-sends make four arrivals with three gaps, and each gap must be the
    // 8 s of the cap and not the 3600 s asked for.
    ASSERT_EQ(arrivals.size(), 4u);
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 8.0);
        EXPECT_LT(arrivals[i] - arrivals[i - 1], 9.0);
    }
    for (const auto &request : server.log())
        EXPECT_EQ(request.path, "/v1/responses");

    // Cancelling during the wait ends the call as an interruption, with nothing sent.
    server.clearLog();
    CancellationToken token;
    auto task = Provider::translate(
        { "One" }, std::nullopt, "de", config, std::nullopt, std::nullopt, Provider::Call { session, settings, token });
    ASSERT_TRUE(server.waitForRequests(1));
    // The condition is never true, so this only lets events run for a while. The 429 can then
    // reach the call and its wait can begin; a cancel sent at once might still meet the exchange
    // itself.
    TestSupport::spinUntil([] { return false; }, 50);
    token.cancel();
    try {
        // The clock moves on after the cancel. If the wait had survived it, the wait would end
        // here and a second request would appear in the log.
        onTheClock(std::move(task));
        ADD_FAILURE() << "not cancelled";
    } catch (const CloudNetworkError &error) {
        EXPECT_TRUE(error.isCancelled());
    }
    EXPECT_EQ(server.log().size(), 1u);
}

// A provider that has no model of the name sent: the failure names the model and the
// setting, and neither another header nor another style is tried.
TEST_F(CloudCallTest, AMissingModelIsNamedWithTheSettingToChange)
{
    // The model is left empty so that the host's default is sent. The message then has to name the
    // model that went out, as the setting itself is blank.
    use("http://api.anthropic.com", "");
    server.fallback([](const Server::Request &request) {
        const std::string model = request.json().value("model", "");
        return Server::json(
            { { "type", "error" }, { "error", { { "type", "not_found_error" }, { "message", "model: " + model } } } },
            404);
    });
    EXPECT_EQ(failure({ "One" }),
        "The provider has no model named \u201Cclaude-sonnet-5\u201D. Enter a model it offers in Settings > "
        "Translations > Model.");
    EXPECT_EQ(server.log().size(), 1u);

    // A custom address: the responses style's answer ends the chain.
    server.clearLog();
    use("http://llm.example/v1", "gpt-4o-mini");
    // Providers report this in different forms: above by the type not_found_error and the text
    // "model: ...", here by the code model_not_found and a sentence. Both come as a 404, so the
    // status alone cannot decide.
    server.fallback([](const Server::Request &) {
        return Server::json(
            { { "error",
                { { "message", "The model `gpt-4o-mini` does not exist or you do not have access to it." },
                    { "code", "model_not_found" } } } },
            404);
    });
    EXPECT_EQ(failure({ "One" }),
        "The provider has no model named \u201Cgpt-4o-mini\u201D. Enter a model it offers in Settings > Translations > "
        "Model.");
    EXPECT_EQ(server.log().size(), 1u);

    // A 404 that does not name the model is a missing endpoint: the chain goes on.
    server.clearLog();
    server.fallback([](const Server::Request &) { return Server::text(404, "404 page not found"); });
    EXPECT_EQ(failure({ "One" }), "HTTP 404: 404 page not found");
    // It matters only that the chain went on, so the exact number of requests is left open.
    EXPECT_GT(server.log().size(), 1u);
}

// Holds its session until the answer comes, as a language's translation worker does.
QCoro::Task<> sendHolding(std::shared_ptr<CloudTranslationSession> session, CloudRequest request)
{
    (void)co_await session->send(std::move(request), CancellationToken());
}

// The program the quit case starts: a translation it leaves waiting keeps its session
// alive, and the program returns from main() meanwhile. It fails its exit when Qt's network
// thread is still there once the application object has gone.
TEST(CloudSessionQuitChild, QuitsWithATranslationUnderWay)
{
    // In a normal run the variable is not set and reads as 0, so the case skips itself. Only the
    // parent test supplies a port.
    const int port = qEnvironmentVariableIntValue("GLIMMET_QUIT_CHILD_PORT");
    if (port == 0)
        GTEST_SKIP() << "started only by the quit case";
    const QString marker = qEnvironmentVariable("GLIMMET_QUIT_CHILD_MARKER");
    CloudRequest request;
    request.url = QUrl("http://api.openai.com/v1/chat/completions");
    request.body = R"({"model":"gpt-4o-mini"})";
    // Uses the real main-thread scheduler, as this process runs on real time, and the parent's
    // server as its proxy. The session is shared because the coroutine takes its own reference as
    // a parameter, which lives as long as the coroutine does after this function has returned.
    const auto session = std::make_shared<CloudTranslationSession>(
        Scheduler::mainThread(), QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", quint16(port)));
    auto waiting = sendHolding(session, request);
    (void)waiting;
    // The parent writes the marker when the request reaches its server. Returning before that
    // could end the program with nothing under way, and the case would prove nothing.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return QFile::exists(marker); }));
    TestSupport::failTheExitWhileANetworkThreadRuns();
}

// A translation still under way when the program quits: Qt's network thread ends with the
// application object, before the exit's clean-ups that it could otherwise race.
TEST_F(CloudCallTest, ATranslationUnderWayAtQuitEndsWithTheApplication)
{
    const QString marker = QDir(qEnvironmentVariable("GLIMMET_TEST_HOME")).filePath("translation-waits");
    // The marker is written by the handler itself, so the child is let go only once its request
    // has arrived.
    server.fallback([&](const Server::Request &) {
        QFile file(marker);
        (void)file.open(QIODevice::WriteOnly);
        Server::Reply reply = Server::chatReply(Server::outputsText({ "Eins" }));
        reply.held = true;
        return reply;
    });
    QProcessEnvironment environment;
    // The child is a separate process and shares only what is passed here: the port that leads it
    // to this server and the file it waits for.
    environment.insert("GLIMMET_QUIT_CHILD_PORT", QString::number(server.port()));
    environment.insert("GLIMMET_QUIT_CHILD_MARKER", marker);
    QProcess child;
    // The pattern names the child's suite above, so the two have to be renamed together.
    ASSERT_TRUE(TestSupport::runChildTests(child, "CloudSessionQuitChild.*", environment));
    // This also proves that the child did its work: a case that skipped itself would exit with 0
    // as well but send nothing.
    ASSERT_EQ(server.log().size(), 1u);
    EXPECT_EQ(server.log().front().path, "/v1/chat/completions");
    // The exit code means something only after a normal exit, so a crash has to be ruled out
    // first.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace

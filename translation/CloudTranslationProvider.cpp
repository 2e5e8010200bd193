/*
 * Translates a batch of strings through a cloud model: translate() reads the API key, builds one
 * pair of prompts and tries the styles of styleChain() in order until one gives a usable reply.
 * Each style builds a JSON body, sends it through sendWithTemperatureRetry() and
 * sendAuthenticatedRequest(), and reads the translations with readReply(). The styles share one
 * CloudModelConfig by reference, so a key header that worked or a temperature that was refused is
 * learned once, handed to the settings and used by the styles after it. Failures travel as
 * exceptions, and their kind decides whether another header, a wait, another style or nothing more
 * follows.
 */
#include "translation/CloudTranslationProvider.h"

#include "canvas/export/SchedulerSleep.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "model/core/LanguageRegistry.h"
#include "platform/BoundedJson.h"
#include "platform/EchoedSecrets.h"
#include "platform/Retrying.h"
#include "platform/Scheduler.h"
#include "platform/TaskOutcome.h"
#include "platform/ThreadHandOff.h"
#include "translation/CloudEndpoints.h"
#include "translation/TranslationProviderError.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace CloudTranslationProvider {

namespace {

using Labels = TranslationOutputs::Labels;

// The same four names that CloudEndpoints offers as candidates. They are taken off each copy of a
// request before its own key header goes on, so a name added there belongs here too.
const QByteArray keyHeaders[] = { "Authorization", "x-api-key", "x-goog-api-key", "api-key" };

// One way of presenting the key. With both fields empty the request goes out without a key, as for
// a local server that wants none.
struct HeaderAttempt {
    std::optional<QString> name;
    std::optional<QString> value;
};

// dump() throws on text that is not valid UTF-8, so QString text enters a request body through
// this conversion.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

nlohmann::json stringArray(const QStringList &strings)
{
    // Starting from array() makes an empty list "[]"; a default-constructed value would be written
    // as "null".
    nlohmann::json array = nlohmann::json::array();
    for (const QString &text : strings)
        array.push_back(utf8(text));
    return array;
}

// A server-side failure, the same whatever header or request style: 501 alone says the
// provider does not serve that style, which another one may.
bool isProviderFailure(int status)
{
    return status >= 500 && status != 501;
}

// What a failed reply says, for the alert: the provider's own sentence out of a JSON error
// document ({"error":{"message":…}}, {"error":…}, {"message":…}, {"detail":…}), else
// the text as it came.
QString replyMessage(const QString &text)
{
    // With exceptions turned off, malformed JSON gives a discarded value. That is no object
    // either, so an HTML or plain-text reply comes back unchanged.
    const nlohmann::json document = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!document.is_object())
        return text;
    // A field counts only when it holds text that is not blank, so the search goes on past an
    // empty one: {"error":{"message":""},"detail":"Quota"} gives "Quota".
    const auto sentence = [](const nlohmann::json &value) -> std::optional<QString> {
        if (!value.is_string())
            return std::nullopt;
        const QString said = QString::fromStdString(value.get<std::string>()).trimmed();
        return said.isEmpty() ? std::nullopt : std::optional(said);
    };
    if (const auto error = document.find("error"); error != document.end()) {
        if (error->is_object()) {
            if (const auto message = error->find("message"); message != error->end())
                if (const auto said = sentence(*message))
                    return *said;
        } else if (const auto said = sentence(*error)) {
            return *said;
        }
    }
    for (const char *field : { "message", "detail" }) {
        if (const auto found = document.find(field); found != document.end())
            if (const auto said = sentence(*found))
                return *said;
    }
    return text;
}

// An absent list and an empty one count alike, so the schema and the request content agree on
// whether labels are in use.
bool hasLabels(const Labels &labels)
{
    return labels && !labels->isEmpty();
}

CloudRequest jsonRequest(const QUrl &endpoint, const nlohmann::json &body)
{
    CloudRequest request { endpoint, QByteArray::fromStdString(body.dump()), {} };
    request.setHeader("Content-Type", "application/json");
    return request;
}

nlohmann::json roleMessages(const QString &systemPrompt, const QString &userPrompt)
{
    return nlohmann::json::array({ { { "role", "system" }, { "content", utf8(systemPrompt) } },
        { { "role", "user" }, { "content", utf8(userPrompt) } } });
}

// Whether a key can be told from words: a placeholder that a local server is given ("test",
// "none", "ollama") or a plain word is no secret, and a translation may well hold it.
bool identifiesItself(const QString &key)
{
    // "ollama" is too short with 6 characters, and "password" is long enough but a plain word.
    // "sk-12345" counts as a key through its digits and hyphen, and a run of letters alone counts
    // from 24 characters on.
    static constexpr qsizetype shortest = 8;
    static constexpr qsizetype longestWord = 24;
    // Also turns away the empty key, for which holdsAsToken() could not ask for a first and last
    // character.
    if (key.size() < shortest)
        return false;
    const bool word = std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.isLetter(); });
    return !word || key.size() >= longestWord;
}

// Whether `text` holds `key` as a token of its own, not as part of a longer word.
bool holdsAsToken(const QString &text, const QString &key)
{
    // The search resumes one character further on, since a joined occurrence may be followed by a
    // free one: "xabcd1234 abcd1234" holds "abcd1234" through its second occurrence.
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        const qsizetype end = at + key.size();
        // Two letters or digits side by side make one longer word. A key that begins or ends with
        // punctuation counts as free on that side, whatever stands next to it.
        const bool joinedBefore = at > 0 && text.at(at - 1).isLetterOrNumber() && key.front().isLetterOrNumber();
        const bool joinedAfter = end < text.size() && text.at(end).isLetterOrNumber() && key.back().isLetterOrNumber();
        if (!joinedBefore && !joinedAfter)
            return true;
    }
    return false;
}

// A "translation" that holds the key the request carried is the request echoed back, not a
// translation: it would put the key into the variant's text, the agent's view and the file.
QStringList refusingEchoedKey(QStringList outputs, const std::optional<QString> &apiKey)
{
    const QString key = apiKey.value_or(QString()).trimmed();
    // The error is one that translate() does not stop at, so the next request style still gets its
    // turn.
    if (identifiesItself(key) && std::any_of(outputs.cbegin(), outputs.cend(), [&](const QString &output) {
            return holdsAsToken(output, key);
        }))
        throw TranslationProviderError::invalidResponse();
    return outputs;
}

using ReplyReader = QStringList (*)(const QByteArray &body, const Labels &labels, int expectedCount);

// The translations in a reply. A large one is read on a worker, since parsing it takes longer
// than a frame and the window and the agents must be answered meanwhile.
QCoro::Task<QStringList> readReply(
    ReplyReader read, QByteArray body, Labels labels, int expectedCount, std::optional<QString> apiKey)
{
    // Both ways of reading end in refusingEchoedKey(), so the size of a reply does not change what
    // is accepted.
    if (std::size_t(body.size()) <= BoundedJson::mainThreadBytes)
        co_return refusingEchoedKey(read(body, labels, expectedCount), apiKey);
    // The worker owns copies of the body and labels. An exception from the reader is caught there
    // and handed back inside the outcome, which keeps its type for the tests in translate().
    auto reading = QtConcurrent::run(handedOver([read, body, labels, expectedCount]() -> TaskOutcome<QStringList> {
        try {
            return { read(body, labels, expectedCount), nullptr };
        } catch (...) {
            return { std::nullopt, std::current_exception() };
        }
    }));
    TaskOutcome<QStringList> outcome = co_await reading;
    co_return refusingEchoedKey(outcome.take(), apiKey);
}

// Stores the configuration without its temperature, for this call and every later one.
void clearTemperature(CloudModelConfig &config, TranslationSettingsProviding &settings)
{
    // Without a temperature nothing changes, so the settings are not written and their observers
    // not woken.
    if (!config.temperature)
        return;
    config.temperature.reset();
    settings.updateCloudConfig(config);
}

} // namespace

// --- Sending ---

QCoro::Task<CloudHttpReply> sendAuthenticatedRequest(
    CloudRequest request, std::optional<QString> apiKey, QUrl baseURL, CloudModelConfig &config, Call call)
{
    using namespace CloudEndpoints;
    // `config` is a reference that is read and written across suspensions, so the caller has to
    // keep it alive until the task ends. The configurations used here live in the frame of
    // translate().
    const QString key = apiKey.value_or(QString()).trimmed();
    const HostClass host = classify(baseURL);

    // Each branch below adds at least one attempt. The loop relies on that: with no attempt,
    // lastError would still be null when it is rethrown at the end.
    std::vector<HeaderAttempt> attempts;
    const QString storedName = config.apiKeyHeaderName.value_or(QString()).trimmed();
    // A header stored with the configuration is the only one tried. Without a key the request goes
    // out bare, even though a header name is known.
    if (!storedName.isEmpty()) {
        attempts.push_back(
            key.isEmpty() ? HeaderAttempt {} : HeaderAttempt { storedName, apiKeyHeaderValue(storedName, key) });
    } else if (key.isEmpty()) {
        attempts.push_back({});
    } else if (const auto documented = documentedAPIKeyHeaderName(baseURL)) {
        // A provider we know takes the key under its own header; any other is refused.
        attempts.push_back({ *documented, apiKeyHeaderValue(*documented, key) });
    } else {
        // For an unknown host, up to four headers are tried, the most likely first.
        for (const QString &name : candidateAPIKeyHeaderNames(baseURL))
            attempts.push_back({ name, apiKeyHeaderValue(name, key) });
    }

    const auto title = openRouterAppTitle(host.openRouterHost);
    const auto referer = openRouterReferer(host.openRouterHost);
    // Built from the configuration's identifier, so the requests of one configured model carry the
    // same session value from call to call.
    const std::optional<QByteArray> session
        = host.openCodeHost ? std::optional(config.id.toString(QUuid::WithoutBraces).toLower().toUtf8()) : std::nullopt;
    // Needed only to recognise a reply that says this model does not exist; the body already names
    // the model.
    const QString model = resolvedModelName(baseURL, config);

    // Each header is tried in turn; too many requests leave the header in place and send
    // the same request again, at most rateLimitRetryLimit times over the whole send.
    std::exception_ptr lastError;
    // Lives outside the retried step. When the second header meets a 429, the retry begins with
    // the second header again and does not repeat the first, which was already refused.
    std::size_t index = 0;
    RetryPolicy policy;
    // The policy counts sends and the limit counts repeats, hence one more for the first send.
    policy.attempts = rateLimitRetryLimit + 1;
    // A wait that is cut short becomes a cancelled CloudNetworkError. translate() stops at that
    // kind, so no other style is sent after a cancellation.
    const auto wait = [&](double seconds) -> QCoro::Task<> {
        SchedulerSleep sleeping { call.session.scheduler(), Clock::fromSeconds(seconds), call.token };
        const bool elapsed = co_await sleeping;
        if (!elapsed)
            throw CloudNetworkError(CloudNetworkError::Kind::cancelled, QStringLiteral("cancelled"));
    };
    auto sendingAll = retrying<CloudHttpReply>(
        std::move(policy), wait, [&](int retry, bool) -> QCoro::Task<RetryAttempt<CloudHttpReply>> {
            for (; index < attempts.size(); ++index) {
                const HeaderAttempt &attempt = attempts[index];
                // Each attempt starts from the untouched request, since the copy is changed and
                // then moved into the send. Headers of an earlier attempt cannot linger.
                CloudRequest copy = request;
                for (const QByteArray &name : keyHeaders)
                    copy.removeHeader(name);
                if (attempt.name && attempt.value)
                    copy.setHeader(attempt.name->toUtf8(), attempt.value->toUtf8());
                if (session)
                    copy.setHeader("x-opencode-session", *session);
                if (title)
                    copy.setHeader("X-Title", title->toUtf8());
                if (referer)
                    copy.setHeader("HTTP-Referer", referer->toUtf8());
                // A value the request brought along is kept here and for the version header below;
                // these are only defaults.
                if (!copy.hasHeader("Accept"))
                    copy.setHeader("Accept", "application/json");
                if (host.anthropicHost && !copy.hasHeader("anthropic-version"))
                    copy.setHeader("anthropic-version", "2023-06-01");

                std::optional<CloudHttpReply> reply;
                // Named: GCC 12 destroys temporaries of a co_await expression twice.
                auto sending = captured([&] { return call.session.send(std::move(copy), call.token); });
                // A network failure would be the same under any header, so it ends the send.
                // Another kind of exception is remembered and the next header is tried.
                if (const std::exception_ptr failed = (co_await sending).into(reply)) {
                    if (failureAs<CloudNetworkError>(failed))
                        std::rethrow_exception(failed);
                    lastError = failed;
                    continue;
                }
                if (reply->status >= 200 && reply->status <= 299) {
                    // Remembers the header that worked. The next send for this configuration then
                    // finds a stored name and makes one attempt instead of trying the list. A
                    // request sent without a key has no name and stores nothing.
                    if (!config.apiKeyHeaderName && attempt.name) {
                        config.apiKeyHeaderName = attempt.name;
                        call.settings.updateCloudConfig(config);
                    }
                    co_return *reply;
                }
                // Decoding happens when the result is assigned to the QString, so hasError() has
                // to be asked after that. A body that is not UTF-8 gives no message at all, and
                // the failure then carries the status alone.
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                // The reply's text reaches the failure alert: a server that echoes the key must
                // not show it there in clear.
                QString text = decoder.decode(EchoedSecrets::masked(
                    EchoedSecrets::maskedEverywhere(reply->body, { key.toUtf8() }), { key.toUtf8() }));
                const std::optional<QString> message
                    = decoder.hasError() ? std::nullopt : std::optional(std::move(text));
                // A missing model is missing under every header and in every style.
                if (isModelNotFoundAnswer(reply->status, message, model))
                    throw TranslationProviderError::modelNotFound(reply->status, model);
                // Overwritten by each refused attempt. If an unknown host answers 401 to all four
                // headers, the caller sees the fourth reply.
                lastError = std::make_exception_ptr(TranslationProviderError::httpError(
                    reply->status, message ? std::optional(replyMessage(*message)) : std::nullopt));
                // Too many requests: the key was read, so no other header; the same request again
                // once the provider's wait is over.
                if (reply->status == 429)
                    co_return RetryRequest { .failure = lastError,
                        .backoff = rateLimitDelaySeconds(retry, retryAfterSeconds(reply->retryAfter)) };
                // The provider itself failed: another header would only meet the same failure.
                if (isProviderFailure(reply->status))
                    std::rethrow_exception(lastError);
            }
            // Reached when the headers are used up without a success; a 429 or a provider failure
            // has left the loop before.
            std::rethrow_exception(lastError);
        });
    // The steps above hold references to this function's locals, so the task has to be awaited
    // here and not returned for somebody else to await.
    co_return co_await sendingAll;
}

// The header may also hold an HTTP date. That does not read as a number and gives none, so the
// computed delay is used instead.
std::optional<double> retryAfterSeconds(const std::optional<QByteArray> &header)
{
    if (!header)
        return std::nullopt;
    bool ok = false;
    // QByteArray::toDouble reads the C locale's decimal form.
    const double value = header->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double rateLimitDelaySeconds(int retry, std::optional<double> retryAfter)
{
    // A wait named by the provider is used without random spread, but held within the two limits,
    // so "0" does not cause an immediate resend and a very long wait does not stall the
    // translation.
    if (retryAfter)
        return std::clamp(*retryAfter, minimumRateLimitWaitSeconds, maximumRateLimitWaitSeconds);
    // The base grows by 1.8 each time: 0.8, 1.44 and 2.592 seconds for retries 0, 1 and 2, unless
    // the maximum is lower. The spread then multiplies it by 0.7 to 1.3, so the first of these
    // becomes 0.56 to 1.04 seconds.
    const double base = std::min(0.8 * std::pow(1.8, retry), maximumRateLimitWaitSeconds);
    // Languages translate side by side: their retries should not arrive together.
    return 0.7 * base + QRandomGenerator::global()->generateDouble() * 0.6 * base;
}

bool isModelNotFoundAnswer(int status, const std::optional<QString> &message, const QString &model)
{
    static const char *const phrases[] = { "not found", "not_found", "does not exist", "not a valid model",
        "unknown model", "no such model", "model_not_found" };
    // An empty model name has to be turned away here, because each text contains the empty string
    // and the name test below would pass.
    if ((status != 400 && status != 404) || !message || model.isEmpty())
        return false;
    const QString lower = message->toLower();
    // The reply has to name the model as well as hold one of the phrases. A bare "404 page not
    // found" for an unserved path fails this test, so the other headers and styles still get their
    // turn.
    if (!lower.contains(model.toLower()))
        return false;
    return std::any_of(std::begin(phrases), std::end(phrases),
        [&](const char *phrase) { return lower.contains(QLatin1String(phrase)); });
}

// --- Requests ---

nlohmann::json responseSchema(int expectedCount, const Labels &labels)
{
    // Asks for at least one character per translation, so an empty string does not satisfy the
    // schema.
    const nlohmann::json item = { { "type", "string" }, { "minLength", 1 } };
    nlohmann::json outputs;
    // Labels "a" and "b" give an object with exactly the string properties "a" and "b". Without
    // labels, an expected count of 2 gives an array of exactly two strings.
    if (hasLabels(labels)) {
        nlohmann::json properties = nlohmann::json::object();
        for (const QString &label : *labels)
            properties[utf8(label)] = item;
        outputs = { { "type", "object" }, { "properties", properties }, { "required", stringArray(*labels) },
            { "additionalProperties", false } };
    } else {
        outputs
            = { { "type", "array" }, { "items", item }, { "minItems", expectedCount }, { "maxItems", expectedCount } };
    }
    // The translations sit in an object because strict structured output wants an object at the
    // top, with its properties required and no others allowed. The name "outputs" is the one
    // systemText() asks for.
    return { { "type", "object" }, { "properties", { { "outputs", outputs } } },
        { "required", nlohmann::json::array({ "outputs" }) }, { "additionalProperties", false } };
}

bool isTemperatureUnsupportedMessage(const std::optional<QString> &message)
{
    // Phrases that refuse the parameter itself. A complaint about its value, such as "temperature
    // must be at most 2", matches none of them, so the user's setting is not cleared for it.
    static const char *const refusals[] = { "unsupported", "not supported", "does not support", "not permitted",
        "not allowed", "not accepted", "unexpected", "unrecognized", "extra input", "removed", "only the default",
        "must be omitted", "cannot be set" };
    if (!message)
        return false;
    const QString lower = message->toLower();
    if (!lower.contains(QLatin1String("temperature")))
        return false;
    return std::any_of(std::begin(refusals), std::end(refusals),
        [&](const char *phrase) { return lower.contains(QLatin1String(phrase)); });
}

bool isTemperatureRejection(const std::exception_ptr &error)
{
    // An exception_ptr shows its type only when rethrown. Any exception that is not a
    // TranslationProviderError ends in the catch-all as "no rejection".
    try {
        std::rethrow_exception(error);
    } catch (const TranslationProviderError &provider) {
        return provider.kind() == TranslationProviderError::Kind::httpError
            && (provider.status() == 400 || provider.status() == 422)
            && isTemperatureUnsupportedMessage(provider.message());
    } catch (...) {
        return false;
    }
}

CloudRequest makeChatCompletionsRequest(const QUrl &endpoint, const QString &model, const QString &systemPrompt,
    const QString &userPrompt, bool structured, int expectedCount, const Labels &labels,
    std::optional<double> temperature)
{
    nlohmann::json body = { { "model", utf8(model) }, { "messages", roleMessages(systemPrompt, userPrompt) } };
    // Without the schema, only the wording of the system prompt asks for JSON. That serves
    // providers that refuse response_format.
    if (structured)
        body["response_format"] = { { "type", "json_schema" },
            { "json_schema",
                { { "name", "translation_result" }, { "schema", responseSchema(expectedCount, labels) },
                    { "strict", true } } } };
    // An absent temperature leaves the field out, so the provider's own default applies.
    if (temperature)
        body["temperature"] = *temperature;
    return jsonRequest(endpoint, body);
}

CloudRequest makeResponsesRequest(const QUrl &endpoint, const QString &model, const QString &systemPrompt,
    const QString &userPrompt, int expectedCount, const Labels &labels, bool jsonObjectMode, bool includeTemperature,
    bool supportsTemperature, const CloudModelConfig &config)
{
    nlohmann::json body = { { "model", utf8(model) }, { "input", roleMessages(systemPrompt, userPrompt) } };
    // OpenAI accepts json_object only when the input mentions JSON, which the last requirement in
    // systemText() does. This mode enforces neither the count nor the labels.
    if (jsonObjectMode)
        body["text"] = { { "format", { { "type", "json_object" } } } };
    else
        body["text"] = { { "format",
            { { "type", "json_schema" }, { "name", "translation_result" },
                { "schema", responseSchema(expectedCount, labels) }, { "strict", true } } } };
    // The three conditions are separate: this attempt may carry a temperature, the model takes
    // one, and one is configured.
    if (includeTemperature && supportsTemperature && config.temperature)
        body["temperature"] = *config.temperature;
    return jsonRequest(endpoint, body);
}

CloudRequest makeMessagesRequest(const QUrl &endpoint, const QString &model, const QString &systemPrompt,
    const QString &userPrompt, std::optional<double> temperature)
{
    // The Messages API takes the system prompt as a field of its own, not as a message role, and
    // requires max_tokens. The reply is therefore limited to 2048 tokens. No schema goes along, so
    // the prompts alone describe the expected JSON.
    nlohmann::json body = { { "model", utf8(model) }, { "max_tokens", 2048 }, { "system", utf8(systemPrompt) },
        { "messages", nlohmann::json::array({ { { "role", "user" }, { "content", utf8(userPrompt) } } }) } };
    if (temperature)
        body["temperature"] = *temperature;
    return jsonRequest(endpoint, body);
}

namespace {

// Sends, and on a refused temperature clears it and sends the request made without it
// once more; that second outcome is final.
QCoro::Task<CloudHttpReply> sendWithTemperatureRetry(std::function<CloudRequest(bool withTemperature)> make,
    std::optional<QString> apiKey, QUrl baseURL, CloudModelConfig &config, Call call)
{
    // `make` builds the request anew for each send and reads config.temperature at that moment.
    auto tempered = captured([&] { return sendAuthenticatedRequest(make(true), apiKey, baseURL, config, call); });
    auto answered = co_await tempered;
    if (answered)
        co_return answered.take();
    // Any other failure is left to the caller, which may try another style.
    if (!isTemperatureRejection(answered.failure))
        std::rethrow_exception(answered.failure);
    // Cleared before the second send, so the styles tried afterwards leave the temperature out
    // even if that send fails.
    clearTemperature(config, call.settings);
    auto sending = sendAuthenticatedRequest(make(false), apiKey, baseURL, config, call);
    co_return co_await sending;
}

} // namespace

QCoro::Task<QStringList> translateWithChatCompletions(QUrl endpoint, std::optional<QString> apiKey, QUrl baseURL,
    CloudModelConfig &config, QString systemPrompt, QString userPrompt, bool structured, Call call, int expectedCount,
    Labels labels)
{
    const QString model = CloudEndpoints::resolvedModelName(baseURL, config);
    // A model known to refuse a temperature loses it before the first send, which saves a request
    // that would only come back rejected.
    if (config.temperature && !CloudEndpoints::modelAcceptsTemperature(model, baseURL))
        clearTemperature(config, call.settings);
    // Refers to this function's locals, which stay alive because the send is awaited below before
    // the function ends.
    const auto make = [&](bool withTemperature) {
        return makeChatCompletionsRequest(endpoint, model, systemPrompt, userPrompt, structured, expectedCount, labels,
            withTemperature ? config.temperature : std::nullopt);
    };
    auto sending = sendWithTemperatureRetry(make, apiKey, baseURL, config, call);
    const CloudHttpReply reply = co_await sending;
    // The expected count and labels go to the reader too, since the style without a schema puts no
    // constraint on the reply.
    auto reading = readReply(&TranslationOutputs::readChatCompletionsReply, reply.body, labels, expectedCount, apiKey);
    co_return co_await reading;
}

QCoro::Task<QStringList> responses(QUrl endpoint, std::optional<QString> apiKey, QUrl baseURL, CloudModelConfig &config,
    QString systemPrompt, QString userPrompt, Call call, int expectedCount, Labels labels)
{
    const QString model = CloudEndpoints::resolvedModelName(baseURL, config);
    const bool supported = CloudEndpoints::modelAcceptsTemperature(model, baseURL);
    if (config.temperature && !supported)
        clearTemperature(config, call.settings);
    const auto host = CloudEndpoints::classify(baseURL);
    // OpenAI hosts and "/openai" paths get the looser json_object mode here; other addresses get
    // the full schema.
    const bool jsonObjectMode = host.openAIHost || host.openAIPath;
    const auto make = [&](bool withTemperature) {
        return makeResponsesRequest(endpoint, model, systemPrompt, userPrompt, expectedCount, labels, jsonObjectMode,
            withTemperature, supported, config);
    };
    auto sending = sendWithTemperatureRetry(make, apiKey, baseURL, config, call);
    const CloudHttpReply reply = co_await sending;
    auto reading = readReply(&TranslationOutputs::readResponsesReply, reply.body, labels, expectedCount, apiKey);
    co_return co_await reading;
}

QCoro::Task<QStringList> messages(QUrl baseURL, std::optional<QString> apiKey, CloudModelConfig &config,
    QString systemPrompt, QString userPrompt, Call call, int expectedCount, Labels labels)
{
    // The flag makes no difference for an Anthropic host, whose endpoint ends in "messages" either
    // way. styleChain() chooses this style for no other host.
    const QUrl endpoint = CloudEndpoints::cloudEndpointURL(baseURL, true);
    const QString model = CloudEndpoints::resolvedModelName(baseURL, config);
    // No model is known in advance to refuse a temperature here, so a refusal is learned from the
    // reply and costs one extra request.
    const auto make = [&](bool withTemperature) {
        return makeMessagesRequest(
            endpoint, model, systemPrompt, userPrompt, withTemperature ? config.temperature : std::nullopt);
    };
    auto sending = sendWithTemperatureRetry(make, apiKey, baseURL, config, call);
    const CloudHttpReply reply = co_await sending;
    auto reading = readReply(&TranslationOutputs::readMessagesReply, reply.body, labels, expectedCount, apiKey);
    co_return co_await reading;
}

// --- The call ---

QString systemText(
    const std::optional<QString> &source, const QString &target, const std::optional<QString> &instructions)
{
    // Without a source language the model is told to translate from "the source language", which
    // matches the "auto" in requestContent().
    QString text = QStringLiteral("You are a professional translation engine. Translate each input string from ")
        + (source ? LanguageRegistry::normalize(*source) : QStringLiteral("the source language"))
        + QStringLiteral(" to ") + LanguageRegistry::normalize(target) + QLatin1Char('.');
    // For the styles that send no schema, these lines are all that fixes the shape of the reply.
    // The field name "outputs" has to stay the same as in responseSchema().
    static const char *const requirements[] = {
        "Requirements:",
        "- Preserve all line breaks and whitespace exactly.",
        "- Preserve blank lines and the exact number of consecutive newline characters; never remove, merge, or add "
        "blank lines.",
        "- Do not add commentary or extra characters.",
        "- Preserve placeholders such as {like_this}, %1$@, and similar.",
        "- The output for each input must retain identical newline run-lengths and blank line positions as the input.",
        "- For any non-empty input, the corresponding outputs[i] must be a non-empty string.",
        "- Return strictly a JSON object with an array field named \"outputs\", where outputs[i] is the translation of "
        "inputs[i].",
    };
    for (const char *line : requirements)
        text += QLatin1Char('\n') + QString::fromUtf8(line);
    // Instructions of blanks alone count as none, so no heading is left without text under it.
    const QString extra = instructions.value_or(QString()).trimmed();
    if (!extra.isEmpty())
        text += QStringLiteral("\n\nAdditional user instructions:\n") + extra;
    return text;
}

QByteArray requestContent(
    const QStringList &inputs, const std::optional<QString> &source, const QString &target, const Labels &labels)
{
    // The user message is itself JSON, so line breaks and quotes inside an input stay escaped and
    // cannot be mistaken for the border between two inputs. One string with no source gives
    // "inputs":["Hello"] and "sourceLanguage":"auto".
    nlohmann::json content = { { "sourceLanguage", source ? utf8(LanguageRegistry::normalize(*source)) : "auto" },
        { "targetLanguage", utf8(LanguageRegistry::normalize(target)) }, { "inputs", stringArray(inputs) } };
    if (hasLabels(labels))
        content["labels"] = stringArray(*labels);
    return QByteArray::fromStdString(content.dump());
}

static CloudTranslationDiagnostics::Style diagnosticsStyle(Style style)
{
    // The diagnostics do not tell the two chat styles apart; both leave the switch and are
    // recorded as chat.
    switch (style) {
    case Style::responses:
        return CloudTranslationDiagnostics::Style::responses;
    case Style::messages:
        return CloudTranslationDiagnostics::Style::messages;
    case Style::chatWithSchema:
    case Style::chatWithoutSchema:
        break;
    }
    return CloudTranslationDiagnostics::Style::chat;
}

std::vector<Style> styleChain(const QUrl &baseURL)
{
    // The order of these tests matters. A Gemini base address ending in "/v1beta/openai" also has
    // openAIPath set and would otherwise get the responses style as a third attempt.
    const auto host = CloudEndpoints::classify(baseURL);
    if (host.openRouterHost || host.openCodeGo || host.geminiHost)
        return { Style::chatWithSchema, Style::chatWithoutSchema };
    if (host.anthropicHost)
        return { Style::messages };
    if (host.openAIHost || host.openAIPath)
        return { Style::chatWithSchema, Style::chatWithoutSchema, Style::responses };
    // An unknown server is asked for responses first, then for chat with a schema, then for chat
    // without one.
    return { Style::responses, Style::chatWithSchema, Style::chatWithoutSchema };
}

QCoro::Task<QStringList> translate(QStringList inputs, std::optional<QString> source, QString target,
    CloudModelConfig config, Labels labels, std::optional<QString> instructions, Call call)
{
    // The keychain may block on the session bus.
    TranslationSettingsProviding *settings = &call.settings;
    // Only the identifier and a pointer to the settings go to the worker. apiKey() is the one
    // settings call meant for use off the main thread.
    const QUuid configID = config.id;
    auto reading = QtConcurrent::run([settings, configID] { return settings->apiKey(configID); });
    const std::optional<QString> apiKey = co_await reading;
    // The translation may have been cancelled while the key was being read; this stops it before a
    // request is sent.
    call.token.throwIfCancelled();

    const int expectedCount = int(inputs.size());
    const auto baseURL = CloudEndpoints::parseBaseURL(config.baseURL);
    // An unusable base address ends the call before any request, and the diagnostics keep their
    // earlier record.
    if (!baseURL)
        throw TranslationProviderError::invalidResponse();
    // Both prompts are built once and shared by all styles, so the styles differ only in how they
    // wrap them.
    const QString system = systemText(source, target, instructions);
    const QString user = QString::fromUtf8(requestContent(inputs, source, target, labels));

    // Taken after the key is read. The recorded duration covers all styles tried and their waits,
    // but not the keychain.
    const auto started = call.session.scheduler()->now();
    // styleChain() returns at least one style, so after the loop this holds a real failure and
    // `last` the style that met it.
    std::exception_ptr failure;
    Style last = Style::responses;
    for (const Style style : styleChain(*baseURL)) {
        last = style;
        // Returns the chosen function's task without being a coroutine itself. Most arguments are
        // copied into that task, but `config` goes by reference to this function's copy, which is
        // how one style passes on what it learned to the next.
        const auto attempt = [&]() -> QCoro::Task<QStringList> {
            switch (style) {
            case Style::chatWithSchema:
            case Style::chatWithoutSchema:
                return translateWithChatCompletions(CloudEndpoints::cloudEndpointURL(*baseURL, true), apiKey, *baseURL,
                    config, system, user, style == Style::chatWithSchema, call, expectedCount, labels);
            case Style::responses:
                return responses(CloudEndpoints::cloudEndpointURL(*baseURL, false), apiKey, *baseURL, config, system,
                    user, call, expectedCount, labels);
            case Style::messages:
                break;
            }
            return messages(*baseURL, apiKey, config, system, user, call, expectedCount, labels);
        };
        auto attempting = captured(attempt);
        TaskOutcome<QStringList> outcome = co_await attempting;
        // A server without "/responses" may answer 404 there, then 400 to the chat request with a
        // schema, and succeed at the third style without one. The diagnostics then show chat and
        // its endpoint.
        failure = outcome.failure;
        if (outcome) {
            auto &record = call.session.diagnostics();
            record.lastStyle = diagnosticsStyle(style);
            record.lastEndpoint = CloudEndpoints::cloudEndpointURL(*baseURL, style != Style::responses);
            record.lastDuration = Clock::seconds(call.session.scheduler()->now() - started);
            co_return outcome.take();
        }
        // Covers a cancellation as well as a connection that failed; another style would use the
        // same connection.
        if (failureAs<CloudNetworkError>(failure))
            break;
        // Another style would meet the same limit, the same missing model or the same
        // failing server.
        if (const auto *error = failureAs<TranslationProviderError>(failure); error
            && (error->kind() == TranslationProviderError::Kind::modelNotFound
                || (error->kind() == TranslationProviderError::Kind::httpError
                    && (error->status() == 429 || isProviderFailure(error->status())))))
            break;
    }
    // Reached by a break or when the chain is used up. The record names the style tried last, and
    // the failure thrown is the one from that style, not from the first.
    auto &record = call.session.diagnostics();
    record.lastStyle = diagnosticsStyle(last);
    record.lastEndpoint = CloudEndpoints::cloudEndpointURL(*baseURL, last != Style::responses);
    record.lastDuration = Clock::seconds(call.session.scheduler()->now() - started);
    std::rethrow_exception(failure);
}

} // namespace CloudTranslationProvider

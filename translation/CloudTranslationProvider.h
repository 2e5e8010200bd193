#pragma once

#include "canvas/translation/CloudModelConfig.h"
#include "platform/CancellationToken.h"
#include "translation/CloudTranslationSession.h"
#include "translation/TranslationOutputs.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <exception>
#include <nlohmann/json_fwd.hpp>
#include <optional>

class TranslationSettingsProviding;

// Translating a list of strings with one configured cloud model. The model's base
// address picks a chain of request styles (chat completions with and without a response
// schema, responses, messages); each attempt sends through sendAuthenticatedRequest(),
// which finds the header the provider takes the key under, and answers are read by
// TranslationOutputs. What the call learns (the working key header, a refused
// temperature) is stored through the settings and kept in `config` for the rest of it.
namespace CloudTranslationProvider {

// What every request of one call shares.
struct Call {
    CloudTranslationSession &session;
    TranslationSettingsProviding &settings;
    CancellationToken token;
};

// --- Sending ---

// Tries the key under each candidate header until one is taken (HTTP 200-299) and
// returns that reply; stores the header that worked when the configuration named none.
// A known provider gets only its own header. A 429 is sent again under the same header
// after the provider's Retry-After (clamped as the App Store Connect client clamps it),
// at most rateLimitRetryLimit times, and then ends the send. A network failure, a
// cancelled wait and an answer that the model does not exist (modelNotFound) end it at
// once; otherwise the last candidate's error is thrown.
QCoro::Task<CloudHttpReply> sendAuthenticatedRequest(
    CloudRequest request, std::optional<QString> apiKey, QUrl baseURL, CloudModelConfig &config, Call call);

inline constexpr int rateLimitRetryLimit = 3;
inline constexpr double minimumRateLimitWaitSeconds = 0.2;
inline constexpr double maximumRateLimitWaitSeconds = 8.0;
// A Retry-After of delta seconds; none for a date or anything else.
[[nodiscard]] std::optional<double> retryAfterSeconds(const std::optional<QByteArray> &header);
// The wait before re-sending after the nth 429 (from 0): Retry-After within 0.2 to 8 s,
// else min(0.8 x 1.8^n, 8) s with +-30 % jitter.
[[nodiscard]] double rateLimitDelaySeconds(int retry, std::optional<double> retryAfter);
// A 400 or 404 whose text names the model and says it is not there.
[[nodiscard]] bool isModelNotFoundAnswer(int status, const std::optional<QString> &message, const QString &model);

// --- Requests ---

// {"outputs": [n strings]} or, with labels, {"outputs": {label: string, ...}}.
[[nodiscard]] nlohmann::json responseSchema(int expectedCount, const TranslationOutputs::Labels &labels);
// A 400 or 422 whose message names "temperature" and a refusal.
[[nodiscard]] bool isTemperatureUnsupportedMessage(const std::optional<QString> &message);
[[nodiscard]] bool isTemperatureRejection(const std::exception_ptr &error);

[[nodiscard]] CloudRequest makeChatCompletionsRequest(const QUrl &endpoint, const QString &model,
    const QString &systemPrompt, const QString &userPrompt, bool structured, int expectedCount,
    const TranslationOutputs::Labels &labels, std::optional<double> temperature);
[[nodiscard]] CloudRequest makeResponsesRequest(const QUrl &endpoint, const QString &model, const QString &systemPrompt,
    const QString &userPrompt, int expectedCount, const TranslationOutputs::Labels &labels, bool jsonObjectMode,
    bool includeTemperature, bool supportsTemperature, const CloudModelConfig &config);
[[nodiscard]] CloudRequest makeMessagesRequest(const QUrl &endpoint, const QString &model, const QString &systemPrompt,
    const QString &userPrompt, std::optional<double> temperature);

// One attempt in each style, its retry without a refused temperature included.
QCoro::Task<QStringList> translateWithChatCompletions(QUrl endpoint, std::optional<QString> apiKey, QUrl baseURL,
    CloudModelConfig &config, QString systemPrompt, QString userPrompt, bool structured, Call call, int expectedCount,
    TranslationOutputs::Labels labels);
QCoro::Task<QStringList> responses(QUrl endpoint, std::optional<QString> apiKey, QUrl baseURL, CloudModelConfig &config,
    QString systemPrompt, QString userPrompt, Call call, int expectedCount, TranslationOutputs::Labels labels);
QCoro::Task<QStringList> messages(QUrl baseURL, std::optional<QString> apiKey, CloudModelConfig &config,
    QString systemPrompt, QString userPrompt, Call call, int expectedCount, TranslationOutputs::Labels labels);

// --- The call ---

// The model's instructions: the language pair, the rules, then the user's own.
[[nodiscard]] QString systemText(
    const std::optional<QString> &source, const QString &target, const std::optional<QString> &instructions);
// {"sourceLanguage", "targetLanguage", "inputs"[, "labels"]} as compact JSON.
[[nodiscard]] QByteArray requestContent(const QStringList &inputs, const std::optional<QString> &source,
    const QString &target, const TranslationOutputs::Labels &labels);

enum class Style { chatWithSchema, chatWithoutSchema, responses, messages };
// The attempts a base address gets, in order.
[[nodiscard]] std::vector<Style> styleChain(const QUrl &baseURL);

// The translations in input order, as many as the model gave (the callers compare).
// Throws CloudNetworkError (ending the chain at once), TranslationProviderError, or
// invalidResponse for an unusable base address before anything is sent.
QCoro::Task<QStringList> translate(QStringList inputs, std::optional<QString> source, QString target,
    CloudModelConfig config, TranslationOutputs::Labels labels, std::optional<QString> instructions, Call call);

} // namespace CloudTranslationProvider

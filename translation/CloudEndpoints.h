#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

struct CloudModelConfig;

// What a cloud model's base address says about its provider: the host classes, the
// endpoint of each request style, the model to ask for, whether a temperature may go with
// it, and under which header the API key travels. Only the base address decides, never
// the configuration's preset. Pure functions.
namespace CloudEndpoints {

// The provider domains and the Referer placeholder, in one place.
struct ProviderHosts {
    static inline const QString openAI = QStringLiteral("api.openai.com");
    static inline const QString gemini = QStringLiteral("generativelanguage.googleapis.com");
    static inline const QString anthropic = QStringLiteral("api.anthropic.com");
    static inline const QString openRouter = QStringLiteral("openrouter.ai");
    static inline const QString azure = QStringLiteral("azure.com");
    static inline const QString openCode = QStringLiteral("opencode.ai");
    // Sent as "https://" and this when the application has no identifier of its own.
    static inline const QString refererPlaceholder = QStringLiteral("app.glimmet");
};

// The models asked for when a configuration names none, and the models of the presets
// and of the first configuration: the one list to bring up to date when providers
// retire a model.
struct DefaultModels {
    static inline const QString openAI = QStringLiteral("gpt-5.6-terra");
    static inline const QString gemini = QStringLiteral("gemini-3.5-flash");
    static inline const QString anthropic = QStringLiteral("claude-sonnet-5");
    static inline const QString openRouter = QStringLiteral("openai/gpt-5.6-terra");
    // Any other address: most gateways speak OpenAI's model names.
    static inline const QString other = openAI;
};

// The tests on a base address (host and path compared in lower case).
struct HostClass {
    bool openAIHost = false;
    bool openAIPath = false;
    bool geminiHost = false;
    bool anthropicHost = false;
    bool openRouterHost = false;
    bool azureHost = false;
    bool azureDeploymentPath = false;
    bool openCodeHost = false;
    bool openCodeGo = false;
};
[[nodiscard]] HostClass classify(const QUrl &baseURL);

// The trimmed text as an address; none when it is empty or no absolute address.
[[nodiscard]] std::optional<QUrl> parseBaseURL(const QString &text);
// What is wrong with a typed base address, for the settings field: plain http would send
// the API key in the clear, so it is taken only for a model server on this computer.
// None for an acceptable or still incomplete address.
[[nodiscard]] std::optional<QString> baseURLProblem(const QString &text);
// "localhost" or a loopback address; never a name under "localhost", which DNS resolves.
[[nodiscard]] bool isLoopbackHost(const QString &host);

// Chat completions ("…/chat/completions") or responses ("…/responses"); Anthropic
// addresses always end in "v1/messages".
[[nodiscard]] QUrl cloudEndpointURL(const QUrl &baseURL, bool chatCompletions);
// The configured model, else the provider's usual one.
[[nodiscard]] QString resolvedModelName(const QUrl &baseURL, const CloudModelConfig &config);
// False for "gpt-5…" models on OpenAI addresses.
[[nodiscard]] bool modelAcceptsTemperature(const QString &model, const QUrl &baseURL);
[[nodiscard]] QString defaultAPIKeyHeaderName(const QUrl &baseURL);
// The header a provider's documentation names for the key, for the providers we know;
// none for any other address, whose header is found by trying the usual names.
[[nodiscard]] std::optional<QString> documentedAPIKeyHeaderName(const QUrl &baseURL);
// The default first, then the other standard names; always four.
[[nodiscard]] QStringList candidateAPIKeyHeaderNames(const QUrl &baseURL);
// "Bearer <key>" under Authorization, the key itself under any other name.
[[nodiscard]] QString apiKeyHeaderValue(const QString &headerName, const QString &apiKey);
[[nodiscard]] bool isOpenCodeHost(const QUrl &url);
[[nodiscard]] bool isOpenCodeGoAddress(const QUrl &url);
// The application's name and "https://" + its identifier, for OpenRouter's attribution.
[[nodiscard]] std::optional<QString> openRouterAppTitle(bool enabled);
[[nodiscard]] std::optional<QString> openRouterReferer(bool enabled);

} // namespace CloudEndpoints

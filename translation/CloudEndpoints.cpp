/*
 * Derives what a request needs from the base address alone, by text tests on its host and path.
 * classify() runs the tests afresh for each call, and the endpoint, model, temperature and header
 * functions branch on its flags, so nothing here depends on an earlier call. Several flags can be
 * set for one address, which makes the order of the branches part of the result. parseBaseURL()
 * turns typed text into the QUrl that the other functions take.
 */
#include "translation/CloudEndpoints.h"

#include "canvas/translation/CloudModelConfig.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace CloudEndpoints {

namespace {

QString lowerHost(const QUrl &url)
{
    return url.host().toLower();
}

QString lowerPath(const QUrl &url)
{
    return url.path().toLower();
}

// Appends one path component with a single "/" between.
void append(QUrl &url, const QString &component)
{
    // "/v1" and "/v1/" both become "/v1/messages", and an empty path gets its leading slash here.
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + component);
}

// Has to hold each name defaultAPIKeyHeaderName() can return, or the candidate list would grow
// from four names to five.
const QStringList &standardHeaderNames()
{
    static const QStringList names { QStringLiteral("Authorization"), QStringLiteral("x-api-key"),
        QStringLiteral("x-goog-api-key"), QStringLiteral("api-key") };
    return names;
}

} // namespace

HostClass classify(const QUrl &baseURL)
{
    const QString host = lowerHost(baseURL);
    const QString path = lowerPath(baseURL);
    HostClass c;
    // The host tests look for a part of the host, so "myname.openai.azure.com" counts as Azure. It
    // does not count as openAIHost, which needs "api.openai.com".
    c.openAIHost = host.contains(ProviderHosts::openAI);
    c.openAIPath = path.contains(QLatin1String("/openai"));
    c.geminiHost = host.contains(ProviderHosts::gemini);
    c.anthropicHost = host.contains(ProviderHosts::anthropic);
    c.openRouterHost = host.contains(ProviderHosts::openRouter);
    c.azureHost = host.contains(ProviderHosts::azure);
    // A path with "/openai/deployments/" sets openAIPath as well, so the OpenAI rules for
    // temperature and request style reach Azure deployments too.
    c.azureDeploymentPath = path.contains(QLatin1String("/openai/deployments/"));
    c.openCodeHost = isOpenCodeHost(baseURL);
    c.openCodeGo = isOpenCodeGoAddress(baseURL);
    return c;
}

std::optional<QUrl> parseBaseURL(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict mode refuses malformed text instead of repairing it. Text without a scheme, such as
    // "api.openai.com/v1", parses as a relative address and gives none.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

std::optional<QString> baseURLProblem(const QString &text)
{
    const auto url = parseBaseURL(text);
    if (!url || url->scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || url->host().isEmpty())
        return std::nullopt;
    if (isLoopbackHost(url->host()))
        return std::nullopt;
    return QStringLiteral("Use an https:// address. Plain http:// sends your API key unencrypted, so it is accepted "
                          "only for a model server on this computer (localhost, 127.0.0.1 or ::1).");
}

bool isLoopbackHost(const QString &host)
{
    const QString lower = host.toLower();
    QHostAddress address;
    // "localhost" itself comes from the hosts file; a name under it goes to DNS, which may
    // answer with any address.
    return lower == QLatin1String("localhost") || (address.setAddress(lower) && address.isLoopback());
}

QUrl cloudEndpointURL(const QUrl &baseURL, bool chatCompletions)
{
    const HostClass c = classify(baseURL);
    const QString path = lowerPath(baseURL);
    // "/v1beta" contains "/v1" too.
    const bool versioned = path.contains(QLatin1String("/v1"));
    QUrl url = baseURL;
    if (c.anthropicHost) {
        if (!versioned)
            append(url, QStringLiteral("v1"));
        append(url, QStringLiteral("messages"));
        return url;
    }
    if (!versioned) {
        if (c.openAIHost)
            append(url, QStringLiteral("v1"));
        else if (c.geminiHost)
            append(url, QStringLiteral("v1beta"));
    }
    if (c.geminiHost && !path.contains(QLatin1String("/openai")))
        append(url, QStringLiteral("openai"));
    if (chatCompletions) {
        append(url, QStringLiteral("chat"));
        append(url, QStringLiteral("completions"));
    } else {
        append(url, QStringLiteral("responses"));
    }
    return url;
}

QString resolvedModelName(const QUrl &baseURL, const CloudModelConfig &config)
{
    const QString configured = config.model.trimmed();
    if (!configured.isEmpty())
        return configured;
    const HostClass c = classify(baseURL);
    if (c.openAIHost)
        return DefaultModels::openAI;
    if (c.geminiHost)
        return DefaultModels::gemini;
    if (c.anthropicHost)
        return DefaultModels::anthropic;
    if (c.openRouterHost)
        return DefaultModels::openRouter;
    return DefaultModels::other;
}

bool modelAcceptsTemperature(const QString &model, const QUrl &baseURL)
{
    const HostClass c = classify(baseURL);
    // Matches a prefix, so "gpt-5.6-terra" is covered. OpenRouter's "openai/gpt-5.6-terra" keeps
    // its temperature.
    return !((c.openAIHost || c.openAIPath) && model.toLower().startsWith(QLatin1String("gpt-5")));
}

QString defaultAPIKeyHeaderName(const QUrl &baseURL)
{
    const HostClass c = classify(baseURL);
    // Every Gemini address is sent to its OpenAI-compatible endpoint, documented with a
    // bearer key.
    if (c.geminiHost)
        return QStringLiteral("Authorization");
    if (c.anthropicHost)
        return QStringLiteral("x-api-key");
    // The deployment path alone is enough, so a gateway on another host that copies Azure's paths
    // gets Azure's header.
    if (c.azureHost || c.azureDeploymentPath)
        return QStringLiteral("api-key");
    return QStringLiteral("Authorization");
}

std::optional<QString> documentedAPIKeyHeaderName(const QUrl &baseURL)
{
    const HostClass c = classify(baseURL);
    if (c.openAIHost || c.geminiHost || c.anthropicHost || c.openRouterHost || c.azureHost || c.azureDeploymentPath)
        return defaultAPIKeyHeaderName(baseURL);
    return std::nullopt;
}

QStringList candidateAPIKeyHeaderNames(const QUrl &baseURL)
{
    const QString first = defaultAPIKeyHeaderName(baseURL);
    QStringList names { first };
    // For an Anthropic address the order is x-api-key, Authorization, x-goog-api-key, api-key.
    for (const QString &name : standardHeaderNames()) {
        if (name.compare(first, Qt::CaseInsensitive) != 0)
            names.append(name);
    }
    return names;
}

QString apiKeyHeaderValue(const QString &headerName, const QString &apiKey)
{
    if (headerName.compare(QLatin1String("authorization"), Qt::CaseInsensitive) != 0)
        return apiKey;
    const QString key = apiKey.trimmed();
    // A key stored with its prefix is not given a second one: "Bearer abc" stays as it is, "abc"
    // becomes "Bearer abc".
    if (key.toLower().startsWith(QLatin1String("bearer ")))
        return key;
    return QStringLiteral("Bearer ") + key;
}

bool isOpenCodeHost(const QUrl &url)
{
    const QString host = lowerHost(url);
    // The dot in front keeps a host like "notopencode.ai" out while subdomains match.
    return host == ProviderHosts::openCode || host.endsWith(QLatin1Char('.') + ProviderHosts::openCode);
}

bool isOpenCodeGoAddress(const QUrl &url)
{
    if (!isOpenCodeHost(url))
        return false;
    // Compares whole path components: "/zen/go/v1" matches, "/google/v1" does not.
    const QStringList components = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(components.begin(), components.end(),
        [](const QString &component) { return component.toLower() == QLatin1String("go"); });
}

std::optional<QString> openRouterAppTitle(bool enabled)
{
    if (!enabled)
        return std::nullopt;
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QString> openRouterReferer(bool enabled)
{
    if (!enabled)
        return std::nullopt;
    const QString identifier = QCoreApplication::organizationDomain();
    return QStringLiteral("https://") + (identifier.isEmpty() ? ProviderHosts::refererPlaceholder : identifier);
}

} // namespace CloudEndpoints

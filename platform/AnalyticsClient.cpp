/*
 * Builds the analytics configuration, looking to the environment first and the stored settings
 * second, and keeps an endpoint only once it passes the checks.
 */
#include "platform/AnalyticsClient.h"

#include "platform/UserDefaults.h"

#include <QtGlobal>

AnalyticsClient::Configuration AnalyticsClient::Configuration::configured(const UserDefaults &defaults)
{
    const auto setting = [&defaults](const char *variable, const QString &key) {
        const QString fromEnvironment = qEnvironmentVariable(variable);
        // A variable set to empty text counts as unset, so the stored setting still applies.
        return fromEnvironment.isEmpty() ? defaults.stringValue(key) : fromEnvironment;
    };
    Configuration configuration;
    configuration.token = setting("GLIMMET_ANALYTICS_TOKEN", tokenKey);
    const QUrl endpoint(setting("GLIMMET_ANALYTICS_ENDPOINT", endpointKey).trimmed(), QUrl::StrictMode);
    const QString scheme = endpoint.scheme().toLower();
    // An ftp address or a bare path leaves the endpoint default-constructed, and hasEndpoint()
    // then answers false.
    if (endpoint.isValid() && !endpoint.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        configuration.endpoint = endpoint;
    return configuration;
}

#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

class UserDefaults;

// Where product-analytics events leave the process. The facade (AppAnalytics) has
// already honoured the opt-in and typed the properties when these are called; calls may
// come from any thread.
class AnalyticsClient
{
public:
    struct Configuration {
        // The analytics project's token, sent with every event; may be empty.
        QString token;
        // Where events go. No address is built in: with none configured nothing is sent.
        QUrl endpoint;

        // The settings "analytics.endpoint" and "analytics.token" in `defaults`, each
        // overridden by the environment variable GLIMMET_ANALYTICS_ENDPOINT or
        // GLIMMET_ANALYTICS_TOKEN when that is set. An endpoint that is not an http or
        // https address counts as none.
        [[nodiscard]] static Configuration configured(const UserDefaults &defaults);
        [[nodiscard]] bool hasEndpoint() const { return endpoint.isValid() && !endpoint.isEmpty(); }
    };

    static inline const QString endpointKey = QStringLiteral("analytics.endpoint");
    static inline const QString tokenKey = QStringLiteral("analytics.token");

    virtual ~AnalyticsClient() = default;

    virtual void setUp(const Configuration &configuration) = 0;
    // An opted-out client sends nothing until it is opted in again.
    virtual void optOut() = 0;
    virtual void optIn() = 0;
    virtual void capture(const QString &event, const QVariantMap &properties) = 0;
    virtual void capturePerson(const QString &event, const QVariantMap &personProperties) = 0;
};

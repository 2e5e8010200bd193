#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class AnalyticsClient;

// Product-analytics events, callable from every area and any thread. They go to the
// recorder in PlatformServices, which the application installs to hand them to its
// analytics client; with none installed capture() does nothing. Nothing is recorded
// while the user's opt-in is off.
class AppAnalytics
{
public:
    using Properties = QMap<QString, QString>;
    using Recorder = std::function<void(const QString &event, const Properties &properties)>;

    // The opt-in, a Boolean in the standard user defaults; an absent key reads as on.
    static inline const QString optInKey = QStringLiteral("tdEnabled");
    // The agent server's switch, reported among the person properties; absent reads as off.
    static inline const QString agentServerKey = QStringLiteral("mcp_enabled");
    // The event that carries person properties instead of event properties.
    static inline const QString personPropertiesEvent = QStringLiteral("$set");

    // Reads the user defaults on every call, so a change counts from the next event.
    [[nodiscard]] static bool isEnabled();
    // Stores the opt-in.
    static void setEnabled(bool enabled);

    static void capture(const QString &event, const Properties &properties = {});
    // The person properties, sent once after launch: "distribution", "mcp_enabled" and
    // "analytics_opt_in", as text like every sender's.
    static void registerSuperProperties();

    // A sender's text as the client gets it: a 64-bit integer, a real number, a Boolean
    // ("true" or "false" only) or, failing those, the text.
    [[nodiscard]] static QVariant typedValue(const QString &text);
    // Every property typed, with "distribution" = "direct" in place of any sender's.
    [[nodiscard]] static QVariantMap typedProperties(const Properties &properties);
    // The recorder that hands typed events, and the person properties, to `client`.
    [[nodiscard]] static Recorder recorderFor(std::shared_ptr<AnalyticsClient> client);
};

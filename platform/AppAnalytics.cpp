/*
 * Gates events on the stored opt-in, passes them as text to the recorder held in PlatformServices,
 * and turns that text into typed values just before the client gets it. An event goes through
 * capture() to the recorder; one made by recorderFor() types the properties and calls the client.
 * Person properties take the same recorder under a reserved event name, by which the closure tells
 * them apart. The opt-in is read from the defaults on each call and not cached here.
 */
#include "platform/AppAnalytics.h"

#include "platform/AnalyticsClient.h"
#include "platform/MainThread.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>

#include <charconv>

namespace {

const QString distributionKey = QStringLiteral("distribution");
const QString distributionValue = QStringLiteral("direct");

// The standard defaults belong to the main thread; elsewhere a reader of its own sees
// the same file, which every write syncs at once.
bool readOptIn()
{
    if (isMainThread())
        return UserDefaults::standard().boolValue(AppAnalytics::optInKey, true);
    return UserDefaults().boolValue(AppAnalytics::optInKey, true);
}

bool readAgentServerSwitch()
{
    if (isMainThread())
        return UserDefaults::standard().boolValue(AppAnalytics::agentServerKey, false);
    return UserDefaults().boolValue(AppAnalytics::agentServerKey, false);
}

// typedValue() turns this text back into a Boolean, so the spelling must match its comparisons.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

bool AppAnalytics::isEnabled()
{
    return readOptIn();
}

void AppAnalytics::setEnabled(bool enabled)
{
    UserDefaults::standard().setValue(optInKey, enabled);
}

void AppAnalytics::capture(const QString &event, const Properties &properties)
{
    if (!isEnabled())
        return;
    // A copy, so a recorder may install other services while it runs.
    const Recorder recorder = PlatformServices::current().analyticsRecorder;
    if (recorder)
        recorder(event, properties);
}

void AppAnalytics::registerSuperProperties()
{
    if (!isEnabled())
        return;
    const Recorder recorder = PlatformServices::current().analyticsRecorder;
    if (!recorder)
        return;
    recorder(personPropertiesEvent, { { distributionKey, distributionValue },
                                      { agentServerKey, boolText(readAgentServerSwitch()) },
                                      { QStringLiteral("analytics_opt_in"), boolText(isEnabled()) } });
}

QVariant AppAnalytics::typedValue(const QString &text)
{
    static const QRegularExpression integerPattern(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    // Digits too large for 64 bits, such as "9223372036854775808", fall through and become a real
    // number.
    if (integerPattern.match(text).hasMatch()) {
        bool fits = false;
        const qlonglong integer = text.toLongLong(&fits);
        if (fits)
            return QVariant::fromValue<qint64>(integer);
    }

    // The whole text must be the number: no white space, no trailing characters.
    const QByteArray bytes = text.toUtf8();
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    // std::from_chars rejects a leading plus, so "+1.5" is read from the "1". A lone "+" or "+-1"
    // keeps its plus, fails to parse and stays text.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    double real = 0;
    const auto [end, error] = std::from_chars(first, last, real);
    // "1.5x" stops before the end and "1e999" is out of range, so both stay text.
    if (first != last && error == std::errc() && end == last)
        return real;

    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return text;
}

QVariantMap AppAnalytics::typedProperties(const Properties &properties)
{
    QVariantMap typed;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        typed.insert(it.key(), typedValue(it.value()));
    // Inserted after the loop so that it replaces a sender's value under the same key.
    typed.insert(distributionKey, distributionValue);
    return typed;
}

AppAnalytics::Recorder AppAnalytics::recorderFor(std::shared_ptr<AnalyticsClient> client)
{
    // The closure shares ownership of the client, which lives at least as long as any copy of the
    // recorder.
    return [client = std::move(client)](const QString &event, const Properties &properties) {
        if (event == personPropertiesEvent) {
            QVariantMap person;
            for (auto it = properties.begin(); it != properties.end(); ++it)
                person.insert(it.key(), typedValue(it.value()));
            client->capturePerson(event, person);
            return;
        }
        client->capture(event, typedProperties(properties));
    };
}

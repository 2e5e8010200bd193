/*
 * Tests analytics from the opt-in switch down to the client. A recorder put into the platform
 * services catches each reported event with its text properties. One test swaps it for the
 * recorder that feeds a client, so the conversion to typed values is seen too. The switches live
 * in the standard user defaults, which outlast a test, so the fixture clears them before and after
 * each one.
 */
#include "platform/AppAnalytics.h"

#include "platform/AnalyticsClient.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "tests/support/ScopedServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Captured {
    QString event;
    AppAnalytics::Properties properties;
};

class AppAnalyticsTest : public ::testing::Test
{
protected:
    // The recorder writes into `captured`, which is declared before the services so that it is
    // built first and destroyed last.
    AppAnalyticsTest()
        : m_services([this](PlatformServices &services) {
            services.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
                captured.push_back({ event, properties });
            };
        })
    {
        // A missing opt-in key reads as on, so each test starts with analytics enabled and the
        // agent server reported as off.
        clearKeys();
    }
    ~AppAnalyticsTest() override { clearKeys(); }
    static void clearKeys()
    {
        UserDefaults::standard().remove(AppAnalytics::optInKey);
        UserDefaults::standard().remove(AppAnalytics::agentServerKey);
    }

    std::vector<Captured> captured;

private:
    ScopedServices<PlatformServices> m_services;
};

TEST_F(AppAnalyticsTest, OptInReadsAsOnUntilTurnedOff)
{
    EXPECT_TRUE(AppAnalytics::isEnabled());
    AppAnalytics::capture(QStringLiteral("document_created"));
    AppAnalytics::registerSuperProperties();
    ASSERT_EQ(captured.size(), 2U);
    // Person properties reach the recorder the same way as an event and are told apart by this
    // name.
    EXPECT_EQ(captured[1].event, AppAnalytics::personPropertiesEvent);
    EXPECT_EQ(captured[1].properties,
              (AppAnalytics::Properties { { QStringLiteral("distribution"), QStringLiteral("direct") },
                                          { QStringLiteral("mcp_enabled"), QStringLiteral("false") },
                                          { QStringLiteral("analytics_opt_in"), QStringLiteral("true") } }));

    AppAnalytics::setEnabled(false);
    // Drops what was recorded so far, so that only calls made while analytics is off are counted.
    captured.clear();
    EXPECT_FALSE(AppAnalytics::isEnabled());
    AppAnalytics::capture(QStringLiteral("document_created"));
    AppAnalytics::registerSuperProperties();
    EXPECT_TRUE(captured.empty());
}

TEST_F(AppAnalyticsTest, AgentServerSwitchIsReportedAmongPersonProperties)
{
    // The setting is a bool but is reported as the text "true"; it becomes a bool again only on
    // the way to a client.
    UserDefaults::standard().setValue(AppAnalytics::agentServerKey, true);
    AppAnalytics::registerSuperProperties();
    ASSERT_EQ(captured.size(), 1U);
    EXPECT_EQ(captured[0].properties.value(QStringLiteral("mcp_enabled")), QStringLiteral("true"));
}

TEST(AppAnalyticsTyping, TextBecomesTheNarrowestValue)
{
    struct Row {
        const char *text;
        QVariant expected;
    };
    // Whole numbers become qint64, other numbers double, lower-case true and false bool, and the
    // rest stays text. 9223372036854775807 is the largest qint64, so one more becomes a double.
    // 1e3 is a double although its value is whole. Spaces are not trimmed, so " 5" stays text, and
    // "+-3" does too, since only one sign is taken.
    const Row rows[] = {
        { "42", QVariant::fromValue<qint64>(42) },
        { "-7", QVariant::fromValue<qint64>(-7) },
        { "+3", QVariant::fromValue<qint64>(3) },
        { "0", QVariant::fromValue<qint64>(0) },
        { "9223372036854775807", QVariant::fromValue<qint64>(9223372036854775807LL) },
        { "9223372036854775808", 9223372036854775808.0 },
        { "2.5", 2.5 },
        { "-0.25", -0.25 },
        { "1e3", 1000.0 },
        { "+2.5", 2.5 },
        { "true", true },
        { "false", false },
        { "True", QStringLiteral("True") },
        { "yes", QStringLiteral("yes") },
        { " 5", QStringLiteral(" 5") },
        { "5 ", QStringLiteral("5 ") },
        { "", QString() },
        { "+", QStringLiteral("+") },
        { "+-3", QStringLiteral("+-3") },
        { "3 artboards", QStringLiteral("3 artboards") },
        { "local", QStringLiteral("local") },
    };
    for (const auto &row : rows) {
        const QVariant typed = AppAnalytics::typedValue(QString::fromUtf8(row.text));
        // QVariant compares numbers by value across types, so 42 as a double would equal 42 as a
        // qint64; the type needs a check of its own.
        EXPECT_EQ(typed.typeId(), row.expected.typeId()) << '"' << row.text << '"';
        EXPECT_EQ(typed, row.expected) << '"' << row.text << '"';
    }
}

class RecordingClient final : public AnalyticsClient
{
public:
    void setUp(const Configuration &) override { }
    void optOut() override { }
    void optIn() override { }
    void capture(const QString &event, const QVariantMap &properties) override
    {
        events.push_back({ event, properties });
    }
    void capturePerson(const QString &event, const QVariantMap &personProperties) override
    {
        people.push_back({ event, personProperties });
    }
    std::vector<std::pair<QString, QVariantMap>> events;
    // Kept apart from the events, so a person update sent as a plain event would show.
    std::vector<std::pair<QString, QVariantMap>> people;
};

TEST_F(AppAnalyticsTest, ClientGetsTypedPropertiesAndTheDistribution)
{
    const auto client = std::make_shared<RecordingClient>();
    // Takes the place of the fixture's recorder for the rest of this test, so the checks read the
    // client and not `captured`.
    const ScopedServices<PlatformServices> services(
        [&](PlatformServices &s) { s.analyticsRecorder = AppAnalytics::recorderFor(client); });

    AppAnalytics::capture(QStringLiteral("Export.completed"),
                          { { QStringLiteral("artboard_count"), QStringLiteral("6") },
                            { QStringLiteral("destination"), QStringLiteral("local") },
                            { QStringLiteral("includeBackground"), QStringLiteral("true") },
                            { QStringLiteral("distribution"), QStringLiteral("store") } });
    AppAnalytics::registerSuperProperties();

    ASSERT_EQ(client->events.size(), 1U);
    // The caller's "store" gives way to the application's own distribution, while "6" and "true"
    // arrive as a qint64 and a bool.
    EXPECT_EQ(client->events[0].second,
              (QVariantMap { { QStringLiteral("artboard_count"), QVariant::fromValue<qint64>(6) },
                             { QStringLiteral("destination"), QStringLiteral("local") },
                             { QStringLiteral("includeBackground"), true },
                             { QStringLiteral("distribution"), QStringLiteral("direct") } }));
    ASSERT_EQ(client->people.size(), 1U);
    EXPECT_EQ(client->people[0].first, QStringLiteral("$set"));
    EXPECT_EQ(client->people[0].second,
              (QVariantMap { { QStringLiteral("distribution"), QStringLiteral("direct") },
                             { QStringLiteral("mcp_enabled"), false },
                             { QStringLiteral("analytics_opt_in"), true } }));
}

} // namespace

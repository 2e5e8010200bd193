/*
 * Sends events through an HttpAnalyticsClient to a loopback server and reads back the JSON it
 * posted, then checks which addresses count as an endpoint. A client is given its token and
 * address by setUp before anything is captured, and a test waits for the expected number of
 * requests before it looks into the log. The configuration test sends nothing: it writes the user
 * defaults and an environment variable and compares the endpoint that results.
 */
#include "platform/UserDefaults.h"
#include "platform/gui/HttpAnalyticsClient.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A local HTTP endpoint that answers every POST with 204 and keeps the requests.
class FakeEndpoint
{
public:
    FakeEndpoint()
    {
        // The reply does not depend on the request, so the tests check method and path themselves.
        m_server.fallback([](const auto &) { return TestSupport::LoopbackHttpServer::text(204, {}); });
    }

    [[nodiscard]] QUrl url() const { return m_server.url(QStringLiteral("/events")); }
    bool waitFor(std::size_t count) { return m_server.waitForRequests(count); }
    [[nodiscard]] const std::vector<TestSupport::LoopbackHttpServer::Request> &requests() const
    {
        return m_server.log();
    }

private:
    TestSupport::LoopbackHttpServer m_server;
};

TEST(HttpAnalyticsClient, PostsEachEventAsJsonToTheEndpoint)
{
    // Declared before the client, so the client is destroyed first, while the server still exists.
    FakeEndpoint endpoint;
    HttpAnalyticsClient client;
    client.setUp({ QStringLiteral("token-1"), endpoint.url() });

    client.optOut();
    client.capture(QStringLiteral("dropped"), {});
    client.optIn();
    client.capture(QStringLiteral("Export.completed"),
        { { QStringLiteral("artboard_count"), QVariant::fromValue<qint64>(6) },
            { QStringLiteral("distribution"), QStringLiteral("direct") } });
    // A person event takes `$set` as its event name and carries its values under a key of that
    // same name, not under `properties` as capture() does.
    client.capturePerson(QStringLiteral("$set"), { { QStringLiteral("mcp_enabled"), false } });

    // An assertion rather than an expectation, because the code below indexes two requests.
    ASSERT_TRUE(endpoint.waitFor(2));
    EXPECT_EQ(endpoint.requests()[0].method, QByteArray("POST"));
    EXPECT_EQ(endpoint.requests()[0].path, "/events");
    // Requests may finish in either order; the opted-out event is in neither.
    std::vector<QJsonObject> objects;
    for (const auto &request : endpoint.requests())
        objects.push_back(QJsonDocument::fromJson(request.body).object());
    // Sorting by name gives fixed places whatever the order of arrival: `$` (0x24) comes before
    // `E` (0x45), so `$set` is at 0 and `Export.completed` at 1.
    std::sort(objects.begin(), objects.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("event")).toString() < b.value(QStringLiteral("event")).toString();
    });
    EXPECT_EQ(objects[0].value(QStringLiteral("event")).toString(), QStringLiteral("$set"));
    EXPECT_EQ(
        objects[0].value(QStringLiteral("$set")).toObject().value(QStringLiteral("mcp_enabled")), QJsonValue(false));
    EXPECT_EQ(objects[1].value(QStringLiteral("event")).toString(), QStringLiteral("Export.completed"));
    EXPECT_EQ(objects[1].value(QStringLiteral("token")).toString(), QStringLiteral("token-1"));
    const QJsonObject properties = objects[1].value(QStringLiteral("properties")).toObject();
    EXPECT_EQ(properties.value(QStringLiteral("artboard_count")), QJsonValue(6));
    EXPECT_EQ(properties.value(QStringLiteral("distribution")), QJsonValue(QStringLiteral("direct")));
}

TEST(HttpAnalyticsClient, EventsFromAWorkerThreadAreSentFromTheClientsThread)
{
    FakeEndpoint endpoint;
    HttpAnalyticsClient client;
    // The token is left empty: an endpoint alone is enough for an event to be sent.
    client.setUp({ {}, endpoint.url() });
    std::thread worker([&] { client.capture(QStringLiteral("export_started"), {}); });
    // The worker runs no event loop and is over before the wait begins, so the request cannot
    // depend on that thread.
    worker.join();
    ASSERT_TRUE(endpoint.waitFor(1));
    EXPECT_EQ(QJsonDocument::fromJson(endpoint.requests()[0].body).object().value(QStringLiteral("event")).toString(),
        QStringLiteral("export_started"));
}

TEST(AnalyticsConfiguration, OnlyAConfiguredWebAddressIsAnEndpoint)
{
    UserDefaults defaults(QStringLiteral("analytics-configuration"));
    // The variable belongs to the whole process, so its value is kept here and put back at the
    // end.
    const QByteArray savedEndpoint = qgetenv("GLIMMET_ANALYTICS_ENDPOINT");
    qunsetenv("GLIMMET_ANALYTICS_ENDPOINT");

    struct Row {
        const char *setting;
        const char *environment;
        const char *expected;
    };
    const Row rows[] = {
        { nullptr, nullptr, "" },
        { "https://analytics.example/capture", nullptr, "https://analytics.example/capture" },
        { "https://analytics.example/capture", "http://127.0.0.1:9000/e", "http://127.0.0.1:9000/e" },
        { nullptr, "http://127.0.0.1:9000/e", "http://127.0.0.1:9000/e" },
        { "file:///etc/passwd", nullptr, "" },
        { "ftp://analytics.example/", nullptr, "" },
        { "not an address", nullptr, "" },
        { "https://", nullptr, "" },
    };
    for (const auto &row : rows) {
        // Clears what the row before stored, so that a null setting really means none.
        defaults.remove(AnalyticsClient::endpointKey);
        if (row.setting)
            defaults.setValue(AnalyticsClient::endpointKey, QString::fromUtf8(row.setting));
        if (row.environment)
            qputenv("GLIMMET_ANALYTICS_ENDPOINT", row.environment);
        else
            qunsetenv("GLIMMET_ANALYTICS_ENDPOINT");
        const auto configuration = AnalyticsClient::Configuration::configured(defaults);
        EXPECT_EQ(configuration.endpoint.toString(), QString::fromUtf8(row.expected))
            << (row.setting ? row.setting : "-") << " / " << (row.environment ? row.environment : "-");
        // An expected string whose first character is the terminator is empty, so hasEndpoint()
        // must be false in just those rows.
        EXPECT_EQ(configuration.hasEndpoint(), *row.expected != '\0');
    }

    // Null means the variable was unset; one that was set but empty is not null and is restored as
    // empty.
    if (savedEndpoint.isNull())
        qunsetenv("GLIMMET_ANALYTICS_ENDPOINT");
    else
        qputenv("GLIMMET_ANALYTICS_ENDPOINT", savedEndpoint);
}

} // namespace

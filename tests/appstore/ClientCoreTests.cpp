/*
 * Drives the App Store Connect client against a fake HTTPS server running in the test's own
 * process, and checks error texts, retry waits and address rules by direct calls where no server
 * is needed. The fixture cases queue replies with fault or compute them with intercept, run the
 * client's task to its end, then look at the result and at the fake's request log. That log grows
 * through a test, so a check that nothing was sent either clears it first or comes before any
 * request. The quit case runs SessionQuitChild in a second process and passes it the fake's
 * address, authority file and marker path through the environment.
 */
#include "FakeConnectFixture.h"
#include "appstore/ASCEndpoint.h"
#include "platform/TcpNoDelay.h"
#include "platform/gui/ReplySizeLimit.h"
#include "tests/support/QuitWithRequestUnderWay.h"
#include "tests/support/SpinUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using Fake = FakeAppStoreConnect;

TEST(ClientErrors, TextsFollowTheStatusAndTheErrorDocument)
{
    // A 409 gets this hint only when the reply holds no usable error document; the second row has
    // a code and a title, and they take the hint's place.
    const QString hint = " Only one editable Target Version can exist per platform at a time. Choose the existing "
                         "editable version, or finish/reject it before creating another.";
    struct Row {
        int status;
        QByteArray body;
        QString description;
    };
    // Every other 4xx keeps the words and says it was a refusal, not the server failing.
    const QString refused = " Client error: App Store Connect refused the request.";
    // The long 500 row shows how a document becomes text. The first error gives its code, title
    // and detail; the second has only a title; the third has a blank detail, so its title stands
    // in; the fourth has a detail, so its title is dropped. A part that ends in "!" or "?" keeps
    // its mark, the others get a full stop. The numeric status in the 422 row costs the document
    // its title as well. For 401 and 403 the document is ignored and the address's path is named
    // without its query.
    const Row rows[] = {
        { 409, "", "Server error (HTTP 409)." + hint + refused },
        { 409, R"({"errors":[{"code":"ENTITY_ERROR","title":"Conflict"}]})",
            "Server error (HTTP 409): ENTITY_ERROR. Conflict. Client error: App Store Connect refused the request." },
        { 500, "", "Server error (HTTP 500)." },
        { 500,
            R"({"errors":[{"code":"E1","title":"First title","detail":"First detail"},{"title":"Second!"},)"
            R"({"detail":"  \n ","title":"Third title"},{"detail":"Fourth detail?","title":"ignored"}]})",
            "Server error (HTTP 500): E1. First title. First detail. Second! Third title. Fourth detail?" },
        { 422, R"({"errors":[{"status":"422"}]})", "Server error (HTTP 422)." + refused },
        { 422, R"({"errors":[{"status":422,"title":"Number status"}]})", "Server error (HTTP 422)." + refused },
        { 400, "<html>not json</html>", "Server error (HTTP 400)." + refused },
        { 400, "{}", "Server error (HTTP 400)." + refused },
        { 400, R"({"errors":[]})", "Server error (HTTP 400)." + refused },
        { 401, R"({"errors":[{"title":"ignored"}]})",
            "Server error (HTTP 401): Unauthorized (/v1/apps). Check Issuer ID, Key ID, and Private Key permissions "
            "(role, resource access). Client error: App Store Connect refused the key." },
        { 403, "",
            "Server error (HTTP 403): Unauthorized (/v1/apps). Check Issuer ID, Key ID, and Private Key "
            "permissions (role, resource access). Client error: App Store Connect refused the key." },
    };
    for (const Row &row : rows) {
        // The address carries a query on purpose: the 401 and 403 texts must name /v1/apps and
        // leave out limit=1.
        const ASCAPIError error = ASCAPIClient::checkResponse(
            { row.status, {}, row.body, {} }, row.body, QUrl("https://api.example/v1/apps?limit=1"));
        EXPECT_EQ(error.kind(), ASCAPIError::Kind::http);
        EXPECT_EQ(error.status(), row.status);
        EXPECT_EQ(error.errorDescription(), row.description) << row.body.constData();
    }
    // Errors built without a reply follow the same rules: a bare 409 gets the hint, a 409 with a
    // message does not, and "Gone?" gets no full stop after its question mark.
    EXPECT_EQ(ASCAPIError::httpStatus(409).errorDescription(), "Server error (HTTP 409)." + hint + refused);
    EXPECT_EQ(ASCAPIError::httpStatus(503).errorDescription(), "Server error (HTTP 503).");
    EXPECT_EQ(ASCAPIError::http(409, QString("Taken")).errorDescription(), "Server error (HTTP 409): Taken." + refused);
    EXPECT_EQ(ASCAPIError::http(404, QString("Gone?")).errorDescription(), "Server error (HTTP 404): Gone?" + refused);
    EXPECT_EQ(ASCAPIError::unauthorized().errorDescription(),
        "Unauthorized. Check Issuer ID, Key ID, and Private Key permissions.");
    EXPECT_EQ(ASCAPIError::invalidResponse().errorDescription(), "Invalid response.");
    EXPECT_EQ(ASCAPIError::network("offline").errorDescription(), "Network error: offline");
}

TEST(ClientRetries, WaitsComeFromRetryAfterOrTheBackoffRange)
{
    const auto withHeader = [](const QByteArray &value) {
        return ASCHttpResponse { 503, { { "Retry-After", value } }, {}, {} };
    };
    struct Row {
        QByteArray header;
        std::optional<double> seconds;
    };
    // A number of seconds is taken with its fraction and with blanks around it. The date form of
    // the header counts as no value, just like "soon", so the backoff applies to it.
    const Row rows[] = { { "3", 3 }, { "0", 0 }, { "120", 120 }, { " 1.5 ", 1.5 },
        { "Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt }, { "soon", std::nullopt }, { "", std::nullopt } };
    for (const Row &row : rows) {
        const ASCHttpResponse response = withHeader(row.header);
        EXPECT_EQ(ASCAPIClient::retryAfterSeconds(&response), row.seconds) << row.header.constData();
    }
    EXPECT_EQ(ASCAPIClient::retryAfterSeconds(nullptr), std::nullopt);
    const ASCHttpResponse none { 503, {}, {}, {} };
    EXPECT_EQ(ASCAPIClient::retryAfterSeconds(&none), std::nullopt);

    // The server's wish is held between 0.2 and 8 seconds, whatever the attempt: 30 becomes 8 s, 0
    // becomes 0.2 s, and 3 passes unchanged.
    EXPECT_EQ(ASCAPIClient::retryDelayNanoseconds(0, 30), 8'000'000'000ull);
    EXPECT_EQ(ASCAPIClient::retryDelayNanoseconds(2, 0), 200'000'000ull);
    EXPECT_EQ(ASCAPIClient::retryDelayNanoseconds(1, 3), 3'000'000'000ull);
    // Each pair is 70 % and 130 % of a base wait that starts at 0.8 s, grows by 1.8 per attempt
    // and stops at 8 s. Attempt 1 has 0.8 * 1.8 = 1.44 s, so 1.008 to 1.872; attempt 4 would have
    // 8.398 s and is cut to 8, so 5.6 to 10.4, the same as attempt 5.
    const double ranges[][2]
        = { { 0.56, 1.04 }, { 1.008, 1.872 }, { 1.8144, 3.3696 }, { 3.26592, 6.06528 }, { 5.6, 10.4 }, { 5.6, 10.4 } };
    for (int attempt = 0; attempt < 6; ++attempt) {
        // The wait is drawn at random, so one draw could land in range by luck; 200 draws per
        // attempt make a wrong factor likely to show.
        for (int draw = 0; draw < 200; ++draw) {
            const double seconds = double(ASCAPIClient::retryDelayNanoseconds(attempt, std::nullopt)) / 1e9;
            // The small allowance absorbs rounding, since the wait is converted from whole
            // nanoseconds back to seconds.
            EXPECT_GE(seconds, ranges[attempt][0] - 1e-9) << attempt;
            EXPECT_LE(seconds, ranges[attempt][1] + 1e-9) << attempt;
        }
    }
}

TEST(ClientRetries, OnlyTransientTransportFailuresRetry)
{
    using Kind = ASCTransportError::Kind;
    const std::pair<Kind, bool> rows[] = { { Kind::timedOut, true }, { Kind::cannotFindHost, true },
        { Kind::cannotConnect, true }, { Kind::connectionLost, true }, { Kind::notConnected, true },
        { Kind::cancelled, false }, { Kind::secureConnectionFailed, false }, { Kind::other, false } };
    for (const auto &[kind, transient] : rows) {
        EXPECT_EQ(
            ASCAPIClient::isTransientNetworkError(std::make_exception_ptr(ASCTransportError(kind, "x"))), transient)
            << int(kind);
    }
    // The check looks at the exception's type first: an API error is not transient here even when
    // it carries a 503, and neither is a cancellation.
    EXPECT_FALSE(ASCAPIClient::isTransientNetworkError(std::make_exception_ptr(ASCAPIError::httpStatus(503))));
    EXPECT_FALSE(ASCAPIClient::isTransientNetworkError(std::make_exception_ptr(CancellationError())));
}

TEST(ClientEndpoint, OnlyHttpsAddressesAreTaken)
{
    // An empty address and a plain http one both end at the public service instead of failing,
    // while an https address keeps its own host and port.
    EXPECT_EQ(ASCEndpoint::from("", "").base, QUrl("https://api.appstoreconnect.apple.com"));
    EXPECT_EQ(ASCEndpoint::from("https://127.0.0.1:8443", "").base, QUrl("https://127.0.0.1:8443"));
    EXPECT_EQ(ASCEndpoint::from("http://127.0.0.1:8080", "").base, QUrl("https://api.appstoreconnect.apple.com"));
    // An authority file that cannot be read leaves the list empty and raises no error.
    EXPECT_TRUE(ASCEndpoint::from("", "/nonexistent/ca.pem").extraAuthorities.isEmpty());
}

TEST_F(FakeConnectTest, RequestPathsTakeOnlyPlainSegments)
{
    EXPECT_EQ(url("/v1/apps/app-1/appStoreVersions").path(), "/v1/apps/app-1/appStoreVersions");
    // The refused shapes are: parent and current-folder segments, an empty segment, a query mark,
    // a percent escape, a fragment mark, a missing leading slash and a trailing slash. Without
    // this an ID placed in a path could steer the request to another resource.
    for (const QString path : { "/v1/apps/app-1/../../../v1/users/appStoreVersions", "/v1/apps/./x", "/v1/apps//x",
             "/v1/apps/a?b", "/v1/apps/a%2Fb", "/v1/apps/a#b", "v1/apps", "/v1/apps/" }) {
        EXPECT_THROW((void)url(path), ASCAPIError) << path.toStdString();
    }
    fake.server().clearLog();
    // Here the bad segment arrives as an app ID, the way a caller would pass it. The empty log
    // shows that the path is refused before a request goes out.
    EXPECT_EQ(failure(client.listVersions("app-1/../../../v1/users", "IOS", jwt(), token)), "Invalid response.");
    EXPECT_TRUE(fake.log().empty());
}

TEST_F(FakeConnectTest, PagedReadsFollowNextLinksToTheEnd)
{
    // With 200 apps to a page, 450 apps need three pages (200, 200 and 50), so the read must
    // follow two next links.
    for (int i = 0; i < 450; ++i)
        fake.apps.push_back(
            { QString("app-%1").arg(i), QString("com.example.app%1").arg(i), QString("App %1").arg(i) });
    const auto elements = finished(client.fetchAllPageElements(
        url("/v1/apps", { { "fields[apps]", "bundleId,name" }, { "limit", "200" } }), jwt(), token));
    ASSERT_EQ(elements.size(), 450u);
    // The first and last IDs show that pages are joined in the order they came.
    EXPECT_EQ(elements[0]["id"], "app-0");
    EXPECT_EQ(elements[449]["id"], "app-449");
    const auto pages = fake.requests("GET", "/v1/apps");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Fake::queryValue(pages[0].query, "fields[apps]"), "bundleId,name");
    EXPECT_TRUE(pages[0].header("authorization").startsWith("Bearer "));
    EXPECT_EQ(pages[0].header("accept"), "application/json");
}

TEST_F(FakeConnectTest, PagedReadsRefuseLinksOffTheOriginAndLoops)
{
    // The rows differ from the first page's origin in one part each: scheme, host, port, and a
    // port left out, which means 443. The last row is the first page's own address, which would be
    // read for ever if it were followed.
    const QUrl first = url("/v1/apps", { { "limit", "2" } });
    const QString port = QString::number(fake.baseURL().port());
    const QString rows[] = {
        "http://127.0.0.1:" + port + "/v1/apps?cursor=2",
        "https://localhost:" + port + "/v1/apps?cursor=2",
        "https://127.0.0.1:8443/v1/apps?cursor=2",
        "https://127.0.0.1/v1/apps?cursor=2",
        first.toString(),
    };
    for (const QString &next : rows) {
        const nlohmann::json page { { "data", nlohmann::json::array({ { { "id", "a" } } }) },
            { "links", { { "next", next.toStdString() } } } };
        // The fault stands in for one reply only, so each row queues its own page with the link
        // under test.
        fake.fault("GET", "/v1/apps", { Fake::Reply { 200, QByteArray::fromStdString(page.dump()) } });
        EXPECT_EQ(failure(client.fetchAllPageElements(first, jwt(), token)), "Invalid response.") << next.toStdString();
    }
    // A page without links, or links without next, ends the read; one without data fails.
    fake.fault("GET", "/v1/apps", { Fake::Reply { 200, R"({"data":[{"id":"a"}],"links":{"self":"x","next":null}})" } });
    // The next field is present but null, which must count as the end of the pages and not as a
    // link.
    EXPECT_EQ(finished(client.fetchAllPageElements(first, jwt(), token)).size(), 1u);
    fake.fault("GET", "/v1/apps", { Fake::Reply { 200, R"({"data":[]})" } });
    EXPECT_TRUE(finished(client.fetchAllPageElements(first, jwt(), token)).empty());
    fake.fault("GET", "/v1/apps", { Fake::Reply { 200, R"({"links":{}})" } });
    EXPECT_THROW(finished(client.fetchAllPageElements(first, jwt(), token)), ASCDecodingError);
    // A first page on plain http is refused before anything is sent.
    fake.server().clearLog();
    // The address is copied and only its scheme changes, so the refusal can come from nothing
    // else.
    QUrl plain = first;
    plain.setScheme("http");
    EXPECT_EQ(failure(client.fetchAllPageElements(plain, jwt(), token)), "Invalid response.");
    EXPECT_TRUE(fake.log().empty());
}

TEST_F(FakeConnectTest, TheCredentialTestReportsRefusalsAndNetworkFailures)
{
    finished(client.testCredentials(jwt(), token));
    const auto sent = fake.requests("GET", "/v1/apps");
    // The check asks for a single app, which is enough to learn whether the key is accepted.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query.toString(), "limit=1");

    // The forged token has the right issuer and key ID but is signed with another key, so the
    // signature alone makes the fake refuse it.
    const auto stranger = FakeAscCrypto::generateKey();
    const QString forged
        = ASCAPIClient::makeJWT(account.issuerID, account.keyID, QString::fromUtf8(stranger.privatePem), 900, *clock);
    EXPECT_EQ(failure(client.testCredentials(forged, token)),
        "Server error (HTTP 401): Unauthorized (/v1/apps). Check Issuer ID, Key ID, and Private Key permissions "
        "(role, resource access). Client error: App Store Connect refused the key.");
    // The fake refuses a token once its clock passes the expiry.
    const QString early = jwt();
    // The token was made for 900 seconds, so 901 puts it one second past its end. A token made
    // after the jump is accepted again because the fixture signs on the same clock.
    clock->advanceSeconds(901);
    EXPECT_EQ(apiError(client.testCredentials(early, token)).status(), 401);
    finished(client.testCredentials(jwt(), token));

    // Listening on a free port and closing it again yields a port where nothing answers, so the
    // connection attempt fails at once and needs no outside host.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    // The base is changed on a copy, so the fixture's client still reaches the fake in the last
    // check.
    ASCAPIClient offline = client;
    offline.base = QUrl(QString("https://127.0.0.1:%1").arg(port));
    const ASCAPIError error = apiError(offline.testCredentials(jwt(), token));
    EXPECT_EQ(error.kind(), ASCAPIError::Kind::network);
    EXPECT_TRUE(error.errorDescription().startsWith("Network error: ")) << error.errorDescription().toStdString();
    // The API error keeps the transport error it wraps. The transience check needs that inner one,
    // since it answers false for an ASCAPIError itself.
    EXPECT_TRUE(ASCAPIClient::isTransientNetworkError(error.underlying()));

    CancellationToken cancelled;
    cancelled.cancel();
    // A cancelled check comes back as a network error too, so the kind alone does not tell it from
    // an unreachable host.
    EXPECT_EQ(apiError(client.testCredentials(jwt(), cancelled)).kind(), ASCAPIError::Kind::network);
}

TEST_F(FakeConnectTest, TheEnvironmentPointsABuildAtTheFake)
{
    const ASCEndpoint endpoint = ASCEndpoint::from(fake.baseURL().toString(), fake.authorityFile());
    EXPECT_EQ(endpoint.base, fake.baseURL());
    ASSERT_EQ(endpoint.extraAuthorities.size(), 1);
    // The session gets its authorities from the endpoint and not from the fixture, so the request
    // below succeeds only if the authority file was really loaded.
    const auto trusting = std::make_shared<ASCHttpSession>(endpoint.extraAuthorities);
    const ASCAPIClient pointed { trusting, trusting, client.retrySleep, endpoint.base };
    finished(pointed.testCredentials(jwt(), token));
}

TEST_F(FakeConnectTest, AnUntrustedServerIsNoTransientFailure)
{
    ASCAPIClient untrusting = client;
    // A session made without extra authorities does not know the fake's certificate authority, so
    // the TLS handshake must fail.
    untrusting.session = std::make_shared<ASCHttpSession>();
    try {
        finished(untrusting.get(url("/v1/apps"), jwt(), token));
        ADD_FAILURE() << "trusted the fake without its authority";
    } catch (const ASCTransportError &error) {
        EXPECT_EQ(error.kind(), ASCTransportError::Kind::secureConnectionFailed);
    }
    // The handshake fails before any HTTP is sent, so neither the path nor the token reaches the
    // server.
    EXPECT_TRUE(fake.log().empty());
}

TEST_F(FakeConnectTest, TheSingleGetHandsBackAnyStatus)
{
    fake.fault("GET", "/v1/apps", { Fake::error(503, "UNAVAILABLE", "Down") });
    const ASCHttpResponse response = finished(client.get(url("/v1/apps"), jwt(), token));
    EXPECT_EQ(response.status, 503);
    // A 503 is handed back as a reply after one request: this call neither throws on the status
    // nor tries again.
    EXPECT_EQ(fake.requests("GET", "/v1/apps").size(), 1u);
    // A connection lost mid-answer is the platform's error, unchanged.
    fake.fault("GET", "/v1/apps", { Fake::Reply { .cutShort = true } });
    EXPECT_THROW(finished(client.get(url("/v1/apps"), jwt(), token)), ASCTransportError);
}

// A server that repeats the request's Authorization header in its error document: the
// message the user and the agent read names neither the token nor any other bearer credential.
TEST_F(FakeConnectTest, AnErrorThatEchoesTheTokenNeverCarriesIt)
{
    QByteArray sent;
    fake.intercept = [&](const Fake::Request &request) -> std::optional<Fake::Reply> {
        sent = request.header("Authorization");
        // Seven characters are dropped for "Bearer ", which leaves the bare token. The reply then
        // repeats the whole header in the title, and the token alone plus an unrelated lower-case
        // bearer value in the detail.
        const QString token = QString::fromUtf8(sent.mid(7));
        return Fake::error(400, "PARAMETER_ERROR.INVALID", "Received " + QString::fromUtf8(sent),
            "Token " + token + " and bearer  abc.def-ghi were both refused.");
    };
    const QString message = failure(client.fetchAllPageElements(url("/v1/apps"), jwt(), token));
    // A JWT starts with "ey" because its header is a JSON object in base64url. This makes sure a
    // real token was sent before its absence from the message is taken as proof.
    ASSERT_TRUE(sent.startsWith("Bearer ey")) << sent.constData();
    EXPECT_FALSE(message.contains(QString::fromUtf8(sent.mid(7)))) << message.toStdString();
    EXPECT_FALSE(message.contains("abc.def")) << message.toStdString();
    // Each credential becomes four bullets, whatever its length, while the words around it stay as
    // they were, down to the double space after "bearer".
    EXPECT_EQ(message,
        "Server error (HTTP 400): PARAMETER_ERROR.INVALID. Received Bearer \u2022\u2022\u2022\u2022. Token "
        "\u2022\u2022\u2022\u2022 and bearer  \u2022\u2022\u2022\u2022 were both refused. Client error: App Store "
        "Connect refused the request.");
}

// The mask used to run on the reply's bytes only, and only on error replies: the token
// spelt in JSON escapes reached the error text decoded, and one echoed in a successful
// reply (an app's name) reached the agent and the user as it was.
TEST_F(FakeConnectTest, AnEchoedTokenIsMaskedInEveryStringTheClientDecodes)
{
    const auto escaped = [](const QByteArray &text) {
        QByteArray spelt;
        for (const char c : text)
            spelt += QByteArray("\\u00") + QByteArray::number(int(c), 16).rightJustified(2, '0');
        return spelt;
    };
    // This local hides the fixture's cancellation token of the same name, which is why the calls
    // below write this->token.
    QByteArray token;
    // The body is a plain function pointer, so the lambdas passed for it must capture nothing.
    const auto echo = [&](int status, QByteArray (*body)(const QByteArray &spelt), bool escape) {
        // The status, body and flag are captured by value because the intercept runs after echo
        // has returned and its parameters are gone. The token and the escaping helper live as long
        // as the test, so references to them will do.
        fake.intercept = [&token, &escaped, status, body, escape](const Fake::Request &request) {
            token = request.header("Authorization").mid(7);
            return std::optional(Fake::Reply { status, body(escape ? escaped(token) : token) });
        };
    };
    const QString bullets = QStringLiteral("\u2022\u2022\u2022\u2022");

    echo(
        400,
        [](const QByteArray &spelt) {
            return R"({"errors":[{"code":"NOT_AUTHORIZED","detail":"Token )" + spelt + R"( was refused."}]})";
        },
        true);
    const QString message = failure(client.fetchAllPageElements(url("/v1/apps"), jwt(), this->token));
    ASSERT_TRUE(token.startsWith("ey")) << token.constData();
    EXPECT_EQ(message,
        "Server error (HTTP 400): NOT_AUTHORIZED. Token " + bullets
            + " was refused. Client error: App Store Connect refused the request.");

    // Both spellings must end the same: the raw one can be found in the reply's bytes, the escaped
    // one only after the JSON is decoded.
    for (const bool escape : { false, true }) {
        echo(
            200,
            [](const QByteArray &spelt) {
                return R"({"data":[{"type":"apps","id":"1","attributes":{"name":")" + spelt
                    + R"( Tracker","bundleId":"com.example.one"}}]})";
            },
            escape);
        const auto elements = finished(client.fetchAllPageElements(url("/v1/apps"), jwt(), this->token));
        ASSERT_EQ(elements.size(), 1u) << escape;
        // Only the token inside the name is replaced; the rest of the name and the bundle ID next
        // to it are untouched.
        EXPECT_EQ(QString::fromStdString(elements[0]["attributes"]["name"].get<std::string>()), bullets + " Tracker");
        EXPECT_EQ(elements[0]["attributes"]["bundleId"], "com.example.one");
    }
}

// A hostile or broken server's answer fails only its own request, with a clear error,
// and the client answers the next one as before.
TEST_F(FakeConnectTest, NestedAndOversizedRepliesFailTheirRequestOnly)
{
    const QUrl first = url("/v1/apps");
    const QByteArray deep = "{\"data\":[" + QByteArray(300'000, '[') + QByteArray(300'000, ']') + "]}";
    // The filler is blanks, which JSON allows after a document. The reply stays well-formed, so
    // only its size can make it fail.
    const QByteArray huge(ReplySizeLimit::jsonReplyBytes + 1024, ' ');
    struct Row {
        const char *name;
        Fake::Reply reply;
        QString failure;
    };
    // A successful reply that nests too deep is named as such, but a failing one keeps its HTTP
    // status and merely loses its document. The two size rows reach the limit by different ways:
    // one announces 1500 MB and sends a single byte, the other announces nothing, so the client
    // has to count what arrives.
    const Row rows[] = {
        { "nested", { 200, deep }, "The data nests more than 64 levels deep." },
        { "nested error document",
            { 500, "{\"errors\":[" + QByteArray(300'000, '[') + QByteArray(300'000, ']') + "]}" },
            "Server error (HTTP 500)." },
        { "declared too long", { .body = "{", .declaredLength = qint64(1500) * 1024 * 1024 },
            "The reply is larger than 32 MB." },
        { "sent without a length", { .body = "{\"data\":[]}" + huge, .unsized = true },
            "The reply is larger than 32 MB." },
    };
    for (const Row &row : rows) {
        fake.fault("GET", "/v1/apps", { row.reply });
        EXPECT_EQ(failure(client.fetchAllPageElements(first, jwt(), token)), row.failure) << row.name;
    }
    // Oversized answers are no transient failure: each was asked for once.
    EXPECT_EQ(fake.requests("GET", "/v1/apps").size(), std::size(rows));
    // The app is added only now, so the one element read back comes from the fake's ordinary
    // answer and not from a queued fault.
    fake.apps.push_back({ "app-1", "com.example.one", "One" });
    EXPECT_EQ(finished(client.fetchAllPageElements(first, jwt(), token)).size(), 1u);
}

// The port of a TCP socket's local end, or of its peer's.
std::optional<quint16> tcpPort(int fd, bool peer)
{
    // The larger IPv6 structure has room for an IPv4 address too; the family field then tells
    // which of the two was filled in.
    sockaddr_in6 address {};
    socklen_t length = sizeof address;
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    // Both calls fail on a descriptor that is no socket, and getpeername also fails on a socket
    // without a peer, such as a listening one. The empty result lets the caller pass any
    // descriptor number.
    if ((peer ? ::getpeername(fd, generic, &length) : ::getsockname(fd, generic, &length)) != 0)
        return std::nullopt;
    if (address.sin6_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.sin6_family == AF_INET6)
        return ntohs(address.sin6_port);
    return std::nullopt;
}

// Without the option a request body waited for the fake's delayed acknowledgement of
// the headers, and a reply for the client's: 40 ms and more per uploaded screenshot.
TEST_F(FakeConnectTest, TheClientAndTheFakeSendWithoutWaitingForAcknowledgements)
{
    // The request opens a connection, and the scan below relies on it still being open. Both ends
    // belong to this process because the fake runs inside it.
    const ASCHttpResponse response = finished(client.get(url("/v1/apps"), jwt(), token));
    ASSERT_EQ(response.status, 200);
    const quint16 port = quint16(fake.baseURL().port());
    int clientEnds = 0;
    int serverEnds = 0;
    // On Linux this folder has one entry per open descriptor, named by its number. The System
    // filter is needed because sockets are not regular files.
    for (const QString &entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const int fd = entry.toInt();
        if (tcpPort(fd, true) == port) {
            // A client's end has the fake's port as its peer's port. An empty port equals no
            // number, so unrelated descriptors fall through.
            ++clientEnds;
            EXPECT_TRUE(hasTcpNoDelay(fd)) << "the client's connection waits";
        } else if (tcpPort(fd, false) == port && tcpPort(fd, true)) {
            // The fake's end has that port locally. Asking for a peer as well leaves out the
            // listening socket, which has the same local port.
            ++serverEnds;
            EXPECT_TRUE(hasTcpNoDelay(fd)) << "the fake's connection waits";
        }
    }
    // Without these counts the test would pass when the scan found no connection at all.
    EXPECT_GE(clientEnds, 1);
    EXPECT_GE(serverEnds, 1);
}

// Holds its session until the answer comes, as a sheet's load does.
QCoro::Task<> sendHolding(std::shared_ptr<ASCHttpSession> session, ASCHttpRequest request)
{
    (void)co_await session->send(std::move(request), CancellationToken());
}

// The program the quit case starts: a request it leaves waiting keeps its session alive,
// as a sheet's load does, and the program returns from main() meanwhile. It fails its exit
// when Qt's network thread is still there once the application object has gone.
TEST(SessionQuitChild, QuitsWithARequestUnderWay)
{
    const QByteArray base = qgetenv("GLIMMET_QUIT_CHILD_BASE");
    if (base.isEmpty())
        GTEST_SKIP() << "started only by the quit case";
    const QString marker = qEnvironmentVariable("GLIMMET_QUIT_CHILD_MARKER");
    ASCHttpRequest request;
    request.url = QUrl(QString::fromUtf8(base) + QStringLiteral("/v1/apps"));
    // This process has no fixture, so the session gets the fake's authority from the file named by
    // the parent.
    const auto session
        = std::make_shared<ASCHttpSession>(QSslCertificate::fromPath(qEnvironmentVariable("GLIMMET_QUIT_CHILD_CA")));
    // The task is kept but not awaited; the coroutine holds its own share of the session until an
    // answer comes.
    auto waiting = sendHolding(session, request);
    (void)waiting;
    // The marker appears when the fake has received the request, so from here on the request is
    // known to be under way and not merely queued.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return QFile::exists(marker); }));
    TestSupport::failTheExitWhileANetworkThreadRuns();
}

// A request still under way when the program quits: Qt's network thread ends with the
// application object, before the exit's clean-ups that it could otherwise race.
TEST_F(FakeConnectTest, ARequestUnderWayAtQuitEndsWithTheApplication)
{
    const QString marker = QDir(qEnvironmentVariable("GLIMMET_TEST_HOME")).filePath(QStringLiteral("quit-waits"));
    // The marker is written from inside the intercept, so its existence proves the request
    // arrived. Its content does not matter, only that opening it for writing creates the file.
    fake.intercept = [&](const Fake::Request &request) -> std::optional<Fake::Reply> {
        if (request.path != QLatin1String("/v1/apps"))
            return std::nullopt;
        QFile file(marker);
        (void)file.open(QIODevice::WriteOnly);
        Fake::Reply held = Fake::error(500, "LATE", "Too late");
        // Ten minutes keep the answer outstanding while the child quits.
        held.delayMilliseconds = 600'000;
        return held;
    };
    QProcessEnvironment environment;
    environment.insert("GLIMMET_QUIT_CHILD_BASE", fake.baseURL().toString());
    environment.insert("GLIMMET_QUIT_CHILD_CA", fake.authorityFile());
    environment.insert("GLIMMET_QUIT_CHILD_MARKER", marker);
    QProcess child;
    ASSERT_TRUE(TestSupport::runChildTests(child, "SessionQuitChild.*", environment));
    // A skipped child case would also exit with 0. The one logged request shows that the case
    // really ran and sent its request.
    EXPECT_EQ(fake.requests("GET", "/v1/apps").size(), 1u);
    // A normal exit rules out a crash during the clean-up, and the code 0 below rules out a failed
    // check in the child.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace

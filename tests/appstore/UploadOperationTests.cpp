#include "FakeConnectFixture.h"
#include "platform/ManualScheduler.h"

#include <QCryptographicHash>

namespace {

using Fake = FakeAppStoreConnect;
using Operation = ASCAPIClient::UploadOperation;

class UploadOperationTest : public FakeConnectTest
{
protected:
    QByteArray data = QByteArray("0123456789abcdefghij");
    QStringList lines;
    ASCAPIClient::Log log = [this](const QString &line) { lines.append(line); };

    [[nodiscard]] QString address(const QString &path) const { return fake.baseURL().toString() + path; }
    [[nodiscard]] Operation operation(const QString &method, const QString &path,
        std::optional<QList<Operation::Header>> headers = std::nullopt,
        std::optional<QList<Operation::Header>> fields = std::nullopt, std::optional<qint64> offset = std::nullopt,
        std::optional<qint64> length = std::nullopt) const
    {
        return { method, address(path), std::move(headers), std::move(fields), length, offset };
    }
    void perform(const Operation &op, int index = 0, int count = 1)
    {
        finished(client.performUploadOperation(op, index, count, data, log, token));
    }
    [[nodiscard]] QString host() const { return "127.0.0.1"; }
};

TEST_F(UploadOperationTest, TheKindFollowsTheBodyTheHeadersAndTheRange)
{
    struct Row {
        Operation op;
        QByteArray wireMethod;
        QByteArray body; // "multipart" when a form is expected
        QString startLine;
    };
    const QList<Operation::Header> image { { "Content-Type", "IMAGE/PNG" } };
    const QList<Operation::Header> multipart { { "Content-Type", "multipart/form-data" } };
    const Row rows[] = {
        { operation("put", "/u/1", image, std::nullopt, 0, data.size()), "put", data,
            "Op 1/1: raw PUT 127.0.0.1/u/1 (range: 0-19, bytes: 20)" },
        { operation("PUT", "/u/1", std::nullopt, std::nullopt, 10, 0), "PUT", "",
            "Op 1/1: raw PUT 127.0.0.1/u/1 (range: 10-10, bytes: 0)" },
        { operation("PATCH", "/u/1", image, std::nullopt, 2), "PATCH", "", "Op 1/1: finalize PATCH 127.0.0.1/u/1" },
        { operation("POST", "/u/1", multipart, QList<Operation::Header> {}), "POST", "multipart",
            "Op 1/1: multipart POST 127.0.0.1/u/1 (range: 0-19, bytes: 20)" },
        { operation("POST", "/u/1", image, QList<Operation::Header> {}), "POST", data,
            "Op 1/1: raw POST 127.0.0.1/u/1 (range: 0-19, bytes: 20)" },
        { operation("PUT", "/u/1", multipart, std::nullopt, 5), "PUT", data.mid(5),
            "Op 1/1: raw PUT 127.0.0.1/u/1 (range: 5-19, bytes: 15)" },
        { operation("PUT", "/u/1", multipart), "PUT", "", "Op 1/1: finalize PUT 127.0.0.1/u/1" },
        { operation("POST", "/u/1"), "POST", "", "Op 1/1: finalize POST 127.0.0.1/u/1" },
    };
    for (const Row &row : rows) {
        fake.server().clearLog();
        lines.clear();
        fake.fault(row.wireMethod, "/u/1", { Fake::Reply { 200, "" } });
        perform(row.op);
        ASSERT_EQ(fake.log().size(), 1u) << row.startLine.toStdString();
        const auto &sent = fake.log().front();
        EXPECT_EQ(sent.method, row.wireMethod);
        EXPECT_FALSE(sent.hasHeader("authorization"));
        if (row.body == "multipart")
            EXPECT_TRUE(sent.header("content-type").startsWith("multipart/form-data; boundary=Boundary-"));
        else
            EXPECT_EQ(sent.body, row.body) << row.startLine.toStdString();
        EXPECT_EQ(lines.value(0), row.startLine);
        EXPECT_TRUE(lines.value(1).startsWith("Op 1: ")) << lines.value(1).toStdString();
        EXPECT_TRUE(lines.value(1).endsWith(" OK (200)"));
    }
    // The operation's own content type travels with a raw slice.
    EXPECT_EQ(fake.log().front().header("content-type"), "");
}

TEST_F(UploadOperationTest, MultipartFormsCarryTheFieldsAndAFreshBoundaryPerAttempt)
{
    const Operation op = operation(
        "POST", "/form", std::nullopt, QList<Operation::Header> { { "key", "a/b.png" }, { "policy", "xyz" } });
    fake.fault("POST", "/form", { Fake::Reply { 500, "" }, Fake::Reply { 200, "" } });
    perform(op);
    const auto sent = fake.requests("POST", "/form");
    ASSERT_EQ(sent.size(), 2u);
    const QByteArray boundary = sent[1].header("content-type").mid(QByteArray("multipart/form-data; boundary=").size());
    EXPECT_EQ(boundary.size(), 9 + 36);
    EXPECT_NE(sent[0].header("content-type"), sent[1].header("content-type"));
    const QByteArray expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\na/b.png\r\n"
        + "--" + boundary + "\r\nContent-Disposition: form-data; name=\"policy\"\r\n\r\nxyz\r\n" + "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"upload.png\"\r\nContent-Type: "
          "image/png\r\n\r\n"
        + data + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(sent[1].body, expected);
}

TEST_F(UploadOperationTest, RedirectStatusesCountAsSuccess)
{
    for (int status : { 302, 304 }) {
        lines.clear();
        fake.fault("PUT", "/r", { Fake::Reply { status, "" } });
        perform(operation("PUT", "/r", std::nullopt, std::nullopt, 0));
        EXPECT_EQ(lines.value(1), QString("Op 1: raw OK (%1)").arg(status));
    }
}

TEST_F(UploadOperationTest, ServerErrorsRetryFiveTimesWithTheirLogLines)
{
    const Fake::Reply busy { 503, "", "text/plain", false, false, { { "Retry-After", "2" } } };
    fake.fault("PUT", "/busy", { busy, busy, busy, busy, busy });
    const ASCAPIError error = apiError(client.performUploadOperation(
        operation("PUT", "/busy", std::nullopt, std::nullopt, 0, 4), 2, 3, data, log, token));
    EXPECT_EQ(error.kind(), ASCAPIError::Kind::http);
    EXPECT_EQ(error.status(), 503);
    EXPECT_EQ(fake.requests("PUT", "/busy").size(), 5u);
    EXPECT_EQ(*waits, (std::vector<quint64>(4, 2'000'000'000ull)));
    const QString start = "Op 3/3: raw PUT 127.0.0.1/busy (range: 0-3, bytes: 4)";
    const QString retry = "Op 3: transient HTTP 503. Retrying in 2.0s\u2026";
    EXPECT_EQ(lines, (QStringList { start, retry, start, retry, start, retry, start, retry, start }));

    // A lost connection is retried with the back-off and logged as a network error.
    lines.clear();
    waits->clear();
    fake.fault("PUT", "/lost", { Fake::Reply { .cutShort = true }, Fake::Reply { 201, "" } });
    finished(client.performUploadOperation(
        operation("PUT", "/lost", std::nullopt, std::nullopt, 0), 0, 1, data, log, token));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("Op 1: network error. Retrying in ")) << lines[1].toStdString();
    EXPECT_EQ(lines[3], "Op 1: raw OK (201)");
    ASSERT_EQ(waits->size(), 1u);
    EXPECT_GE(waits->front(), 560'000'000ull);
    EXPECT_LE(waits->front(), 1'040'000'000ull);
}

TEST_F(UploadOperationTest, RefusalsAndBadRangesEndAtOnce)
{
    fake.fault("PUT", "/denied", { Fake::Reply { 401, "" } });
    const ASCAPIError denied = apiError(client.performUploadOperation(
        operation("PUT", "/denied", std::nullopt, std::nullopt, 0), 0, 1, data, log, token));
    EXPECT_EQ(denied.status(), 401);
    EXPECT_EQ(denied.message(),
        "Unauthorized (/denied). Check Issuer ID, Key ID, and Private Key permissions (role, resource access).");
    EXPECT_EQ(fake.requests("PUT", "/denied").size(), 1u);

    fake.server().clearLog();
    const Operation bad[] = {
        operation("PATCH", "/x", std::nullopt, std::nullopt, 21),
        operation("PUT", "/x", std::nullopt, std::nullopt, -1),
        operation("PUT", "/x", std::nullopt, std::nullopt, 10, 11),
        operation("PUT", "/x", std::nullopt, std::nullopt, std::nullopt, -2),
        { "PUT", "not a url", std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "PUT", "http://127.0.0.1:1/plain", std::nullopt, std::nullopt, 0, std::nullopt },
    };
    for (const Operation &op : bad)
        EXPECT_EQ(apiError(client.performUploadOperation(op, 0, 1, data, {}, token)).kind(),
            ASCAPIError::Kind::invalidResponse)
            << op.url.toStdString();
    EXPECT_TRUE(fake.log().empty());
    EXPECT_TRUE(waits->empty());
}

TEST_F(UploadOperationTest, AReservationIsUploadedInPartsAndCommitted)
{
    QByteArray png(2500, '\0');
    for (int i = 0; i < png.size(); ++i)
        png[i] = char(i * 7);
    fake.uploadPartSize = 1000;
    fake.screenshotSets.push_back({ "set", "loc", "APP_WATCH_SERIES_7" });
    const nlohmann::json reservation { { "data",
        { { "type", "appScreenshots" }, { "attributes", { { "fileName", "watch.png" }, { "fileSize", png.size() } } },
            { "relationships",
                { { "appScreenshotSet",
                    { { "data", { { "type", "appScreenshotSets" }, { "id", "set" } } } } } } } } } };
    const auto reply = finished(client.session->send(
        ASCAPIClient::apiRequest("POST", client.apiURL("/v1/appScreenshots"), jwt(), ASCJson::encode(reservation)),
        token));
    ASSERT_EQ(reply.status, 201);
    const auto document = ASCJson::parse(reply.body);
    std::vector<Operation> operations;
    for (const auto &entry : document["data"]["attributes"]["uploadOperations"])
        operations.push_back(Operation::fromJson(entry));
    ASSERT_EQ(operations.size(), 3u);
    const QString id = QString::fromStdString(document["data"]["id"].get<std::string>());

    finished(client.performUploadOperations(operations, png, log, token));
    EXPECT_EQ(fake.screenshots.back().received, png);
    finished(client.commitScreenshot(
        id, QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex()), jwt(), token));
    EXPECT_TRUE(fake.screenshots.back().committed);
    EXPECT_EQ(lines.filter(" OK (200)").size(), 3);

    fake.server().clearLog();
    finished(client.performUploadOperations({}, png, log, token));
    EXPECT_TRUE(fake.log().empty());
}

TEST(UploadOperationRecords, DecodingKeepsAbsentMembersAbsent)
{
    const auto op = Operation::fromJson(nlohmann::json::parse(R"({"method":"PUT","url":"https://x/y","offset":null})"));
    EXPECT_EQ(op.method, "PUT");
    EXPECT_FALSE(op.requestHeaders || op.requestBody || op.offset || op.length);
    const auto whole = Operation::fromJson(nlohmann::json::parse(
        R"({"method":"PUT","url":"u","length":4.0,"requestHeaders":[{"name":"a","value":"b"}],"requestBody":[]})"));
    EXPECT_EQ(whole.length, 4);
    EXPECT_EQ(whole.requestBody->size(), 0);
    for (const char *bad : { R"({"url":"u"})", R"({"method":"PUT"})", R"({"method":"PUT","url":"u","length":1.5})",
             R"({"method":"PUT","url":"u","requestHeaders":[{"name":"a"}]})", R"({"method":1,"url":"u"})" })
        EXPECT_THROW((void)Operation::fromJson(nlohmann::json::parse(bad)), ASCDecodingError) << bad;
}

} // namespace

namespace {

QCoro::Task<> uploadInto(ASCAPIClient client, ASCAPIClient::UploadOperation op, QByteArray data,
    CancellationToken token, bool &done, std::exception_ptr &error)
{
    try {
        auto running = client.performUploadOperation(op, 0, 1, data, {}, token);
        co_await running;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

TEST_F(UploadOperationTest, CancellationEndsARequestAsANetworkErrorAndAWaitUnchanged)
{
    // In flight: the HTTP client's cancellation, wrapped.
    CancellationToken cancelling;
    bool done = false;
    std::exception_ptr error;
    fake.fault("PUT", "/slow", { Fake::Reply { .hang = true } });
    auto first
        = uploadInto(client, operation("PUT", "/slow", std::nullopt, std::nullopt, 0), data, cancelling, done, error);
    ASSERT_TRUE(fake.server().waitForRequests(1));
    cancelling.cancel();
    ASSERT_TRUE(TestSupport::spinUntil([&] { return done; }));
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        EXPECT_EQ(e.kind(), ASCAPIError::Kind::network);
    } catch (...) {
        ADD_FAILURE() << "not an ASCAPIError";
    }

    // During the wait after a lost connection: the wait's own error, unchanged.
    const auto scheduler = std::make_shared<ManualScheduler>(clock);
    ASCAPIClient timed = client;
    timed.retrySleep = ASCAPIClient::defaultRetrySleep(scheduler);
    CancellationToken waiting;
    done = false;
    error = nullptr;
    fake.fault("PUT", "/lost", { Fake::Reply { .cutShort = true } });
    auto second
        = uploadInto(timed, operation("PUT", "/lost", std::nullopt, std::nullopt, 0), data, waiting, done, error);
    ASSERT_TRUE(TestSupport::spinUntil([&] { return scheduler->pendingCount() > 0; }));
    waiting.cancel();
    scheduler->runPending();
    ASSERT_TRUE(TestSupport::spinUntil([&] { return done; }));
    EXPECT_THROW(std::rethrow_exception(error), CancellationError);
    EXPECT_EQ(fake.requests("PUT", "/lost").size(), 1u);
}

TEST_F(UploadOperationTest, TheListFormRunsEveryOperationAndReportsAFailure)
{
    fake.fault("PUT", "/a", { Fake::Reply { 200, "" } });
    fake.fault("PUT", "/b", { Fake::Reply { 404, "" } });
    fake.fault("PUT", "/c", { Fake::Reply { 200, "" } });
    const std::vector<Operation> operations { operation("PUT", "/a", std::nullopt, std::nullopt, 0, 5),
        operation("PUT", "/b", std::nullopt, std::nullopt, 5, 5),
        operation("PUT", "/c", std::nullopt, std::nullopt, 10) };
    EXPECT_EQ(apiError(client.performUploadOperations(operations, data, log, token)).status(), 404);
    EXPECT_EQ(fake.log().size(), 3u);
    EXPECT_EQ(lines.filter("/3: raw PUT").size(), 3);
    EXPECT_EQ(lines.filter("Op 3/3: raw PUT 127.0.0.1/c (range: 10-19, bytes: 10)").size(), 1);
    EXPECT_EQ(fake.requests("PUT", "/c").front().body, data.mid(10));
}

} // namespace

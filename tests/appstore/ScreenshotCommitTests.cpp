/*
 * Runs the App Store Connect client's screenshot calls against a fake server: the probe for watch
 * screenshot sets and the commit that ends an upload. A test plants records or a queue of replies
 * in the fake, runs the client's coroutine, then compares the request log and the recorded waits
 * with what it expects. Request counts show where the client stopped or tried again. One test
 * swaps the recorded sleep for one driven by a scheduler, to look at the waiting and cancelling
 * itself.
 */
#include "FakeConnectFixture.h"
#include "platform/ManualScheduler.h"

#include <QCryptographicHash>

namespace {

using Fake = FakeAppStoreConnect;

class ScreenshotTest : public FakeConnectTest
{
protected:
    void SetUp() override
    {
        // Eight localizations are more than the limit of 5 given to the probe, so it is the limit
        // and not the end of the list that stops it.
        for (int i = 0; i < 8; ++i)
            fake.localizations.push_back({ QString("loc%1").arg(i), "ver", QString("l%1").arg(i) });
    }
    // A reservation of `bytes` whose upload operations have been carried out.
    QString uploaded(const QByteArray &bytes)
    {
        const QString id = fake.nextID("shot");
        fake.screenshots.push_back({ id, "set", "a.png", bytes.size(), bytes, false });
        return id;
    }
    static QString md5(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }
    static Fake::Reply status(int code, QList<std::pair<QByteArray, QByteArray>> headers = {})
    {
        Fake::Reply reply { code, "" };
        reply.headers = std::move(headers);
        return reply;
    }
};

TEST_F(ScreenshotTest, TheWatchProbeStopsAtTheFirstSetWithinTheLimit)
{
    // One request lists the localizations and five ask for their sets, which makes 6; loc5 to loc7
    // are left unasked, and the answer is false.
    EXPECT_FALSE(finished(client.hasWatchScreenshotSets("ver", jwt(), 5, token)));
    EXPECT_EQ(fake.log().size(), 6u);
    const auto asked = fake.requests("GET", "/v1/appStoreVersionLocalizations/loc0/appScreenshotSets");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query.toString(QUrl::FullyDecoded),
        "filter[screenshotDisplayType]=APP_WATCH_ULTRA,APP_WATCH_SERIES_10,APP_WATCH_SERIES_7,APP_WATCH_SERIES_4,"
        "APP_WATCH_SERIES_3&fields[appScreenshotSets]=screenshotDisplayType&limit=1");

    fake.server().clearLog();
    // loc0 has a set, but not of a watch type, so the probe goes on; loc1 matches and ends it
    // after 1 + 2 requests.
    fake.screenshotSets.push_back({ "set-iphone", "loc0", "APP_IPHONE_67" });
    fake.screenshotSets.push_back({ "set-watch", "loc1", "APP_WATCH_SERIES_7" });
    EXPECT_TRUE(finished(client.hasWatchScreenshotSets("ver", jwt(), 5, token)));
    EXPECT_EQ(fake.log().size(), 3u);

    fake.server().clearLog();
    EXPECT_FALSE(finished(client.hasWatchScreenshotSets("empty", jwt(), 5, token)));
    EXPECT_EQ(fake.log().size(), 1u);

    fake.fault("GET", "/v1/appStoreVersions/ver/appStoreVersionLocalizations", { Fake::error(401, "X", "No") });
    fake.server().clearLog();
    EXPECT_EQ(apiError(client.hasWatchScreenshotSets("ver", jwt(), 5, token)).message(),
        "Unauthorized (/v1/appStoreVersions/ver/appStoreVersionLocalizations). Check Issuer ID, Key ID, and Private "
        "Key permissions (role, resource access).");
    EXPECT_EQ(fake.log().size(), 1u);
}

TEST_F(ScreenshotTest, ACommitSendsTheChecksumAndTheFakeChecksIt)
{
    const QByteArray png = "\x89PNG fake bytes";
    const QString id = uploaded(png);
    // The wrong checksum is refused with 409, and the same id can still be committed afterwards.
    // The log then holds two PATCH requests, one per call, so this refusal is not retried.
    EXPECT_EQ(apiError(client.commitScreenshot(id, md5("other"), jwt(), token)).status(), 409);
    finished(client.commitScreenshot(id, md5(png), jwt(), token));
    EXPECT_TRUE(fake.screenshots.back().committed);
    const auto sent = fake.requests("PATCH", "/v1/appScreenshots/" + id);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].json(),
        (nlohmann::json { { "data",
            { { "type", "appScreenshots" }, { "id", id.toStdString() },
                { "attributes", { { "uploaded", true }, { "sourceFileChecksum", md5(png).toStdString() } } } } } }));
}

TEST_F(ScreenshotTest, CommitsRetryOnRateLimitsAndServerErrors)
{
    const QString path = "/v1/appScreenshots/shot";
    struct Row {
        std::vector<Fake::Reply> replies;
        std::size_t requests;
        QString failure;
        std::vector<std::pair<double, double>> waits;
    };
    // Computed waits start at 0.8 s and grow by 1.8, give or take 30%: 0.8 gives 0.56 to 1.04,
    // 1.44 gives 1.008 to 1.872, 2.592 gives 1.8144 to 3.3696. Four requests are the limit, and
    // when 429 uses them up the error carries status 409. A Retry-After in seconds replaces the
    // computed wait but is kept between 0.2 and 8, so 30 becomes 8 and 0 becomes 0.2; one given as
    // a date falls back to the computed wait. 404 and 409 end at once, while a reply cut short is
    // tried again.
    const Row rows[] = {
        { { status(204) }, 1, "", {} },
        { { status(429), status(429), status(429), status(429) }, 4,
            "Server error (HTTP 409): Commit failed after retries. Client error: App Store Connect refused the "
            "request.",
            { { 0.56, 1.04 }, { 1.008, 1.872 }, { 1.8144, 3.3696 } } },
        { { status(503, { { "Retry-After", "30" } }), status(200) }, 2, "", { { 8, 8 } } },
        { { status(503, { { "Retry-After", "0" } }), status(200) }, 2, "", { { 0.2, 0.2 } } },
        { { status(503, { { "Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT" } }), status(200) }, 2, "",
            { { 0.56, 1.04 } } },
        { { status(404) }, 1, "Server error (HTTP 404). Client error: App Store Connect refused the request.", {} },
        { { status(409) }, 1,
            "Server error (HTTP 409). Only one editable Target Version can exist per platform at a time. Choose the "
            "existing editable version, or finish/reject it before creating another. Client error: App Store Connect "
            "refused the request.",
            {} },
        { { Fake::Reply { .cutShort = true }, Fake::Reply { .cutShort = true }, Fake::Reply { .cutShort = true },
              status(200) },
            4, "", { { 0.56, 1.04 }, { 1.008, 1.872 }, { 1.8144, 3.3696 } } },
    };
    for (const Row &row : rows) {
        fake.server().clearLog();
        waits->clear();
        fake.fault("PATCH", path, row.replies);
        EXPECT_EQ(failure(client.commitScreenshot("shot", "abc", jwt(), token)), row.failure);
        EXPECT_EQ(fake.requests("PATCH", path).size(), row.requests);
        ASSERT_EQ(waits->size(), row.waits.size());
        for (std::size_t i = 0; i < row.waits.size(); ++i) {
            // Waits are recorded in nanoseconds, while the rows give seconds; the slack of 1e-9
            // covers rounding.
            const double seconds = double((*waits)[i]) / 1e9;
            EXPECT_GE(seconds, row.waits[i].first - 1e-9);
            EXPECT_LE(seconds, row.waits[i].second + 1e-9);
        }
        for (const auto &request : fake.requests("PATCH", path))
            EXPECT_EQ(request.json()["data"]["attributes"]["uploaded"], true);
        // Anything left over from a row that stopped early is not carried into the next.
        fake.clearFaults();
    }
}

TEST_F(ScreenshotTest, ACommitWaitsOnTheInjectedClockAndStopsWhenCancelled)
{
    const auto scheduler = std::make_shared<ManualScheduler>(clock);
    ASCAPIClient timed = client;
    timed.retrySleep = ASCAPIClient::defaultRetrySleep(scheduler);
    fake.fault("PATCH", "/v1/appScreenshots/shot", { status(503, { { "Retry-After", "30" } }), status(204) });
    bool done = false;
    std::exception_ptr error;
    // The coroutine takes what it needs as parameters, which live in its own frame; captures would
    // live in the lambda, a temporary that is gone after this statement. done and error refer to
    // locals of the test.
    auto running = [](ASCAPIClient client, QString jwt, CancellationToken token, bool &done,
                       std::exception_ptr &error) -> QCoro::Task<> {
        try {
            auto committing = client.commitScreenshot("shot", "abc", jwt, token);
            co_await committing;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    }(timed, jwt(), token, done, error);
    // Time may move once the client has its 503 and is asleep; an earlier advance would not count
    // towards the wait. Retry-After 30 is cut to 8 s, so 7.9 s must leave it waiting and 0.1 s
    // more must release it.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return scheduler->pendingCount() > 0; }));
    scheduler->advance(Clock::fromSeconds(7.9));
    TestSupport::spinUntil([&] { return done; }, 200);
    EXPECT_FALSE(done);
    EXPECT_EQ(fake.requests("PATCH", "/v1/appScreenshots/shot").size(), 1u);
    scheduler->advance(Clock::fromSeconds(0.1));
    ASSERT_TRUE(TestSupport::spinUntil([&] { return done; }));
    EXPECT_FALSE(error);
    EXPECT_EQ(fake.requests("PATCH", "/v1/appScreenshots/shot").size(), 2u);

    // Cancelled during the wait that follows a status: a network error holding the cancellation.
    fake.fault("PATCH", "/v1/appScreenshots/shot", { status(503, { { "Retry-After", "30" } }) });
    CancellationToken cancelling;
    done = false;
    auto second = [](ASCAPIClient client, QString jwt, CancellationToken token, bool &done,
                      std::exception_ptr &error) -> QCoro::Task<> {
        try {
            auto committing = client.commitScreenshot("shot", "abc", jwt, token);
            co_await committing;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    }(timed, jwt(), cancelling, done, error);
    ASSERT_TRUE(TestSupport::spinUntil([&] { return scheduler->pendingCount() > 0; }));
    // The test does not advance the clock here, so it is the cancel and not the end of the wait
    // that finishes the call.
    cancelling.cancel();
    scheduler->runPending();
    ASSERT_TRUE(TestSupport::spinUntil([&] { return done; }));
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        EXPECT_EQ(e.kind(), ASCAPIError::Kind::network);
        EXPECT_THROW(std::rethrow_exception(e.underlying()), CancellationError);
    }
}

TEST_F(ScreenshotTest, ANonTransientNetworkFailureEndsTheCommitAtOnce)
{
    ASCAPIClient untrusting = client;
    // With a plain session in place of the fixture's, the request fails in a way that counts as
    // lasting. Unlike the replies cut short above, which are tried again, it ends the commit with
    // no wait recorded.
    untrusting.session = std::make_shared<ASCHttpSession>();
    EXPECT_EQ(apiError(untrusting.commitScreenshot("shot", "abc", jwt(), token)).kind(), ASCAPIError::Kind::network);
    EXPECT_TRUE(waits->empty());
}

} // namespace

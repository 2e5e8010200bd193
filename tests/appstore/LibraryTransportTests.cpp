/*
 * Drives the Asset Library client against a fake App Store Connect server and checks when a
 * request is sent again, how long it waits and what text a failure ends in. A test scripts replies
 * for one method and path; they are used up in order, after which the fake answers normally, so
 * the number scripted decides whether a call recovers. Calls run through finished or failure, and
 * the server log and the recorded pauses then show what the client did. Log, pauses and rate limit
 * outlast a single call, so steps inside one test clear them before counting again.
 */
#include "LibraryFixture.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

using Fake = FakeAppStoreConnect;
using Json = nlohmann::json;

// The body is empty, so the error text built from such a reply has no "Apple says" part.
Fake::Reply libraryStatus(int code, QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    Fake::Reply reply { code, "" };
    reply.headers = std::move(headers);
    return reply;
}

TEST_F(LibraryTest, AGetRetriesTransientAnswersWithGrowingPausesAndStopsAfterFourSends)
{
    const QString path = "/v1/apps/app/assetLibrary";
    fake.fault("GET", path, { libraryStatus(503), libraryStatus(503), libraryStatus(503) });
    EXPECT_EQ(finished(library.assetLibraryID("app", token)), "lib");
    EXPECT_EQ(sent("GET", path), 4);
    ASSERT_EQ(pauses->size(), 3u);
    // The base doubles from 1 to 2 to 4 seconds and each pause may stray by a fifth: 0.8 to 1.2,
    // 1.6 to 2.4, then 3.2 to 4.8. The 1e-9 absorbs floating-point rounding at the edges.
    for (std::size_t i = 0; i < 3; ++i) {
        const double base = double(1 << i);
        EXPECT_GE((*pauses)[i], 0.8 * base - 1e-9);
        EXPECT_LE((*pauses)[i], 1.2 * base + 1e-9);
    }

    fake.server().clearLog();
    // A fourth fault is what makes the call fail: with three, as above, the last send still gets
    // the real answer.
    fake.fault("GET", path, { libraryStatus(503), libraryStatus(503), libraryStatus(503), libraryStatus(503) });
    EXPECT_EQ(failure(library.assetLibraryID("app", token)), "Server error (HTTP 503): Asset Library GET failed.");
    EXPECT_EQ(sent("GET", path), 4);
}

// A change that fails with a server error may have taken effect: the group is read back
// before each send again, and one still refused after four sends fails in Apple's words.
TEST_F(LibraryTest, RequestsThatChangeSomethingAreReadBackThenSentAgainWithAppleWordsInTheText)
{
    const QString path = "/v1/appAssetLibraryPlacementOrderingRequests";
    const QString list = "/v1/appStoreVersionLocalizations/loc/placements";
    fake.libraryPlacements
        = { { "p1", "loc", "A", "APP_SCREENSHOT", "G" }, { "p2", "loc", "B", "APP_SCREENSHOT", "G" } };
    fake.fault("POST", path, std::vector<Fake::Reply>(4, Fake::error(503, "UNAVAILABLE", "Busy", "Try again later.")));
    EXPECT_EQ(failure(library.orderPlacements({ "p2", "p1" }, "loc", "G", token)),
        "Server error (HTTP 503): Asset Library POST failed. Apple says: UNAVAILABLE: Try again later.");
    EXPECT_EQ(sent("POST", path), 4);
    // Four refused sends have three gaps between them, so one of these reads belongs to no resend.
    EXPECT_EQ(sent("GET", list), 4);
    // The pauses before a change is sent again are exact, without the spread allowed for a GET
    // above.
    EXPECT_EQ(*pauses, (std::vector<double> { 1, 2, 4 }));
    // Refused once: read back in the old order, sent again, and ordered.
    fake.server().clearLog();
    pauses->clear();
    fake.fault("POST", path, { Fake::error(503, "UNAVAILABLE", "Busy") });
    finished(library.orderPlacements({ "p2", "p1" }, "loc", "G", token));
    EXPECT_EQ(sent("POST", path), 2);
    // The scripted 503 leaves the fake's order alone, so p2 in front shows that the second POST
    // was carried out.
    EXPECT_EQ(fake.placementsOf("loc").front().id, "p2");
    fake.libraryPlacements.clear();
    fake.server().clearLog();

    // Empty answers are success; 401 is the unauthorized text at once.
    fake.libraryPlacements.push_back({ "p1", "loc", "img", "APP_SCREENSHOT", "G" });
    finished(library.deletePlacement("p1", token));
    EXPECT_TRUE(fake.libraryPlacements.empty());
    fake.server().clearLog();
    // One fault is enough: a second send would get the normal answer and the call would return
    // "lib" instead of failing.
    fake.fault("GET", "/v1/apps/app/assetLibrary", { Fake::error(401, "NOT_AUTHORIZED", "No") });
    EXPECT_EQ(failure(library.assetLibraryID("app", token)),
        "Unauthorized. Check Issuer ID, Key ID, and Private Key permissions.");
    EXPECT_EQ(fake.log().size(), 1u);
}

// A throttled change never took effect: it waits as asked and is sent again, and a hold over
// the client's longest wait stops it at once with words that say so, quoted in any size.
TEST_F(LibraryTest, AThrottledChangeWaitsAsAskedAndIsSentAgain)
{
    const QString path = "/v1/appAssetLibraryPlacementOrderingRequests";
    const auto limited = [](const char *seconds) {
        return Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", seconds } });
    };
    fake.fault("POST", path, { limited("30") });
    // Taken before the call, so the elapsed time checked below covers the whole hold on the test's
    // clock.
    const auto answeredAt = clock->now();
    // An order with no placements is still posted, which is all this test needs.
    finished(library.orderPlacements({}, "loc", "G", token));
    EXPECT_EQ(sent("POST", path), 2);
    ASSERT_EQ(pauses->size(), 1u);
    EXPECT_NEAR(pauses->front(), 30, 0.5);
    EXPECT_GE(Clock::seconds(clock->now() - answeredAt), 30 - 1e-6);

    // Each hold asked for below is longer than these 120 seconds, so none of them may be waited
    // out.
    library.longestWait = 120;
    struct Case {
        const char *asked;
        QString said;
    };
    // The text uses the largest fitting unit and whole numbers: 3600 s is 60 minutes, and 200000 s
    // is about 2.3 days, told as 2. 1e308 is close to the largest finite double, so it checks that
    // a huge number ends in a capped phrase and not in an overflow.
    for (const Case &c :
        { Case { "3600", "60 minutes" }, Case { "200000", "2 days" }, Case { "1e308", "more than 100 years" } }) {
        fake.server().clearLog();
        pauses->clear();
        fake.fault("POST", path, { limited(c.asked) });
        EXPECT_EQ(failure(library.orderPlacements({}, "loc", "G", token)),
            "App Store Connect asked to wait " + c.said
                + ". Glimmet stopped instead of waiting; try again after that time.")
            << c.asked;
        EXPECT_EQ(sent("POST", path), 1) << c.asked;
        EXPECT_TRUE(pauses->empty()) << c.asked;
        // The hold is kept in the client and not in the request, so without this reset the next
        // case would start under the previous one.
        library.rateLimitUntil = 0;
    }
}

TEST_F(LibraryTest, EveryWaitLongerThanFiveSecondsThatAppleAsksForIsTold)
{
    QStringList told;
    library.onWait = [&](const QString &line) { told.append(line); };
    const auto limited = [](const char *seconds) {
        return Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", seconds } });
    };
    // Three refusals and then the real answer, within the four sends a GET has. The 4 second hold
    // is under the limit and adds no line, and 90 seconds is told in seconds, not rounded to
    // minutes. This test leaves longestWait alone, and the hour is waited out.
    fake.fault("GET", "/v1/apps/app/assetLibrary", { limited("3600"), limited("4"), limited("90") });
    EXPECT_EQ(finished(library.assetLibraryID("app", token)), "lib");
    EXPECT_EQ(told,
        (QStringList { "App Store Connect asked to wait 60 minutes.", "App Store Connect asked to wait 90 seconds." }));
    // A change waits out its hold too, and says so once.
    told.clear();
    fake.fault("POST", "/v1/appAssetLibraryPlacementOrderingRequests", { limited("600") });
    finished(library.orderPlacements({}, "loc", "G", token));
    // The change has already waited out the hold, so this GET adds no second line.
    EXPECT_EQ(finished(library.assetLibraryID("app", token)), "lib");
    EXPECT_EQ(told, QStringList { "App Store Connect asked to wait 10 minutes." });
}

// Requests that wait for one hold together tell it once; while it lasts, the line under the
// phase says what is waited for and counts it down; a request refused on every send says in
// its text how long App Store Connect asked to wait.
TEST_F(LibraryTest, OneRateLimitIsToldOnceHoweverManyRequestsWaitForIt)
{
    // A client of its own on the hand-driven scheduler: its waits end when the test advances time,
    // which lets several requests be held at once. It talks to the same fake, so sent counts its
    // requests too.
    ASCLibraryClient waiting { session, [this] { return jwt(); }, scheduler, fake.baseURL() };
    QStringList told;
    QStringList shown;
    waiting.onWait = [&](const QString &line) { told.append(line); };
    // The end of a notice arrives as an empty optional and is stored as "-", which keeps its place
    // in the sequence checkable.
    waiting.onConnection = [&](const std::optional<QString> &notice) { shown.append(notice.value_or("-")); };
    const QString ordering = "/v1/appAssetLibraryPlacementOrderingRequests";
    fake.fault("POST", ordering, { Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "30" } }) });
    auto order = waiting.orderPlacements({}, "loc", "G", token);
    // The GETs must start under the hold. Started before the 429 has been read, they could go out
    // at once and the test would not show them waiting.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return waiting.rateLimitUntil > 0; }, 10'000));
    std::vector<QCoro::Task<QString>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(waiting.assetLibraryID("app", token));
    // Three steps of ten seconds add up to the 30 second hold, and the first of them passes the
    // "20 seconds" notice.
    for (int i = 0; i < 3; ++i)
        scheduler->advance(std::chrono::seconds(10));
    finished(std::move(order));
    for (auto &task : held)
        EXPECT_EQ(finished(std::move(task)), "lib");
    EXPECT_EQ(told, QStringList { "App Store Connect asked to wait 30 seconds." });
    // One send for each held call: none went out during the hold to be refused and repeated.
    EXPECT_EQ(sent("GET", "/v1/apps/app/assetLibrary"), 3);
    EXPECT_EQ(sent("POST", ordering), 2);
    const QString words = "App Store Connect limits how often it is asked: Glimmet asks again in %1.";
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), words.arg("30 seconds"));
    EXPECT_TRUE(shown.contains(words.arg("20 seconds"))) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains(words.arg("1 second"))) << shown.join('\n').toStdString();
    // The notice is taken down once the hold is over.
    EXPECT_EQ(shown.back(), "-");

    // All four sends must be refused to reach the failure text, which joins the HTTP status, the
    // wait asked for, Apple's own words and the reason for the throttling.
    fake.fault("GET", "/v1/apps/app/assetLibrary",
        std::vector<Fake::Reply>(4, Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "30" } })));
    EXPECT_EQ(failure(library.assetLibraryID("app", token)),
        "Server error (HTTP 429): Asset Library GET failed. App Store Connect asked to wait 30 seconds. Apple "
        "says: RATE_LIMIT: Too many. Throttled: App Store Connect limits how often it is asked.");
}

TEST_F(LibraryTest, RetryAfterReadsNumbersAndHttpDates)
{
    // A fixed time makes the date cases exact: 23:00 on 31 December is an hour past and gives 0,
    // and 00:01:00 on 1 January gives 60.
    const QDateTime now(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    struct Case {
        std::optional<QByteArray> header;
        std::optional<double> seconds;
    };
    // Zero and no value differ: zero means the wait is already over, no value means the header
    // gave no usable time. A negative number becomes zero, while a trailing unit or an infinite
    // value makes the header unusable.
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { "-5", 0.0 },
        { "2.5", 2.5 },
        { "2.5s", std::nullopt },
        { "Wed, 31 Dec 2025 23:00:00 GMT", 0.0 },
        { "Thu, 01 Jan 2026 00:01:00 GMT", 60.0 },
        { "soon", std::nullopt },
        { "inf", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ASCLibraryClient::retryAfterSeconds(c.header, now), c.seconds) << c.header.value_or("(none)").data();
}

TEST_F(LibraryTest, ErrorSummariesTakeThreeLinesAndAreCutAt400Characters)
{
    const auto body = [](Json errors) { return QByteArray::fromStdString(Json { { "errors", errors } }.dump()); };
    struct Case {
        QByteArray body;
        std::optional<QString> summary;
    };
    // Detail is preferred to title, and an empty code drops its prefix. D and E come after the
    // three lines are full. An error with neither code nor text is skipped without using up a
    // line, and a body with nothing to quote gives no summary, whether its shape is wrong or it is
    // no JSON at all.
    const Case cases[] = {
        { body(Json::array({ { { "code", "A" }, { "detail", "one" } }, { { "code", "B" }, { "title", "two" } },
              { { "code", "" }, { "detail", "three" } }, { { "code", "D" } }, { { "code", "E" } } })),
            QString("A: one; B: two; three") },
        { body(Json::array({ { { "status", "500" } }, { { "title", "Only" } } })), QString("Only") },
        { body(Json::array({ { { "status", "500" } } })), std::nullopt },
        { body(Json::array({ 3 })), std::nullopt },
        { "not json", std::nullopt },
        { "[]", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ASCLibraryClient::errorSummary(c.body), c.summary) << c.body.constData();

    const QString exact(400, QLatin1Char('x'));
    EXPECT_EQ(ASCLibraryClient::errorSummary(body(Json::array({ { { "detail", exact.toStdString() } } }))), exact);
    // One character over the limit: the first 400 are kept and an ellipsis is added, so the result
    // is itself 401 characters long.
    const QString longer(401, QLatin1Char('x'));
    EXPECT_EQ(ASCLibraryClient::errorSummary(body(Json::array({ { { "detail", longer.toStdString() } } }))),
        exact + QChar(0x2026));
}

TEST_F(LibraryTest, PaginationFollowsOnlyLinksOnTheBaseHostAndNeverTheSameLinkTwice)
{
    const QString path = "/v1/appAssetLibraryRefData";
    const auto pageWithNext = [](const QString &next) {
        return TestSupport::LoopbackHttpServer::json(
            Json { { "data", Json::array({ { { "id", "x" } } }) }, { "links", { { "next", next.toStdString() } } } });
    };
    // Each of these addresses differs from the base in one part, the port, the scheme or the host
    // name, so a check that skips one of the three fails its own case.
    QUrl otherPort = fake.baseURL();
    otherPort.setPort(otherPort.port() + 1);
    QUrl plain = fake.baseURL();
    plain.setScheme("http");
    QUrl otherHost = fake.baseURL();
    otherHost.setHost("localhost");
    const QString again = api(path).toString() + "?cursor=1";
    struct Case {
        std::vector<Fake::Reply> replies;
        QString text;
    };
    // In the fourth case the link is on the right host and is followed once; the second page names
    // it again, which would loop forever. The last case has an object where the list of items
    // belongs.
    const std::vector<Case> cases = {
        { { pageWithNext(plain.toString() + path) }, "Invalid App Store Connect response link." },
        { { pageWithNext(otherHost.toString() + path) }, "Invalid App Store Connect response link." },
        { { pageWithNext(otherPort.toString() + path) }, "Invalid App Store Connect response link." },
        { { pageWithNext(again), pageWithNext(again) }, "Invalid pagination in the Asset Library response." },
        { { TestSupport::LoopbackHttpServer::json(Json { { "data", Json::object() } }) }, "Invalid response." },
    };
    for (const Case &c : cases) {
        // Drops replies that an earlier case left unused, which would otherwise answer this one.
        fake.clearFaults();
        fake.fault("GET", path, c.replies);
        EXPECT_EQ(failure(library.get(path, {}, std::nullopt, token)), c.text);
    }
    fake.clearFaults();
    // Three items at two a page need two requests, so the third item proves that a valid next link
    // is followed and the order kept.
    fake.refData = { Json { { "n", 1 } }, Json { { "n", 2 } }, Json { { "n", 3 } } };
    fake.maxPageSize = 2;
    const auto all = finished(library.get(path, {}, std::nullopt, token));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]["n"], 3);
}

TEST_F(LibraryTest, DeadlinesAndTokensStopRequestsBeforeTheyAreSent)
{
    const QString path = "/v1/apps/app/assetLibrary";
    const QUrl address = api(path);
    // A deadline equal to the present moment already counts as passed.
    EXPECT_EQ(
        failure(library.requestJSON("GET", address, std::nullopt, library.now(), token)), "The request timed out.");
    EXPECT_EQ(sent("GET", path), 0);

    // A deadline inside the back-off ends the pause at the deadline.
    fake.fault("GET", path, { libraryStatus(503) });
    // The first back-off is at least 0.8 seconds, so a deadline half a second away always falls
    // inside it and the recorded pause is 0.5.
    const double deadline = library.now() + 0.5;
    EXPECT_EQ(failure(library.requestJSON("GET", address, std::nullopt, deadline, token)), "The request timed out.");
    EXPECT_EQ(sent("GET", path), 1);
    ASSERT_EQ(pauses->size(), 1u);
    EXPECT_NEAR(pauses->front(), 0.5, 1e-6);

    library.jwt = []() -> QString { throw ASCAPIError::missingCredentials(); };
    EXPECT_EQ(failure(library.assetLibraryID("app", token)), ASCAPIError::missingCredentials().errorDescription());
    // Still the one GET from the step before: the token is made before anything is sent.
    EXPECT_EQ(sent("GET", path), 1);

    // A working token provider is put back so that the cancellation is the one thing that can stop
    // the call.
    library.jwt = [this] { return jwt(); };
    CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(finished(library.assetLibraryID("app", cancelled)), CancellationError);
}

} // namespace

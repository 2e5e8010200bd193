/*
 * Reads and changes App Store Connect versions, placements and their order over HTTPS, in
 * coroutines that take a cancellation token. A request gets its address from url(), passes
 * requestJSON() for the host check, signing and status handling, and then perform(), which waits
 * and sends again; get() adds paging on top. Creating, ordering and removing a placement have a
 * second layer, which looks at the group on the server when the outcome of a change is unknown.
 * Requests share rateLimitUntil, so a 429 met by one holds back the next, and a few flags that
 * keep the wait notices from repeating. Deadlines and holds are seconds of the scheduler's clock;
 * wall time serves to read Retry-After dates.
 */
#include "appstore/ASCLibraryClient.h"

#include "appstore/ASCAPIError.h"
#include "appstore/ASCJson.h"
#include "appstore/ASCLibraryFailure.h"
#include "canvas/export/SchedulerSleep.h"
#include "platform/BoundedJson.h"
#include "platform/FileLocations.h"
#include "platform/PathSegment.h"
#include "platform/Retrying.h"
#include "platform/Scheduler.h"
#include "platform/TaskOutcome.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QUrlQuery>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using Json = nlohmann::json;

// The arguments are taken by value so that scheduler and token live in the coroutine frame,
// whatever becomes of the lambda that started it. A sleep that ends early reports false, which
// turns into CancellationError here, so callers have no result to test.
QCoro::Task<> libraryClientSchedulerSleep(
    std::shared_ptr<Scheduler> scheduler, quint64 nanoseconds, CancellationToken token)
{
    // The cast to qint64 would turn a count above INT64_MAX negative; the cap makes it a very long
    // sleep instead.
    SchedulerSleep sleep { scheduler, Scheduler::Duration(qint64(std::min<quint64>(nanoseconds, INT64_MAX))), token };
    const bool elapsed = co_await sleep;
    if (!elapsed)
        throw CancellationError();
}

// Thrown when a deadline runs out on this side. It has the same kind as a time-out met by the
// network, so code that sorts failures by kind treats both alike.
ASCTransportError libraryTimedOut()
{
    return ASCTransportError(ASCTransportError::Kind::timedOut, QStringLiteral("The request timed out."));
}

// Sends of one retryable request at most.
constexpr int librarySends = 4;

// Statuses that may pass without a change to the request. Others, such as 404, 409 or 501, are
// reported at once. 429 is listed here, but perform() and mayBeUndone() also test for it by
// itself, because a throttled request took no effect.
bool libraryTransientStatus(int status)
{
    return status == 408 || status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

// Rethrowing is how the type inside the pointer is found. rethrow_exception needs a non-null
// pointer, so call this only with a failure that exists.
bool libraryRetryableNetworkError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCTransportError &e) {
        using Kind = ASCTransportError::Kind;
        return e.kind() == Kind::timedOut || e.kind() == Kind::connectionLost || e.kind() == Kind::cannotConnect
            || e.kind() == Kind::cannotFindHost || e.kind() == Kind::notConnected;
    } catch (...) {
    }
    return false;
}

// The store was not reached at all: the request took no effect anywhere.
bool libraryUnreached(const std::exception_ptr &error)
{
    // connectionLost and timedOut are left out: the request may have arrived before the line
    // broke, so nobody here can say that it had no effect.
    const auto *transport = failureAs<ASCTransportError>(error);
    using Kind = ASCTransportError::Kind;
    return transport
        && (transport->kind() == Kind::cannotConnect || transport->kind() == Kind::cannotFindHost
            || transport->kind() == Kind::notConnected);
}

bool librarySameHost(const QUrl &url, const QUrl &base)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    if (url.host() != base.host())
        return false;
    // The port of the base address is the one allowed (443 for the real endpoint).
    return url.port(443) == base.port(443);
}

// Built once, at the first call. Each check in fetchVersion() gives this same text, so the user
// reads one instruction whichever check failed.
const QString &libraryVersionFailure()
{
    static const QString text
        = QStringLiteral("Choose an editable App Store version for this platform. No images were replaced.");
    return text;
}

// Gives for example {"type": "appAssetLibraryImages", "id": "7"}. Each inner list has two elements
// and begins with a string, which is what makes nlohmann read the whole as an object and not as an
// array.
Json libraryData(const char *type, const QString &id)
{
    return Json { { "type", type }, { "id", id.toStdString() } };
}

} // namespace

// The states confirmPlacements() accepts as assigned. A placement in a state outside this list
// keeps that method polling, or ends it if the state is FAILED.
const QStringList &ascAssignedPlacementStates()
{
    static const QStringList states { QStringLiteral("ACTIVE"), QStringLiteral("PARENT_PREPARE_FOR_SUBMISSION"),
        QStringLiteral("PARENT_READY_FOR_REVIEW"), QStringLiteral("PARENT_WAITING_FOR_REVIEW"),
        QStringLiteral("PARENT_IN_REVIEW"), QStringLiteral("PARENT_APPROVED") };
    return states;
}

// Cancellation comes in two forms: CancellationError from waits and token checks, and a transport
// error of kind cancelled. Both count, so that a stop the user asked for is not taken for a failed
// request. The pointer must not be null.
bool ascIsCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (const ASCTransportError &e) {
        return e.kind() == ASCTransportError::Kind::cancelled;
    } catch (...) {
    }
    return false;
}

// The kind is tested before the status, so 404 counts only in an error that came from an HTTP
// answer. deletePlacementIfPresent() relies on this to accept a placement that is already gone.
bool ascIsNotFound(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        return (e.kind() == ASCAPIError::Kind::http || e.kind() == ASCAPIError::Kind::httpStatus) && e.status() == 404;
    } catch (...) {
    }
    return false;
}

// --- Placement records ---

ASCLibraryClient::Placement ASCLibraryClient::Placement::fromResource(const Json &resource)
{
    // Id, type, group and state are required; a missing one, or one that is not a string, throws
    // invalidResponse. The image is optional: a gap anywhere along relationships, image, data and
    // id leaves imageID empty, and callers must allow for that.
    if (!resource.is_object())
        throw ASCAPIError::invalidResponse();
    const auto text = [](const Json &object, const char *key) {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_string())
            throw ASCAPIError::invalidResponse();
        return QString::fromStdString(found->get<std::string>());
    };
    const auto attributes = resource.find("attributes");
    if (attributes == resource.end() || !attributes->is_object())
        throw ASCAPIError::invalidResponse();
    // The values are positional: id, image, type, group, state, as in fromJson(). The last three
    // are all strings, so swapping them would still compile.
    Placement placement { text(resource, "id"), std::nullopt, text(*attributes, "placementType"),
        text(*attributes, "placementGroup"), text(*attributes, "state") };
    const auto relationships = resource.find("relationships");
    if (relationships != resource.end() && relationships->is_object()) {
        const auto image = relationships->find("image");
        if (image != relationships->end() && image->is_object()) {
            const auto data = image->find("data");
            if (data != image->end() && data->is_object()) {
                const auto id = data->find("id");
                if (id != data->end() && id->is_string())
                    placement.imageID = QString::fromStdString(id->get<std::string>());
            }
        }
    }
    return placement;
}

// Writes a flat record, unlike the nested resource the store sends. An unknown image is left out
// rather than written as null, and fromJson() reads the missing key back as no image.
Json ASCLibraryClient::Placement::toJson() const
{
    Json json { { "id", id.toStdString() }, { "type", type.toStdString() }, { "group", group.toStdString() },
        { "state", state.toStdString() } };
    if (imageID)
        json["imageID"] = imageID->toStdString();
    return json;
}

// The counterpart of toJson(), with the same short keys. A resource from the store does not fit
// here, since it keeps its type and group under attributes with longer names; fromResource() is
// for that.
ASCLibraryClient::Placement ASCLibraryClient::Placement::fromJson(const Json &json)
{
    (void)ASCJson::object(json, "placement");
    return { ASCJson::requiredString(json, "id"), ASCJson::optionalString(json, "imageID"),
        ASCJson::requiredString(json, "type"), ASCJson::requiredString(json, "group"),
        ASCJson::requiredString(json, "state") };
}

// --- Construction ---

ASCLibraryClient::ASCLibraryClient(
    std::shared_ptr<ASCHttpSession> session_, TokenProvider jwt_, std::shared_ptr<Scheduler> scheduler, QUrl base_)
    : session(std::move(session_))
    , jwt(std::move(jwt_))
    , recoveryDirectory(FileLocations::appFolder() + QStringLiteral("/Asset Library Recovery"))
    , base(std::move(base_))
    , m_clock(scheduler->clock())
    , m_notice(scheduler, [this](const std::optional<QString> &line) {
        // onConnection is looked up at each call, so it can be set after construction or stay
        // empty. The callback holds this, so the client has to stay at one address.
        if (onConnection)
            onConnection(line);
    })
{
    // Each call starts a coroutine with its own shared hold on the scheduler, so a sleep under way
    // does not need this client to find it.
    sleep = [scheduler](quint64 nanoseconds, CancellationToken token) {
        return libraryClientSchedulerSleep(scheduler, nanoseconds, std::move(token));
    };
    // Counts seconds from the clock's own epoch. The values make sense only against each other, as
    // with deadlines, rateLimitUntil and the ends of notices; the date in a Retry-After header
    // needs wallNow instead.
    now = [clock = m_clock] { return Clock::seconds(clock->now().time_since_epoch()); };
    wallNow = [clock = m_clock] { return clock->wallNow(); };
}

QUrl ASCLibraryClient::url(const QString &path, const Query &query) const
{
    // Ids are pasted into the paths by the callers, so the whole path is checked here, before it
    // can change which address is called.
    if (!isPlainPath(path))
        throw ASCAPIError::invalidResponse();
    QUrl address = base;
    QString joined = address.path();
    if (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    address.setPath(joined + path);
    if (!query.isEmpty()) {
        // QUrlQuery reads a percent sign as the start of an encoded character, so key and value
        // are encoded before they are added. A value such as 50%25 would otherwise lose its
        // literal meaning.
        QUrlQuery items;
        for (const auto &[key, value] : query)
            items.addQueryItem(
                QString::fromUtf8(QUrl::toPercentEncoding(key)), QString::fromUtf8(QUrl::toPercentEncoding(value)));
        address.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    if (!address.isValid())
        throw ASCAPIError::invalidResponse();
    return address;
}

// --- Transport ---

QCoro::Task<Json> ASCLibraryClient::requestJSON(
    QByteArray method, QUrl address, std::optional<Json> body, std::optional<double> deadline, CancellationToken token)
{
    // This has to stay ahead of the signing below. get() passes in links taken from a response,
    // and the bearer token must not travel to whatever host such a link names.
    if (!librarySameHost(address, base))
        throw ASCLibraryFailure(QStringLiteral("Invalid App Store Connect response link."));
    ASCHttpRequest request;
    request.method = method;
    request.url = address;
    // The limit for one send, not for the whole request: each repeat gets its own sixty seconds,
    // unless a nearer deadline makes perform() shorten it.
    request.timeoutMilliseconds = 60'000;
    const QString bearer = jwt();
    request.setHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setHeader("Accept", "application/json");
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(body->dump());
    }
    // Only a GET counts as a request that may be sent twice. perform() still repeats other methods
    // when the store was not reached or answered 429, since neither took effect.
    auto sending = perform(std::move(request), method == "GET", deadline, token);
    const Answer answer = co_await sending;
    const int status = answer.response.status;
    if (status < 200 || status > 299) {
        // Both statuses end in the same error, thrown before the message is built, so it carries
        // neither a wait nor the store's own words.
        if (status == 401 || status == 403)
            throw ASCAPIError::unauthorized();
        // The parts add up to a text such as: Asset Library POST failed. App Store Connect asked
        // to wait 30 seconds. Apple says: CODE: detail.
        QString message = QStringLiteral("Asset Library %1 failed.").arg(QString::fromUtf8(method));
        // A request that is not sent again still says how long the store asked to wait.
        if (status == 429) {
            if (const auto after = retryAfterSeconds(answer.response.header("Retry-After"), wallNow());
                after && *after > 0)
                message += QLatin1Char(' ') + waitText(*after);
        }
        if (const auto summary = errorSummary(answer.body))
            message += QStringLiteral(" Apple says: ") + *summary;
        throw ASCAPIError::http(status, message);
    }
    // A success may come without a body, as for a deletion. An empty object stands in for it, so a
    // caller that needs data meets a missing key and reports that, rather than a parse error.
    if (answer.body.isEmpty())
        co_return Json::object();
    Json parsed = ASCJson::parse(answer.response);
    if (!parsed.is_object())
        throw ASCAPIError::invalidResponse();
    co_return parsed;
}

QCoro::Task<ASCLibraryClient::Answer> ASCLibraryClient::perform(
    ASCHttpRequest request, bool retryable, std::optional<double> deadline, CancellationToken token)
{
    // retrying() runs the second lambda once for each attempt. An Answer ends the loop, a
    // RetryRequest asks for a wait and another attempt, and an exception gives up. The lambdas
    // refer to this coroutine's locals, which last until performing has been awaited.
    RetryPolicy policy;
    policy.attempts = librarySends;
    policy.keepTryingFor = outageWindow();
    policy.now = now;
    policy.toldAskedWait = [this](double seconds) { announceWait(seconds); };
    // Set at the first send that does not reach the store and kept over the attempts, so the time
    // told is counted from the start of the outage: 30 seconds into a window of 120, the notice
    // says 90.
    std::optional<double> unreachedSince;
    auto performing = retrying<Answer>(
        std::move(policy), [&](double seconds) { return pause(seconds, deadline, token); },
        [&](int attempt, bool last) -> QCoro::Task<RetryAttempt<Answer>> {
            token.throwIfCancelled();
            // An earlier 429, perhaps met by another request of this client, may still hold. At
            // time 100 with rateLimitUntil at 112, this request waits 12 seconds first; a limit in
            // the past gives 0. The refusal below comes before the wait, so a hold that is too
            // long fails at once.
            const double held = std::max(rateLimitUntil - now(), 0.0);
            refuseLongWait(held);
            // m_announcedUntil is the end of the hold already announced. Several requests held by
            // the same limit therefore write one line, and a limit moved further out writes
            // another.
            if (held > 0 && rateLimitUntil > m_announcedUntil) {
                announceWait(held);
                m_announcedUntil = rateLimitUntil;
            }
            if (held > 0)
                tellThrottled(rateLimitUntil);
            auto gate = pause(held, deadline, token);
            co_await gate;
            endThrottledNotice();
            // Each attempt works on a copy, because send() takes it by move and the token,
            // time-out and silence callback are set anew each time.
            ASCHttpRequest copy = request;
            // A wait can outlast the token's twenty minutes: a request sent after one is signed anew.
            if ((attempt > 0 || held > 0) && jwt && copy.header("Authorization"))
                copy.setHeader("Authorization", "Bearer " + jwt().toUtf8());
            if (deadline) {
                const double remaining = *deadline - now();
                if (remaining <= 0)
                    throw libraryTimedOut();
                // The nearer limit wins: with 12.5 seconds to the deadline, 60000 milliseconds
                // become 12500.
                copy.timeoutMilliseconds = int(std::min<double>(remaining * 1000.0, copy.timeoutMilliseconds));
                // A remainder of 0.0004 seconds is cut to 0 by the cast above; the time-out has to
                // stay positive.
                copy.timeoutMilliseconds = std::max(copy.timeoutMilliseconds, 1);
            }
            // Kept apart because copy is moved into send(), while the estimate after a failure
            // still needs the time-out.
            const int timeout = copy.timeoutMilliseconds;
            // A request that hangs says so while it waits, as one refused says so at once.
            copy.onSilence = [this, timeout, silence = copy.silenceMilliseconds](bool silent) {
                // With a time-out of 60 seconds and a silence of, say, 10, this tells that 10 have
                // passed and 50 are left.
                if (silent)
                    tellSilent(silence / 1000.0, (timeout - silence) / 1000.0);
                else
                    tellAnswered();
            };
            // The failure is taken as a value, not thrown, because the notices and the choice to
            // send again below must run after success and failure alike.
            auto sending = captured(session->send(std::move(copy), token));
            TaskOutcome<ASCHttpResponse> sent = co_await sending;
            std::exception_ptr failure = sent.failure;
            // Zero or less is no HTTP status. The send still counts as answered, which ends an
            // outage notice, but the request fails with invalidResponse and is not repeated, not
            // even a GET.
            if (sent && sent.value->status <= 0)
                failure = std::make_exception_ptr(ASCAPIError::invalidResponse());
            // Never reached: whatever the request, it took no effect and is sent again.
            const bool unreached = !token.isCancelled() && libraryUnreached(failure);
            if (unreached && !unreachedSince)
                unreachedSince = now();
            if (sent)
                tellAnswered();
            else if (unreached) {
                tellUnanswered(failure, *unreachedSince + outageWindow() - now());
            } else if (!token.isCancelled() && libraryRetryableNetworkError(failure)) {
                // The waits still to come, and each send's own time-out when that is what failed.
                const auto *transport = failureAs<ASCTransportError>(failure);
                const bool timedOut = transport && transport->kind() == ASCTransportError::Kind::timedOut;
                double left = 0;
                // The waits after attempts 0, 1 and 2 are 1, 2 and 4 seconds. A GET that timed out
                // after 60 seconds at attempt 1 has 2 + 60 + 4 + 60 = 126 seconds left. For a
                // request that is not repeated, the loop does not run and left stays 0.
                for (int later = attempt; retryable && later < librarySends - 1; ++later)
                    left += std::pow(2.0, later) + (timedOut ? timeout / 1000.0 : 0.0);
                tellUnanswered(failure, left);
            }
            if (!failure) {
                ASCHttpResponse &response = *sent.value;
                const bool transient = libraryTransientStatus(response.status);
                double delay = 0;
                // A wait named by the store goes before the client's own. Without one, the wait
                // doubles with each attempt and is spread by a factor of 0.8 to 1.2, so attempt 2
                // waits 3.2 to 4.8 seconds and clients do not all return at the same moment.
                const auto after = retryAfterSeconds(response.header("Retry-After"), wallNow());
                if (after)
                    delay = *after;
                else
                    delay = std::pow(2.0, attempt) * (0.8 + 0.4 * QRandomGenerator::global()->generateDouble());
                // The later end wins, so a 429 that asks for less cannot shorten a hold set by
                // another request. This happens on the last attempt too, so the next request still
                // waits.
                if (response.status == 429)
                    rateLimitUntil = std::max(rateLimitUntil, now() + delay);
                // A throttled request never took effect, so any request is sent again after it;
                // another transient answer only a request that may be sent twice.
                if (!transient || last || (!retryable && response.status != 429)) {
                    // Copied, not moved: requestJSON() reads the body from the Answer and also
                    // hands the response itself to the parser. Error statuses such as 404 leave
                    // here as answers as well, and become exceptions there.
                    QByteArray bytes = response.body;
                    co_return Answer { std::move(bytes), std::move(response) };
                }
                const int status = response.status;
                // asked is filled only if the store named a wait, while backoff holds the delay in
                // both cases. tellAsked is false for a 429 whose hold was already announced.
                co_return RetryRequest { .asked = after,
                    .backoff = delay,
                    .tellAsked = status != 429 || rateLimitUntil > m_announcedUntil,
                    .beforeWait =
                        [this, after, status](double seconds) {
                            // Only a wait the store asked for is measured against longestWait; the
                            // client's own backoff is not.
                            if (after)
                                refuseLongWait(seconds);
                            if (status == 429) {
                                // The next attempt may find a little of the hold still ahead.
                                // Marking it as announced keeps that attempt from announcing it
                                // again.
                                m_announcedUntil = std::max(m_announcedUntil, rateLimitUntil);
                                tellThrottled(now() + seconds);
                            }
                        },
                    .waitFailure =
                        [&token](std::exception_ptr waitFailure) {
                            // A wait that fails once the token is cancelled is reported as a
                            // cancellation, whatever it threw itself.
                            return token.isCancelled() ? std::make_exception_ptr(CancellationError()) : waitFailure;
                        } };
            }
            // Comes before the failure is looked at: a send torn down by cancellation can look
            // like a network error, which would be repeated or reported as an outage.
            if (token.isCancelled())
                throw CancellationError();
            // Neither retryable nor last is asked here, so a POST goes again too. The waits are 1,
            // 2, 4, 8 and then 16 seconds each time.
            if (unreached)
                co_return RetryRequest {
                    .failure = failure, .backoff = std::min(std::pow(2.0, attempt), 16.0), .unanswered = true
                };
            // After a lost connection or a time-out the effect is unknown, so a request that must
            // not be doubled fails here. The changes that can be checked settle the question
            // through their readBack.
            if (!retryable || last || !libraryRetryableNetworkError(failure))
                std::rethrow_exception(failure);
            co_return RetryRequest { .failure = failure, .backoff = std::pow(2.0, attempt) };
        });
    co_return co_await performing;
}

QString ASCLibraryClient::waitText(double seconds)
{
    return QStringLiteral("App Store Connect asked to wait %1.").arg(askedSpanText(seconds));
}

QString ASCLibraryClient::askedSpanText(double seconds)
{
    // NaN fails each comparison, so without this test it would fall through to the last line; it
    // reads as 0 seconds. Seconds round up, larger units to the nearest: 119.2 gives 120 seconds,
    // 5400 gives 90 minutes, 7200 gives 2 hours and 172800 gives 2 days.
    if (std::isnan(seconds) || seconds < 120) {
        const qint64 whole = std::isnan(seconds) ? 0 : qint64(std::ceil(std::max(seconds, 0.0)));
        return whole == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(whole);
    }
    if (seconds < 120 * 60)
        return QStringLiteral("%1 minutes").arg(qint64(std::llround(seconds / 60)));
    if (seconds < 48 * 3600)
        return QStringLiteral("%1 hours").arg(qint64(std::llround(seconds / 3600)));
    // A figure past any calendar reads as what it is, never as a number that overflowed.
    if (seconds < 36'500 * 86'400.0)
        return QStringLiteral("%1 days").arg(qint64(std::llround(seconds / 86'400)));
    return QStringLiteral("more than 100 years");
}

// Hands out the same span perform() goes by, so that a caller reckoning with an outage uses the
// same two minutes.
double ASCLibraryClient::unansweredRetrySpan()
{
    return outageWindow();
}

double ASCLibraryClient::outageWindow()
{
    // The sends of a request whose store is unreachable: one wait doubling from a second up
    // to sixteen seconds after each, two minutes in all.
    return 120;
}

// Wording for a time that is running down, without hours or days: 89.1 gives 90 seconds, 90 gives
// 2 minutes, 150 gives 3 minutes. The cap of 1e9 keeps a huge or infinite value within what the
// rounding can return.
QString ASCLibraryClient::spanText(double seconds)
{
    if (seconds < 90) {
        const qint64 whole = qint64(std::ceil(std::max(seconds, 0.0)));
        return whole == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(whole);
    }
    return QStringLiteral("%1 minutes").arg(qint64(std::llround(std::min(seconds, 1e9) / 60)));
}

// The longer of two spans is told: what this request has left, and the time up to
// keepsTryingUntil. With 30 seconds left here and keepsTryingUntil 100 seconds ahead, the notice
// says 2 minutes.
void ASCLibraryClient::tellUnanswered(const std::exception_ptr &failure, double seconds)
{
    // A request that is not sent again fails at once, and its failure says why.
    const double left = std::max(seconds, keepsTryingUntil - now());
    if (left < 1)
        return;
    const QString cause = ascErrorDescription(failure);
    // The notice calls this again as the time runs down, when failure may be gone, so the cause is
    // captured as text by value.
    const auto words = [cause](double remaining) {
        return QStringLiteral("App Store Connect is not answering. ") + cause
            + QStringLiteral(" Glimmet keeps trying for up to %1.").arg(spanText(remaining));
    };
    const QString notice = words(left);
    // The log says no shorter a time than the sheet: a restore that takes up the outage
    // keeps trying for longer than the request that met it.
    const double until = now() + left;
    // The exchange stands first so that the outage is noted even if nobody listens to onWait. A
    // line is logged when the outage begins, and later only if its end has moved by more than a
    // second; further attempts towards the same end add none.
    if ((!std::exchange(m_unanswered, true) || until > m_toldLogUntil + 1) && onWait) {
        m_toldLogUntil = until;
        onWait(notice);
    }
    countDown(words, until);
}

void ASCLibraryClient::tellSilent(double waited, double left)
{
    const double until = now() + left;
    // The total stays fixed while remaining falls. With 10 seconds waited and 50 left it is 60, so
    // when 20 remain the text says that nothing came back for 40 seconds.
    const double total = waited + left;
    const auto words = [total](double remaining) {
        return QStringLiteral("App Store Connect is not answering: nothing came back for %1. Glimmet waits up to %2 "
                              "more for this request.")
            .arg(spanText(total - remaining), spanText(remaining));
    };
    // m_unanswered is shared with tellUnanswered(), so a silence within an outage already told
    // adds no log line. The running notice is replaced all the same.
    if (!std::exchange(m_unanswered, true) && onWait)
        onWait(words(left));
    countDown(words, until);
}

// An outage notice goes before a throttling one, so this does nothing while m_unanswered is set. A
// throttling notice already running gives way only to one that ends later.
void ASCLibraryClient::tellThrottled(double until)
{
    // Short holds pass unremarked; a longer one says what is waited for until it ends.
    if (m_unanswered || until - now() <= 2 || (m_throttledNotice && until <= m_notice.until()))
        return;
    m_throttledNotice = true;
    countDown(
        [](double remaining) {
            return QStringLiteral("App Store Connect limits how often it is asked: Glimmet asks again in %1.")
                .arg(spanText(remaining));
        },
        until);
}

void ASCLibraryClient::endThrottledNotice()
{
    // Runs before each send, also when that send did not wait. Another request may have moved the
    // end of the notice further out, so it stays until its own time is over.
    if (!m_throttledNotice || now() < m_notice.until())
        return;
    m_throttledNotice = false;
    m_notice.stop(true);
}

void ASCLibraryClient::countDown(ASCWaitNotice::Words words, double until)
{
    m_notice.show(std::move(words), until);
}

void ASCLibraryClient::tellAnswered()
{
    // Runs after each answered send, so it does nothing unless an outage was told; otherwise each
    // answer would log that the store answers again.
    if (!std::exchange(m_unanswered, false))
        return;
    // Both kinds of notice share m_notice. Stopping it also ends a throttling notice that the
    // outage had replaced, so that flag must not stay set.
    m_throttledNotice = false;
    m_notice.stop(false);
    if (onWait)
        onWait(QStringLiteral("App Store Connect answers again."));
    if (onConnection)
        onConnection(std::nullopt);
}

void ASCLibraryClient::announceWait(double seconds) const
{
    // Waits of 5 seconds or less are not logged. The limit of 2 seconds in tellThrottled() is a
    // separate one, for the running notice.
    if (seconds > 5 && onWait)
        onWait(waitText(seconds));
}

// Without longestWait, a wait of any length is accepted; a wait of exactly that length is accepted
// too. Callers run this before they begin to wait, so the user learns of the long hold at once.
void ASCLibraryClient::refuseLongWait(double seconds) const
{
    if (longestWait && seconds > *longestWait)
        throw ASCLibraryFailure(
            waitText(seconds) + QStringLiteral(" Glimmet stopped instead of waiting; try again after that time."));
}

QCoro::Task<> ASCLibraryClient::pause(double seconds, std::optional<double> deadline, CancellationToken token)
{
    token.throwIfCancelled();
    if (seconds <= 0)
        co_return;
    double wait = seconds;
    if (deadline) {
        const double remaining = *deadline - now();
        if (remaining <= 0)
            throw libraryTimedOut();
        wait = std::min(remaining, seconds);
    }
    // One day at most, so even an enormous Retry-After gives no more than 8.64e13 nanoseconds,
    // which fits easily into the integer types used for the sleep.
    wait = std::min(wait, 86'400.0);
    auto sleeping = sleep(quint64(std::llround(wait * 1e9)), token);
    co_await sleeping;
    // With 3 seconds to the deadline, a wait of 10 slept only those 3. The time-out keeps the
    // caller from sending as though the whole wait were over.
    if (deadline && now() >= *deadline)
        throw libraryTimedOut();
}

std::optional<double> ASCLibraryClient::retryAfterSeconds(
    const std::optional<QByteArray> &header, const QDateTime &wallNow)
{
    // HTTP allows two forms, a number of seconds or a date, and they are tried in that order.
    // Anything else gives no value, and perform() falls back on its own backoff.
    if (!header)
        return std::nullopt;
    const QByteArray text = *header;
    if (!text.isEmpty()) {
        errno = 0;
        char *end = nullptr;
        const double value = std::strtod(text.constData(), &end);
        // The number must fill the whole text: 120 gives 120 and -5 gives 0, while "12 s", inf and
        // nan are turned down here and then fail as dates too.
        if (end == text.constData() + text.size() && end != text.constData() && std::isfinite(value))
            return std::max(value, 0.0);
    }
    QString dateText = QString::fromLatin1(text);
    // "z" of the HTTP date is the zone's name; the date is read at offset 0.
    if (dateText.endsWith(QLatin1String(" GMT")) || dateText.endsWith(QLatin1String(" UTC")))
        dateText.chop(4);
    else
        return std::nullopt;
    // The C locale keeps the English names of days and months, whatever language the user has set.
    QDateTime date = QLocale::c().toDateTime(dateText, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    // The text was read without a zone; this keeps its figures and declares them UTC. If wallNow
    // is 10:00:00 UTC and the header says 10:01:30, the result is 90. A date in the past gives 0.
    date.setTimeZone(QTimeZone::utc());
    const double seconds = double(wallNow.msecsTo(date)) / 1000.0;
    return std::max(seconds, 0.0);
}

std::optional<QString> ASCLibraryClient::errorLine(const Json &entry)
{
    QStringList parts;
    const auto text = [&](const char *key) -> std::optional<QString> {
        const auto found = entry.find(key);
        if (found == entry.end() || !found->is_string())
            return std::nullopt;
        return QString::fromStdString(found->get<std::string>());
    };
    if (const auto code = text("code"); code && !code->isEmpty())
        parts.append(*code);
    // The title stands in only when detail is missing or not a string. A detail that is an empty
    // string does not fall back, and the line then holds the code alone.
    std::optional<QString> second = text("detail");
    if (!second)
        second = text("title");
    if (second && !second->isEmpty())
        parts.append(*second);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(": "));
}

std::optional<QString> ASCLibraryClient::errorSummary(const QByteArray &body)
{
    // The body of an error can be anything, for instance an HTML page from a proxy. Whatever does
    // not have the expected shape gives no summary, and the error message goes without one.
    const auto bounded = BoundedJson::parse(std::string_view(body.constData(), std::size_t(body.size())));
    if (!bounded.value || !bounded.value->is_object())
        return std::nullopt;
    const Json &parsed = *bounded.value;
    const auto errors = parsed.find("errors");
    if (errors == parsed.end() || !errors->is_array())
        return std::nullopt;
    // One entry that is not an object discards the whole list, even if it lies beyond the three
    // that are used.
    for (const Json &entry : *errors) {
        if (!entry.is_object())
            return std::nullopt;
    }
    QStringList lines;
    for (std::size_t i = 0; i < errors->size() && i < 3; ++i) {
        if (const auto line = errorLine((*errors)[i]))
            lines.append(*line);
    }
    if (lines.isEmpty())
        return std::nullopt;
    const QString summary = lines.join(QStringLiteral("; "));
    // Counts what a reader sees as characters, so the cut cannot split an emoji or a letter with a
    // combining accent. A text of 400 stays whole; the 401st brings the cut after the 400th and an
    // ellipsis.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, summary);
    int count = 0;
    int cut = -1;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        if (count == 400)
            cut = graphemes.position();
        if (count > 400)
            return summary.left(cut) + QChar(0x2026);
    }
    return summary;
}

QCoro::Task<std::vector<Json>> ASCLibraryClient::get(
    QString path, Query query, std::optional<double> deadline, CancellationToken token)
{
    std::vector<Json> elements;
    // A page whose next link leads back to one already followed would be read for ever; it ends in
    // a failure instead.
    QSet<QString> followed;
    auto first = requestJSON("GET", url(path, query), std::nullopt, deadline, token);
    Json page = co_await first;
    for (;;) {
        // Each page must hold an array of objects. A bad page, even the last, fails the whole
        // listing, so callers do not get a part of it as if it were complete.
        const auto data = page.find("data");
        if (data == page.end() || !data->is_array())
            throw ASCAPIError::invalidResponse();
        for (const Json &element : *data) {
            if (!element.is_object())
                throw ASCAPIError::invalidResponse();
            elements.push_back(element);
        }
        const auto links = page.find("links");
        if (links == page.end() || !links->is_object())
            break;
        const auto next = links->find("next");
        if (next == links->end() || !next->is_string())
            break;
        const QString link = QString::fromStdString(next->get<std::string>());
        if (followed.contains(link))
            throw ASCLibraryFailure(QStringLiteral("Invalid pagination in the Asset Library response."));
        followed.insert(link);
        // The link is used whole, with its own query, so the query argument applies to the first
        // page only. A relative link has no host for requestJSON() to compare and is refused here.
        const QUrl address(link, QUrl::StrictMode);
        if (!address.isValid() || address.isRelative())
            throw ASCLibraryFailure(QStringLiteral("Invalid pagination in the Asset Library response."));
        auto following = requestJSON("GET", address, std::nullopt, deadline, token);
        // Assigning page invalidates data, links and next, so the loop looks them up afresh on
        // each round.
        page = co_await following;
    }
    co_return elements;
}

// --- Requests ---

QCoro::Task<ASCLibraryClient::VersionInfo> ASCLibraryClient::fetchVersion(
    QString id, QString platform, CancellationToken token)
{
    // Finds the app of a version and makes sure that the version can be edited and belongs to the
    // platform. An answer that fails a check gives the one fixed text, while network and HTTP
    // errors pass through as they are.
    auto reading = requestJSON("GET",
        url(QStringLiteral("/v1/appStoreVersions/") + id, { { QStringLiteral("include"), QStringLiteral("app") } }),
        std::nullopt, std::nullopt, token);
    const Json answer = co_await reading;
    const auto fail = [] { return ASCLibraryFailure(libraryVersionFailure()); };
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        throw fail();
    const auto attributes = data->find("attributes");
    if (attributes == data->end() || !attributes->is_object())
        throw fail();
    // appVersionState decides whenever it is present. If it is there but not a string, the check
    // fails and appStoreState is not consulted.
    const auto stateEntry = attributes->contains("appVersionState") ? attributes->find("appVersionState")
                                                                    : attributes->find("appStoreState");
    if (stateEntry == attributes->end() || !stateEntry->is_string())
        throw fail();
    const QString state = QString::fromStdString(stateEntry->get<std::string>());
    if (!ascEditableVersionStates().contains(state))
        throw fail();
    const auto platformEntry = attributes->find("platform");
    if (platformEntry == attributes->end() || !platformEntry->is_string()
        || QString::fromStdString(platformEntry->get<std::string>()) != ascVersionPlatform(platform))
        throw fail();
    // The app's id comes from the relationship that include=app asks for. The pointer leads into
    // answer, so the string is copied out before this coroutine ends.
    const Json *appID = nullptr;
    if (const auto relationships = data->find("relationships");
        relationships != data->end() && relationships->is_object()) {
        if (const auto app = relationships->find("app"); app != relationships->end() && app->is_object()) {
            if (const auto appData = app->find("data"); appData != app->end() && appData->is_object()) {
                if (const auto found = appData->find("id"); found != appData->end() && found->is_string())
                    appID = &*found;
            }
        }
    }
    if (!appID)
        throw fail();
    co_return VersionInfo { QString::fromStdString(appID->get<std::string>()), state };
}

QCoro::Task<ASCLibraryCatalog> ASCLibraryClient::loadCatalog(CancellationToken token)
{
    auto reading = get(QStringLiteral("/v1/appAssetLibraryRefData"), {}, std::nullopt, token);
    std::vector<Json> resources = co_await reading;
    // get() has taken the resources out of their pages, while fromRefData() is given a whole
    // document. They are wrapped in data again, as though all had come on one page.
    const Json envelope { { "data", Json(std::move(resources)) } };
    co_return ASCLibraryCatalog::fromRefData(QByteArray::fromStdString(envelope.dump()));
}

QCoro::Task<QString> ASCLibraryClient::assetLibraryID(QString appID, CancellationToken token)
{
    auto reading = requestJSON(
        "GET", url(QStringLiteral("/v1/apps/%1/assetLibrary").arg(appID)), std::nullopt, std::nullopt, token);
    const Json answer = co_await reading;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        throw ASCAPIError::invalidResponse();
    const auto id = data->find("id");
    if (id == data->end() || !id->is_string())
        throw ASCAPIError::invalidResponse();
    co_return QString::fromStdString(id->get<std::string>());
}

QCoro::Task<QString> ASCLibraryClient::localizationLocale(QString localizationID, CancellationToken token)
{
    auto reading = requestJSON("GET",
        url(QStringLiteral("/v1/appStoreVersionLocalizations/") + localizationID,
            { { QStringLiteral("fields[appStoreVersionLocalizations]"), QStringLiteral("locale") } }),
        std::nullopt, std::nullopt, token);
    const Json answer = co_await reading;
    // On a const value, nlohmann's operator[] requires that the key exists. The contains() tests,
    // in this order, are what makes these lookups valid.
    const Json *data = answer.contains("data") ? &answer["data"] : nullptr;
    if (!data || !data->is_object() || !data->contains("attributes") || !(*data)["attributes"].is_object())
        throw ASCAPIError::invalidResponse();
    co_return ASCJson::requiredString((*data)["attributes"], "locale");
}

QCoro::Task<std::vector<ASCLibraryClient::Placement>> ASCLibraryClient::placements(
    QString localizationID, std::optional<QString> placementType, std::optional<QString> group, CancellationToken token)
{
    // The sort by position matters: orderPlacements() and confirmPlacements() compare this list
    // place by place. The image is included because the read-back of createPlacement() and
    // confirmPlacements() look for its id.
    Query query { { QStringLiteral("include"), QStringLiteral("image") },
        { QStringLiteral("sort"), QStringLiteral("placementGroupPosition") } };
    if (placementType)
        query.append({ QStringLiteral("filter[placementType]"), *placementType });
    if (group)
        query.append({ QStringLiteral("filter[placementGroup]"), *group });
    auto reading = get(QStringLiteral("/v1/appStoreVersionLocalizations/%1/placements").arg(localizationID), query,
        std::nullopt, token);
    const std::vector<Json> resources = co_await reading;
    std::vector<Placement> list;
    list.reserve(resources.size());
    for (const Json &resource : resources)
        list.push_back(Placement::fromResource(resource));
    co_return list;
}

QCoro::Task<ASCLibraryClient::Placement> ASCLibraryClient::createPlacement(
    QString imageID, QString localizationID, QString placementType, QString group, CancellationToken token)
{
    // Built once and sent unchanged on each repeat. send and readBack refer to it and to the
    // parameters, which live until creating has been awaited.
    const Json body { { "data",
        { { "type", "appAssetLibraryPlacements" },
            { "attributes",
                { { "placementType", placementType.toStdString() }, { "placementGroup", group.toStdString() } } },
            { "relationships",
                { { "image", { { "data", libraryData("appAssetLibraryImages", imageID) } } },
                    { "appStoreVersionLocalization",
                        { { "data", libraryData("appStoreVersionLocalizations", localizationID) } } } } } } } };
    const auto send = [&]() -> QCoro::Task<Placement> {
        auto sending
            = requestJSON("POST", url(QStringLiteral("/v1/appAssetLibraryPlacements")), body, std::nullopt, token);
        const Json answer = co_await sending;
        const auto data = answer.find("data");
        if (data == answer.end() || !data->is_object())
            throw ASCAPIError::invalidResponse();
        // An answer that names no image is accepted, since the relationship may be absent; one
        // that names another image, type or group is not.
        Placement placement = Placement::fromResource(*data);
        // An answer about another placement is not this one; nothing of it is used.
        if ((placement.imageID && *placement.imageID != imageID) || placement.type != placementType
            || placement.group != group)
            throw ASCLibraryFailure(
                QStringLiteral("App Store Connect answered the placement of image %1 with another placement.")
                    .arg(imageID));
        co_return placement;
    };
    // The placement may exist although its answer was lost: find it by its image.
    const auto readBack = [&](std::exception_ptr failure) -> QCoro::Task<std::optional<Placement>> {
        // This kind of failure is the client's own verdict, such as an answer about another
        // placement or a wait it refused. No answer was lost, so there is nothing to look for.
        if (failureAs<ASCLibraryFailure>(failure))
            co_return std::nullopt;
        auto listing = placements(localizationID, placementType, group, token);
        const std::vector<Placement> listed = co_await listing;
        std::vector<Placement> matches;
        for (const Placement &placement : listed) {
            if (placement.imageID == imageID)
                matches.push_back(placement);
        }
        if (matches.size() == 1)
            co_return matches.front();
        // Placed more than once: which is this one cannot be told, and sending it again adds one.
        if (!matches.empty())
            std::rethrow_exception(failure);
        co_return std::nullopt;
    };
    // A POST with an unknown outcome is not repeated by perform(), so this outer loop deals with
    // it: readBack looks for the placement on the server, and one found there stands for the lost
    // answer.
    auto creating = retryingChange<Placement>(changePolicy(), changeWait(token), send, readBack, &mayBeUndone);
    co_return co_await creating;
}

// Any failure is thrown, a 404 included. What a missing placement means is left to the callers.
QCoro::Task<> ASCLibraryClient::deletePlacement(QString id, CancellationToken token)
{
    auto sending = requestJSON(
        "DELETE", url(QStringLiteral("/v1/appAssetLibraryPlacements/") + id), std::nullopt, std::nullopt, token);
    (void)co_await sending;
}

QCoro::Task<> ASCLibraryClient::deletePlacementIfPresent(QString id, CancellationToken token)
{
    auto deleting = captured([&] { return deletePlacement(std::move(id), token); });
    std::exception_ptr removal = (co_await deleting).failure;
    // A 404 means the placement is gone, which is the state asked for. Other failures,
    // cancellation among them, go on to the caller.
    if (removal && !ascIsNotFound(removal))
        std::rethrow_exception(removal);
}

QCoro::Task<> ASCLibraryClient::orderPlacements(
    QStringList ids, QString localizationID, QString group, CancellationToken token)
{
    // Made an array from the start, so that an empty list of ids is sent as [] and not as null.
    Json ordered = Json::array();
    for (const QString &id : ids)
        ordered.push_back(libraryData("appAssetLibraryPlacements", id));
    const Json body { { "data",
        { { "type", "appAssetLibraryPlacementOrderingRequests" },
            { "attributes", { { "placementGroup", group.toStdString() } } },
            { "relationships",
                { { "orderedPlacements", { { "data", ordered } } },
                    { "appStoreVersionLocalization",
                        { { "data", libraryData("appStoreVersionLocalizations", localizationID) } } } } } } } };
    const auto send = [&]() -> QCoro::Task<bool> {
        auto sending = requestJSON(
            "POST", url(QStringLiteral("/v1/appAssetLibraryPlacementOrderingRequests")), body, std::nullopt, token);
        (void)co_await sending;
        co_return true;
    };
    // An order whose answer was lost, or failed after it took effect, shows in the group; a
    // refusal stands.
    const auto readBack = [&](std::exception_ptr failure) -> QCoro::Task<std::optional<bool>> {
        // An empty list would equal an empty group without proving that the request arrived, so it
        // is not read back.
        if (!mayBeUndone(failure) || ids.isEmpty())
            co_return std::nullopt;
        // No type is given, because the request orders the group as a whole.
        auto reading = placements(localizationID, std::nullopt, group, token);
        const std::vector<Placement> current = co_await reading;
        QStringList shown;
        for (const Placement &placement : current)
            shown.append(placement.id);
        // The group must hold exactly these ids in this order. One placement more, or two swapped,
        // and the order counts as not yet made.
        if (shown == ids)
            co_return true;
        co_return std::nullopt;
    };
    auto ordering = retryingChange<bool>(changePolicy(), changeWait(token), send, readBack, &mayBeUndone);
    (void)co_await ordering;
}

QCoro::Task<> ASCLibraryClient::removePlacement(
    QString id, QString localizationID, QString placementType, QString group, CancellationToken token)
{
    // The bool has no meaning of its own: retryingChange() works with a value, and true from send
    // or readBack says that the removal is done.
    const auto send = [&]() -> QCoro::Task<bool> {
        auto deleting = deletePlacement(id, token);
        co_await deleting;
        co_return true;
    };
    // A removal whose answer was lost, or one sent again after it took effect, finds it gone.
    const auto readBack = [&](std::exception_ptr failure) -> QCoro::Task<std::optional<bool>> {
        if (failureAs<ASCLibraryFailure>(failure))
            co_return std::nullopt;
        auto checking = placements(localizationID, placementType, group, token);
        // Within this lambda, now is the list just read and hides the clock function of the same
        // name.
        const std::vector<Placement> now = co_await checking;
        // Compared by id, so another placement of the same image in the group does not make the
        // removal look undone.
        if (std::any_of(now.begin(), now.end(), [&](const Placement &p) { return p.id == id; }))
            co_return std::nullopt;
        co_return true;
    };
    auto removing = retryingChange<bool>(changePolicy(), changeWait(token), send, readBack, &mayBeUndone);
    (void)co_await removing;
}

RetryPolicy ASCLibraryClient::changePolicy()
{
    // For the outer loop around whole changes, with waits of 1, 2 and 4 seconds between four
    // sends. It sets no time for outages, since perform() inside each send already sits those out.
    RetryPolicy policy;
    policy.attempts = librarySends;
    policy.backoff = [](int attempt) { return std::pow(2.0, attempt); };
    return policy;
}

std::function<QCoro::Task<>(double seconds)> ASCLibraryClient::changeWait(CancellationToken token)
{
    // The function outlives this call, so it holds its own copy of the token. It also holds this,
    // so the client must last as long as the change.
    return [this, token](double seconds) { return pause(seconds, std::nullopt, token); };
}

// True for failures that leave open whether a change took effect: a lost or late answer, one that
// cannot be read, or a transient server error. A refusal such as 409 gives false, since sending
// the same again would not help.
bool ASCLibraryClient::mayBeUndone(const std::exception_ptr &failure)
{
    if (ascIsCancellation(failure))
        return false;
    // The kinds for a store that was not reached are absent: such a change had no effect, and
    // perform() has already kept trying it.
    if (const auto *transport = failureAs<ASCTransportError>(failure))
        return transport->kind() == ASCTransportError::Kind::connectionLost
            || transport->kind() == ASCTransportError::Kind::timedOut;
    if (failureAs<ASCDecodingError>(failure))
        return true;
    if (const auto *refused = failureAs<ASCAPIError>(failure)) {
        if (refused->kind() == ASCAPIError::Kind::invalidResponse)
            return true;
        // A network error wraps another one, and the inner failure decides.
        if (refused->kind() == ASCAPIError::Kind::network)
            return mayBeUndone(refused->underlying());
        // 429 is taken out because perform() has already sent the throttled request again. So 503
        // gives true, while 429 and 404 give false.
        const int status = refused->status();
        return (refused->kind() == ASCAPIError::Kind::http || refused->kind() == ASCAPIError::Kind::httpStatus)
            && status != 429 && libraryTransientStatus(status);
    }
    return false;
}

QCoro::Task<std::vector<ASCLibraryClient::Placement>> ASCLibraryClient::confirmPlacements(
    QString localizationID, QString placementType, QString group, QStringList expectedImageIDs, CancellationToken token)
{
    // Reads the group again and again until it shows the expected images, in order and assigned.
    // The same failure serves each reading that falls short and the end of the attempts.
    const auto unconfirmed = [] {
        return ASCLibraryFailure(QStringLiteral("App Store Connect has not confirmed image assignment and order yet."));
    };
    RetryPolicy policy;
    // Sixty readings a second apart; the last one's second is waited out too before giving up.
    policy.attempts = 61;
    policy.backoff = [](int) { return 1.0; };
    auto confirming = retrying<std::vector<Placement>>(
        std::move(policy), [&](double seconds) { return sleep(quint64(seconds * 1e9), token); },
        [&](int, bool last) -> QCoro::Task<RetryAttempt<std::vector<Placement>>> {
            if (last)
                throw unconfirmed();
            token.throwIfCancelled();
            auto reading = placements(localizationID, placementType, group, token);
            std::vector<Placement> current = co_await reading;
            // Any failed placement ends the polling at once, even if the rest of the list does not
            // match yet, because more waiting is not expected to mend it.
            if (std::any_of(current.begin(), current.end(),
                    [](const Placement &p) { return p.state == QLatin1String("FAILED"); }))
                throw ASCLibraryFailure(
                    QStringLiteral("App Store Connect could not assign an image. Existing artwork will be restored."));
            // The sizes are compared first, which keeps the index within expectedImageIDs. Images
            // B, A against expected A, B do not match, and a placement without an image id equals
            // none of them.
            bool same = current.size() == std::size_t(expectedImageIDs.size());
            for (std::size_t i = 0; same && i < current.size(); ++i)
                same = current[i].imageID == expectedImageIDs[qsizetype(i)];
            // all_of is true for an empty list, so when no images are expected an empty group is
            // confirmed at the first reading.
            const bool assigned = std::all_of(current.begin(), current.end(),
                [](const Placement &p) { return ascAssignedPlacementStates().contains(p.state); });
            if (same && assigned)
                co_return current;
            co_return RetryRequest { .failure = std::make_exception_ptr(unconfirmed()) };
        });
    co_return co_await confirming;
}

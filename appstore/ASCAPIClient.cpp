/*
 * Puts together the addresses and bearer-token requests of the App Store Connect client, sends its
 * reads, and turns bad answers and failures into ASCAPIError values or into waits before another
 * try. A read runs from apiURL through apiRequest to a session, and a status outside 200 to 299
 * goes to checkResponse, which words it from the body and the Retry-After header. Paged reads
 * travel on readSession, single reads and the credential test on session. The retry helpers send
 * nothing themselves: they judge a failure and work out how long to wait. The free functions at
 * the end serve version handling and the clearing of upload files.
 */
#include "appstore/ASCAPIClient.h"

#include "appstore/ASCEndpoint.h"
#include "appstore/ASCJson.h"
#include "appstore/ASCLibraryClient.h"
#include "canvas/export/SchedulerSleep.h"
#include "platform/PathSegment.h"
#include "platform/Scheduler.h"
#include "platform/TaskOutcome.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The parameters are taken by value because they live in the coroutine's frame: the scheduler and
// the token stay alive for the whole wait, whatever the caller does with its own copies.
QCoro::Task<> ascSchedulerRetrySleep(std::shared_ptr<Scheduler> scheduler, quint64 nanoseconds, CancellationToken token)
{
    SchedulerSleep sleep { scheduler, Scheduler::Duration(qint64(nanoseconds)), token };
    // False means the wait ended before its time, which is told as a cancellation so that no
    // caller goes on as if it had waited.
    const bool elapsed = co_await sleep;
    if (!elapsed)
        throw CancellationError();
}

// Scheme, host and port must all agree. With a base on port 443, a link with ":443" and one with
// no port both pass; with a base on port 8443, a link with no port counts as 443 and is refused.
bool ascSameOrigin(const QUrl &url, const QUrl &base)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    if (url.host().isEmpty() != base.host().isEmpty() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0)
        return false;
    // The port of the base address counts as the one allowed (443 for the real endpoint).
    const int allowed = base.port(443);
    return url.port(443) == allowed;
}

} // namespace

ASCAPIClient ASCAPIClient::makeDefault(std::shared_ptr<Scheduler> scheduler)
{
    const auto session = ASCHttpSession::shared();
    const QUrl base = ASCEndpoint::fromEnvironment().base;
    ASCAPIClient client { session, session, defaultRetrySleep(scheduler), base };
    // The factory holds its own copies of the session, scheduler and base, so it works after this
    // client is gone. Changing the client's base later does not reach it.
    client.libraryClient = [session, scheduler, base](TokenProvider jwt) {
        return std::make_shared<ASCLibraryClient>(session, std::move(jwt), scheduler, base);
    };
    return client;
}

ASCAPIClient::RetrySleep ASCAPIClient::defaultRetrySleep(std::shared_ptr<Scheduler> scheduler)
{
    // This lambda is no coroutine, it only starts one. The scheduler is copied into that
    // coroutine's frame, so a running wait does not depend on the lambda's captures.
    return [scheduler = std::move(scheduler)](quint64 nanoseconds, CancellationToken token) {
        return ascSchedulerRetrySleep(scheduler, nanoseconds, std::move(token));
    };
}

QUrl ASCAPIClient::apiURL(const QString &path, const QList<std::pair<QString, QString>> &query) const
{
    // Ids inside the path come from servers and agents: none may add or climb a segment.
    if (!isPlainPath(path))
        throw ASCAPIError::invalidResponse();
    QUrl url = base;
    // A path in the base address is kept as a prefix, and its closing slash is dropped because the
    // API path brings its own: "/x/" and "/v1/apps" give "/x/v1/apps".
    QString joined = url.path();
    if (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    url.setPath(joined + path);
    if (!query.isEmpty()) {
        QUrlQuery items;
        // Keys and values are encoded before QUrlQuery sees them, so that "&" (%26), "=" (%3D) or
        // "+" (%2B) inside a value cannot be read as a separator or a space.
        for (const auto &[key, value] : query)
            items.addQueryItem(
                QString::fromUtf8(QUrl::toPercentEncoding(key)), QString::fromUtf8(QUrl::toPercentEncoding(value)));
        url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    if (!url.isValid() || url.host().isEmpty())
        throw ASCAPIError::invalidResponse();
    return url;
}

ASCHttpRequest ASCAPIClient::apiRequest(
    const QByteArray &method, const QUrl &url, const QString &jwt, std::optional<QByteArray> body)
{
    ASCHttpRequest request;
    request.method = method;
    request.url = url;
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", "Bearer " + jwt.toUtf8());
    if (body)
        request.setHeader("Content-Type", "application/json");
    request.body = std::move(body);
    return request;
}

// Reads page after page until one has no next link. A failure on a later page throws away what the
// earlier ones gave, so a caller gets the full list or an exception.
QCoro::Task<std::vector<nlohmann::json>> ASCAPIClient::fetchAllPageElements(
    QUrl firstPage, QString jwt, CancellationToken token) const
{
    std::optional<QUrl> next = std::move(firstPage);
    QSet<QString> requested;
    std::vector<nlohmann::json> elements;
    while (next) {
        token.throwIfCancelled();
        // Checked before the request is built, for the first page too: the next link comes out of
        // an answer, and the bearer token must not go to another host.
        if (!ascSameOrigin(*next, base))
            throw ASCAPIError::invalidResponse();
        const QString key = next->toString(QUrl::FullyEncoded);
        // Pages that link in a circle would otherwise be read for ever. A to B and back to A stops
        // here, before A is sent a second time.
        if (requested.contains(key))
            throw ASCAPIError::invalidResponse();
        requested.insert(key);
        ASCHttpRequest request = apiRequest("GET", *next, jwt);
        request.ignoreLocalCache = true;
        auto sending = readSession->send(std::move(request), token);
        const ASCHttpResponse response = co_await sending;
        // The token may have been cancelled while the answer was on its way; such an answer is
        // dropped.
        token.throwIfCancelled();
        if (response.status < 200 || response.status > 299)
            throw checkResponse(response, response.body, *next);
        ASCJson::Json page = ASCJson::parse(response);
        (void)ASCJson::requiredArray(page, "data");
        // The elements are moved out, so page["data"] holds only nulls from here on. Only the
        // links of the page are read afterwards.
        for (auto &element : page["data"])
            elements.push_back(std::move(element));
        // Cleared first, so that a page with no links object or no next text ends the loop.
        next.reset();
        if (const ASCJson::Json *links = ASCJson::optionalObject(page, "links")) {
            if (const auto text = ASCJson::optionalString(*links, "next")) {
                const QUrl url(*text, QUrl::StrictMode);
                if (!url.isValid() || url.isRelative())
                    throw ASCDecodingError("data corrupted: next is not a URL");
                next = url;
            }
        }
    }
    co_return elements;
}

QCoro::Task<ASCHttpResponse> ASCAPIClient::get(QUrl url, QString jwt, CancellationToken token) const
{
    auto sending = session->send(apiRequest("GET", url, jwt), std::move(token));
    co_return co_await sending;
}

// Only builds the error; the caller throws it, and must have found the status bad beforehand, as a
// 2xx status is not recognised here. For 401 and 403 the body is not used.
ASCAPIError ASCAPIClient::checkResponse(
    const ASCHttpResponse &response, const QByteArray &data, const std::optional<QUrl> &requestURL)
{
    const QString path = requestURL ? requestURL->path() : QString();
    if (response.status == 401 || response.status == 403)
        return ASCAPIError::http(response.status,
            QStringLiteral("Unauthorized (%1). Check Issuer ID, Key ID, and Private Key permissions (role, resource "
                           "access).")
                .arg(path));
    std::optional<QString> message = errorMessage(data);
    // A refusal to go on for now says for how long, as App Store Connect asked.
    if (response.status == 429) {
        // The number goes into the text as the server sent it, without the bounds that the retry
        // policy sets. Zero or a negative number adds nothing.
        if (const auto after = retryAfterSeconds(&response); after && *after > 0) {
            const QString wait = ASCLibraryClient::waitText(*after);
            message = message ? *message + QLatin1Char(' ') + wait : wait;
        }
    }
    return ASCAPIError::http(response.status, std::move(message));
}

// Joins the error entries of an answer into one line of sentences, or answers nothing when the
// body is empty, holds no errors or has another shape.
std::optional<QString> ASCAPIClient::errorMessage(const QByteArray &body)
{
    if (body.isEmpty())
        return std::nullopt;
    QStringList parts;
    try {
        const ASCJson::Json payload = ASCJson::parse(body);
        (void)ASCJson::object(payload, "error document");
        const ASCJson::Json *errors = ASCJson::optionalArray(payload, "errors");
        if (!errors || errors->empty())
            return std::nullopt;
        struct Entry {
            std::optional<QString> code, title, detail;
        };
        std::vector<Entry> entries;
        // Every entry is read before any text is made, so one that cannot be decoded leaves no
        // message rather than half of one.
        for (const auto &error : *errors) {
            (void)ASCJson::object(error, "error");
            (void)ASCJson::optionalString(error, "status");
            entries.push_back({ ASCJson::optionalString(error, "code"), ASCJson::optionalString(error, "title"),
                ASCJson::optionalString(error, "detail") });
        }
        // The first entry is told in full: code "A", title "B." and detail "C" give "A. B. C."
        for (const auto &text : { entries.front().code, entries.front().title, entries.front().detail }) {
            if (const auto part = sentence(text))
                parts.append(*part);
        }
        // Later entries add one sentence each, the detail or, where that is missing or blank, the
        // title. Their codes are left out.
        for (std::size_t i = 1; i < entries.size(); ++i) {
            if (const auto detail = sentence(entries[i].detail))
                parts.append(*detail);
            else if (const auto title = sentence(entries[i].title))
                parts.append(*title);
        }
    } catch (const ASCDecodingError &) {
        return std::nullopt;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

// Trims the text and closes it with a full stop where it has no end mark, so that parts can be
// joined with spaces: " Not found " becomes "Not found.", while "Really?" stays.
std::optional<QString> ASCAPIClient::sentence(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('!')) || trimmed.endsWith(QLatin1Char('?')))
        return trimmed;
    return trimmed + QLatin1Char('.');
}

QCoro::Task<> ASCAPIClient::testCredentials(QString jwt, CancellationToken token) const
{
    // The lambda refers to jwt and token in the outer coroutine's frame, so it has to be awaited
    // before this method ends, as it is just below.
    auto testing = captured([&]() -> QCoro::Task<> {
        const QUrl url = apiURL(QStringLiteral("/v1/apps"), { { QStringLiteral("limit"), QStringLiteral("1") } });
        auto sending = session->send(apiRequest("GET", url, jwt), token);
        const ASCHttpResponse response = co_await sending;
        if (response.status >= 200 && response.status <= 299)
            co_return;
        throw checkResponse(response, response.body, url);
    });
    const TaskOutcome<void> tested = co_await testing;
    // A failure that is not App Store Connect's own answer is told as the network's.
    if (!tested && !failureAs<ASCAPIError>(tested.failure))
        throw ASCAPIError::network(ascErrorDescription(tested.failure), tested.failure);
    tested.take();
}

// The pointer must not be null, since it is rethrown to find its type. Exceptions other than
// ASCTransportError count as not transient.
bool ASCAPIClient::isTransientNetworkError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCTransportError &e) {
        using Kind = ASCTransportError::Kind;
        switch (e.kind()) {
        case Kind::timedOut:
        case Kind::cannotFindHost:
        case Kind::cannotConnect:
        case Kind::connectionLost:
        case Kind::notConnected:
            return true;
        case Kind::cancelled:
        case Kind::secureConnectionFailed:
        case Kind::other:
            return false;
        }
    } catch (...) {
    }
    return false;
}

// Reads only the form that gives a number of seconds. A Retry-After holding a date does not parse
// and counts as absent, so the caller falls back on its own wait. Negative numbers are passed on.
std::optional<double> ASCAPIClient::retryAfterSeconds(const ASCHttpResponse *response)
{
    if (!response)
        return std::nullopt;
    const auto header = response->header("Retry-After");
    if (!header)
        return std::nullopt;
    const QByteArray text = header->trimmed();
    bool ok = false;
    // QByteArray::toDouble reads the C locale's decimal form.
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

quint64 ASCAPIClient::retryDelayNanoseconds(int attempt, std::optional<double> retryAfter)
{
    const RetryPolicy policy = retryPolicy(attempt + 1);
    // A wait the server asked for wins over the computed one. Retry-After 30 is held to 8 s and
    // gives 8,000,000,000.
    const double seconds = retryAfter ? policy.heldAsked(*retryAfter) : policy.backoff(attempt);
    return quint64(seconds * 1e9);
}

RetryPolicy ASCAPIClient::retryPolicy(int attempts)
{
    RetryPolicy policy;
    policy.attempts = attempts;
    policy.backoff = [](int attempt) {
        // Grows from 0.8 s by 1.8 a try: 0.8, 1.44, 2.59, 4.67, then 8 in place of 8.4. The jitter
        // comes after the cap, so attempt 0 waits 0.56 to 1.04 s and attempt 4 waits 5.6 to 10.4
        // s.
        const double b = std::min(0.8 * std::pow(1.8, attempt), 8.0);
        return 0.7 * b + QRandomGenerator::global()->generateDouble() * 0.6 * b;
    };
    // These bounds are for waits the server asks for; the backoff above has its own cap.
    policy.shortestAsked = 0.2;
    policy.longestAsked = 8.0;
    return policy;
}

RetryPolicy ASCAPIClient::textPolicy() const
{
    RetryPolicy policy = retryPolicy(textAttempts);
    policy.toldAskedWait = onAskedWait;
    return policy;
}

std::function<QCoro::Task<>(double seconds)> ASCAPIClient::retryWait(CancellationToken token) const
{
    // Sleep and token are copied, so the function may outlive the client. The seconds must not be
    // negative, as they are cast to an unsigned count.
    return [sleep = retrySleep, token](double seconds) { return sleep(quint64(seconds * 1e9), token); };
}

bool ASCAPIClient::isRetryableStatus(int status)
{
    return status == 429 || (status >= 500 && status <= 599);
}

// A null result means "try again", so callers must test for it before rethrowing. A 503 gives
// null, a 404 comes back unchanged.
std::exception_ptr ASCAPIClient::finalSendFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ASCAPIError &error) {
        if ((error.kind() == ASCAPIError::Kind::http || error.kind() == ASCAPIError::Kind::httpStatus)
            && isRetryableStatus(error.status()))
            return nullptr;
        return failure;
    } catch (...) {
    }
    // Reached only by exceptions that are not an ASCAPIError; those have returned above.
    if (isTransientNetworkError(failure))
        return nullptr;
    return networkFailure(failure);
}

std::exception_ptr ASCAPIClient::networkFailure(std::exception_ptr failure)
{
    // The original exception travels inside the new one, next to its description.
    return std::make_exception_ptr(ASCAPIError::network(ascErrorDescription(failure), failure));
}

QString ascVersionPlatform(const QString &platform)
{
    // Upper-cased before comparing, so "ipados" and "iPadOS" both give "IOS", and "macos" gives
    // "MACOS".
    const QString upper = platform.toUpper();
    if (upper == QLatin1String("IPADOS") || upper == QLatin1String("WATCH_OS"))
        return QStringLiteral("IOS");
    return upper;
}

const QSet<QString> &ascEditableVersionStates()
{
    // Built once on the first call; the returned reference stays valid afterwards.
    static const QSet<QString> states { QStringLiteral("PREPARE_FOR_SUBMISSION"), QStringLiteral("DEVELOPER_REJECTED"),
        QStringLiteral("METADATA_REJECTED"), QStringLiteral("REJECTED"),
        QStringLiteral("DEVELOPER_REMOVED_FROM_SALE") };
    return states;
}

void removeTemporaryUploadFile(const QString &path)
{
    struct stat status {
    };
    // lstat describes a link itself and not its target, so a link to a folder is taken for a
    // non-folder and only the link goes. A path that does not exist ends here.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    if (S_ISDIR(status.st_mode)) {
        // Entries that are links are unlinked, never entered.
        QDir folder(path);
        // The contents go first because rmdir removes only an empty folder. Hidden and System
        // bring in dot files and broken links, which would otherwise keep it from being empty;
        // without NoDotAndDotDot the recursion would climb into the parent folder.
        for (const QFileInfo &entry :
            folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            removeTemporaryUploadFile(entry.filePath());
        }
        ::rmdir(QFile::encodeName(path).constData());
    } else {
        ::unlink(QFile::encodeName(path).constData());
    }
}

/*
 * Talks to App Store Connect for Watch screenshots: reads a version's localizations, their Watch
 * sets and the shots in them, and creates localizations and sets. Requests made here pass through
 * send, which checks the URL, signs each attempt and repeats transient failures except for POST.
 * Lists go through readAllPages, single resources through sendForResource. A POST whose outcome is
 * in doubt is settled by reading the inventory or the sets again until the created item shows up
 * or the deadline passes, with waitToReadAgain pacing those reads.
 */
#include "appstore/ASCJson.h"
#include "appstore/ASCWatchScreenshotReplacement.h"
#include "platform/PathSegment.h"
#include "platform/Retrying.h"
#include "platform/TaskOutcome.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>

namespace {

using Watch = ASCWatchScreenshotReplacement;
using Json = nlohmann::json;

// Looks the text up under the class name as translation context; Qt hands back the English text
// when it has no translation.
QString watchReadsText(const char *english)
{
    return QCoreApplication::translate("ASCWatchScreenshotReplacement", english);
}

QString watchNotConfirmedText()
{
    return watchReadsText("App Store Connect did not confirm the screenshot changes in time. Review the result and "
                          "retry.");
}

QString watchUnsupportedSizeText()
{
    return watchReadsText("This version has an unsupported Apple Watch screenshot size. Review its Watch screenshots "
                          "in App Store Connect.");
}

// Returns true only for an error that carries an HTTP status, and fills the outputs only then. The
// error must not be null, since rethrowing a null exception_ptr is undefined; message may be null
// when the caller needs just the status.
bool watchHTTPError(const std::exception_ptr &error, int *status, std::optional<QString> *message)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        if (e.kind() != ASCAPIError::Kind::http && e.kind() != ASCAPIError::Kind::httpStatus)
            return false;
        *status = e.status();
        if (message)
            *message = e.message();
        return true;
    } catch (...) {
    }
    return false;
}

// The token only ever travels to the configured host and port over https.
bool watchAllowedURL(const QUrl &url, const QUrl &base)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return false;
    if (url.host() != base.host())
        return false;
    return url.port(443) == base.port(443);
}

// One second in nanoseconds, the unit sleep is given here: a backoff of 4 seconds becomes
// 4,000,000,000.
constexpr quint64 watchSecond = 1'000'000'000ULL;

} // namespace

// Decides both whether send may repeat a request and whether a failed POST is worth confirming by
// reading, so widening it changes both. The error must not be null.
bool ASCWatchScreenshotReplacement::isTransient(const std::exception_ptr &error)
{
    int status = 0;
    // An HTTP error is judged by status alone: 409, 429 and 500 to 599 count as passing, so 503 is
    // transient while 404 is final.
    if (watchHTTPError(error, &status, nullptr))
        return status == 409 || status == 429 || (status >= 500 && status <= 599);
    try {
        std::rethrow_exception(error);
    } catch (const ASCTransportError &e) {
        using Kind = ASCTransportError::Kind;
        return e.kind() == Kind::timedOut || e.kind() == Kind::connectionLost || e.kind() == Kind::notConnected
            || e.kind() == Kind::cannotConnect;
    } catch (...) {
    }
    return false;
}

// One pause between two confirming reads. Returning normally means that another read may start;
// each other outcome is an exception that ends the caller's loop.
QCoro::Task<> ASCWatchScreenshotReplacement::waitToReadAgain(
    std::exception_ptr readFailure, QDateTime deadline, CancellationToken token) const
{
    // A null failure means the read worked but did not show the item yet, which is a reason to
    // wait. A failure that would not pass by itself is thrown at once instead of using up the time
    // left.
    if (readFailure && !isTransient(readFailure))
        std::rethrow_exception(readFailure);
    if (now() >= deadline)
        throw Failure(watchNotConfirmedText());
    auto waiting = sleep(watchSecond, token);
    co_await waiting;
    // Checked again because the sleep itself can cross the deadline; without this, one more read
    // would start after time ran out.
    if (now() >= deadline)
        throw Failure(watchNotConfirmedText());
}

// Sends one request and returns the "data" member of the answer. An answer that is not a JSON
// object or lacks "data" throws, even though the server may already have carried out the request.
QCoro::Task<nlohmann::json> ASCWatchScreenshotReplacement::sendForResource(
    QString method, QString path, std::optional<Json> body, CancellationToken token) const
{
    auto sending = send(method, path, std::move(body), token);
    const QByteArray answer = co_await sending;
    const Json document = ASCJson::parse(answer);
    (void)ASCJson::object(document, "resource");
    co_return ASCJson::required(document, "data");
}

// Accepts a path below base or an absolute URL, as the next links of paged lists are. Returns the
// body of a 2xx answer and throws for everything else.
QCoro::Task<QByteArray> ASCWatchScreenshotReplacement::send(
    QString method, QString path, std::optional<Json> body, CancellationToken token) const
{
    const QUrl relative(path, QUrl::StrictMode);
    if (!relative.isValid() || !isPlainPath(relative.path()))
        throw ASCAPIError::invalidResponse();
    // Resolving leaves an absolute URL as it is, so the host in a next link comes from the
    // server's answer; the check below must therefore run before a bearer is attached.
    const QUrl url = base.resolved(relative);
    if (!watchAllowedURL(url, base))
        throw ASCAPIError::invalidResponse();
    token.throwIfCancelled();
    std::optional<QByteArray> bytes;
    if (body)
        bytes = ASCJson::encode(*body);
    // Up to four attempts, with a pause that doubles with the attempt number: 0 gives 1 second, 1
    // gives 2, 2 gives 4. The lambdas capture by reference, which holds because the task is
    // awaited before this frame ends.
    RetryPolicy policy;
    policy.attempts = 4;
    policy.backoff = [](int attempt) { return double(1ULL << attempt); };
    auto sending = retrying<QByteArray>(
        std::move(policy), [&](double seconds) { return sleep(quint64(seconds * double(watchSecond)), token); },
        [&](int attempt, bool) -> QCoro::Task<RetryAttempt<QByteArray>> {
            if (attempt > 0)
                token.throwIfCancelled();
            // Asked for on every attempt, so a request repeated after a long pause does not depend
            // on the bearer of the first one.
            const QString bearer = jwt();
            ASCHttpRequest request = ASCAPIClient::apiRequest(method.toUtf8(), url, bearer, bytes);
            // The confirming loops read the same URLs repeatedly and must see the server's present
            // state, not a stored answer.
            request.ignoreLocalCache = true;
            request.timeoutMilliseconds = 30'000;
            auto exchange = captured(api.session->send(std::move(request), token));
            const TaskOutcome<ASCHttpResponse> sent = co_await exchange;
            std::exception_ptr failure = sent.failure;
            if (sent) {
                const ASCHttpResponse &response = *sent.value;
                if (response.status >= 200 && response.status <= 299) {
                    // An answer that arrives after cancellation is dropped, so the caller does not
                    // go on to its next step.
                    token.throwIfCancelled();
                    co_return response.body;
                }
                // Turns a status outside 2xx into an exception, so that transport failures and
                // HTTP failures take the same path through isTransient.
                failure = std::make_exception_ptr(ASCAPIClient::checkResponse(response, response.body, url));
            }
            // A POST is never repeated here: the server may have created the item although its
            // answer was lost, and a second POST could create a duplicate. The callers settle that
            // case by reading.
            if (method == QLatin1String("POST") || !isTransient(failure))
                std::rethrow_exception(failure);
            co_return RetryRequest { .failure = failure };
        });
    co_return co_await sending;
}

// Follows the next links and hands over the elements page by page, in the server's order. When a
// later page fails, onElement has already received the earlier ones, so callers collect into a
// local list that is discarded with the exception.
QCoro::Task<> ASCWatchScreenshotReplacement::readAllPages(
    QString path, ElementHandler onElement, CancellationToken token) const
{
    QSet<QString> visited { path };
    QString current = path;
    for (;;) {
        auto reading = send(QStringLiteral("GET"), current, std::nullopt, token);
        const QByteArray answer = co_await reading;
        const Json page = ASCJson::parse(answer);
        (void)ASCJson::object(page, "page");
        std::vector<Json> elements;
        for (const Json &element : ASCJson::requiredArray(page, "data"))
            elements.push_back(element);
        std::optional<QUrl> next;
        if (const Json *links = ASCJson::optionalObject(page, "links")) {
            if (const auto text = ASCJson::optionalString(*links, "next")) {
                const QUrl url(*text, QUrl::StrictMode);
                // A missing next link ends the list normally, but one that is present and unusable
                // must fail; treating it as the end would pass a shortened list off as complete.
                if (!url.isValid() || url.isRelative())
                    throw ASCDecodingError("data corrupted: next is not a URL");
                next = url;
            }
        }
        // The page decodes as a whole before anything of it is used.
        for (const Json &element : elements)
            onElement(element);
        if (!next)
            co_return;
        const QString absolute = next->toString(QUrl::FullyEncoded);
        // A link to a page already requested would keep the loop running forever, so it counts as
        // a bad answer.
        if (visited.contains(absolute))
            throw ASCAPIError::invalidResponse();
        visited.insert(absolute);
        current = absolute;
    }
}

QCoro::Task<std::vector<Watch::Shot>> ASCWatchScreenshotReplacement::readShots(
    QString setID, CancellationToken token) const
{
    std::vector<Shot> shots;
    auto reading = readAllPages(
        QStringLiteral("/v1/appScreenshotSets/") + setID + QStringLiteral("/appScreenshots?limit=200"),
        [&shots](const Json &element) { shots.push_back(Shot::fromJson(element)); }, token);
    co_await reading;
    co_return shots;
}

// Returns the version only if its platform is IOS and its state is one of the editable ones;
// otherwise it throws a Failure with a text for the user.
QCoro::Task<Watch::Version> ASCWatchScreenshotReplacement::readEditableVersion(
    QString versionID, CancellationToken token) const
{
    auto reading = sendForResource(QStringLiteral("GET"),
        QStringLiteral("/v1/appStoreVersions/") + versionID + QStringLiteral("?include=app"), std::nullopt, token);
    const Json data = co_await reading;
    const Version version = Version::fromJson(data);
    // appVersionState wins when both are present, and appStoreState is only the fallback. With
    // neither, the version is refused below.
    const std::optional<QString> state = version.appVersionState ? version.appVersionState : version.appStoreState;
    if (version.platform != QLatin1String("IOS") || !state || !ascEditableVersionStates().contains(state->toUpper()))
        throw Failure(watchReadsText("Choose an editable iOS version for Apple Watch screenshots."));
    co_return version;
}

// Returns the localization's Watch sets with their shots, sorted by set id. One set or image of an
// unknown Watch size fails the whole read, so callers never work from a partial picture.
QCoro::Task<std::vector<Watch::ScreenshotSet>> ASCWatchScreenshotReplacement::readWatchSets(
    QString localizationID, CancellationToken token) const
{
    std::vector<SetResource> resources;
    auto listing = readAllPages(
        QStringLiteral("/v1/appStoreVersionLocalizations/") + localizationID
            + QStringLiteral("/appScreenshotSets?limit=200"),
        [&resources](const Json &element) { resources.push_back(SetResource::fromJson(element)); }, token);
    co_await listing;
    std::vector<ScreenshotSet> sets;
    for (const SetResource &resource : resources) {
        if (!resource.screenshotDisplayType.startsWith(QLatin1String("APP_WATCH_")))
            continue;
        if (!sizeFromRawValue(resource.screenshotDisplayType))
            throw Failure(watchUnsupportedSizeText());
        auto reading = readShots(resource.id, token);
        std::vector<Shot> shots = co_await reading;
        for (const Shot &shot : shots) {
            // A shot without an imageAsset has no dimensions to check yet and passes here;
            // checkOtherLocalesSize deals with such shots.
            if (shot.attributes.imageAsset
                && !sizeFor(int(shot.attributes.imageAsset->width), int(shot.attributes.imageAsset->height)))
                throw Failure(watchUnsupportedSizeText());
        }
        sets.push_back({ resource.id, resource.screenshotDisplayType, std::move(shots) });
    }
    // The order follows the ids and not the server's listing, so two reads of the same state give
    // the same sequence.
    std::stable_sort(
        sets.begin(), sets.end(), [](const ScreenshotSet &a, const ScreenshotSet &b) { return a.id < b.id; });
    co_return sets;
}

// Reads the localizations first and then the sets of each, one after another. The result covers
// every localization, including those without a Watch set, and is sorted by id.
QCoro::Task<std::vector<Watch::Localization>> ASCWatchScreenshotReplacement::readInventory(
    QString versionID, CancellationToken token) const
{
    std::vector<LocaleResource> resources;
    auto listing = readAllPages(
        QStringLiteral("/v1/appStoreVersions/") + versionID + QStringLiteral("/appStoreVersionLocalizations?limit=200"),
        [&resources](const Json &element) { resources.push_back(LocaleResource::fromJson(element)); }, token);
    co_await listing;
    std::vector<Localization> inventory;
    for (const LocaleResource &resource : resources) {
        auto reading = readWatchSets(resource.id, token);
        std::vector<ScreenshotSet> sets = co_await reading;
        inventory.push_back({ resource.id, resource.locale, std::move(sets) });
    }
    std::stable_sort(
        inventory.begin(), inventory.end(), [](const Localization &a, const Localization &b) { return a.id < b.id; });
    co_return inventory;
}

// Throws unless the Watch screenshots in the languages that are not being replaced already use the
// given size. Languages in replacing are skipped because their present shots do not matter, and
// sets without shots cannot conflict.
void ASCWatchScreenshotReplacement::checkOtherLocalesSize(
    const std::vector<Localization> &inventory, const std::set<QString> &replacing, Size size)
{
    QStringList mismatched;
    for (const Localization &localization : inventory) {
        if (replacing.count(localization.locale))
            continue;
        for (const ScreenshotSet &set : localization.sets) {
            if (set.shots.empty())
                continue;
            for (const Shot &shot : set.shots) {
                // Without dimensions and before delivery is COMPLETE the size is unknown, so the
                // check stops rather than guess. A COMPLETE shot without dimensions is judged by
                // its set's display type alone.
                if (!shot.attributes.imageAsset && shot.deliveryState() != QLatin1String("COMPLETE"))
                    throw Failure(watchReadsText("Cannot confirm the Apple Watch screenshot size in %1. Review those "
                                                 "screenshots in App Store Connect and retry.")
                                      .arg(localization.locale));
            }
            // Both must agree: the set's display type and the pixel size of each shot that reports
            // one. A set of the right type holding a single image of other dimensions is a
            // mismatch.
            bool matches = set.displayType == rawValue(size);
            for (const Shot &shot : set.shots) {
                if (shot.attributes.imageAsset
                    && (shot.attributes.imageAsset->width != pixelWidth(size)
                        || shot.attributes.imageAsset->height != pixelHeight(size)))
                    matches = false;
            }
            if (!matches) {
                mismatched.append(localization.locale);
                // One differing set is enough; leaving the loop here lists the language once, even
                // if two of its sets differ.
                break;
            }
        }
    }
    if (mismatched.isEmpty())
        return;
    mismatched.sort();
    throw Failure(watchReadsText("Apple Watch screenshots in %1 use another size. Include those languages with "
                                 "matching new artboards, or use their existing size.")
                      .arg(mismatched.join(QStringLiteral(", "))));
}

// Creates the version's localization and returns its id. If the server refuses because the app
// information lacks the language, it adds the language there and posts once more; a second refusal
// is thrown.
QCoro::Task<QString> ASCWatchScreenshotReplacement::addLocalization(
    QString versionID, QString locale, CancellationToken token) const
{
    const Json body { { "data",
        { { "type", "appStoreVersionLocalizations" }, { "attributes", { { "locale", ASCJson::text(locale) } } },
            { "relationships",
                { { "appStoreVersion",
                    { { "data", { { "type", "appStoreVersions" }, { "id", ASCJson::text(versionID) } } } } } } } } } };
    auto posting = captured([&] { return postLocalization(body, versionID, locale, token); });
    auto posted = co_await posting;
    if (posted)
        co_return posted.take();
    const std::exception_ptr failure = posted.failure;
    int status = 0;
    std::optional<QString> message;
    // Only a 400 or 422 whose message contains this phrase leads to the detour; any other failure
    // goes to the caller unchanged. The comparison is in lower case, so the server's capitals do
    // not matter.
    if (!watchHTTPError(failure, &status, &message) || (status != 400 && status != 422) || !message
        || !message->toLower().contains(QLatin1String("not listed for localization")))
        std::rethrow_exception(failure);
    const QString bearer = jwt();
    auto findingApp = api.appIDForVersion(versionID, bearer, token);
    const QString appID = co_await findingApp;
    auto findingInfo = api.appInfoID(appID, bearer, token);
    const QString infoID = co_await findingInfo;
    auto listing = api.appInfoLocales(infoID, bearer, token);
    const QStringList locales = co_await listing;
    const bool listed = std::any_of(
        locales.begin(), locales.end(), [&](const QString &l) { return l.toLower() == locale.toLower(); });
    // The refusal can occur although the language is listed, compared without regard to case, so
    // "en-us" matches "en-US". Creating it is then skipped and only the post is repeated.
    if (!listed) {
        auto creating = api.createAppInfoLocalization(infoID, locale, bearer, token);
        co_await creating;
    }
    auto again = postLocalization(body, versionID, locale, token);
    co_return co_await again;
}

// Posts once and returns the new localization's id. After a transient failure it looks for the
// locale in the inventory until it appears or the deadline passes.
QCoro::Task<QString> ASCWatchScreenshotReplacement::postLocalization(
    Json body, QString versionID, QString locale, CancellationToken token) const
{
    auto posting = captured([&] {
        return sendForResource(QStringLiteral("POST"), QStringLiteral("/v1/appStoreVersionLocalizations"), body, token);
    });
    auto posted = co_await posting;
    // An answer that does not decode is no lost answer: it is thrown as it is.
    if (posted)
        co_return ASCJson::requiredString(ASCJson::object(*posted.value, "data"), "id");
    if (!isTransient(posted.failure))
        std::rethrow_exception(posted.failure);
    // Sent once: a lost answer is confirmed by reading.
    const QDateTime deadline = now().addMSecs(qint64(verificationTimeout * 1000));
    // The first read happens without a pause, as the item may already exist. A failed read leaves
    // the list empty, so the search finds nothing and waitToReadAgain decides whether to go on.
    for (;;) {
        token.throwIfCancelled();
        auto reading = captured([&] { return readInventory(versionID, token); });
        std::vector<Localization> inventory;
        const std::exception_ptr lookUpFailure = (co_await reading).into(inventory);
        for (const Localization &localization : inventory) {
            if (localization.locale == locale)
                co_return localization.id;
        }
        auto waiting = waitToReadAgain(lookUpFailure, deadline, token);
        co_await waiting;
    }
}

// Creates an empty screenshot set for one Watch size and returns its id. The confirmation after a
// transient failure relies on the localization having had no Watch set before the call.
QCoro::Task<QString> ASCWatchScreenshotReplacement::createScreenshotSet(
    QString localizationID, Size size, CancellationToken token) const
{
    const Json body { { "data",
        { { "type", "appScreenshotSets" },
            { "attributes", { { "screenshotDisplayType", ASCJson::text(rawValue(size)) } } },
            { "relationships",
                { { "appStoreVersionLocalization",
                    { { "data",
                        { { "type", "appStoreVersionLocalizations" },
                            { "id", ASCJson::text(localizationID) } } } } } } } } } };
    auto posting = captured(
        [&] { return sendForResource(QStringLiteral("POST"), QStringLiteral("/v1/appScreenshotSets"), body, token); });
    auto posted = co_await posting;
    if (posted)
        co_return ASCJson::requiredString(ASCJson::object(*posted.value, "data"), "id");
    const std::exception_ptr failure = posted.failure;
    // Only the send's failure is confirmed by reading; an answer that does not decode is thrown.
    if (failureAs<ASCDecodingError>(failure) || !isTransient(failure))
        std::rethrow_exception(failure);
    // verificationTimeout is in seconds and addMSecs takes milliseconds, so 30 would become
    // 30,000.
    const QDateTime deadline = now().addMSecs(qint64(verificationTimeout * 1000));
    for (;;) {
        token.throwIfCancelled();
        // The empty set of this size once it is there; awaited at once, so what it names outlives it.
        auto lookingUp = captured([&]() -> QCoro::Task<std::optional<QString>> {
            auto reading = readWatchSets(localizationID, token);
            const std::vector<ScreenshotSet> sets = co_await reading;
            // Exactly one set, of this size and without shots, is taken as the one just requested.
            // No set at all means it is not visible yet and gives nullopt; anything else, such as
            // two sets or one with shots, is an error and not a match.
            if (sets.size() == 1 && sets.front().displayType == rawValue(size) && sets.front().shots.empty())
                co_return sets.front().id;
            if (!sets.empty())
                throw ASCAPIError::invalidResponse();
            co_return std::nullopt;
        });
        std::optional<QString> found;
        const std::exception_ptr lookUpFailure = (co_await lookingUp).into(found);
        if (found)
            co_return *found;
        auto waiting = waitToReadAgain(lookUpFailure, deadline, token);
        co_await waiting;
    }
}

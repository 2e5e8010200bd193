/*
 * Reads and writes the localized texts of App Store versions, and the locales of an app's info
 * records. Version texts are sent through a retry loop in which textRetry decides after each
 * attempt whether to go on, and captured turns exceptions into outcomes it can inspect. Creating
 * and updating also allow for a lost answer: ensureVersionLocalization looks for the locale before
 * it creates it, and updateVersionLocalization reads the texts back before it reports certain
 * failures. The app info methods at the end send their requests without that loop.
 */
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCJson.h"
#include "model/core/LanguageRegistry.h"
#include "platform/TaskOutcome.h"

namespace {

struct AscLocalizationEntry {
    QString id;
    QString locale;
};

// One element without an id or locale fails the whole answer, so a damaged list is not mistaken
// for one that lacks the wanted locale.
std::vector<AscLocalizationEntry> ascDecodeLocalizations(const ASCHttpResponse &response)
{
    const auto document = ASCJson::parse(response);
    std::vector<AscLocalizationEntry> entries;
    for (const auto &element : ASCJson::requiredArray(document, "data")) {
        (void)ASCJson::object(element, "localization");
        entries.push_back({ ASCJson::requiredString(element, "id"),
            ASCJson::requiredString(ASCJson::requiredObject(element, "attributes"), "locale") });
    }
    return entries;
}

// Case is ignored, so "en-us" finds an entry stored as "en-US". The first match wins, and nullopt
// means that the locale is not in the list.
std::optional<QString> ascFindLocalization(const std::vector<AscLocalizationEntry> &entries, const QString &locale)
{
    const QString wanted = locale.toLower();
    for (const auto &entry : entries) {
        if (entry.locale.toLower() == wanted)
            return entry.id;
    }
    return std::nullopt;
}

// Normalizes the code before looking up its App Store locale. Running both sides of a comparison
// through this lets different spellings of one language meet; nullopt means there is no App Store
// locale for the code.
std::optional<QString> ascMappedLocale(const QString &code)
{
    return LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(code));
}

} // namespace

// Returns a request for another try, or nullopt when the outcome is to be used as it stands, which
// covers success, a permanent failure and the last try alike. Callers must therefore still check
// the outcome after nullopt.
std::optional<RetryRequest> ASCAPIClient::textRetry(const TaskOutcome<ASCHttpResponse> &sent, bool last)
{
    if (last)
        return std::nullopt;
    if (!sent) {
        if (!isTransientNetworkError(sent.failure))
            return std::nullopt;
        return RetryRequest { .failure = sent.failure };
    }
    if (!isRetryableStatus(sent.value->status))
        return std::nullopt;
    // An answer with a retryable status may name its own waiting time, which is passed on; a
    // failure without an answer has none to give.
    return RetryRequest { .asked = retryAfterSeconds(&*sent.value) };
}

// Returns the last response whatever its status, so callers check for 200 to 299 themselves. The
// lambda refers to this coroutine's request and token, which stay alive because the loop is
// awaited before the method ends.
QCoro::Task<ASCHttpResponse> ASCAPIClient::sendText(ASCHttpRequest request, CancellationToken token) const
{
    auto sending = retrying<ASCHttpResponse>(
        textPolicy(), retryWait(token), [&](int, bool last) -> QCoro::Task<RetryAttempt<ASCHttpResponse>> {
            auto once = captured(session->send(request, token));
            TaskOutcome<ASCHttpResponse> sent = co_await once;
            // This has to come before take(): once the outcome is taken, a transient failure could
            // no longer be turned into another try.
            if (auto again = textRetry(sent, last))
                co_return std::move(*again);
            co_return sent.take();
        });
    co_return co_await sending;
}

// Returns the id of the version's localization for the locale, creating it if the list does not
// have it. Calling it again for an existing locale sends no creation request.
QCoro::Task<QString> ASCAPIClient::ensureVersionLocalization(
    QString versionID, QString locale, QString jwt, CancellationToken token) const
{
    const QUrl listURL
        = apiURL(QStringLiteral("/v1/appStoreVersions/") + versionID + QStringLiteral("/appStoreVersionLocalizations"),
            { { QStringLiteral("limit"), QStringLiteral("200") } });
    const QUrl createURL = apiURL(QStringLiteral("/v1/appStoreVersionLocalizations"));
    const nlohmann::json body { { "data",
        { { "type", "appStoreVersionLocalizations" }, { "attributes", { { "locale", locale.toStdString() } } },
            { "relationships",
                { { "appStoreVersion",
                    { { "data", { { "type", "appStoreVersions" }, { "id", versionID.toStdString() } } } } } } } } } };
    // Every try reads the list before it creates, so a creation whose answer was lost is
    // found by the next try, not made twice.
    auto ensuring
        = retrying<QString>(textPolicy(), retryWait(token), [&](int, bool last) -> QCoro::Task<RetryAttempt<QString>> {
              auto listing = captured(get(listURL, jwt, token));
              TaskOutcome<ASCHttpResponse> sent = co_await listing;
              // A repeat requested here or after the creation starts again from the listing.
              if (auto again = textRetry(sent, last))
                  co_return std::move(*again);
              const ASCHttpResponse listed = sent.take();
              if (listed.status < 200 || listed.status > 299)
                  throw checkResponse(listed, listed.body, listURL);
              if (const auto found = ascFindLocalization(ascDecodeLocalizations(listed), locale))
                  co_return *found;

              auto creating = captured(session->send(apiRequest("POST", createURL, jwt, ASCJson::encode(body)), token));
              sent = co_await creating;
              if (auto again = textRetry(sent, last))
                  co_return std::move(*again);
              const ASCHttpResponse created = sent.take();
              if (created.status < 200 || created.status > 299)
                  throw checkResponse(created, created.body, createURL);
              std::optional<QString> id;
              // Only a decoding error is absorbed, because the status has already confirmed the
              // creation. The new listing waits until after the handler, since C++ does not allow
              // co_await inside a catch block.
              try {
                  const auto document = ASCJson::parse(created);
                  id = ASCJson::requiredString(ASCJson::requiredObject(document, "data"), "id");
              } catch (const ASCDecodingError &) {
                  id.reset();
              }
              if (id)
                  co_return *id;
              // Made, but its answer unreadable: find it in a fresh list.
              auto relisting = get(listURL, jwt, token);
              // This listing is not passed to textRetry, so a failure here leaves the try as an
              // exception and not as a request to repeat it.
              const ASCHttpResponse again = co_await relisting;
              if (again.status < 200 || again.status > 299)
                  throw checkResponse(again, again.body, listURL);
              if (const auto found = ascFindLocalization(ascDecodeLocalizations(again), locale))
                  co_return *found;
              // The store reported a creation, yet the fresh list does not show the locale, so
              // there is no id to return.
              throw ASCAPIError::invalidResponse();
          });
    co_return co_await ensuring;
}

// Sends just the texts that are set. An unset text is left out of the request, while one that is
// set but empty is sent as an empty string. The same attributes later serve as the expected values
// if the update has to be confirmed.
QCoro::Task<> ASCAPIClient::updateVersionLocalization(
    QString id, LocalizationTexts entry, QString jwt, CancellationToken token) const
{
    nlohmann::json attributes = nlohmann::json::object();
    if (entry.description)
        attributes["description"] = entry.description->toStdString();
    if (entry.promotionalText)
        attributes["promotionalText"] = entry.promotionalText->toStdString();
    if (entry.whatsNew)
        attributes["whatsNew"] = entry.whatsNew->toStdString();
    const nlohmann::json body { { "data",
        { { "id", id.toStdString() }, { "type", "appStoreVersionLocalizations" }, { "attributes", attributes } } } };
    const QUrl url = apiURL(QStringLiteral("/v1/appStoreVersionLocalizations/") + id);
    const QByteArray encoded = ASCJson::encode(body);
    // Awaited at once, so the request it sends outlives it.
    auto updating = captured([&]() -> QCoro::Task<> {
        // Repeating this PATCH is harmless, as it sets the same values again.
        auto sending = sendText(apiRequest("PATCH", url, jwt, encoded), token);
        const ASCHttpResponse response = co_await sending;
        if (response.status >= 200 && response.status <= 299)
            co_return;
        throw checkResponse(response, response.body, url);
    });
    std::exception_ptr failure = (co_await updating).failure;
    if (!failure)
        co_return;
    // A 409 is rethrown at once, and so is an ASCAPIError that is not of the http kind. A 503 goes
    // on to the read-back, as does any other exception after being wrapped as a network error.
    if (const ASCAPIError *error = failureAs<ASCAPIError>(failure)) {
        // A refusal is the store's answer; only a lost or failed answer can hide texts that are live.
        if (error->kind() != ASCAPIError::Kind::http || error->status() < 500)
            std::rethrow_exception(failure);
    } else {
        failure = std::make_exception_ptr(ASCAPIError::network(ascErrorDescription(failure), failure));
    }
    // With no attributes the read-back would have nothing to compare and would answer true,
    // turning a failed update into a success. After a cancellation no further request is sent.
    if (!attributes.empty() && !token.isCancelled()) {
        auto confirming = localizationShows(url, attributes, jwt, token);
        if (co_await confirming)
            co_return;
    }
    // The update's own failure is reported; a failed read-back does not replace it.
    std::rethrow_exception(failure);
}

// Tells whether the store already shows all the given texts. The answer is true only after a
// complete comparison: a bad status, unreadable JSON or any exception counts as false, so the
// caller falls back on its original failure.
QCoro::Task<bool> ASCAPIClient::localizationShows(
    QUrl url, nlohmann::json attributes, QString jwt, CancellationToken token) const
{
    try {
        // Tried as the update is: the connection the lost answer came on may be gone, and
        // the read-back's first try can meet its end.
        auto reading = sendText(apiRequest("GET", url, jwt), token);
        const ASCHttpResponse response = co_await reading;
        if (response.status < 200 || response.status > 299)
            co_return false;
        const auto document = ASCJson::parse(response);
        const auto &shown = ASCJson::requiredObject(ASCJson::requiredObject(document, "data"), "attributes");
        // Only the texts that were sent are compared, and exactly. If just whatsNew was sent, a
        // different description does not matter, but a whatsNew that is missing, null or changed
        // by one character gives false.
        for (const auto &[key, value] : attributes.items()) {
            const auto found = shown.find(key);
            if (found == shown.end() || *found != value)
                co_return false;
        }
        co_return true;
    } catch (...) {
    }
    co_return false;
}

// Finds the version's texts for a language. A locale without an App Store equivalent throws before
// any request is made, and nullopt means that the version has no such localization.
QCoro::Task<std::optional<AppStoreMetadataEntry>> ASCAPIClient::fetchVersionMetadata(
    QString versionID, QString locale, QString jwt, CancellationToken token) const
{
    const auto wanted = ascMappedLocale(locale);
    if (!wanted)
        throw ASCAPIError::invalidResponse();
    const QUrl url
        = apiURL(QStringLiteral("/v1/appStoreVersions/") + versionID + QStringLiteral("/appStoreVersionLocalizations"),
            { { QStringLiteral("fields[appStoreVersionLocalizations]"),
                  QStringLiteral("locale,description,promotionalText,whatsNew") },
                { QStringLiteral("limit"), QStringLiteral("200") } });
    // Keeps the locale as the store spells it, and the texts optional, until a match is found.
    struct Resource {
        QString locale;
        std::optional<QString> description, promotionalText, whatsNew;
    };
    auto reading = fetchAllPages<Resource>(
        url, jwt,
        [](const nlohmann::json &element) {
            const auto &attributes = ASCJson::requiredObject(ASCJson::object(element, "localization"), "attributes");
            return Resource { ASCJson::requiredString(attributes, "locale"),
                ASCJson::optionalString(attributes, "description"),
                ASCJson::optionalString(attributes, "promotionalText"),
                ASCJson::optionalString(attributes, "whatsNew") };
        },
        token);
    const std::vector<Resource> resources = co_await reading;
    // Stored locales are mapped like the wanted one, and those that cannot be mapped are skipped.
    // In the first match, a missing text becomes an empty string, so the caller cannot tell it
    // from an empty one.
    for (const Resource &resource : resources) {
        const auto mapped = ascMappedLocale(resource.locale);
        if (mapped && mapped->toLower() == wanted->toLower())
            co_return AppStoreMetadataEntry { resource.description.value_or(QString()),
                resource.promotionalText.value_or(QString()), resource.whatsNew.value_or(QString()) };
    }
    co_return std::nullopt;
}

// Asks for the relationship rather than the app itself, since the answer's "data" already carries
// the id.
QCoro::Task<QString> ASCAPIClient::appIDForVersion(QString versionID, QString jwt, CancellationToken token) const
{
    const QUrl url = apiURL(QStringLiteral("/v1/appStoreVersions/") + versionID + QStringLiteral("/relationships/app"));
    auto reading = get(url, jwt, token);
    const ASCHttpResponse response = co_await reading;
    if (response.status < 200 || response.status > 299)
        throw checkResponse(response, response.body, url);
    const auto document = ASCJson::parse(response);
    co_return ASCJson::requiredString(ASCJson::requiredObject(document, "data"), "id");
}

// Asks for one record and uses the first. An app without any is an error here, because there is no
// id to return.
QCoro::Task<QString> ASCAPIClient::appInfoID(QString appID, QString jwt, CancellationToken token) const
{
    const QUrl url = apiURL(QStringLiteral("/v1/apps/") + appID + QStringLiteral("/appInfos"),
        { { QStringLiteral("limit"), QStringLiteral("1") } });
    auto reading = get(url, jwt, token);
    const ASCHttpResponse response = co_await reading;
    if (response.status < 200 || response.status > 299)
        throw checkResponse(response, response.body, url);
    const auto document = ASCJson::parse(response);
    QStringList ids;
    for (const auto &element : ASCJson::requiredArray(document, "data"))
        ids.append(ASCJson::requiredString(ASCJson::object(element, "appInfo"), "id"));
    if (ids.isEmpty())
        throw ASCAPIError::invalidResponse();
    co_return ids.front();
}

// Returns the locales in the order and spelling of the answer; an empty list is a valid result.
QCoro::Task<QStringList> ASCAPIClient::appInfoLocales(QString appInfoID, QString jwt, CancellationToken token) const
{
    const QUrl url = apiURL(QStringLiteral("/v1/appInfos/") + appInfoID + QStringLiteral("/appInfoLocalizations"),
        { { QStringLiteral("fields[appInfoLocalizations]"), QStringLiteral("locale") },
            { QStringLiteral("limit"), QStringLiteral("200") } });
    auto reading = get(url, jwt, token);
    const ASCHttpResponse response = co_await reading;
    if (response.status < 200 || response.status > 299)
        throw checkResponse(response, response.body, url);
    const auto document = ASCJson::parse(response);
    QStringList locales;
    for (const auto &element : ASCJson::requiredArray(document, "data"))
        locales.append(ASCJson::requiredString(
            ASCJson::requiredObject(ASCJson::object(element, "appInfoLocalization"), "attributes"), "locale"));
    co_return locales;
}

// Sends the creation once, without first looking for an existing locale; appInfoLocales can tell a
// caller which ones exist. A successful answer's body is not read, and an exception from the
// session passes through unwrapped.
QCoro::Task<> ASCAPIClient::createAppInfoLocalization(
    QString appInfoID, QString locale, QString jwt, CancellationToken token) const
{
    const QUrl url = apiURL(QStringLiteral("/v1/appInfoLocalizations"));
    const nlohmann::json body { { "data",
        { { "type", "appInfoLocalizations" }, { "attributes", { { "locale", locale.toStdString() } } },
            { "relationships",
                { { "appInfo",
                    { { "data", { { "type", "appInfos" }, { "id", appInfoID.toStdString() } } } } } } } } } };
    auto sending = session->send(apiRequest("POST", url, jwt, ASCJson::encode(body)), token);
    const ASCHttpResponse response = co_await sending;
    if (response.status < 200 || response.status > 299)
        throw checkResponse(response, response.body, url);
}

/*
 * Lists apps and versions, creates versions and reads build details from App Store Connect. The
 * methods build a URL, send it with the caller's token and cancellation token, and decode the JSON
 * through ASCJson; where they handle the response themselves, a status outside 200 to 299 is
 * thrown as the error checkResponse makes. The two lists go through fetchAllPages with a decoder
 * from the top of the file, while the build queries read a single answer. Tasks are kept in named
 * locals before they are awaited.
 */
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCJson.h"
#include "platform/TaskOutcome.h"

namespace {

// The first call is made for its check alone, so its result is discarded. The identifier sits
// beside "attributes", not inside it, as in every JSON:API resource.
ASCAPIClient::AppItem ascDecodeApp(const nlohmann::json &element)
{
    (void)ASCJson::object(element, "app");
    const auto &attributes = ASCJson::requiredObject(element, "attributes");
    return { ASCJson::requiredString(element, "id"), ASCJson::requiredString(attributes, "bundleId"),
        ASCJson::requiredString(attributes, "name") };
}

// Both state fields are optional, so a version that lacks them still decodes; a missing id,
// version string or platform fails the decoding.
ASCAPIClient::VersionItem ascDecodeVersion(const nlohmann::json &element)
{
    (void)ASCJson::object(element, "version");
    const auto &attributes = ASCJson::requiredObject(element, "attributes");
    return { ASCJson::requiredString(element, "id"), ASCJson::requiredString(attributes, "versionString"),
        ASCJson::requiredString(attributes, "platform"), ASCJson::optionalString(attributes, "appStoreState"),
        ASCJson::optionalString(attributes, "appVersionState") };
}

} // namespace

// The parameters are taken by value because a coroutine keeps them in its frame, where they
// outlive each suspension; a reference could dangle. The limit goes into the query as the page
// size and is not applied here as a cap on the result.
QCoro::Task<std::vector<ASCAPIClient::AppItem>> ASCAPIClient::listApps(
    QString jwt, CancellationToken token, int limit) const
{
    const QUrl url = apiURL(QStringLiteral("/v1/apps"),
        { { QStringLiteral("fields[apps]"), QStringLiteral("bundleId,name") },
            { QStringLiteral("limit"), QString::number(limit) } });
    auto reading = fetchAllPages<AppItem>(url, jwt, ascDecodeApp, token);
    co_return co_await reading;
}

QCoro::Task<std::vector<ASCAPIClient::VersionItem>> ASCAPIClient::listVersions(
    QString appID, QString platform, QString jwt, CancellationToken token, int limit) const
{
    // The mapped platform serves both as the server's filter and in the comparison below, so both
    // use the same spelling.
    const QString p = ascVersionPlatform(platform);
    const QUrl url = apiURL(QStringLiteral("/v1/apps/") + appID + QStringLiteral("/appStoreVersions"),
        { { QStringLiteral("fields[appStoreVersions]"),
              QStringLiteral("versionString,platform,appStoreState,appVersionState") },
            { QStringLiteral("limit"), QString::number(limit) }, { QStringLiteral("filter[platform]"), p } });
    auto reading = fetchAllPages<VersionItem>(url, jwt, ascDecodeVersion, token);
    std::vector<VersionItem> all = co_await reading;
    std::vector<VersionItem> kept;
    // The reference is not const so that a kept version can be moved out instead of copied; the
    // rest are dropped with the vector.
    for (VersionItem &version : all) {
        // Whatever the server answers, a version of another platform never reaches the caller.
        if (version.platform == p)
            kept.push_back(std::move(version));
    }
    co_return kept;
}

QCoro::Task<ASCAPIClient::VersionItem> ASCAPIClient::createVersion(
    QString appID, QString platform, QString versionString, QString jwt, CancellationToken token) const
{
    const QString p = ascVersionPlatform(platform);
    const QUrl url = apiURL(QStringLiteral("/v1/appStoreVersions"));
    // In nlohmann's brace lists, a list of pairs that start with a string becomes an object, so a
    // lost or added pair of braces can silently turn an object into an array. The app is named
    // through a relationship, not an attribute.
    const nlohmann::json body { { "data",
        { { "type", "appStoreVersions" },
            { "attributes", { { "platform", p.toStdString() }, { "versionString", versionString.toStdString() } } },
            { "relationships",
                { { "app", { { "data", { { "type", "apps" }, { "id", appID.toStdString() } } } } } } } } } };
    const QByteArray encoded = ASCJson::encode(body);
    // Awaited at once, so the request it names outlives it.
    auto creating = captured([&]() -> QCoro::Task<VersionItem> {
        // This method sends the request once: repeating it after a lost answer could ask for a
        // version that was already created.
        auto sending = session->send(apiRequest("POST", url, jwt, encoded), token);
        const ASCHttpResponse response = co_await sending;
        if (response.status < 200 || response.status > 299)
            throw checkResponse(response, response.body, url);
        const auto document = ASCJson::parse(response);
        // Both references point into the parsed document, which therefore has to stay alive until
        // the item is built.
        const auto &data = ASCJson::requiredObject(document, "data");
        const auto &attributes = ASCJson::requiredObject(data, "attributes");
        co_return VersionItem { ASCJson::requiredString(data, "id"),
            ASCJson::requiredString(attributes, "versionString"), ASCJson::requiredString(attributes, "platform"),
            ASCJson::optionalString(attributes, "appStoreState"), std::nullopt };
    });
    // An exception from the sending, the status check or the decoding ends up in the outcome, so
    // one place below sorts them all.
    TaskOutcome<VersionItem> created = co_await creating;
    // A failure that is not App Store Connect's own answer is told as the network's.
    if (!created && !failureAs<ASCAPIError>(created.failure))
        throw ASCAPIError::network(ascErrorDescription(created.failure), created.failure);
    // An ASCAPIError passes the test above unwrapped and is left for take() to deliver.
    co_return created.take();
}

// Collects the bundle types of the newest iOS builds. The limit counts builds, not bundles, and a
// type that occurs in several builds is listed several times.
QCoro::Task<QStringList> ASCAPIClient::latestBuildBundles(
    QString appID, QString jwt, CancellationToken token, int limit) const
{
    const QUrl url = apiURL(QStringLiteral("/v1/builds"),
        { { QStringLiteral("filter[app]"), appID },
            { QStringLiteral("filter[preReleaseVersion.platform]"), QStringLiteral("IOS") },
            { QStringLiteral("sort"), QStringLiteral("-uploadedDate") },
            { QStringLiteral("limit"), QString::number(limit) },
            { QStringLiteral("include"), QStringLiteral("buildBundles") },
            { QStringLiteral("fields[buildBundles]"), QStringLiteral("bundleType") } });
    auto reading = get(url, jwt, token);
    const ASCHttpResponse response = co_await reading;
    if (response.status < 200 || response.status > 299)
        throw checkResponse(response, response.body, url);
    const auto document = ASCJson::parse(response);
    (void)ASCJson::object(document, "builds");
    QStringList bundles;
    // Bundles asked for with "include" arrive beside the builds in "included", not inside them.
    // Without that array the result is an empty list, not an error.
    if (const auto *included = ASCJson::optionalArray(document, "included")) {
        for (const auto &entry : *included) {
            const QString type = ASCJson::requiredString(ASCJson::object(entry, "included"), "type");
            const auto *attributes = ASCJson::optionalObject(entry, "attributes");
            const auto bundleType = attributes ? ASCJson::optionalString(*attributes, "bundleType") : std::nullopt;
            // An entry of another type, or a bundle without a bundleType, is skipped.
            if (type == QLatin1String("buildBundles") && bundleType)
                bundles.append(*bundleType);
        }
    }
    co_return bundles;
}

// Turns the newest build's icon template into an address for a square PNG of the given size. No
// build, no icon or an unusable address gives nullopt, while a failed request throws.
QCoro::Task<std::optional<QUrl>> ASCAPIClient::fetchAppIconToken(
    QString appID, int size, QString jwt, CancellationToken token) const
{
    const QUrl url = apiURL(QStringLiteral("/v1/builds"),
        { { QStringLiteral("filter[app]"), appID }, { QStringLiteral("sort"), QStringLiteral("-uploadedDate") },
            { QStringLiteral("fields[builds]"), QStringLiteral("iconAssetToken") },
            { QStringLiteral("limit"), QStringLiteral("1") } });
    auto reading = get(url, jwt, token);
    const ASCHttpResponse response = co_await reading;
    if (response.status < 200 || response.status > 299)
        throw checkResponse(response, response.body, url);
    const auto document = ASCJson::parse(response);
    const auto &data = ASCJson::requiredArray(document, "data");
    std::optional<QString> templateURL;
    for (const auto &build : data) {
        (void)ASCJson::object(build, "build");
        const auto *attributes = ASCJson::optionalObject(build, "attributes");
        const auto *icon = attributes ? ASCJson::optionalObject(*attributes, "iconAssetToken") : nullptr;
        const auto text = icon ? ASCJson::optionalString(*icon, "templateUrl") : std::nullopt;
        // Only the first build counts, even if it has no icon, but every element is still checked.
        // The address comparison finds the first one, and front() is not reached for an empty
        // array because the loop does not run.
        if (&build == &data.front())
            templateURL = text;
    }
    if (!templateURL)
        co_return std::nullopt;
    QString filled = *templateURL;
    // With size 128, "{w}x{h}.{f}" becomes "128x128.png".
    filled.replace(QLatin1String("{w}"), QString::number(size));
    filled.replace(QLatin1String("{h}"), QString::number(size));
    filled.replace(QLatin1String("{f}"), QLatin1String("png"));
    const QUrl icon(filled, QUrl::StrictMode);
    // An address without a scheme is relative and could not be loaded on its own.
    if (!icon.isValid() || icon.isRelative())
        co_return std::nullopt;
    co_return icon;
}

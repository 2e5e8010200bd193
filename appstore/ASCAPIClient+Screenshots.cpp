#include "appstore/ASCAPIClient.h"
#include "appstore/ASCJson.h"

namespace {

bool ascRetryableStatus(int status)
{
    return status == 429 || (status >= 500 && status <= 599);
}

} // namespace

QCoro::Task<bool> ASCAPIClient::hasWatchScreenshotSets(
    QString versionID, QString jwt, int localizationLimit, CancellationToken token) const
{
    const QUrl listURL
        = apiURL(QStringLiteral("/v1/appStoreVersions/") + versionID + QStringLiteral("/appStoreVersionLocalizations"),
            { { QStringLiteral("limit"), QStringLiteral("200") } });
    auto listing = get(listURL, jwt, token);
    const ASCHttpResponse listed = co_await listing;
    if (listed.status < 200 || listed.status > 299)
        throw checkResponse(listed, listed.body, listURL);
    QStringList ids;
    const auto document = ASCJson::parse(listed.body);
    for (const auto &element : ASCJson::requiredArray(document, "data")) {
        (void)ASCJson::object(element, "localization");
        (void)ASCJson::requiredString(ASCJson::requiredObject(element, "attributes"), "locale");
        ids.append(ASCJson::requiredString(element, "id"));
    }
    static const QString watchTypes = QStringLiteral(
        "APP_WATCH_ULTRA,APP_WATCH_SERIES_10,APP_WATCH_SERIES_7,APP_WATCH_SERIES_4,APP_WATCH_SERIES_3");
    for (qsizetype i = 0; i < ids.size() && i < localizationLimit; ++i) {
        const QUrl url = apiURL(
            QStringLiteral("/v1/appStoreVersionLocalizations/") + ids[i] + QStringLiteral("/appScreenshotSets"),
            { { QStringLiteral("filter[screenshotDisplayType]"), watchTypes },
                { QStringLiteral("fields[appScreenshotSets]"), QStringLiteral("screenshotDisplayType") },
                { QStringLiteral("limit"), QStringLiteral("1") } });
        auto reading = get(url, jwt, token);
        const ASCHttpResponse response = co_await reading;
        if (response.status < 200 || response.status > 299)
            throw checkResponse(response, response.body, url);
        const auto sets = ASCJson::parse(response.body);
        bool any = false;
        for (const auto &set : ASCJson::requiredArray(sets, "data")) {
            (void)ASCJson::requiredString(ASCJson::object(set, "set"), "id");
            any = true;
        }
        if (any)
            co_return true;
    }
    co_return false;
}

QCoro::Task<> ASCAPIClient::commitScreenshot(QString id, QString checksum, QString jwt, CancellationToken token) const
{
    constexpr int attempts = 4;
    const QUrl url = apiURL(QStringLiteral("/v1/appScreenshots/") + id);
    const auto exhausted = [] { return ASCAPIError::http(409, QStringLiteral("Commit failed after retries.")); };
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const bool last = attempt == attempts - 1;
        std::optional<quint64> wait;
        bool waitFollowsStatus = false;
        std::exception_ptr failure;
        try {
            const nlohmann::json body { { "data",
                { { "type", "appScreenshots" }, { "id", id.toStdString() },
                    { "attributes", { { "uploaded", true }, { "sourceFileChecksum", checksum.toStdString() } } } } } };
            auto sending = session->send(apiRequest("PATCH", url, jwt, ASCJson::encode(body)), token);
            const ASCHttpResponse response = co_await sending;
            if (response.status >= 200 && response.status <= 299)
                co_return;
            if (!ascRetryableStatus(response.status))
                failure = std::make_exception_ptr(checkResponse(response, response.body, url));
            else if (last)
                failure = std::make_exception_ptr(exhausted());
            else {
                wait = retryDelayNanoseconds(attempt, retryAfterSeconds(&response));
                waitFollowsStatus = true;
            }
        } catch (const ASCAPIError &error) {
            if (!((error.kind() == ASCAPIError::Kind::http || error.kind() == ASCAPIError::Kind::httpStatus)
                    && ascRetryableStatus(error.status())))
                throw;
            if (last)
                throw exhausted();
            wait = retryDelayNanoseconds(attempt, std::nullopt);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            if (!isTransientNetworkError(error))
                throw ASCAPIError::network(ascErrorDescription(error), error);
            if (last)
                throw exhausted();
            wait = retryDelayNanoseconds(attempt, std::nullopt);
        }
        if (failure)
            std::rethrow_exception(failure);
        std::exception_ptr waitFailure;
        try {
            auto sleeping = retrySleep(*wait, token);
            co_await sleeping;
        } catch (...) {
            waitFailure = std::current_exception();
        }
        if (waitFailure) {
            if (waitFollowsStatus)
                throw ASCAPIError::network(ascErrorDescription(waitFailure), waitFailure);
            std::rethrow_exception(waitFailure);
        }
    }
    throw exhausted();
}

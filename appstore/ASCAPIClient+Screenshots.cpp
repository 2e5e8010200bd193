/*
 * Holds two independent calls to App Store Connect's REST API. One finds out whether a version has
 * any Apple Watch screenshot set, by listing its localizations and asking about them one after
 * another. The other marks a transferred screenshot as uploaded and sends the checksum of its
 * source file, retrying when the server or the network gives a passing failure. Both turn an
 * unacceptable status into an error through checkResponse.
 */
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCJson.h"

QCoro::Task<bool> ASCAPIClient::hasWatchScreenshotSets(
    QString versionID, QString jwt, int localizationLimit, CancellationToken token) const
{
    // Only one page is requested, so at most 200 localizations are considered.
    const QUrl listURL
        = apiURL(QStringLiteral("/v1/appStoreVersions/") + versionID + QStringLiteral("/appStoreVersionLocalizations"),
            { { QStringLiteral("limit"), QStringLiteral("200") } });
    auto listing = get(listURL, jwt, token);
    const ASCHttpResponse listed = co_await listing;
    if (listed.status < 200 || listed.status > 299)
        throw checkResponse(listed, listed.body, listURL);
    QStringList ids;
    const auto document = ASCJson::parse(listed);
    // Every entry is checked for its shape, including a locale that is not used afterwards. A
    // malformed entry therefore fails the call even when it lies beyond localizationLimit.
    for (const auto &element : ASCJson::requiredArray(document, "data")) {
        (void)ASCJson::object(element, "localization");
        (void)ASCJson::requiredString(ASCJson::requiredObject(element, "attributes"), "locale");
        ids.append(ASCJson::requiredString(element, "id"));
    }
    static const QString watchTypes = QStringLiteral(
        "APP_WATCH_ULTRA,APP_WATCH_SERIES_10,APP_WATCH_SERIES_7,APP_WATCH_SERIES_4,APP_WATCH_SERIES_3");
    // The requests run one at a time and stop at the first hit. With 5 localizations and a limit
    // of 3, at most 4 requests are made including the listing. A limit of zero or less gives false
    // after the listing alone, so false means only that none was found among those looked at.
    for (qsizetype i = 0; i < ids.size() && i < localizationLimit; ++i) {
        // One set is enough to answer the question, so the filter names the watch display types
        // and the page is limited to a single entry.
        const QUrl url = apiURL(
            QStringLiteral("/v1/appStoreVersionLocalizations/") + ids[i] + QStringLiteral("/appScreenshotSets"),
            { { QStringLiteral("filter[screenshotDisplayType]"), watchTypes },
                { QStringLiteral("fields[appScreenshotSets]"), QStringLiteral("screenshotDisplayType") },
                { QStringLiteral("limit"), QStringLiteral("1") } });
        auto reading = get(url, jwt, token);
        const ASCHttpResponse response = co_await reading;
        if (response.status < 200 || response.status > 299)
            throw checkResponse(response, response.body, url);
        const auto sets = ASCJson::parse(response);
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
    const QUrl url = apiURL(QStringLiteral("/v1/appScreenshots/") + id);
    // Each retry request carries this error as its failure, so giving up reads as a failed commit
    // and not as the last status or network error.
    const auto exhausted = [] {
        return std::make_exception_ptr(ASCAPIError::http(409, QStringLiteral("Commit failed after retries.")));
    };
    // The lambda captures by reference, which holds because this coroutine awaits the retries and
    // so keeps id, checksum and url alive until they end.
    auto committing = retrying<void>(retryPolicy(4), retryWait(token), [&](int, bool) -> QCoro::Task<RetryAttempt<>> {
        const nlohmann::json body { { "data",
            { { "type", "appScreenshots" }, { "id", id.toStdString() },
                { "attributes", { { "uploaded", true }, { "sourceFileChecksum", checksum.toStdString() } } } } } };
        auto sending = captured(session->send(apiRequest("PATCH", url, jwt, ASCJson::encode(body)), token));
        const TaskOutcome<ASCHttpResponse> sent = co_await sending;
        if (!sent) {
            // A failure that finalSendFailure returns is thrown at once. When it returns null, the
            // attempt asks to be repeated.
            if (const std::exception_ptr failure = finalSendFailure(sent.failure))
                std::rethrow_exception(failure);
            co_return RetryRequest { .failure = exhausted() };
        }
        const ASCHttpResponse &response = *sent.value;
        if (response.status >= 200 && response.status <= 299)
            co_return RetryAttempt<> {};
        // A status that is not worth retrying is thrown with the server's own answer, so its
        // explanation is not replaced by the general text about retries.
        if (!isRetryableStatus(response.status))
            throw checkResponse(response, response.body, url);
        // The server's Retry-After value, if it sent one, is passed along for the wait.
        co_return RetryRequest {
            .failure = exhausted(), .asked = retryAfterSeconds(&response), .waitFailure = networkFailure
        };
    });
    co_await committing;
}

#pragma once

#include "appstore/ASCAPIError.h"
#include "appstore/ASCHttpSession.h"
#include "model/package/AppStoreMetadataEntry.h"
#include "platform/CancellationToken.h"
#include "platform/Retrying.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class ASCLibraryClient;
class Clock;
class Scheduler;

// The App Store Connect REST client: a plain value built per use. Every operation takes
// the bearer token of the account (makeJWT) and a cancellation token that reaches each
// request and wait. Only the screenshot commit, the upload operations and the App Store
// texts (the version localization and its update) retry.
struct ASCAPIClient {
    // Waits that many nanoseconds on an injected scheduler; throws CancellationError
    // when the token is cancelled meanwhile.
    using RetrySleep = std::function<QCoro::Task<>(quint64 nanoseconds, CancellationToken token)>;
    using Log = std::function<void(const QString &line)>;
    using TokenProvider = std::function<QString()>;
    // Builds the asset-library client of one upload over this client's session and base.
    using LibraryClientFactory = std::function<std::shared_ptr<ASCLibraryClient>(TokenProvider jwt)>;

    std::shared_ptr<ASCHttpSession> readSession;
    std::shared_ptr<ASCHttpSession> session;
    RetrySleep retrySleep;
    QUrl base;
    // None: a library client that waits on the main thread's scheduler.
    LibraryClientFactory libraryClient {};
    // Told of each wait App Store Connect asked for before the texts are sent again, as it is
    // taken (held to the client's bounds), before it starts.
    std::function<void(double seconds)> onAskedWait {};

    // --- Public records ---

    struct AppItem {
        QString id;
        QString bundleId;
        QString name;
        friend bool operator==(const AppItem &, const AppItem &) = default;
    };
    struct VersionItem {
        QString id;
        QString versionString;
        QString platform;
        std::optional<QString> appStoreState {};
        std::optional<QString> appVersionState {};
        friend bool operator==(const VersionItem &, const VersionItem &) = default;
    };
    // One rendered PNG on its way to App Store Connect.
    struct ASCImage {
        QString fileName;
        QByteArray data;
        std::optional<int> width {};
        std::optional<int> height {};
        std::optional<QString> assetPurpose {};
        std::optional<QString> presetID {};
    };
    // One step of a reserved screenshot's upload, as App Store Connect hands it out.
    struct UploadOperation {
        struct Header {
            QString name;
            QString value;
        };
        QString method;
        QString url;
        std::optional<QList<Header>> requestHeaders {};
        std::optional<QList<Header>> requestBody {};
        std::optional<qint64> length {};
        std::optional<qint64> offset {};

        // Decodes one entry of a reservation's "uploadOperations" (ASCDecodingError).
        [[nodiscard]] static UploadOperation fromJson(const nlohmann::json &json);
    };
    // A phase change of a placement replacement, for a progress display.
    struct ReplacePhaseEvent {
        enum class Kind { uploadingImages, processingImages, deletingExisting, verifyingPlacements };
        Kind kind = Kind::uploadingImages;
        QString displayType {};
        int count = 0;
        int ready = 0;
        int total = 0;
    };
    // The three texts of a localization update; an absent one is left unchanged.
    struct LocalizationTexts {
        std::optional<QString> description {};
        std::optional<QString> promotionalText {};
        std::optional<QString> whatsNew {};
    };

    // --- Construction ---

    // The shared session for both reads and the rest, waits on `scheduler`, and the
    // endpoint of the environment (ASCEndpoint).
    [[nodiscard]] static ASCAPIClient makeDefault(std::shared_ptr<Scheduler> scheduler);
    [[nodiscard]] static RetrySleep defaultRetrySleep(std::shared_ptr<Scheduler> scheduler);

    // --- Tokens ---

    // An ES256 bearer token: header {alg, kid, typ}, claims {iss, iat, exp, aud}, raw r‖s
    // signature, each base64url without padding. invalidPrivateKey for a key that is not
    // a P-256 private key.
    [[nodiscard]] static QString makeJWT(const QString &issuerID, const QString &keyID, const QString &privateKeyPEM,
        double lifetime, const Clock &clock);

    // --- Core ---

    // Every element of every page from `firstPage`, following links.next on the base's
    // origin only; `decode` reads one element.
    template <typename Element>
    QCoro::Task<std::vector<Element>> fetchAllPages(QUrl firstPage, QString jwt,
        std::function<Element(const nlohmann::json &)> decode, CancellationToken token) const
    {
        std::vector<nlohmann::json> raw;
        auto reading = fetchAllPageElements(std::move(firstPage), std::move(jwt), std::move(token));
        raw = co_await reading;
        std::vector<Element> elements;
        elements.reserve(raw.size());
        for (const nlohmann::json &element : raw)
            elements.push_back(decode(element));
        co_return elements;
    }
    QCoro::Task<std::vector<nlohmann::json>> fetchAllPageElements(
        QUrl firstPage, QString jwt, CancellationToken token) const;
    // One authorised GET; the status is the caller's to judge.
    QCoro::Task<ASCHttpResponse> get(QUrl url, QString jwt, CancellationToken token) const;
    [[nodiscard]] static ASCAPIError checkResponse(
        const ASCHttpResponse &response, const QByteArray &data, const std::optional<QUrl> &requestURL);
    [[nodiscard]] static std::optional<QString> errorMessage(const QByteArray &body);
    [[nodiscard]] static std::optional<QString> sentence(const std::optional<QString> &text);
    QCoro::Task<> testCredentials(QString jwt, CancellationToken token) const;
    [[nodiscard]] static bool isTransientNetworkError(const std::exception_ptr &error);
    [[nodiscard]] static std::optional<double> retryAfterSeconds(const ASCHttpResponse *response);
    // The wait before attempt n + 1 after a retryable failure of attempt n, in nanoseconds:
    // Retry-After clamped to 0.2 to 8 s, else min(0.8 × 1.8ⁿ, 8) s with ±30 % jitter.
    [[nodiscard]] static quint64 retryDelayNanoseconds(int attempt, std::optional<double> retryAfter);
    // Those waits over this many tries, as the screenshot commit and the upload operations take them.
    [[nodiscard]] static RetryPolicy retryPolicy(int attempts);
    // The texts' tries: those waits over textAttempts, each asked wait told to onAskedWait.
    [[nodiscard]] RetryPolicy textPolicy() const;
    // A retry's wait of that many seconds on retrySleep.
    [[nodiscard]] std::function<QCoro::Task<>(double seconds)> retryWait(CancellationToken token) const;
    // Whether a status asks the commit or an upload operation to be tried again: 429 or 5xx.
    [[nodiscard]] static bool isRetryableStatus(int status);
    // A failure thrown while sending, as the commit and the upload operations judge it: none
    // when it may be tried again (an HTTP error of a retryable status, a transient network
    // error), else what it ends the step with (an API error as it is, anything else as a
    // network error).
    [[nodiscard]] static std::exception_ptr finalSendFailure(const std::exception_ptr &failure);
    // The failure as a network error.
    [[nodiscard]] static std::exception_ptr networkFailure(std::exception_ptr failure);
    // Tries of each step of the App Store texts at most: a request, or the version
    // localization's read and creation together.
    static constexpr int textAttempts = 4;
    // Whether a send of the texts is tried again, and after what: a 429 or 5xx answer (after
    // its Retry-After) or a transient network error, unless it was the `last` try. Nothing:
    // the answer or the failure is taken as it is.
    [[nodiscard]] static std::optional<RetryRequest> textRetry(const TaskOutcome<ASCHttpResponse> &sent, bool last);
    // One request of the texts on `session`, tried again as textRetry says. Answers the last
    // answer whatever its status; a send failure not tried again is thrown as it is.
    QCoro::Task<ASCHttpResponse> sendText(ASCHttpRequest request, CancellationToken token) const;

    // The address of an API path (beginning "/v1/") with its query items, in order;
    // invalidResponse when no address comes of them.
    [[nodiscard]] QUrl apiURL(const QString &path, const QList<std::pair<QString, QString>> &query = {}) const;
    // A request to `url` with the JSON headers and the token.
    [[nodiscard]] static ASCHttpRequest apiRequest(
        const QByteArray &method, const QUrl &url, const QString &jwt, std::optional<QByteArray> body = std::nullopt);

    // --- Apps, versions and builds ---

    QCoro::Task<std::vector<AppItem>> listApps(QString jwt, CancellationToken token, int limit = 200) const;
    QCoro::Task<std::vector<VersionItem>> listVersions(
        QString appID, QString platform, QString jwt, CancellationToken token, int limit = 200) const;
    QCoro::Task<VersionItem> createVersion(
        QString appID, QString platform, QString versionString, QString jwt, CancellationToken token) const;
    QCoro::Task<QStringList> latestBuildBundles(
        QString appID, QString jwt, CancellationToken token, int limit = 10) const;
    QCoro::Task<std::optional<QUrl>> fetchAppIconToken(
        QString appID, int size, QString jwt, CancellationToken token) const;

    // --- Version localizations and App Store texts ---

    QCoro::Task<QString> ensureVersionLocalization(
        QString versionID, QString locale, QString jwt, CancellationToken token) const;
    QCoro::Task<> updateVersionLocalization(
        QString id, LocalizationTexts entry, QString jwt, CancellationToken token) const;
    // Whether the localization at `url` reads back with exactly these attributes.
    QCoro::Task<bool> localizationShows(
        QUrl url, nlohmann::json attributes, QString jwt, CancellationToken token) const;
    QCoro::Task<std::optional<AppStoreMetadataEntry>> fetchVersionMetadata(
        QString versionID, QString locale, QString jwt, CancellationToken token) const;
    QCoro::Task<QString> appIDForVersion(QString versionID, QString jwt, CancellationToken token) const;
    QCoro::Task<QString> appInfoID(QString appID, QString jwt, CancellationToken token) const;
    QCoro::Task<QStringList> appInfoLocales(QString appInfoID, QString jwt, CancellationToken token) const;
    QCoro::Task<> createAppInfoLocalization(
        QString appInfoID, QString locale, QString jwt, CancellationToken token) const;

    // --- Apple Watch screenshot sets and the screenshot commit ---

    QCoro::Task<bool> hasWatchScreenshotSets(
        QString versionID, QString jwt, int localizationLimit, CancellationToken token) const;
    QCoro::Task<> commitScreenshot(QString id, QString checksum, QString jwt, CancellationToken token) const;

    // --- Screenshot upload ---

    using UploadProgress = std::function<void(int done, int total)>;
    using UploadEvents = std::function<void(const ReplacePhaseEvent &event)>;
    // What an upload left in App Store Connect, kept up as it goes whatever its ending: the
    // screenshots its groups hold, also those of a group that failed after placing them.
    struct UploadCounts {
        int placed = 0;
    };

    // One language's screenshots into a version: Apple Watch ("WATCH_OS" in any letter
    // case) through the Watch library replacement, every other platform through the asset
    // library. Answers how many images were placed, which after capping can be fewer than
    // were given. `tokenProvider` signs every request when given (long uploads outlast a
    // token), else `jwt` does.
    QCoro::Task<int> uploadScreenshots(QString jwt, QString versionID, QString language, QString platform,
        std::vector<ASCImage> images, Log log, UploadProgress progress, UploadEvents events, CancellationToken token,
        TokenProvider tokenProvider = {}, std::shared_ptr<UploadCounts> counts = {}) const;
    QCoro::Task<int> uploadScreenshotsToAssetLibrary(QString jwt, QString versionID, QString language, QString platform,
        std::vector<ASCImage> images, Log log, UploadProgress progress, UploadEvents events, CancellationToken token,
        TokenProvider tokenProvider = {}, std::shared_ptr<UploadCounts> counts = {}) const;
    [[nodiscard]] std::shared_ptr<ASCLibraryClient> makeLibraryClient(TokenProvider jwt) const;

    // --- Upload operations ---

    QCoro::Task<> performUploadOperation(
        UploadOperation operation, int index, int count, QByteArray data, Log log, CancellationToken token) const;
    QCoro::Task<> performUploadOperations(
        std::vector<UploadOperation> operations, QByteArray data, Log log, CancellationToken token) const;
};

// "IPADOS" and "WATCH_OS" live on the app's iOS version; every other platform upper-cased.
[[nodiscard]] QString ascVersionPlatform(const QString &platform);
// The App Store version states in which a version can still be edited.
[[nodiscard]] const QSet<QString> &ascEditableVersionStates();
// Removes the file or folder at `path`, never following a symbolic link; failures are ignored.
void removeTemporaryUploadFile(const QString &path);

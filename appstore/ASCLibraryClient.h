#pragma once

#include "appstore/ASCAPIClient.h"
#include "appstore/ASCHttpSession.h"
#include "appstore/ASCLibraryCatalog.h"
#include "appstore/ASCLibraryImageRecoveryRecord.h"
#include "appstore/ASCWaitNotice.h"
#include "platform/CancellationToken.h"
#include "platform/Retrying.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

class Clock;
class Scheduler;

// The HTTP client of the asset-library path, made once per publish or replacement run
// and shared by every step of it. It keeps its own retry and rate-limit rules apart from
// ASCAPIClient's. Main thread; the cancellation token of each call stands in for the
// cancellation of the task that runs it, so a restore can run on a token of its own.
class ASCLibraryClient
{
public:
    using Json = nlohmann::json;
    using TokenProvider = std::function<QString()>;
    // Waits that many nanoseconds; throws CancellationError when the token is cancelled.
    using Sleep = std::function<QCoro::Task<>(quint64 nanoseconds, CancellationToken token)>;
    using Query = QList<std::pair<QString, QString>>;

    // One placement of a library image in a version localization.
    struct Placement {
        QString id;
        std::optional<QString> imageID;
        QString type;
        QString group;
        QString state;
        friend bool operator==(const Placement &, const Placement &) = default;

        // From an API resource; invalidResponse when a required member is missing.
        [[nodiscard]] static Placement fromResource(const Json &resource);
        // The journal's form: "imageID" only when present.
        [[nodiscard]] Json toJson() const;
        [[nodiscard]] static Placement fromJson(const Json &json);
    };
    // An image that is ready in the app's asset library.
    struct UploadedImage {
        QString id;
        QString specID;
        QString state;
        friend bool operator==(const UploadedImage &, const UploadedImage &) = default;
    };
    // An image brought into the library: a new transfer or an earlier upload reused.
    struct StagedImage {
        QString id;
        QString fileName;
        ASCLibraryImageRecoveryRecord recovery;
        bool reused = false;
        qint64 fileSize = 0;
    };
    // A reservation this client asked for, known by its reference name: its answer may have
    // been lost, refused as another image's, or cut off by a cancellation.
    struct Reservation {
        QString referenceName;
        QString libraryID;
        QString fileName;
        qint64 fileSize = 0;
        bool committed = false;
    };
    using Log = std::function<void(const QString &line)>;
    using OnStaged = std::function<QCoro::Task<>(int completed, int total)>;
    using OnProcessed = std::function<void(int ready, int total)>;
    struct VersionInfo {
        QString appID;
        QString state;
    };
    struct Answer {
        QByteArray body;
        ASCHttpResponse response;
    };

    // Sleeps on `scheduler` and reads its clock's uptime as `now`.
    ASCLibraryClient(
        std::shared_ptr<ASCHttpSession> session, TokenProvider jwt, std::shared_ptr<Scheduler> scheduler, QUrl base);

    std::shared_ptr<ASCHttpSession> session;
    TokenProvider jwt;
    QStringList reservedImageIDs;
    // Every reservation this client asked for, in the order asked; committed once its bytes are.
    std::vector<Reservation> reservations;
    // The step each image's staging is at, by file name ("reserving", "uploading",
    // "committing"), and that of the first staging that failed: what a failure line names.
    std::map<QString, QString> stagingSteps;
    QString failedStagingStep;
    Sleep sleep;
    // Seconds of uptime; never jumps with the wall clock.
    std::function<double()> now;
    // The wall clock of Retry-After dates and record dates.
    std::function<QDateTime()> wallNow;
    double processingTimeout = 300;
    double stallGrace = 60;
    QString recoveryDirectory;
    double rateLimitUntil = 0;
    QUrl base;
    // Told of every wait longer than 5 seconds that App Store Connect asked for, as a
    // sentence for the progress ("App Store Connect asked to wait 60 minutes.").
    Log onWait;
    // Set: a wait App Store Connect asks for that is longer than this many seconds is not
    // taken; the request ends at once with an ASCLibraryFailure that names the wait.
    std::optional<double> longestWait;
    // Told when App Store Connect stops answering, with a notice that says so, names what
    // the network layer reported and how long Glimmet keeps trying; told again, with
    // nothing, once it answers. The first notice of an outage also goes to onWait, and so
    // does one that keeps trying for longer than onWait was last told.
    std::function<void(const std::optional<QString> &notice)> onConnection;
    // Set by a step that keeps trying through an outage (a restore): the uptime until
    // which it does, so that a notice can say so.
    double keepsTryingUntil = 0;

    // --- Transport ---

    // A signed JSON request to `url`, which must be https on the base's host and port.
    QCoro::Task<Json> requestJSON(
        QByteArray method, QUrl url, std::optional<Json> body, std::optional<double> deadline, CancellationToken token);
    // Sends up to four times when `retryable`; any HTTP status is returned.
    QCoro::Task<Answer> perform(
        ASCHttpRequest request, bool retryable, std::optional<double> deadline, CancellationToken token);
    // The "data" objects of every page of a list below `base`.
    QCoro::Task<std::vector<Json>> get(
        QString path, Query query, std::optional<double> deadline, CancellationToken token);
    QCoro::Task<> pause(double seconds, std::optional<double> deadline, CancellationToken token);

    // "App Store Connect asked to wait 3 seconds.", in the unit that reads best, however large.
    [[nodiscard]] static QString waitText(double seconds);
    [[nodiscard]] static QString askedSpanText(double seconds);
    // The longest the retries of one request wait in all when App Store Connect does not answer.
    [[nodiscard]] static double unansweredRetrySpan();
    // How long a request whose store cannot be reached keeps trying: what the notice
    // announces, so that a store back within it finds the request still under way.
    [[nodiscard]] static double outageWindow();
    // "45 seconds", "3 minutes".
    [[nodiscard]] static QString spanText(double seconds);
    [[nodiscard]] static std::optional<double> retryAfterSeconds(
        const std::optional<QByteArray> &header, const QDateTime &wallNow);
    [[nodiscard]] static std::optional<QString> errorSummary(const QByteArray &body);
    [[nodiscard]] static std::optional<QString> errorLine(const Json &entry);
    // `path` (beginning "/v1/") appended to `base`, with the query items in order.
    [[nodiscard]] QUrl url(const QString &path, const Query &query = {}) const;

    // --- Requests ---

    QCoro::Task<VersionInfo> fetchVersion(QString id, QString platform, CancellationToken token);
    QCoro::Task<ASCLibraryCatalog> loadCatalog(CancellationToken token);
    QCoro::Task<QString> assetLibraryID(QString appID, CancellationToken token);
    // The locale ("en-US") of a version localization.
    QCoro::Task<QString> localizationLocale(QString localizationID, CancellationToken token);
    QCoro::Task<std::vector<Placement>> placements(QString localizationID, std::optional<QString> placementType,
        std::optional<QString> group, CancellationToken token);
    QCoro::Task<Placement> createPlacement(
        QString imageID, QString localizationID, QString placementType, QString group, CancellationToken token);
    QCoro::Task<> deletePlacement(QString id, CancellationToken token);
    // The same, where a placement already gone counts as removed: a removal sent again after
    // its answer was lost finds it gone.
    QCoro::Task<> deletePlacementIfPresent(QString id, CancellationToken token);
    QCoro::Task<> orderPlacements(QStringList ids, QString localizationID, QString group, CancellationToken token);
    // A removal that fails is read back: a placement gone from its group is removed.
    QCoro::Task<> removePlacement(
        QString id, QString localizationID, QString placementType, QString group, CancellationToken token);
    // The sends of a change (reservation, commit, placement, removal, order): a failure that
    // may have left it undone is read back, then sent again.
    [[nodiscard]] static RetryPolicy changePolicy();
    [[nodiscard]] std::function<QCoro::Task<>(double seconds)> changeWait(CancellationToken token);
    // A server error or a lost answer: the change may or may not have taken effect.
    [[nodiscard]] static bool mayBeUndone(const std::exception_ptr &failure);
    // Up to 60 readings a second apart until the group holds exactly the expected images,
    // in order, all assigned.
    QCoro::Task<std::vector<Placement>> confirmPlacements(QString localizationID, QString placementType, QString group,
        QStringList expectedImageIDs, CancellationToken token);

    // --- Staging and processing ---

    QCoro::Task<StagedImage> stageImage(ASCAPIClient::ASCImage image, QString libraryID,
        ASCLibraryCatalog::Target target, std::optional<QString> fingerprint, Log log, CancellationToken token);
    QCoro::Task<std::vector<Json>> fetchImageStates(
        QStringList ids, QString libraryID, std::optional<double> deadline, CancellationToken token);
    // Up to four stagings at once; the result in input order.
    QCoro::Task<std::vector<StagedImage>> stageImages(std::vector<ASCAPIClient::ASCImage> images,
        std::vector<ASCLibraryCatalog::Target> targets, std::optional<QString> reuseScope, QString libraryID, Log log,
        OnStaged onStaged, double startedAt, CancellationToken token);
    QCoro::Task<std::vector<UploadedImage>> waitForProcessing(std::vector<StagedImage> staged, QString libraryID,
        std::vector<ASCLibraryCatalog::Target> targets, Log log, OnProcessed onProcessed, double stallAfter,
        bool waitForAll, bool replacementStarted, CancellationToken token);
    QCoro::Task<std::vector<UploadedImage>> prepareImages(std::vector<ASCAPIClient::ASCImage> images, QString libraryID,
        std::vector<ASCLibraryCatalog::Target> targets, std::optional<QString> reuseScope, Log log, OnStaged onStaged,
        OnProcessed onProcessed, CancellationToken token);
    QCoro::Task<UploadedImage> prepareImage(ASCAPIClient::ASCImage image, QString libraryID,
        ASCLibraryCatalog::Target target, std::optional<QString> reuseScope, Log log, CancellationToken token);
    // The state of each staged image by its ID; a library image that App Store Connect lists
    // under another file name or size fails as a transfer of that image.
    QCoro::Task<std::map<QString, QString>> imageStates(
        std::vector<StagedImage> staged, QString libraryID, CancellationToken token);
    // The reservations from position `from` on that were never committed, looked up by their
    // reference names and removed from the library where App Store Connect shows the file
    // reserved still awaiting its bytes; the IDs removed. Skipped when the store asked to
    // wait longer than a minute. Never throws.
    QCoro::Task<QStringList> discardUncommitted(std::size_t from, CancellationToken token);

    // The content fingerprint of image `index` for this destination: 64 lower-case hex digits.
    [[nodiscard]] static QString uploadFingerprint(const ASCAPIClient::ASCImage &image, int index,
        const ASCLibraryCatalog::Target &target, const QString &libraryID, const QString &reuseScope);
    // The size and format checks every caller runs before a transfer.
    static void checkImages(
        const std::vector<ASCAPIClient::ASCImage> &images, const std::vector<ASCLibraryCatalog::Target> &targets);

private:
    void announceWait(double seconds) const;
    // The end of the last rate-limit hold told through onWait: each hold is told once,
    // however many requests wait for it.
    double m_announcedUntil = 0;
    // Throws when `seconds` is over `longestWait`.
    void refuseLongWait(double seconds) const;
    // `failure` left App Store Connect unanswered; this request may go on for `seconds`.
    void tellUnanswered(const std::exception_ptr &failure, double seconds);
    // A request under way has gone `waited` seconds without a byte; it times out in `left` more.
    void tellSilent(double waited, double left);
    void tellAnswered();
    // A rate-limit hold of the client until `until` (uptime), told on the sheet while it lasts.
    void tellThrottled(double until);
    void endThrottledNotice();
    // Tells onConnection the notice `words` make of the time left until `until`, then again
    // each second as it drops.
    void countDown(ASCWaitNotice::Words words, double until);
    bool m_unanswered = false;
    bool m_throttledNotice = false;
    // The uptime until which the log was last told Glimmet keeps trying.
    double m_toldLogUntil = 0;

    // The steps of stageImage. An earlier upload of the same content, when it can be reused.
    QCoro::Task<std::optional<StagedImage>> reusedUpload(
        ASCAPIClient::ASCImage image, QString libraryID, QString fingerprint, Log log, CancellationToken token);
    // The reservation's answer, found by its reference name when the answer itself was lost.
    QCoro::Task<Json> reserve(ASCAPIClient::ASCImage image, QString libraryID, ASCLibraryCatalog::Target target,
        QString referenceName, CancellationToken token);
    void markReservationCommitted(const QString &referenceName);
    // The bytes, operation by operation, in the order listed; no bearer token.
    QCoro::Task<> transferBytes(QByteArray data, QString imageID, Json operations, CancellationToken token);
    // A failed answer to the commit may still have taken effect: then the image's state says so.
    QCoro::Task<> commitTransfer(StagedImage staged, CancellationToken token);

    std::shared_ptr<Clock> m_clock;
    // Last: dropped first, so that no tick outlives what it reads.
    ASCWaitNotice m_notice;
};

// The processing wait gave up with images still unconfirmed.
class ASCLibraryProcessingStall : public std::exception
{
public:
    ASCLibraryProcessingStall(QString description, qint64 readyCount, qint64 pendingCount, qint64 elapsed)
        : m_description(std::move(description))
        , m_what(m_description.toUtf8())
        , readyCount(readyCount)
        , pendingCount(pendingCount)
        , elapsed(elapsed)
    {
    }
    [[nodiscard]] const QString &errorDescription() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;

public:
    qint64 readyCount;
    qint64 pendingCount;
    qint64 elapsed;
};

[[nodiscard]] const QStringList &ascReadyImageStates();
[[nodiscard]] const QStringList &ascFailedImageStates();
// The placement states that count as assigned.
[[nodiscard]] const QStringList &ascAssignedPlacementStates();
// Whether the failure was a cancellation (of the token or of the exchange).
[[nodiscard]] bool ascIsCancellation(const std::exception_ptr &error);
// Whether App Store Connect answered that the resource does not exist (HTTP 404).
[[nodiscard]] bool ascIsNotFound(const std::exception_ptr &error);

#pragma once

#include "appstore/ASCAPIClient.h"
#include "platform/CancellationToken.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

class QImage;

// The Apple Watch screenshot vocabulary both replacement routes share (the five sizes,
// a validated file, the selection check, the outcome record and the progress events),
// and the service of the screenshot-set route: the client, a token source, the wall
// clock, the sleep, three time-outs and the API base, all handed in by the creator.
struct ASCWatchScreenshotReplacement {
    enum class Size { ultra, series10, series7, series4, series3 };

    // The error of the Watch checks; what users read is its message.
    class Failure : public std::runtime_error
    {
    public:
        explicit Failure(const QString &message)
            : std::runtime_error(message.toStdString())
            , message(message)
        {
        }
        QString message;
    };

    // A PNG of a supported portrait size, opaque everywhere, with the MD5 of its bytes.
    struct File {
        QString url;
        Size size = Size::ultra;
        QString checksum;

        // Reads and checks the file; a read failure passes on as std::runtime_error.
        [[nodiscard]] static File fromURL(const QString &url);
        // The bytes again, refused when they changed since the check.
        [[nodiscard]] QByteArray readVerifiedData() const;
    };
    struct Batch {
        QString locale;
        std::vector<File> files;
    };

    struct Event {
        enum class Kind { clearing, uploading, verifying, checking };
        Kind kind = Kind::checking;
        QString locale {};
        int current = 0;
        int total = 0;
        friend bool operator==(const Event &, const Event &) = default;
    };

    struct Result {
        std::map<QString, int> verified;
        std::set<QString> unchanged;
        std::set<QString> cleared;
        std::map<QString, QStringList> createdIDs;
        std::map<QString, QString> createdSetIDs;
        std::optional<QString> error;
        bool cancelled = false;

        [[nodiscard]] int verifiedScreenshotCount() const;
        [[nodiscard]] int replacedScreenshotCount() const;
        [[nodiscard]] QString summary() const;
    };

    // --- Screenshot-set records, decoded strictly from App Store Connect answers ---

    struct Shot {
        struct Attributes {
            struct Delivery {
                std::optional<QString> state {};
            };
            struct Image {
                qint64 width = 0;
                qint64 height = 0;
            };
            std::optional<QString> fileName {};
            std::optional<QString> sourceFileChecksum {};
            std::optional<Delivery> assetDeliveryState {};
            std::optional<Image> imageAsset {};
            std::optional<std::vector<ASCAPIClient::UploadOperation>> uploadOperations {};
        };
        QString id;
        Attributes attributes {};

        [[nodiscard]] static Shot fromJson(const nlohmann::json &json);
        [[nodiscard]] std::optional<QString> deliveryState() const;
        // Same ID, file name and checksum; processing state and size take no part.
        friend bool operator==(const Shot &a, const Shot &b);
    };
    struct ScreenshotSet {
        QString id;
        QString displayType;
        std::vector<Shot> shots;
        friend bool operator==(const ScreenshotSet &a, const ScreenshotSet &b);
    };
    struct Localization {
        QString id;
        QString locale;
        std::vector<ScreenshotSet> sets;
        friend bool operator==(const Localization &a, const Localization &b);
    };
    // The target version as the route reads it.
    struct Version {
        QString platform;
        std::optional<QString> appStoreState {};
        std::optional<QString> appVersionState {};
        QString appID;

        [[nodiscard]] static Version fromJson(const nlohmann::json &json);
    };
    struct LocaleResource {
        QString id;
        QString locale;
        [[nodiscard]] static LocaleResource fromJson(const nlohmann::json &json);
    };
    struct SetResource {
        QString id;
        QString screenshotDisplayType;
        [[nodiscard]] static SetResource fromJson(const nlohmann::json &json);
    };

    // What a screenshot-set replacement is to do, frozen before anything changes.
    struct Plan {
        QString versionID;
        QString appID;
        Size size = Size::ultra;
        std::vector<Batch> batches;
        std::vector<Localization> inventory;
        bool migration = false;
    };

    using TokenSource = std::function<QString()>;
    using Now = std::function<QDateTime()>;
    using Sleep = ASCAPIClient::RetrySleep;
    using LineHandler = std::function<void(const QString &line)>;
    using ElementHandler = std::function<void(const nlohmann::json &element)>;

    // --- The service ---

    ASCAPIClient api {};
    TokenSource jwt {};
    Now now {};
    Sleep sleep {};
    double clearingTimeout = 0;
    double processingTimeout = 0;
    double verificationTimeout = 0;
    QUrl base {};

    // One request of the route, pinned to the base's host and port, signed anew for every
    // attempt; everything but POST is retried after a transient failure (1 s, 2 s, 4 s).
    QCoro::Task<QByteArray> send(
        QString method, QString path, std::optional<nlohmann::json> body, CancellationToken token) const;
    // The `data` of an answer that names the resource it is about.
    QCoro::Task<nlohmann::json> sendForResource(
        QString method, QString path, std::optional<nlohmann::json> body, CancellationToken token) const;
    [[nodiscard]] static bool isTransient(const std::exception_ptr &error);
    // One turn of a wait that reads until App Store Connect shows a change: the read's
    // failure, unless transient, or the deadline's "did not confirm" failure ends the
    // wait; else a second passes.
    QCoro::Task<> waitToReadAgain(std::exception_ptr readFailure, QDateTime deadline, CancellationToken token) const;
    // Every element of every page, handed to `onElement` page by page as it arrives.
    QCoro::Task<> readAllPages(QString path, ElementHandler onElement, CancellationToken token) const;
    QCoro::Task<std::vector<Shot>> readShots(QString setID, CancellationToken token) const;
    QCoro::Task<Version> readEditableVersion(QString versionID, CancellationToken token) const;
    QCoro::Task<std::vector<ScreenshotSet>> readWatchSets(QString localizationID, CancellationToken token) const;
    QCoro::Task<std::vector<Localization>> readInventory(QString versionID, CancellationToken token) const;
    static void checkOtherLocalesSize(
        const std::vector<Localization> &inventory, const std::set<QString> &replacing, Size size);
    QCoro::Task<QString> addLocalization(QString versionID, QString locale, CancellationToken token) const;
    QCoro::Task<QString> postLocalization(
        nlohmann::json body, QString versionID, QString locale, CancellationToken token) const;
    QCoro::Task<QString> createScreenshotSet(QString localizationID, Size size, CancellationToken token) const;

    QCoro::Task<QString> uploadScreenshot(
        File file, QString setID, std::function<void(const QString &id)> onReserved, CancellationToken token) const;
    QCoro::Task<std::optional<Shot>> findReservedScreenshot(
        QString setID, QString fileName, CancellationToken token) const;
    static void recordReservedScreenshot(
        const QString &id, const QString &locale, const File &file, Result &result, const LineHandler &onEvent);
    QCoro::Task<bool> isProcessed(
        QString setID, QString locale, QStringList expectedIDs, CancellationToken token) const;
    [[nodiscard]] static bool setsMatch(const std::vector<ScreenshotSet> &sets, const std::vector<File> &files,
        Size size, const std::optional<QStringList> &expectedIDs);

    // `result` must outlive the call.
    QCoro::Task<> removeOldSets(QString locale, std::vector<Localization> localizations, Plan plan,
        std::set<QString> replacing, Result &result, LineHandler onEvent, CancellationToken token) const;

    // Never throws: every failure and a cancellation end in the Result.
    QCoro::Task<Result> publish(Plan plan, LineHandler onEvent, CancellationToken token) const;
    // The steps of a run. What it replaces, for the log.
    static void announce(const Plan &plan, const LineHandler &onEvent);
    // The localizations as the run begins, each language added that lacked one; throws when
    // the destination changed since planning.
    QCoro::Task<std::vector<Localization>> prepareLocalizations(
        Plan plan, std::set<QString> covered, CancellationToken token) const;
    // One language's new set: created, filled, processed, ordered and read back as sent.
    // `result` must outlive the call.
    QCoro::Task<> replaceBatch(Batch batch, QString localizationID, Size size, Result &result, LineHandler onEvent,
        CancellationToken token) const;
    QCoro::Task<> verifyFinal(Plan plan, std::set<QString> covered, Result &result, CancellationToken token) const;
    // After a failure: each language counts as verified only where the store shows its files.
    QCoro::Task<> reconcile(Plan plan, Result &result, CancellationToken token) const;
    QCoro::Task<Plan> makePlan(QString versionID, std::optional<QString> appID,
        std::vector<std::pair<QString, std::vector<File>>> selection, CancellationToken token) const;

    [[nodiscard]] static std::optional<Size> sizeFor(int width, int height);
    [[nodiscard]] static std::optional<Size> sizeFromRawValue(const QString &displayType);
    [[nodiscard]] static QString rawValue(Size size);
    [[nodiscard]] static int pixelWidth(Size size);
    [[nodiscard]] static int pixelHeight(Size size);
    [[nodiscard]] static QString dimensionText(Size size);
    [[nodiscard]] static const QList<Size> &allSizes();

    [[nodiscard]] static QString md5Hex(const QByteArray &bytes);
    // Every pixel at alpha 255 once converted to RGBA8888.
    [[nodiscard]] static bool isOpaque(const QImage &image);
    // The one size all files share and one batch per language, in order; throws Failure.
    [[nodiscard]] static std::pair<Size, std::vector<Batch>> validateSelection(
        const std::vector<std::pair<QString, std::vector<File>>> &selection);
    [[nodiscard]] static QString sizeMismatchMessage(const std::vector<std::pair<QString, QSet<Size>>> &selection);
};

inline size_t qHash(ASCWatchScreenshotReplacement::Size size, size_t seed = 0) noexcept
{
    return ::qHash(int(size), seed);
}

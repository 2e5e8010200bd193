#pragma once

#include "appstore/ASCAPIClient.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCWatchScreenshotReplacement.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The stage an upload's status callback reports; the Watch route only clears.
enum class ASCUploadStage { clearing };

// Replaces the Apple Watch screenshots of an editable version through asset-library
// placements: checks, uploads, journals, the swap, verification, and a restore of the
// earlier placements when the swap fails. Never throws: the Result says what happened.
struct ASCWatchLibraryReplacement {
    using Placement = ASCLibraryClient::Placement;
    using Watch = ASCWatchScreenshotReplacement;
    using Log = ASCLibraryClient::Log;
    using EventHandler = std::function<QCoro::Task<>(Watch::Event)>;
    using UploadedStore = std::shared_ptr<std::map<QString, std::vector<ASCLibraryClient::UploadedImage>>>;

    // One version localization's Watch placements.
    struct Inventory {
        QString id;
        QString locale;
        std::vector<Placement> placements;
        friend bool operator==(const Inventory &, const Inventory &) = default;
    };

    [[nodiscard]] static bool isWatchGroup(const QString &group);

    static QCoro::Task<std::vector<Inventory>> inventory(
        QString versionID, std::shared_ptr<ASCLibraryClient> client, CancellationToken token);
    // `step`, when given, is set to the step it is at ("ordering", then "confirming"
    // once the order request went through): where a failure stopped.
    static QCoro::Task<> orderAndConfirm(std::shared_ptr<ASCLibraryClient> client, QString localizationID,
        QString locale, QString group, QStringList orderedIDs, QStringList expectedImageIDs, Log log,
        CancellationToken token, QString *step = nullptr);
    static void logOrderDecline(const std::exception_ptr &error, const Log &log, const QString &locale);
    // Puts each localization's Watch groups back to `original`, removing the run's images and
    // `earlierImageIDs` (those of unfinished earlier runs), each group through the
    // publisher's restore with its retries; true once every localization reads back as before.
    static QCoro::Task<bool> restorePlacements(UploadedStore uploadedImages, std::vector<Inventory> original,
        std::shared_ptr<ASCLibraryClient> client, QString versionID, QStringList earlierImageIDs,
        CancellationToken token);

    // The publish entry: every event awaited.
    static QCoro::Task<Watch::Result> replace(QString versionID, std::optional<QString> appID,
        std::vector<std::pair<QString, std::vector<Watch::File>>> selection, std::shared_ptr<ASCLibraryClient> client,
        ASCAPIClient apiClient, EventHandler onEvent, Log log, CancellationToken token);
    static QCoro::Task<Watch::Result> replaceIgnoringEvents(QString versionID, std::optional<QString> appID,
        std::vector<std::pair<QString, std::vector<Watch::File>>> selection, std::shared_ptr<ASCLibraryClient> client,
        ASCAPIClient apiClient, Log log, CancellationToken token);
    static QCoro::Task<Watch::Result> replaceForwardingEvents(QString versionID, std::optional<QString> appID,
        std::vector<std::pair<QString, std::vector<Watch::File>>> selection, std::shared_ptr<ASCLibraryClient> client,
        ASCAPIClient apiClient, Log log, std::function<void(const QString &label, ASCUploadStage stage)> status,
        std::function<void(int uploaded, int total)> progress, CancellationToken token);
};

// Hands one Watch event to an upload's status and progress callbacks.
void forwardWatchPublishEvent(const ASCWatchScreenshotReplacement::Event &event,
    const std::function<void(const QString &label, ASCUploadStage stage)> &status,
    const std::function<void(int uploaded, int total)> &progress);

// The images of one language into the library, up to four transfers at once.
QCoro::Task<std::vector<ASCLibraryClient::UploadedImage>> ascUploadImages(std::vector<ASCAPIClient::ASCImage> images,
    std::vector<ASCLibraryCatalog::Target> targets, QString libraryID, QString scope, ASCLibraryClient::Log log,
    std::function<QCoro::Task<>(int completed, int total)> progress, std::shared_ptr<ASCLibraryClient> client,
    CancellationToken token);

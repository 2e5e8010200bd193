#pragma once

#include "appstore/ASCAPIClient.h"
#include "appstore/ASCLibraryCatalog.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "model/catalogs/AssetPurpose.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Replaces the placements of one group of one version localization by a new image
// sequence: a journal before anything changes, images into the library, a check that
// nobody changed the group meanwhile, removal and creation, ordering and confirmation,
// and a restore of the earlier placements after any failure once the first one changed.
class ASCLibraryPublisher
{
public:
    using Placement = ASCLibraryClient::Placement;
    using UploadedImage = ASCLibraryClient::UploadedImage;
    using StagedImage = ASCLibraryClient::StagedImage;
    using Event = ASCAPIClient::ReplacePhaseEvent;

    // A processing stall after placement, rolled back: the caller may publish again.
    class RolledBackStall : public std::exception
    {
    public:
        RolledBackStall(qint64 pending, qint64 elapsed)
            : pending(pending)
            , elapsed(elapsed)
        {
        }
        [[nodiscard]] const char *what() const noexcept override { return "rolled back stall"; }
        qint64 pending;
        qint64 elapsed;
    };
    struct Result {
        std::vector<UploadedImage> ready;
        std::vector<Placement> confirmed;
    };
    // What to do about an earlier run of the same group that stopped in its swap.
    enum class InterruptedChoice { restorePrevious, finishPublishing };
    struct Request {
        std::vector<ASCAPIClient::ASCImage> images;
        std::vector<ASCLibraryCatalog::Target> targets;
        QString libraryID;
        QString localizationID;
        std::optional<std::vector<UploadedImage>> uploaded {};
        std::optional<std::vector<StagedImage>> staged {};
        std::function<QCoro::Task<>(CancellationToken)> beforeReplacing {};
        ASCLibraryClient::Log log {};
        std::function<void(int completed, int total)> onStaged {};
        std::function<void(const Event &)> onEvent {};
        bool rollBackStalls = false;
        // Asked with the journal and its description; none finishes the publish.
        std::function<QCoro::Task<InterruptedChoice>(ASCLibraryRecoveryJournal, QString)> onInterrupted {};
        // The group as the user knows it, kept in the journal: the display size and the
        // App Store Connect locale.
        std::optional<QString> displayName {};
        std::optional<QString> locale {};
    };

    // Reads "ASCPlaceWhileProcessing" from the standard defaults (true unless a Boolean false).
    explicit ASCLibraryPublisher(std::shared_ptr<ASCLibraryClient> client);

    std::shared_ptr<ASCLibraryClient> client;
    // Where the last publish is or stopped, as a failure line names it ("reserving").
    QString step;
    // After a publish, whatever its ending: how many of its images the group holds as far
    // as App Store Connect's last answers tell.
    int heldCount = 0;
    bool placesWhileProcessing = true;
    int stallRetryLimit = 1;

    QCoro::Task<Result> publish(Request request, CancellationToken token);
    // Puts the earlier placements back and confirms them; never throws.
    QCoro::Task<bool> restore(std::vector<Placement> previous, QStringList uploadedImageIDs, QString localizationID,
        ASCLibraryCatalog::Target target, CancellationToken token);
};

// A failure of the asset-library path as the user reads it: a bare transport or decoding
// failure says what it means (the connection failed, the answer could not be read) before its detail.
[[nodiscard]] QString ascLibraryFailureText(const std::exception_ptr &error);

// Targets already replaced in a failed artwork upload go back to their earlier placements;
// a target someone else changed meanwhile is left alone. Never throws.
QCoro::Task<bool> restoreEarlierPlacements(int count, std::vector<ASCLibraryCatalog::Target> targets,
    std::shared_ptr<ASCLibraryClient> client, QString localizationID, QString imageID,
    std::shared_ptr<std::vector<std::vector<ASCLibraryClient::Placement>>> previous, CancellationToken token);

// One header, search-results or shared image into an iOS version localization.
QCoro::Task<> uploadImagesToAssetLibrary(ASCAPIClient::ASCImage image, AssetPurpose purpose, QString versionID,
    QString language, ASCAPIClient apiClient, std::shared_ptr<ASCLibraryClient> libraryClient,
    ASCLibraryClient::Log log, CancellationToken token);

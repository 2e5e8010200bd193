#pragma once

#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateSet.h"
#include "platform/CancellationToken.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct DynamicBackgroundRecipe;
class VXArtboard;
class VXCanvasViewModel;

namespace MCPDesignTools {

// The App Store Connect account the user set up in the settings, as the agent tools
// reach it: presence flags only, never key material. The calls throw std::runtime_error
// whose text is the user-facing description of what failed.
struct AppStoreConnectAccess {
    struct CredentialState {
        bool hasCredentials = false;
        bool hasIssuerID = false;
        bool hasKeyID = false;
        bool hasPrivateKey = false;
        QString defaultBundleID;
        QString defaultPlatform = QStringLiteral("IOS");
        std::optional<QString> activeAccount;
        int accountCount = 0;
    };
    struct App {
        QString id;
        QString name;
        QString bundleId;
    };
    struct Version {
        QString id;
        QString versionString;
        QString platform;
        std::optional<QString> appStoreState;
    };

    // How an agent follows and stops one long call: cancelling ends it at its next wait
    // or request, keeping what is already placed.
    struct Run {
        CancellationToken cancellation {};
        // Each wait over 5 seconds that App Store Connect asked for, as a sentence
        // ("App Store Connect asked to wait 60 minutes."); may be unset.
        std::function<void(const QString &sentence)> onWait {};
    };

    std::function<CredentialState()> credentialState;
    // One authenticated request with the active account.
    std::function<QCoro::Task<>()> testConnection;
    // A 900 s bearer token of the active account; throws when it cannot be made.
    std::function<QString()> makeToken;
    std::function<QCoro::Task<std::vector<App>>(QString jwt)> listApps;
    std::function<QCoro::Task<std::vector<Version>>(QString appID, QString platform, QString jwt)> listVersions;
    std::function<QCoro::Task<Version>(QString appID, QString platform, QString versionString, QString jwt)>
        createVersion;
    std::function<bool(const QString &state)> isEditableState;

    // One rendered Header, Search Results or shared image.
    struct CreativeImage {
        QString fileName;
        QByteArray data;
        int width = 0;
        int height = 0;
        // "header", "searchResults" or "universal".
        QString assetPurpose;
        std::optional<QString> presetID;
    };
    [[nodiscard]] std::optional<QString> activeAccountIDOrNone() const
    {
        return activeAccountID ? activeAccountID() : std::nullopt;
    }
    std::function<std::optional<QString>()> activeAccountID;
    // The artboards whose language maps to the App Store locale of `locale`, in order;
    // base artboards take `baseLanguage`, or "en". Throws when `locale` maps to none.
    std::function<std::vector<std::shared_ptr<VXArtboard>>(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
        const QString &locale, const std::optional<QString> &baseLanguage)>
        artboardsForLocale;
    // Places the image on the version's localization through the asset library, signing
    // every request as `accountID`; restores the earlier placements when a step fails.
    std::function<QCoro::Task<>(CreativeImage image, QString versionID, QString locale, QString accountID, Run run)>
        uploadCreativeAsset;

    // The texts of one version localization; an absent one keeps what App Store Connect has.
    struct MetadataTexts {
        std::optional<QString> description;
        std::optional<QString> promotionalText;
        std::optional<QString> whatsNew;
    };
    // App Store Connect refused the texts for characters they hold. The characters are
    // remembered for the editors; what() is one sentence per rejection.
    struct MetadataRejected : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // Makes sure the version has a localization for `locale` and sends the texts to it.
    std::function<QCoro::Task<>(QString versionID, QString locale, MetadataTexts texts, QString jwt, Run run)>
        uploadMetadata;
    // Takes out of the texts the hidden control characters App Store Connect refuses; one
    // sentence per field that held some.
    std::function<QStringList(MetadataTexts &texts)> removeHiddenCharacters;

    // One rendered screenshot and the artboard it shows.
    struct RenderedScreenshot {
        QString fileName;
        QByteArray data;
        std::shared_ptr<VXArtboard> artboard;
    };
    struct ScreenshotUpload {
        // Screenshots placed and verified; fewer than sent when a display caps its count.
        int placed = 0;
        QStringList log;
    };
    // One language's screenshots into the version, every request signed afresh as `accountID`.
    std::function<QCoro::Task<ScreenshotUpload>(std::vector<RenderedScreenshot> screenshots, QString versionID,
        QString locale, QString platform, QString jwt, QString accountID, Run run)>
        uploadScreenshots;
    struct WatchUpload {
        int verified = 0;
        int replaced = 0;
        QString summary;
        bool failed = false;
        bool cancelled = false;
    };
    // Replaces the version's Apple Watch screenshots of `locale` with the files, through
    // library placements; throws when a file is no acceptable Watch screenshot.
    std::function<QCoro::Task<WatchUpload>(
        QStringList files, QString versionID, QString locale, QString accountID, Run run)>
        uploadWatchScreenshots;
};

// The templates an agent may apply, and their sets, in no particular order.
struct TemplateLibrary {
    std::vector<VXTemplate> templates;
    std::vector<VXTemplateSet> sets;
};

// What the design tools reach in sibling areas (backgrounds, templates), which this area
// may not include: the application installs the real services at launch, tests their
// stand-ins. Unset hooks read as "nothing available".
struct Services {
    // The built-in panorama files, ordered by their number.
    std::function<QStringList()> builtInPanoramaPaths;
    // Whether a generated background differs from its design's defaults; none when the
    // design is not installed.
    std::function<std::optional<bool>(const DynamicBackgroundRecipe &)> dynamicBackgroundCustomized;

    // Bakes every shape of the document whose picture is out of date; finished once no
    // shape bake is in flight in the process.
    std::function<QFuture<void>(const std::shared_ptr<VXCanvasViewModel> &)> bakeStaleShapes;

    // Hands the shipped and installed templates to `done` on the main thread.
    std::function<void(std::function<void(TemplateLibrary)> done)> templates;
    // A template's thumbnail, or a null image; whether one is shipped or cached.
    std::function<QImage(const QString &templateID)> templateThumbnail;
    std::function<bool(const QString &templateID)> hasTemplateThumbnail;

    // Unset: no account, and every call fails.
    AppStoreConnectAccess appStoreConnect;

    [[nodiscard]] static Services &shared();
};

} // namespace MCPDesignTools

#pragma once

#include "appstore/ASCAPIClient.h"
#include "appstore/ASCWatchScreenshotReplacement.h"
#include "appstore/PublishPhase.h"
#include "canvas/export/ExportPipelinePort.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/package/AppStoreMetadataEntry.h"
#include "platform/Cancellable.h"
#include "platform/CancellationToken.h"
#include "platform/Observed.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppASCSettings;
class AppStoreDocumentReading;
class ASCAppCatalogLoader;
struct ExportProgress;
class AppStoreMetadataStoring;
class Clock;
class LanguageLayerManager;
class RenderEngineAPI;
class VXArtboard;

// The state of the App Store Connect publish sheet, without its views: the form's choices,
// the lists loaded for it (ASCAppCatalogLoader), the progress and outcome that a publish run
// (ASCPublishRun) writes, and the status log. Views observe it through its registrar.
// Main thread.
class VXExporterASC
{
public:
    // One line of the status log.
    struct StatusEntry {
        QUuid id;
        QDateTime date;
        QString text;
        friend bool operator==(const StatusEntry &, const StatusEntry &) = default;
    };
    struct PublishOutcome {
        bool success = false;
        QString title;
        QString message;
        int uploadedCount = 0;
        friend bool operator==(const PublishOutcome &, const PublishOutcome &) = default;
    };
    // App Store Connect refused the account's key (401 or 403) when the sheet asked for
    // its apps; kept until the account, its credentials or an answer says otherwise.
    struct AccountRefusal {
        std::optional<QString> accountID;
        int revision = 0;
        int status = 0;
        QString keyID;
        friend bool operator==(const AccountRefusal &, const AccountRefusal &) = default;
    };
    enum class UploadMode { images, metadata, both };
    enum class Platform { iOS, iPadOS, macOS, watchOS, visionOS, tvOS };
    struct Progress {
        int current = 0;
        int total = 0;
        friend bool operator==(const Progress &, const Progress &) = default;
    };
    // The sheet's binding to the export sheet's own publishing state.
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    // What the window hands the sheet.
    struct Environment {
        LanguageLayerManager *languageManager = nullptr;
        AppASCSettings *asc = nullptr;
        std::function<void()> openSettings;
        AppStoreMetadataStoring *appStoreMetadata = nullptr;
    };

    static inline const QString baseLocaleKey = QStringLiteral("*BASE*");
    static constexpr int statusLogLimit = 500;

    [[nodiscard]] static QString rawValue(UploadMode mode);
    [[nodiscard]] static std::optional<UploadMode> uploadModeFromRawValue(const QString &raw);
    [[nodiscard]] static QString rawValue(Platform platform);
    [[nodiscard]] static std::optional<Platform> platformFromRawValue(const QString &raw);
    [[nodiscard]] static QString deviceName(Platform platform);
    [[nodiscard]] static const QList<Platform> &allPlatforms();

    // What the sheet shows and keeps, each property announced through `registrar`. The
    // getters below read it; the sheet's operations write it, and so may a test or a
    // benchmark that stages a screen. Comes with the sheet, neither copied nor moved.
    struct State {
        mutable ObservationRegistrar registrar;
        Observed<QString> publishBundleID { registrar, "publishBundleID" };
        Observed<QString> publishVersionString { registrar, "publishVersionString" };
        Observed<Platform> publishPlatform { registrar, "publishPlatform", Platform::iOS };
        Observed<QSet<QString>> selectedLocaleKeys { registrar, "selectedLocaleKeys", { baseLocaleKey } };
        Observed<std::optional<Progress>> uploadProgress { registrar, "uploadProgress" };
        Observed<UploadMode> uploadMode { registrar, "uploadMode", UploadMode::images };
        Observed<std::optional<Progress>> renderProgress { registrar, "renderProgress" };
        // The running run's cancellation, from its start until the publish-end reset.
        Observed<std::optional<CancellationToken>> publishTask { registrar, "publishTask" };
        Observed<PublishPhase> publishPhase { registrar, "publishPhase" };
        Observed<std::optional<double>> publishFraction { registrar, "publishFraction" };
        Observed<bool> cancelRequested { registrar, "cancelRequested", false };
        // Handed over by the preview pane; stops its running render.
        Observed<std::function<void()>> cancelPreviewRender { registrar, "cancelPreviewRender" };
        Observed<std::optional<PublishOutcome>> publishOutcome { registrar, "publishOutcome" };
        // What the progress says while App Store Connect does not answer a run; none otherwise.
        Observed<std::optional<QString>> connectionNotice { registrar, "connectionNotice" };
        // Where the recovery records are, once Recovery Records found nothing to open them with.
        Observed<std::optional<QString>> recoveryFolderNote { registrar, "recoveryFolderNote" };
        Observed<double> animatedTally { registrar, "animatedTally", 0 };
        // Kept in app order: bundle ID lower-cased, plain string order.
        Observed<QList<ASCAPIClient::AppItem>> ascApps { registrar, "ascApps", {}, inAppOrder };
        // Kept in version order: version string descending, digit runs by value.
        Observed<QList<ASCAPIClient::VersionItem>> ascVersions { registrar, "ascVersions", {}, inVersionOrder };
        Observed<std::optional<QString>> selectedAppID { registrar, "selectedAppID" };
        Observed<bool> isLoadingApps { registrar, "isLoadingApps", false };
        Observed<std::optional<AccountRefusal>> accountRefusal { registrar, "accountRefusal" };
        Observed<bool> isLoadingPlatforms { registrar, "isLoadingPlatforms", false };
        Observed<bool> isLoadingVersions { registrar, "isLoadingVersions", false };
        Observed<bool> isCreatingVersion { registrar, "isCreatingVersion", false };
        Observed<std::optional<QString>> selectedVersionID { registrar, "selectedVersionID" };
        Observed<QSet<Platform>> supportedPlatforms { registrar, "supportedPlatforms" };
        Observed<bool> pendingCredentialsRefresh { registrar, "pendingCredentialsRefresh", false };
        Observed<QImage> appIcon { registrar, "appIcon" };
        Observed<std::optional<CancellationToken>> appIconTask { registrar, "appIconTask" };
        Observed<QHash<QString, QImage>> appIconCache { registrar, "appIconCache" };
        // Oldest first, at most 500: appendStatus() drops the oldest lines once there are more.
        Observed<QList<StatusEntry>> statusLog { registrar, "statusLog" };

    private:
        static std::optional<QList<ASCAPIClient::AppItem>> inAppOrder(QList<ASCAPIClient::AppItem> apps);
        static std::optional<QList<ASCAPIClient::VersionItem>> inVersionOrder(
            QList<ASCAPIClient::VersionItem> versions);
    };

    // `clock` dates the status lines; `dockProgress` shows the run's progress on the
    // application icon where the desktop has one (a no-op otherwise).
    VXExporterASC(std::shared_ptr<AppStoreDocumentReading> document, std::shared_ptr<RenderEngineAPI> engine,
        Binding isPublishing, Environment environment, std::shared_ptr<Clock> clock,
        std::function<void(double)> dockProgress = {});
    // Its loader and runs hold on to it.
    ~VXExporterASC();
    VXExporterASC(const VXExporterASC &) = delete;
    VXExporterASC &operator=(const VXExporterASC &) = delete;

    [[nodiscard]] const std::shared_ptr<AppStoreDocumentReading> &document() const;
    [[nodiscard]] const std::shared_ptr<RenderEngineAPI> &engine() const;
    [[nodiscard]] const Environment &environment() const;
    [[nodiscard]] bool isPublishing() const;
    // Writes the host's flag, which shows the publishing screen or the form; leaving a run
    // handles the credentials change that came during it.
    void switchPublishing(bool publishing);
    [[nodiscard]] ObservationRegistrar &registrar() const;
    [[nodiscard]] State &state();
    [[nodiscard]] const State &state() const;

    [[nodiscard]] const QString &publishBundleID() const;
    [[nodiscard]] const QString &publishVersionString() const;
    [[nodiscard]] Platform publishPlatform() const;
    [[nodiscard]] const QSet<QString> &selectedLocaleKeys() const;
    [[nodiscard]] const std::optional<Progress> &uploadProgress() const;
    [[nodiscard]] UploadMode uploadMode() const;
    [[nodiscard]] const std::optional<Progress> &renderProgress() const;
    [[nodiscard]] const PublishPhase &publishPhase() const;
    [[nodiscard]] const std::optional<double> &publishFraction() const;
    [[nodiscard]] bool cancelRequested() const;
    [[nodiscard]] const std::optional<PublishOutcome> &publishOutcome() const;
    [[nodiscard]] const std::optional<QString> &connectionNotice() const;
    [[nodiscard]] const std::optional<QString> &recoveryFolderNote() const;
    [[nodiscard]] double animatedTally() const;
    [[nodiscard]] const std::optional<QString> &selectedAppID() const;
    [[nodiscard]] bool isLoadingApps() const;
    [[nodiscard]] bool isLoadingPlatforms() const;
    [[nodiscard]] bool isLoadingVersions() const;
    [[nodiscard]] bool isCreatingVersion() const;
    [[nodiscard]] const std::optional<QString> &selectedVersionID() const;
    [[nodiscard]] const QSet<Platform> &supportedPlatforms() const;
    [[nodiscard]] bool pendingCredentialsRefresh() const;
    [[nodiscard]] const QImage &appIcon() const;
    [[nodiscard]] const QHash<QString, QImage> &appIconCache() const;

    [[nodiscard]] const QList<ASCAPIClient::AppItem> &ascApps() const;
    [[nodiscard]] const QList<ASCAPIClient::VersionItem> &ascVersions() const;
    [[nodiscard]] const std::optional<CancellationToken> &publishTask() const;
    [[nodiscard]] const std::function<void()> &cancelPreviewRender() const;
    [[nodiscard]] const std::optional<CancellationToken> &appIconTask() const;

    [[nodiscard]] const QList<StatusEntry> &statusLog() const;
    void appendStatus(const QString &text);
    void appendStatus(StatusEntry entry);

    // Moves publishFraction to the larger of it and `estimate`, never above 0.99.
    void advancePublishFraction(double estimate);
    // The end of every run: back to idle, the outcome (if any) left on screen.
    void resetAfterPublish();
    // The outcome's "Done".
    void dismissOutcome();

    // "1320 × 2868" → the artboards of that pixel size, each list in input order.
    [[nodiscard]] static std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> artboardsByPixelSize(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards);
    // By count descending, then key.
    [[nodiscard]] static QList<std::pair<QString, int>> uploadSizeGroups(
        const std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> &groups);
    [[nodiscard]] static bool appOrder(const ASCAPIClient::AppItem &a, const ASCAPIClient::AppItem &b);
    [[nodiscard]] static bool versionOrder(const ASCAPIClient::VersionItem &a, const ASCAPIClient::VersionItem &b);

    // --- What a publish run (ASCPublishRun) reads and writes ---

    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;
    // What a run reaches outside the sheet. Each is optional: the render falls back to
    // the engine's pipeline, the clients to the environment's endpoint.
    struct PublishConnection {
        ExportPipelinePort pipeline;
        std::function<ASCAPIClient()> makeClient;
    };
    // One target language of a run.
    struct PublishLanguage {
        std::optional<QString> key;
        QString code;
        QString displayName;
        std::optional<QString> locale;
    };
    // What a run counts, from its start to its outcome.
    struct PublishTally {
        QStringList metadataUpdated;
        QList<std::pair<QString, QString>> metadataFailures;
        int expectedCount = 0;
        // What App Store Connect holds of the run's images after it: what the outcome, the
        // log and the uploaded-designs counters count.
        int totalUploaded = 0;
        int notUploadedCount = 0;
        QStringList uploadedLanguages;
        QStringList failedLanguages;
        QDateTime startTime;
        // Per text failure, what stopped it when the store did not reject the texts
        // (ascFailureCause); a failure without an entry is a rejection.
        QList<std::optional<QString>> metadataFailureCauses = {};
    };
    // Where App Store artwork goes, in this order.
    enum class CreativePlacement { header, searchResults, universal };

    [[nodiscard]] bool includesImages() const;
    [[nodiscard]] bool includesMetadata() const;
    // None (the base language) first when selected, then the selected codes of the
    // document in the order of their display names.
    [[nodiscard]] std::vector<std::optional<QString>> targetLocaleKeys() const;
    [[nodiscard]] PublishLanguage publishLanguage(const std::optional<QString> &key) const;
    [[nodiscard]] static QString languageDisplayName(const QString &code);
    [[nodiscard]] QString platformDisplayName() const { return deviceName(publishPlatform()); }

    // The Publish button: starts the run unless one is going. The cancel action.
    void startPublish();
    void cancelPublish();
    // One run (ASCPublishRun) on `token`, its start checks included.
    QCoro::Task<> publishAction(CancellationToken token);

    // Status lines: "prefix: message"; the entry form keeps the newest 500.
    void appendStatus(const QString &prefix, const QString &message);
    // Applies `update` now on the main thread, else queued there while the sheet lives.
    void runOnMainActor(std::function<void(VXExporterASC &)> update);

    // Progress of a run.
    void refreshPublishFraction(int extraRendered, int extraUploaded);
    void advanceUploadProgress(int count);
    void advanceRenderProgress(int renderedCount);
    void setPhaseOnMainActor(const ExportProgress &report, const QString &label);
    // The Apple Watch path's render progress, over the whole list it renders.
    void setRenderingPhase(const ExportProgress &report, const QString &label, int listLength);
    // An Apple Watch replacement event; `uploaded` keeps each language's upload count.
    QCoro::Task<> applyWatchEvent(
        ASCWatchScreenshotReplacement::Event event, std::shared_ptr<QHash<QString, int>> uploaded);
    // The upload call's callbacks, bound to a language; `done` and `total` are shared.
    [[nodiscard]] ASCAPIClient::Log uploadStatusCallback(const QString &label);
    [[nodiscard]] ASCAPIClient::UploadProgress uploadProgressCallback(
        const QString &label, std::shared_ptr<int> done, std::shared_ptr<int> total);
    [[nodiscard]] ASCAPIClient::UploadEvents uploadStageCallback(
        const QString &label, std::shared_ptr<int> done, std::shared_ptr<int> total);
    // A run's client whose asset-library clients tell connectionNotice.
    [[nodiscard]] ASCAPIClient makeClientTellingOutages();

    [[nodiscard]] QString publishScopeText() const;
    [[nodiscard]] static QString durationText(double seconds);

    // --- Which artboards a run sends ---

    [[nodiscard]] Artboards eligibleArtboards(const std::optional<QString> &locale, Platform platform) const;
    [[nodiscard]] static bool sequenceOrder(const VXArtboard &a, const VXArtboard &b);
    [[nodiscard]] std::pair<Platform, int> eligibleArtboardCount(Platform platform) const;
    [[nodiscard]] Artboards eligibleArtboardsTenPerClass(const std::optional<QString> &locale, Platform platform) const;
    // The base artboards eligible for the platform that the language has no eligible variant
    // of, in their order: what its upload would leave out. None for the base language, and
    // for a language with a screenshot that translates none of them.
    [[nodiscard]] Artboards missingScreenshots(const std::optional<QString> &locale, Platform platform) const;
    [[nodiscard]] Artboards uploadPreviewArtboards(const std::optional<QString> &locale) const;
    [[nodiscard]] Artboards limitedUploadPreviewArtboards(const std::optional<QString> &locale) const;
    [[nodiscard]] QList<std::pair<QString, int>> uploadSizeGroups() const;
    [[nodiscard]] static QString platformStoreTitle(Platform platform);
    [[nodiscard]] QString platformStoreTitle() const { return platformStoreTitle(publishPlatform()); }

    [[nodiscard]] static std::optional<CreativePlacement> creativeKind(const VXArtboard &artboard);
    [[nodiscard]] static QString creativePlacementTitle(CreativePlacement placement);
    [[nodiscard]] std::map<CreativePlacement, QUuid> resolveCreativePlacements() const;
    [[nodiscard]] Artboards creativeAssetTargets(const std::optional<QString> &locale, Platform platform) const;
    [[nodiscard]] QStringList creativeUploadSummary() const;

    // --- Versions, apps, platforms and the icon ---

    [[nodiscard]] std::optional<QString> latestLiveVersionString() const;
    [[nodiscard]] std::optional<QString> highestVersionString() const;
    [[nodiscard]] QList<ASCAPIClient::VersionItem> editableVersions() const;
    [[nodiscard]] Platform platformOptions(const QSet<Platform> &platforms) const;

    void logAppsLoaded(const std::optional<QString> &accountID, QList<ASCAPIClient::AppItem> apps);
    void restoreAppSelection();
    void logAppLoadFailure(const std::exception_ptr &error);
    void resetForNewCredentials();
    void clearAppSelection();
    void logSupportedDevices(const QSet<Platform> &platforms);
    void logPlatformLoadFailure(const std::exception_ptr &error);
    void logVersionsLoaded(QList<ASCAPIClient::VersionItem> versions);
    void logVersionLoadFailure(const ASCAPIError &error);
    void logVersionLoadError(const std::exception_ptr &error);
    void storeAppIcon(const QImage &image, const QString &appID);
    [[nodiscard]] static bool localeOrder(const QString &a, const QString &b);
    [[nodiscard]] bool isLocaleSelected(const QString &key) const;
    void setLocaleSelected(bool selected, const QString &key);

    // --- The form: lifecycle, apps, platforms, versions, languages, readiness ---

    // The first unmet publish requirement, in the order they are checked.
    enum class PublishBlockerKind {
        missingCredentials,
        missingApp,
        missingVersion,
        missingLocalizations,
        missingArtwork,
        missingScreenshots,
        translationsNotCurrent
    };
    struct PublishBlocker {
        PublishBlockerKind kind = PublishBlockerKind::missingCredentials;
        // The whole message of missing artwork, of missing screenshots and of translations
        // not current; empty for the other kinds.
        QString message;
        friend bool operator==(const PublishBlocker &, const PublishBlocker &) = default;
    };
    // The form's alerts and the desktop it opens things on; each falls back to a quiet
    // default (no answer, the desktop's opener, the clipboard) when unset.
    struct FormServices {
        // "Create New Version": the trimmed text, none when cancelled.
        std::function<std::optional<QString>(const QString &suggested, const std::optional<QString> &latestLive)>
            promptForNewVersion;
        // "Version should be greater than …": true for "Use <suggestion>".
        std::function<bool(const QString &baseline, const QString &suggestion)> confirmSuggestedVersion;
        // True when something opened the address.
        std::function<bool(const QUrl &url)> openURL;
        std::function<void(const QString &text)> copyText;
    };
    static inline const QString appStoreConnectSite = QStringLiteral("https://appstoreconnect.apple.com");

    // What the sheet reaches outside itself, handed over as one: the window's sheet gives
    // the form's, a test or a benchmark the run's.
    struct Services {
        PublishConnection connection;
        FormServices form;
    };
    void setServices(Services services);
    [[nodiscard]] const Services &services() const;
    // The app, platform and version lists and the icon, as App Store Connect answers them.
    [[nodiscard]] ASCAppCatalogLoader &catalog();
    [[nodiscard]] const std::shared_ptr<Clock> &clock() const;

    // The sheet came on screen: bundle ID, languages and platform, then the app list and
    // the staging clean-up; follows credential changes from then on.
    void onAppear();
    [[nodiscard]] Platform preferredPlatform(const QSet<Platform> &platforms) const
    {
        return platformOptions(platforms);
    }
    [[nodiscard]] std::vector<std::optional<QString>> documentLanguageKeys() const;
    [[nodiscard]] QStringList nonBaseLanguageKeys() const;
    // Answers how many were removed (a removal that failed counts too).
    int removeUploadStagingFolders(double maxAgeSeconds);
    void onCredentialsChanged();
    QCoro::Task<> refreshAfterCredentialsChange();
    void runPendingCredentialsRefresh(bool publishing);

    // The status log as copied: "h:mm:ss AP — text" per line; "—" when empty.
    [[nodiscard]] QString statusLogText() const;
    [[nodiscard]] static QString statusTime(const QDateTime &date);
    void copyStatusLog();
    void clearStatusLog();
    void syncAnimatedTally();
    void openRecoveryRecords();
    // The chosen app's page on App Store Connect, or its apps overview; none when no
    // address comes of the app ID.
    [[nodiscard]] std::optional<QUrl> appStoreConnectURL() const;
    void openAppStoreConnect();

    // The account box and the publish bar.
    [[nodiscard]] bool hasCompleteCredentials() const;
    [[nodiscard]] QString accountStatusText() const;
    // The refusal of the active account's current key, none otherwise.
    [[nodiscard]] std::optional<AccountRefusal> activeAccountRefusal() const;
    // Complete credentials that App Store Connect has not refused.
    [[nodiscard]] bool isAccountConnected() const;
    // The caption under the status: what is missing or what the store refused; empty when
    // the account is connected.
    [[nodiscard]] QString accountNote() const;
    // The app menu's line while it holds no app.
    [[nodiscard]] QString emptyAppMenuText() const;
    [[nodiscard]] bool isPublishEnabled() const;

    // The app row.
    [[nodiscard]] static QString appTitle(const ASCAPIClient::AppItem &app);
    [[nodiscard]] QString selectedAppTitle() const;
    [[nodiscard]] QString appMenuLabel() const;
    [[nodiscard]] bool isAppMenuEnabled() const;
    [[nodiscard]] bool showsAppHint() const;
    [[nodiscard]] bool showsIPhoneSizeWarning() const;
    // One sentence per text of the languages to publish that App Store Connect's limit
    // cuts ("Promotional Text (Spanish) will be cut to 170 characters.") and per text whose
    // hidden control characters the run removes; none when the run sends no texts.
    [[nodiscard]] QStringList cutTexts() const;
    [[nodiscard]] QStringList cutTexts(const PublishLanguage &language) const;
    // The title of the folded note that holds those sentences: how many texts are cut and
    // how many lose hidden characters ("1 text will be cut to App Store Connect's limit").
    [[nodiscard]] QString cutTextsTitle() const;
    // The language's App Store texts in the document's store; empty when there are none.
    [[nodiscard]] AppStoreMetadataEntry metadataEntry(const PublishLanguage &language) const;
    // Sets the app and reacts as to a choice in the menu.
    void selectApp(std::optional<QString> appID);
    void onSelectApp(const std::optional<QString> &appID);
    void refreshAppIcon(const QString &appID);

    // The platform row.
    [[nodiscard]] QString platformMenuLabel() const;
    [[nodiscard]] bool isPlatformMenuEnabled() const;
    [[nodiscard]] bool isPlatformSelectable(Platform platform) const;
    void onSelectPlatform(Platform platform);
    [[nodiscard]] QString eligibleSummary() const;
    [[nodiscard]] QString eligibleSummaryDetail() const;

    // The version row.
    void selectVersion(const ASCAPIClient::VersionItem &version);
    [[nodiscard]] bool canCreateVersion() const;
    [[nodiscard]] QString versionMenuTitle() const;
    [[nodiscard]] bool isVersionMenuEnabled() const;
    [[nodiscard]] bool showsVersionHint() const;

    // The localization and upload rows.
    // "German (de)", "Portuguese (br)", "Chinese (hans)".
    [[nodiscard]] static QString localeRowTitle(const QString &key);
    [[nodiscard]] QString sourceRowTitle() const;
    [[nodiscard]] QString localizationMenuTitle() const;
    void selectAllLocales();
    void clearLocaleSelection();
    [[nodiscard]] bool showsLocalizationHint() const;

    // Readiness and the Publish button.
    [[nodiscard]] std::optional<PublishBlocker> publishBlocker() const;
    // The variants to upload whose translation is out of date or still running, named by
    // language and artboard; none when every one is current.
    [[nodiscard]] std::optional<PublishBlocker> staleTranslationBlocker() const;
    [[nodiscard]] static QString blockerMessage(const PublishBlocker &blocker);
    [[nodiscard]] int publishArtboardCount() const;
    [[nodiscard]] QString publishButtonTitle() const;

private:
    friend class ASCAppCatalogLoader;
    friend class ASCPublishRun;

    [[nodiscard]] ASCAPIClient makeClient() const;
    [[nodiscard]] std::optional<QString> baseLanguageCode() const;
    [[nodiscard]] ExportPipelinePort pipeline() const;
    [[nodiscard]] const Artboards &allArtboards() const;

    struct Private;
    std::unique_ptr<Private> d;
};

[[nodiscard]] size_t qHash(VXExporterASC::Platform platform, size_t seed = 0);

// A cancellation, also when the client wrapped it as a network failure.
[[nodiscard]] bool ascIsPublishCancellation(const std::exception_ptr &error);
// "app_store_header", "app_store_search_results" or "app_store_creative_universal" for an
// artboard of its own size whose stated purpose is that artwork; none otherwise.
[[nodiscard]] std::optional<QString> creativeAssetDisplayType(const VXArtboard &artboard);
// A rendered artboard as the client uploads it: its pixel size, purpose and display type.
[[nodiscard]] ASCAPIClient::ASCImage ascImageForArtboard(const VXArtboard &artboard, QString fileName, QByteArray data);
// -1, 0 or 1: dot-separated components by value, a missing or non-numeric one as 0.
[[nodiscard]] int compareVersionStrings(const QString &a, const QString &b);
// The third component raised by one ("2.1" → "2.1.1"); "1.0.0" for no component.
[[nodiscard]] QString suggestNextVersion(const QString &version);

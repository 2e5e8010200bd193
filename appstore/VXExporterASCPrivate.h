#pragma once

#include "appstore/ASCAppCatalogLoader.h"
#include "appstore/VXExporterASC.h"
#include "platform/Observed.h"

#include <algorithm>

// The sheet's state, kept out of its header so that a new field rebuilds only the sheet's
// own files. Included by those files and by its loader and runs only.
struct VXExporterASC::Private {
    explicit Private(VXExporterASC &sheet)
        : catalog(sheet)
    {
    }

    PublishConnection connection;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // The form's own bookkeeping.
    FormServices formServices;
    Cancellable credentialsObservation;
    Cancellable appObservation;
    bool watchingApp = false;
    bool watchingCredentials = false;
    // Whether the active account is complete, read from the keychain once per
    // account and credentials revision: the form asks on every refresh.
    struct CredentialsCheck {
        std::optional<QString> accountID;
        int revision = 0;
        bool complete = false;
    };
    mutable std::optional<CredentialsCheck> credentialsCheck;

    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<RenderEngineAPI> engine;
    Binding isPublishing;
    Environment environment;
    std::shared_ptr<Clock> clock;
    std::function<void(double)> dockProgress;
    mutable ObservationRegistrar registrar;

    Observed<QString> publishBundleID { registrar, "publishBundleID" };
    Observed<QString> publishVersionString { registrar, "publishVersionString" };
    Observed<Platform> publishPlatform { registrar, "publishPlatform", Platform::iOS };
    Observed<QSet<QString>> selectedLocaleKeys { registrar, "selectedLocaleKeys", { baseLocaleKey } };
    Observed<std::optional<Progress>> uploadProgress { registrar, "uploadProgress" };
    Observed<UploadMode> uploadMode { registrar, "uploadMode", UploadMode::images };
    Observed<std::optional<Progress>> renderProgress { registrar, "renderProgress" };
    Observed<PublishPhase> publishPhase { registrar, "publishPhase" };
    Observed<std::optional<double>> publishFraction { registrar, "publishFraction" };
    Observed<bool> cancelRequested { registrar, "cancelRequested", false };
    Observed<std::optional<PublishOutcome>> publishOutcome { registrar, "publishOutcome" };
    Observed<std::optional<QString>> connectionNotice { registrar, "connectionNotice" };
    Observed<double> animatedTally { registrar, "animatedTally", 0 };
    Observed<std::optional<QString>> selectedAppID { registrar, "selectedAppID" };
    Observed<bool> isLoadingApps { registrar, "isLoadingApps", false };
    Observed<bool> isLoadingPlatforms { registrar, "isLoadingPlatforms", false };
    Observed<bool> isLoadingVersions { registrar, "isLoadingVersions", false };
    Observed<bool> isCreatingVersion { registrar, "isCreatingVersion", false };
    Observed<std::optional<QString>> selectedVersionID { registrar, "selectedVersionID" };
    Observed<QSet<Platform>> supportedPlatforms { registrar, "supportedPlatforms" };
    Observed<bool> pendingCredentialsRefresh { registrar, "pendingCredentialsRefresh", false };
    Observed<QImage> appIcon { registrar, "appIcon" };
    Observed<QHash<QString, QImage>> appIconCache { registrar, "appIconCache" };
    Observed<QList<ASCAPIClient::AppItem>> ascApps { registrar, "ascApps", {},
        [](QList<ASCAPIClient::AppItem> apps) -> std::optional<QList<ASCAPIClient::AppItem>> {
            std::stable_sort(apps.begin(), apps.end(), appOrder);
            return apps;
        } };
    Observed<QList<ASCAPIClient::VersionItem>> ascVersions { registrar, "ascVersions", {},
        [](QList<ASCAPIClient::VersionItem> versions) -> std::optional<QList<ASCAPIClient::VersionItem>> {
            std::stable_sort(versions.begin(), versions.end(), versionOrder);
            return versions;
        } };
    Observed<std::optional<CancellationToken>> publishTask { registrar, "publishTask" };
    Observed<std::function<void()>> cancelPreviewRender { registrar, "cancelPreviewRender" };
    Observed<std::optional<CancellationToken>> appIconTask { registrar, "appIconTask" };
    Observed<QList<StatusEntry>> statusLog { registrar, "statusLog" };
    ASCAppCatalogLoader catalog;
};

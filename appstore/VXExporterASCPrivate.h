#pragma once

#include "appstore/ASCAppCatalogLoader.h"
#include "appstore/VXExporterASC.h"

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

    QString publishBundleID {};
    QString publishVersionString {};
    Platform publishPlatform = Platform::iOS;
    QSet<QString> selectedLocaleKeys { baseLocaleKey };
    std::optional<Progress> uploadProgress {};
    UploadMode uploadMode = UploadMode::images;
    std::optional<Progress> renderProgress {};
    PublishPhase publishPhase {};
    std::optional<double> publishFraction {};
    bool cancelRequested = false;
    std::optional<PublishOutcome> publishOutcome {};
    double animatedTally = 0;
    std::optional<QString> selectedAppID {};
    bool isLoadingApps = false;
    bool isLoadingPlatforms = false;
    bool isLoadingVersions = false;
    bool isCreatingVersion = false;
    std::optional<QString> selectedVersionID {};
    QSet<Platform> supportedPlatforms {};
    bool pendingCredentialsRefresh = false;
    QImage appIcon {};
    QHash<QString, QImage> appIconCache {};
    QList<ASCAPIClient::AppItem> ascApps;
    QList<ASCAPIClient::VersionItem> ascVersions;
    std::optional<CancellationToken> publishTask;
    std::function<void()> cancelPreviewRender;
    std::optional<CancellationToken> appIconTask;
    QList<StatusEntry> statusLog;
    ASCAppCatalogLoader catalog;
};

#pragma once

#include "appstore/ASCAPIClient.h"
#include "appstore/PublishPhase.h"
#include "platform/CancellationToken.h"
#include "platform/Observation.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppASCSettings;
class AppStoreMetadataStoring;
class Clock;
class LanguageLayerManager;
class RenderEngineAPI;
class VXArtboard;
class VXCanvasViewModel;

// The state of the App Store Connect publish sheet, without its views: what the form,
// the publish run and the Apple Watch path read and write, with the records they share.
// Views observe it through its registrar. Main thread.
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

    // `clock` dates the status lines; `dockProgress` shows the run's progress on the
    // application icon where the desktop has one (a no-op otherwise).
    VXExporterASC(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<RenderEngineAPI> engine,
        Binding isPublishing, Environment environment, std::shared_ptr<Clock> clock,
        std::function<void(double)> dockProgress = {});

    [[nodiscard]] const std::shared_ptr<VXCanvasViewModel> &viewModel() const { return m_viewModel; }
    [[nodiscard]] const std::shared_ptr<RenderEngineAPI> &engine() const { return m_engine; }
    [[nodiscard]] const Environment &environment() const { return m_environment; }
    [[nodiscard]] bool isPublishing() const;
    void setIsPublishing(bool publishing);
    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    [[nodiscard]] const QString &publishBundleID() const;
    void setPublishBundleID(QString value);
    [[nodiscard]] const QString &publishVersionString() const;
    void setPublishVersionString(QString value);
    [[nodiscard]] Platform publishPlatform() const;
    void setPublishPlatform(Platform value);
    [[nodiscard]] const QSet<QString> &selectedLocaleKeys() const;
    void setSelectedLocaleKeys(QSet<QString> value);
    [[nodiscard]] const std::optional<Progress> &uploadProgress() const;
    void setUploadProgress(std::optional<Progress> value);
    [[nodiscard]] UploadMode uploadMode() const;
    void setUploadMode(UploadMode value);
    [[nodiscard]] const std::optional<Progress> &renderProgress() const;
    void setRenderProgress(std::optional<Progress> value);
    [[nodiscard]] const PublishPhase &publishPhase() const;
    void setPublishPhase(PublishPhase value);
    [[nodiscard]] const std::optional<double> &publishFraction() const;
    void setPublishFraction(std::optional<double> value);
    [[nodiscard]] bool cancelRequested() const;
    void setCancelRequested(bool value);
    [[nodiscard]] const std::optional<PublishOutcome> &publishOutcome() const;
    void setPublishOutcome(std::optional<PublishOutcome> value);
    [[nodiscard]] double animatedTally() const;
    void setAnimatedTally(double value);
    [[nodiscard]] const std::optional<QString> &selectedAppID() const;
    void setSelectedAppID(std::optional<QString> value);
    [[nodiscard]] bool isLoadingApps() const;
    void setIsLoadingApps(bool value);
    [[nodiscard]] bool isLoadingPlatforms() const;
    void setIsLoadingPlatforms(bool value);
    [[nodiscard]] bool isLoadingVersions() const;
    void setIsLoadingVersions(bool value);
    [[nodiscard]] bool isCreatingVersion() const;
    void setIsCreatingVersion(bool value);
    [[nodiscard]] const std::optional<QString> &selectedVersionID() const;
    void setSelectedVersionID(std::optional<QString> value);
    [[nodiscard]] const QSet<Platform> &supportedPlatforms() const;
    void setSupportedPlatforms(QSet<Platform> value);
    [[nodiscard]] bool pendingCredentialsRefresh() const;
    void setPendingCredentialsRefresh(bool value);
    [[nodiscard]] const QImage &appIcon() const;
    void setAppIcon(QImage value);
    [[nodiscard]] const QHash<QString, QImage> &appIconCache() const;
    void setAppIconCache(QHash<QString, QImage> value);

    // Kept in app order: bundle ID lower-cased, plain string order.
    [[nodiscard]] const QList<ASCAPIClient::AppItem> &ascApps() const;
    void setAscApps(QList<ASCAPIClient::AppItem> apps);
    // Kept in version order: version string descending, digit runs by value.
    [[nodiscard]] const QList<ASCAPIClient::VersionItem> &ascVersions() const;
    void setAscVersions(QList<ASCAPIClient::VersionItem> versions);

    // The running run's cancellation, from its start until the publish-end reset.
    [[nodiscard]] const std::optional<CancellationToken> &publishTask() const;
    void setPublishTask(std::optional<CancellationToken> task);
    [[nodiscard]] const std::function<void()> &cancelPreviewRender() const;
    void setCancelPreviewRender(std::function<void()> cancel);
    [[nodiscard]] const std::optional<CancellationToken> &appIconTask() const;
    void setAppIconTask(std::optional<CancellationToken> task);

    // Oldest first, at most 500: the oldest lines go once there are more.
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

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<RenderEngineAPI> m_engine;
    Binding m_isPublishing;
    Environment m_environment;
    std::shared_ptr<Clock> m_clock;
    std::function<void(double)> m_dockProgress;
    mutable ObservationRegistrar m_registrar;

    QString m_publishBundleID {};
    QString m_publishVersionString {};
    Platform m_publishPlatform = Platform::iOS;
    QSet<QString> m_selectedLocaleKeys { baseLocaleKey };
    std::optional<Progress> m_uploadProgress {};
    UploadMode m_uploadMode = UploadMode::images;
    std::optional<Progress> m_renderProgress {};
    PublishPhase m_publishPhase {};
    std::optional<double> m_publishFraction {};
    bool m_cancelRequested = false;
    std::optional<PublishOutcome> m_publishOutcome {};
    double m_animatedTally = 0;
    std::optional<QString> m_selectedAppID {};
    bool m_isLoadingApps = false;
    bool m_isLoadingPlatforms = false;
    bool m_isLoadingVersions = false;
    bool m_isCreatingVersion = false;
    std::optional<QString> m_selectedVersionID {};
    QSet<Platform> m_supportedPlatforms {};
    bool m_pendingCredentialsRefresh = false;
    QImage m_appIcon {};
    QHash<QString, QImage> m_appIconCache {};
    QList<ASCAPIClient::AppItem> m_ascApps;
    QList<ASCAPIClient::VersionItem> m_ascVersions;
    std::optional<CancellationToken> m_publishTask;
    std::function<void()> m_cancelPreviewRender;
    std::optional<CancellationToken> m_appIconTask;
    QList<StatusEntry> m_statusLog;
};

[[nodiscard]] size_t qHash(VXExporterASC::Platform platform, size_t seed = 0);

#include "appstore/VXExporterASC.h"

#include "appstore/NumericTextOrder.h"
#include "appstore/VXExporterASCPrivate.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

constexpr ObservationKey publishBundleIDKey = "publishBundleID";
constexpr ObservationKey publishVersionStringKey = "publishVersionString";
constexpr ObservationKey publishPlatformKey = "publishPlatform";
constexpr ObservationKey selectedLocaleKeysKey = "selectedLocaleKeys";
constexpr ObservationKey uploadProgressKey = "uploadProgress";
constexpr ObservationKey uploadModeKey = "uploadMode";
constexpr ObservationKey renderProgressKey = "renderProgress";
constexpr ObservationKey publishPhaseKey = "publishPhase";
constexpr ObservationKey publishFractionKey = "publishFraction";
constexpr ObservationKey cancelRequestedKey = "cancelRequested";
constexpr ObservationKey publishOutcomeKey = "publishOutcome";
constexpr ObservationKey animatedTallyKey = "animatedTally";
constexpr ObservationKey selectedAppIDKey = "selectedAppID";
constexpr ObservationKey isLoadingAppsKey = "isLoadingApps";
constexpr ObservationKey isLoadingPlatformsKey = "isLoadingPlatforms";
constexpr ObservationKey isLoadingVersionsKey = "isLoadingVersions";
constexpr ObservationKey isCreatingVersionKey = "isCreatingVersion";
constexpr ObservationKey selectedVersionIDKey = "selectedVersionID";
constexpr ObservationKey supportedPlatformsKey = "supportedPlatforms";
constexpr ObservationKey pendingCredentialsRefreshKey = "pendingCredentialsRefresh";
constexpr ObservationKey appIconKey = "appIcon";
constexpr ObservationKey appIconCacheKey = "appIconCache";
constexpr ObservationKey ascAppsKey = "ascApps";
constexpr ObservationKey ascVersionsKey = "ascVersions";
constexpr ObservationKey publishTaskKey = "publishTask";
constexpr ObservationKey cancelPreviewRenderKey = "cancelPreviewRender";
constexpr ObservationKey appIconTaskKey = "appIconTask";
constexpr ObservationKey statusLogKey = "statusLog";

} // namespace

size_t qHash(VXExporterASC::Platform platform, size_t seed)
{
    return ::qHash(int(platform), seed);
}

QString VXExporterASC::rawValue(UploadMode mode)
{
    switch (mode) {
    case UploadMode::images:
        return QStringLiteral("images");
    case UploadMode::metadata:
        return QStringLiteral("metadata");
    case UploadMode::both:
        return QStringLiteral("both");
    }
    return {};
}

std::optional<VXExporterASC::UploadMode> VXExporterASC::uploadModeFromRawValue(const QString &raw)
{
    for (UploadMode mode : { UploadMode::images, UploadMode::metadata, UploadMode::both }) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

const QList<VXExporterASC::Platform> &VXExporterASC::allPlatforms()
{
    static const QList<Platform> platforms { Platform::iOS, Platform::iPadOS, Platform::macOS, Platform::watchOS,
        Platform::visionOS, Platform::tvOS };
    return platforms;
}

QString VXExporterASC::rawValue(Platform platform)
{
    switch (platform) {
    case Platform::iOS:
        return QStringLiteral("IOS");
    case Platform::iPadOS:
        return QStringLiteral("IPADOS");
    case Platform::macOS:
        return QStringLiteral("MAC_OS");
    case Platform::watchOS:
        return QStringLiteral("WATCH_OS");
    case Platform::visionOS:
        return QStringLiteral("VISION_OS");
    case Platform::tvOS:
        return QStringLiteral("TV_OS");
    }
    return {};
}

std::optional<VXExporterASC::Platform> VXExporterASC::platformFromRawValue(const QString &raw)
{
    for (Platform platform : allPlatforms()) {
        if (rawValue(platform) == raw)
            return platform;
    }
    return std::nullopt;
}

QString VXExporterASC::deviceName(Platform platform)
{
    switch (platform) {
    case Platform::iOS:
        return QStringLiteral("iPhone");
    case Platform::iPadOS:
        return QStringLiteral("iPad");
    case Platform::macOS:
        return QStringLiteral("Mac");
    case Platform::watchOS:
        return QStringLiteral("Apple Watch");
    case Platform::visionOS:
        return QStringLiteral("Apple Vision Pro");
    case Platform::tvOS:
        return QStringLiteral("Apple TV");
    }
    return {};
}

VXExporterASC::VXExporterASC(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<RenderEngineAPI> engine,
    Binding isPublishing, Environment environment, std::shared_ptr<Clock> clock,
    std::function<void(double)> dockProgress)
    : d(std::make_unique<Private>(*this))
{
    d->viewModel = std::move(viewModel);
    d->engine = std::move(engine);
    d->isPublishing = std::move(isPublishing);
    d->environment = std::move(environment);
    d->clock = std::move(clock);
    d->dockProgress = std::move(dockProgress);
}

VXExporterASC::~VXExporterASC() = default;

const std::shared_ptr<VXCanvasViewModel> &VXExporterASC::viewModel() const
{
    return d->viewModel;
}

const std::shared_ptr<RenderEngineAPI> &VXExporterASC::engine() const
{
    return d->engine;
}

const VXExporterASC::Environment &VXExporterASC::environment() const
{
    return d->environment;
}

ObservationRegistrar &VXExporterASC::registrar() const
{
    return d->registrar;
}

const VXExporterASC::PublishConnection &VXExporterASC::publishConnection() const
{
    return d->connection;
}

ASCAppCatalogLoader &VXExporterASC::catalog()
{
    return d->catalog;
}

const std::shared_ptr<Clock> &VXExporterASC::clock() const
{
    return d->clock;
}

bool VXExporterASC::isPublishing() const
{
    return d->isPublishing.get && d->isPublishing.get();
}

void VXExporterASC::setIsPublishing(bool publishing)
{
    const bool changed = isPublishing() != publishing;
    if (d->isPublishing.set)
        d->isPublishing.set(publishing);
    // A credentials change that came during the run is handled once it is over.
    if (changed)
        runPendingCredentialsRefresh(publishing);
}

const QString &VXExporterASC::publishBundleID() const
{
    d->registrar.access(publishBundleIDKey);
    return d->publishBundleID;
}

void VXExporterASC::setPublishBundleID(QString value)
{
    assignObserved(d->registrar, publishBundleIDKey, d->publishBundleID, std::move(value));
}

const QString &VXExporterASC::publishVersionString() const
{
    d->registrar.access(publishVersionStringKey);
    return d->publishVersionString;
}

void VXExporterASC::setPublishVersionString(QString value)
{
    assignObserved(d->registrar, publishVersionStringKey, d->publishVersionString, std::move(value));
}

VXExporterASC::Platform VXExporterASC::publishPlatform() const
{
    d->registrar.access(publishPlatformKey);
    return d->publishPlatform;
}

void VXExporterASC::setPublishPlatform(Platform value)
{
    assignObserved(d->registrar, publishPlatformKey, d->publishPlatform, std::move(value));
}

const QSet<QString> &VXExporterASC::selectedLocaleKeys() const
{
    d->registrar.access(selectedLocaleKeysKey);
    return d->selectedLocaleKeys;
}

void VXExporterASC::setSelectedLocaleKeys(QSet<QString> value)
{
    assignObserved(d->registrar, selectedLocaleKeysKey, d->selectedLocaleKeys, std::move(value));
}

const std::optional<VXExporterASC::Progress> &VXExporterASC::uploadProgress() const
{
    d->registrar.access(uploadProgressKey);
    return d->uploadProgress;
}

void VXExporterASC::setUploadProgress(std::optional<Progress> value)
{
    assignObserved(d->registrar, uploadProgressKey, d->uploadProgress, std::move(value));
}

VXExporterASC::UploadMode VXExporterASC::uploadMode() const
{
    d->registrar.access(uploadModeKey);
    return d->uploadMode;
}

void VXExporterASC::setUploadMode(UploadMode value)
{
    assignObserved(d->registrar, uploadModeKey, d->uploadMode, std::move(value));
}

const std::optional<VXExporterASC::Progress> &VXExporterASC::renderProgress() const
{
    d->registrar.access(renderProgressKey);
    return d->renderProgress;
}

void VXExporterASC::setRenderProgress(std::optional<Progress> value)
{
    assignObserved(d->registrar, renderProgressKey, d->renderProgress, std::move(value));
}

const PublishPhase &VXExporterASC::publishPhase() const
{
    d->registrar.access(publishPhaseKey);
    return d->publishPhase;
}

void VXExporterASC::setPublishPhase(PublishPhase value)
{
    assignObserved(d->registrar, publishPhaseKey, d->publishPhase, std::move(value));
}

const std::optional<double> &VXExporterASC::publishFraction() const
{
    d->registrar.access(publishFractionKey);
    return d->publishFraction;
}

void VXExporterASC::setPublishFraction(std::optional<double> value)
{
    assignObserved(d->registrar, publishFractionKey, d->publishFraction, std::move(value));
}

bool VXExporterASC::cancelRequested() const
{
    d->registrar.access(cancelRequestedKey);
    return d->cancelRequested;
}

void VXExporterASC::setCancelRequested(bool value)
{
    assignObserved(d->registrar, cancelRequestedKey, d->cancelRequested, std::move(value));
}

const std::optional<VXExporterASC::PublishOutcome> &VXExporterASC::publishOutcome() const
{
    d->registrar.access(publishOutcomeKey);
    return d->publishOutcome;
}

void VXExporterASC::setPublishOutcome(std::optional<PublishOutcome> value)
{
    assignObserved(d->registrar, publishOutcomeKey, d->publishOutcome, std::move(value));
}

double VXExporterASC::animatedTally() const
{
    d->registrar.access(animatedTallyKey);
    return d->animatedTally;
}

void VXExporterASC::setAnimatedTally(double value)
{
    assignObserved(d->registrar, animatedTallyKey, d->animatedTally, std::move(value));
}

const std::optional<QString> &VXExporterASC::selectedAppID() const
{
    d->registrar.access(selectedAppIDKey);
    return d->selectedAppID;
}

void VXExporterASC::setSelectedAppID(std::optional<QString> value)
{
    assignObserved(d->registrar, selectedAppIDKey, d->selectedAppID, std::move(value));
}

bool VXExporterASC::isLoadingApps() const
{
    d->registrar.access(isLoadingAppsKey);
    return d->isLoadingApps;
}

void VXExporterASC::setIsLoadingApps(bool value)
{
    assignObserved(d->registrar, isLoadingAppsKey, d->isLoadingApps, std::move(value));
}

bool VXExporterASC::isLoadingPlatforms() const
{
    d->registrar.access(isLoadingPlatformsKey);
    return d->isLoadingPlatforms;
}

void VXExporterASC::setIsLoadingPlatforms(bool value)
{
    assignObserved(d->registrar, isLoadingPlatformsKey, d->isLoadingPlatforms, std::move(value));
}

bool VXExporterASC::isLoadingVersions() const
{
    d->registrar.access(isLoadingVersionsKey);
    return d->isLoadingVersions;
}

void VXExporterASC::setIsLoadingVersions(bool value)
{
    assignObserved(d->registrar, isLoadingVersionsKey, d->isLoadingVersions, std::move(value));
}

bool VXExporterASC::isCreatingVersion() const
{
    d->registrar.access(isCreatingVersionKey);
    return d->isCreatingVersion;
}

void VXExporterASC::setIsCreatingVersion(bool value)
{
    assignObserved(d->registrar, isCreatingVersionKey, d->isCreatingVersion, std::move(value));
}

const std::optional<QString> &VXExporterASC::selectedVersionID() const
{
    d->registrar.access(selectedVersionIDKey);
    return d->selectedVersionID;
}

void VXExporterASC::setSelectedVersionID(std::optional<QString> value)
{
    assignObserved(d->registrar, selectedVersionIDKey, d->selectedVersionID, std::move(value));
}

const QSet<VXExporterASC::Platform> &VXExporterASC::supportedPlatforms() const
{
    d->registrar.access(supportedPlatformsKey);
    return d->supportedPlatforms;
}

void VXExporterASC::setSupportedPlatforms(QSet<Platform> value)
{
    assignObserved(d->registrar, supportedPlatformsKey, d->supportedPlatforms, std::move(value));
}

bool VXExporterASC::pendingCredentialsRefresh() const
{
    d->registrar.access(pendingCredentialsRefreshKey);
    return d->pendingCredentialsRefresh;
}

void VXExporterASC::setPendingCredentialsRefresh(bool value)
{
    assignObserved(d->registrar, pendingCredentialsRefreshKey, d->pendingCredentialsRefresh, std::move(value));
}

const QImage &VXExporterASC::appIcon() const
{
    d->registrar.access(appIconKey);
    return d->appIcon;
}

void VXExporterASC::setAppIcon(QImage value)
{
    assignObserved(d->registrar, appIconKey, d->appIcon, std::move(value));
}

const QHash<QString, QImage> &VXExporterASC::appIconCache() const
{
    d->registrar.access(appIconCacheKey);
    return d->appIconCache;
}

void VXExporterASC::setAppIconCache(QHash<QString, QImage> value)
{
    assignObserved(d->registrar, appIconCacheKey, d->appIconCache, std::move(value));
}

const QList<ASCAPIClient::AppItem> &VXExporterASC::ascApps() const
{
    d->registrar.access(ascAppsKey);
    return d->ascApps;
}

void VXExporterASC::setAscApps(QList<ASCAPIClient::AppItem> apps)
{
    std::stable_sort(apps.begin(), apps.end(), appOrder);
    assignObserved(d->registrar, ascAppsKey, d->ascApps, std::move(apps));
}

const QList<ASCAPIClient::VersionItem> &VXExporterASC::ascVersions() const
{
    d->registrar.access(ascVersionsKey);
    return d->ascVersions;
}

void VXExporterASC::setAscVersions(QList<ASCAPIClient::VersionItem> versions)
{
    std::stable_sort(versions.begin(), versions.end(), versionOrder);
    assignObserved(d->registrar, ascVersionsKey, d->ascVersions, std::move(versions));
}

const std::optional<CancellationToken> &VXExporterASC::publishTask() const
{
    d->registrar.access(publishTaskKey);
    return d->publishTask;
}

void VXExporterASC::setPublishTask(std::optional<CancellationToken> task)
{
    d->registrar.withMutation(publishTaskKey, [&] { d->publishTask = std::move(task); });
}

const std::function<void()> &VXExporterASC::cancelPreviewRender() const
{
    d->registrar.access(cancelPreviewRenderKey);
    return d->cancelPreviewRender;
}

void VXExporterASC::setCancelPreviewRender(std::function<void()> cancel)
{
    d->registrar.withMutation(cancelPreviewRenderKey, [&] { d->cancelPreviewRender = std::move(cancel); });
}

const std::optional<CancellationToken> &VXExporterASC::appIconTask() const
{
    d->registrar.access(appIconTaskKey);
    return d->appIconTask;
}

void VXExporterASC::setAppIconTask(std::optional<CancellationToken> task)
{
    d->registrar.withMutation(appIconTaskKey, [&] { d->appIconTask = std::move(task); });
}

const QList<VXExporterASC::StatusEntry> &VXExporterASC::statusLog() const
{
    d->registrar.access(statusLogKey);
    return d->statusLog;
}

void VXExporterASC::appendStatus(const QString &text)
{
    appendStatus(StatusEntry { QUuid::createUuid(), d->clock->wallNow(), text });
}

void VXExporterASC::appendStatus(StatusEntry entry)
{
    // From another thread the line is queued to the main thread, keeping its own time.
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        runOnMainActor([entry = std::move(entry)](VXExporterASC &sheet) { sheet.appendStatus(entry); });
        return;
    }
    d->registrar.withMutation(statusLogKey, [&] {
        d->statusLog.append(std::move(entry));
        if (d->statusLog.size() > statusLogLimit)
            d->statusLog.remove(0, d->statusLog.size() - statusLogLimit);
    });
}

void VXExporterASC::advancePublishFraction(double estimate)
{
    const double next = std::min(std::max(d->publishFraction.value_or(0.0), estimate), 0.99);
    setPublishFraction(next);
}

void VXExporterASC::resetAfterPublish()
{
    if (!d->publishOutcome)
        setIsPublishing(false);
    setUploadProgress(std::nullopt);
    setRenderProgress(std::nullopt);
    setPublishTask(std::nullopt);
    setPublishPhase(PublishPhase {});
    setPublishFraction(std::nullopt);
    setCancelRequested(false);
    if (d->dockProgress)
        d->dockProgress(0);
}

void VXExporterASC::dismissOutcome()
{
    setIsPublishing(false);
}

std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> VXExporterASC::artboardsByPixelSize(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> groups;
    for (const auto &artboard : artboards) {
        const Float2 size = artboard->size();
        const qint64 width = qint64(std::llround(double(size.x * 800.0f)));
        const qint64 height = qint64(std::llround(double(size.y * 800.0f)));
        groups[QStringLiteral("%1 \u00d7 %2").arg(width).arg(height)].push_back(artboard);
    }
    return groups;
}

QList<std::pair<QString, int>> VXExporterASC::uploadSizeGroups(
    const std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> &groups)
{
    QList<std::pair<QString, int>> counts;
    for (const auto &[key, artboards] : groups)
        counts.append({ key, int(artboards.size()) });
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
    return counts;
}

bool VXExporterASC::appOrder(const ASCAPIClient::AppItem &a, const ASCAPIClient::AppItem &b)
{
    return a.bundleId.toLower() < b.bundleId.toLower();
}

bool VXExporterASC::versionOrder(const ASCAPIClient::VersionItem &a, const ASCAPIClient::VersionItem &b)
{
    return compareNumerically(a.versionString, b.versionString, Qt::CaseSensitive) > 0;
}

#include "appstore/VXExporterASC.h"

#include "appstore/NumericTextOrder.h"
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
    : m_viewModel(std::move(viewModel))
    , m_engine(std::move(engine))
    , m_isPublishing(std::move(isPublishing))
    , m_environment(std::move(environment))
    , m_clock(std::move(clock))
    , m_dockProgress(std::move(dockProgress))
{
}

bool VXExporterASC::isPublishing() const
{
    return m_isPublishing.get && m_isPublishing.get();
}

void VXExporterASC::setIsPublishing(bool publishing)
{
    const bool changed = isPublishing() != publishing;
    if (m_isPublishing.set)
        m_isPublishing.set(publishing);
    // A credentials change that came during the run is handled once it is over.
    if (changed)
        runPendingCredentialsRefresh(publishing);
}

const QString &VXExporterASC::publishBundleID() const
{
    m_registrar.access(publishBundleIDKey);
    return m_publishBundleID;
}

void VXExporterASC::setPublishBundleID(QString value)
{
    assignObserved(m_registrar, publishBundleIDKey, m_publishBundleID, std::move(value));
}

const QString &VXExporterASC::publishVersionString() const
{
    m_registrar.access(publishVersionStringKey);
    return m_publishVersionString;
}

void VXExporterASC::setPublishVersionString(QString value)
{
    assignObserved(m_registrar, publishVersionStringKey, m_publishVersionString, std::move(value));
}

VXExporterASC::Platform VXExporterASC::publishPlatform() const
{
    m_registrar.access(publishPlatformKey);
    return m_publishPlatform;
}

void VXExporterASC::setPublishPlatform(Platform value)
{
    assignObserved(m_registrar, publishPlatformKey, m_publishPlatform, std::move(value));
}

const QSet<QString> &VXExporterASC::selectedLocaleKeys() const
{
    m_registrar.access(selectedLocaleKeysKey);
    return m_selectedLocaleKeys;
}

void VXExporterASC::setSelectedLocaleKeys(QSet<QString> value)
{
    assignObserved(m_registrar, selectedLocaleKeysKey, m_selectedLocaleKeys, std::move(value));
}

const std::optional<VXExporterASC::Progress> &VXExporterASC::uploadProgress() const
{
    m_registrar.access(uploadProgressKey);
    return m_uploadProgress;
}

void VXExporterASC::setUploadProgress(std::optional<Progress> value)
{
    assignObserved(m_registrar, uploadProgressKey, m_uploadProgress, std::move(value));
}

VXExporterASC::UploadMode VXExporterASC::uploadMode() const
{
    m_registrar.access(uploadModeKey);
    return m_uploadMode;
}

void VXExporterASC::setUploadMode(UploadMode value)
{
    assignObserved(m_registrar, uploadModeKey, m_uploadMode, std::move(value));
}

const std::optional<VXExporterASC::Progress> &VXExporterASC::renderProgress() const
{
    m_registrar.access(renderProgressKey);
    return m_renderProgress;
}

void VXExporterASC::setRenderProgress(std::optional<Progress> value)
{
    assignObserved(m_registrar, renderProgressKey, m_renderProgress, std::move(value));
}

const PublishPhase &VXExporterASC::publishPhase() const
{
    m_registrar.access(publishPhaseKey);
    return m_publishPhase;
}

void VXExporterASC::setPublishPhase(PublishPhase value)
{
    assignObserved(m_registrar, publishPhaseKey, m_publishPhase, std::move(value));
}

const std::optional<double> &VXExporterASC::publishFraction() const
{
    m_registrar.access(publishFractionKey);
    return m_publishFraction;
}

void VXExporterASC::setPublishFraction(std::optional<double> value)
{
    assignObserved(m_registrar, publishFractionKey, m_publishFraction, std::move(value));
}

bool VXExporterASC::cancelRequested() const
{
    m_registrar.access(cancelRequestedKey);
    return m_cancelRequested;
}

void VXExporterASC::setCancelRequested(bool value)
{
    assignObserved(m_registrar, cancelRequestedKey, m_cancelRequested, std::move(value));
}

const std::optional<VXExporterASC::PublishOutcome> &VXExporterASC::publishOutcome() const
{
    m_registrar.access(publishOutcomeKey);
    return m_publishOutcome;
}

void VXExporterASC::setPublishOutcome(std::optional<PublishOutcome> value)
{
    assignObserved(m_registrar, publishOutcomeKey, m_publishOutcome, std::move(value));
}

double VXExporterASC::animatedTally() const
{
    m_registrar.access(animatedTallyKey);
    return m_animatedTally;
}

void VXExporterASC::setAnimatedTally(double value)
{
    assignObserved(m_registrar, animatedTallyKey, m_animatedTally, std::move(value));
}

const std::optional<QString> &VXExporterASC::selectedAppID() const
{
    m_registrar.access(selectedAppIDKey);
    return m_selectedAppID;
}

void VXExporterASC::setSelectedAppID(std::optional<QString> value)
{
    assignObserved(m_registrar, selectedAppIDKey, m_selectedAppID, std::move(value));
}

bool VXExporterASC::isLoadingApps() const
{
    m_registrar.access(isLoadingAppsKey);
    return m_isLoadingApps;
}

void VXExporterASC::setIsLoadingApps(bool value)
{
    assignObserved(m_registrar, isLoadingAppsKey, m_isLoadingApps, std::move(value));
}

bool VXExporterASC::isLoadingPlatforms() const
{
    m_registrar.access(isLoadingPlatformsKey);
    return m_isLoadingPlatforms;
}

void VXExporterASC::setIsLoadingPlatforms(bool value)
{
    assignObserved(m_registrar, isLoadingPlatformsKey, m_isLoadingPlatforms, std::move(value));
}

bool VXExporterASC::isLoadingVersions() const
{
    m_registrar.access(isLoadingVersionsKey);
    return m_isLoadingVersions;
}

void VXExporterASC::setIsLoadingVersions(bool value)
{
    assignObserved(m_registrar, isLoadingVersionsKey, m_isLoadingVersions, std::move(value));
}

bool VXExporterASC::isCreatingVersion() const
{
    m_registrar.access(isCreatingVersionKey);
    return m_isCreatingVersion;
}

void VXExporterASC::setIsCreatingVersion(bool value)
{
    assignObserved(m_registrar, isCreatingVersionKey, m_isCreatingVersion, std::move(value));
}

const std::optional<QString> &VXExporterASC::selectedVersionID() const
{
    m_registrar.access(selectedVersionIDKey);
    return m_selectedVersionID;
}

void VXExporterASC::setSelectedVersionID(std::optional<QString> value)
{
    assignObserved(m_registrar, selectedVersionIDKey, m_selectedVersionID, std::move(value));
}

const QSet<VXExporterASC::Platform> &VXExporterASC::supportedPlatforms() const
{
    m_registrar.access(supportedPlatformsKey);
    return m_supportedPlatforms;
}

void VXExporterASC::setSupportedPlatforms(QSet<Platform> value)
{
    assignObserved(m_registrar, supportedPlatformsKey, m_supportedPlatforms, std::move(value));
}

bool VXExporterASC::pendingCredentialsRefresh() const
{
    m_registrar.access(pendingCredentialsRefreshKey);
    return m_pendingCredentialsRefresh;
}

void VXExporterASC::setPendingCredentialsRefresh(bool value)
{
    assignObserved(m_registrar, pendingCredentialsRefreshKey, m_pendingCredentialsRefresh, std::move(value));
}

const QImage &VXExporterASC::appIcon() const
{
    m_registrar.access(appIconKey);
    return m_appIcon;
}

void VXExporterASC::setAppIcon(QImage value)
{
    assignObserved(m_registrar, appIconKey, m_appIcon, std::move(value));
}

const QHash<QString, QImage> &VXExporterASC::appIconCache() const
{
    m_registrar.access(appIconCacheKey);
    return m_appIconCache;
}

void VXExporterASC::setAppIconCache(QHash<QString, QImage> value)
{
    assignObserved(m_registrar, appIconCacheKey, m_appIconCache, std::move(value));
}

const QList<ASCAPIClient::AppItem> &VXExporterASC::ascApps() const
{
    m_registrar.access(ascAppsKey);
    return m_ascApps;
}

void VXExporterASC::setAscApps(QList<ASCAPIClient::AppItem> apps)
{
    std::stable_sort(apps.begin(), apps.end(), appOrder);
    assignObserved(m_registrar, ascAppsKey, m_ascApps, std::move(apps));
}

const QList<ASCAPIClient::VersionItem> &VXExporterASC::ascVersions() const
{
    m_registrar.access(ascVersionsKey);
    return m_ascVersions;
}

void VXExporterASC::setAscVersions(QList<ASCAPIClient::VersionItem> versions)
{
    std::stable_sort(versions.begin(), versions.end(), versionOrder);
    assignObserved(m_registrar, ascVersionsKey, m_ascVersions, std::move(versions));
}

const std::optional<CancellationToken> &VXExporterASC::publishTask() const
{
    m_registrar.access(publishTaskKey);
    return m_publishTask;
}

void VXExporterASC::setPublishTask(std::optional<CancellationToken> task)
{
    m_registrar.withMutation(publishTaskKey, [&] { m_publishTask = std::move(task); });
}

const std::function<void()> &VXExporterASC::cancelPreviewRender() const
{
    m_registrar.access(cancelPreviewRenderKey);
    return m_cancelPreviewRender;
}

void VXExporterASC::setCancelPreviewRender(std::function<void()> cancel)
{
    m_registrar.withMutation(cancelPreviewRenderKey, [&] { m_cancelPreviewRender = std::move(cancel); });
}

const std::optional<CancellationToken> &VXExporterASC::appIconTask() const
{
    m_registrar.access(appIconTaskKey);
    return m_appIconTask;
}

void VXExporterASC::setAppIconTask(std::optional<CancellationToken> task)
{
    m_registrar.withMutation(appIconTaskKey, [&] { m_appIconTask = std::move(task); });
}

const QList<VXExporterASC::StatusEntry> &VXExporterASC::statusLog() const
{
    m_registrar.access(statusLogKey);
    return m_statusLog;
}

void VXExporterASC::appendStatus(const QString &text)
{
    appendStatus(StatusEntry { QUuid::createUuid(), m_clock->wallNow(), text });
}

void VXExporterASC::appendStatus(StatusEntry entry)
{
    // From another thread the line is queued to the main thread, keeping its own time.
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        runOnMainActor([entry = std::move(entry)](VXExporterASC &sheet) { sheet.appendStatus(entry); });
        return;
    }
    m_registrar.withMutation(statusLogKey, [&] {
        m_statusLog.append(std::move(entry));
        if (m_statusLog.size() > statusLogLimit)
            m_statusLog.remove(0, m_statusLog.size() - statusLogLimit);
    });
}

void VXExporterASC::advancePublishFraction(double estimate)
{
    const double next = std::min(std::max(m_publishFraction.value_or(0.0), estimate), 0.99);
    setPublishFraction(next);
}

void VXExporterASC::resetAfterPublish()
{
    if (!m_publishOutcome)
        setIsPublishing(false);
    setUploadProgress(std::nullopt);
    setRenderProgress(std::nullopt);
    setPublishTask(std::nullopt);
    setPublishPhase(PublishPhase {});
    setPublishFraction(std::nullopt);
    setCancelRequested(false);
    if (m_dockProgress)
        m_dockProgress(0);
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

/*
 * Holds the sheet's state and gives the rest of the class access to it: the constructor moves its
 * dependencies into d, and getters read the observed properties from there. It also fixes the raw
 * texts, names and sort orders for platforms, apps and versions. The publishing flag belongs to
 * the caller and is reached through a binding, so it can be read and switched but is not stored
 * here. After a run, resetAfterPublish clears the progress state, and dismissOutcome ends
 * publishing if an outcome was left on show.
 */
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

// Lets Platform be an element of QSet. The global qualifier picks Qt's overload for int, so this
// function does not call itself.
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
    // Reached only by a value outside the enumeration. Leaving out a default case lets the
    // compiler warn when a new mode is not handled.
    return {};
}

// The inverse of rawValue, found by trying the listed modes. The match is exact, and a new mode
// must be added to this list or its text will not be recognised.
std::optional<VXExporterASC::UploadMode> VXExporterASC::uploadModeFromRawValue(const QString &raw)
{
    for (UploadMode mode : { UploadMode::images, UploadMode::metadata, UploadMode::both }) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

// The order matters: platformOptions settles ties in favour of the earlier entry.
// platformFromRawValue searches this list too, so a platform left out could not be read back.
const QList<VXExporterASC::Platform> &VXExporterASC::allPlatforms()
{
    static const QList<Platform> platforms { Platform::iOS, Platform::iPadOS, Platform::macOS, Platform::watchOS,
        Platform::visionOS, Platform::tvOS };
    return platforms;
}

// These texts are matched exactly by platformFromRawValue, so changing one makes values written
// with the old text unreadable.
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

// Case counts: "IOS" gives iOS, while "iOS" gives nullopt.
std::optional<VXExporterASC::Platform> VXExporterASC::platformFromRawValue(const QString &raw)
{
    for (Platform platform : allPlatforms()) {
        if (rawValue(platform) == raw)
            return platform;
    }
    return std::nullopt;
}

// The wording for people, used in status lines; rawValue gives the form that can be parsed back.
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

// The private object is made first because the moves below write into it. The document and engine
// are shared, so the sheet keeps them alive for as long as it holds them.
VXExporterASC::VXExporterASC(std::shared_ptr<AppStoreDocumentReading> document, std::shared_ptr<RenderEngineAPI> engine,
    Binding isPublishing, Environment environment, std::shared_ptr<Clock> clock,
    std::function<void(double)> dockProgress)
    : d(std::make_unique<Private>(*this))
{
    d->document = std::move(document);
    d->engine = std::move(engine);
    d->isPublishing = std::move(isPublishing);
    d->environment = std::move(environment);
    d->clock = std::move(clock);
    d->dockProgress = std::move(dockProgress);
}

// Defaulted here, where the private header makes Private a complete type, which destroying it
// through a unique_ptr requires.
VXExporterASC::~VXExporterASC() = default;

const std::shared_ptr<AppStoreDocumentReading> &VXExporterASC::document() const
{
    return d->document;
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

// Private also serves as the State, so this exposes the live properties and not a copy.
// Main-thread updates write the phase and notice through it.
VXExporterASC::State &VXExporterASC::state()
{
    return *d;
}

const VXExporterASC::State &VXExporterASC::state() const
{
    return *d;
}

// Returns a sorted copy, so the optional is filled even for an empty list. Apps whose bundle IDs
// differ only in case keep their incoming order.
std::optional<QList<ASCAPIClient::AppItem>> VXExporterASC::State::inAppOrder(QList<ASCAPIClient::AppItem> apps)
{
    std::stable_sort(apps.begin(), apps.end(), appOrder);
    return apps;
}

// The same as inAppOrder, but with the highest version first.
std::optional<QList<ASCAPIClient::VersionItem>> VXExporterASC::State::inVersionOrder(
    QList<ASCAPIClient::VersionItem> versions)
{
    std::stable_sort(versions.begin(), versions.end(), versionOrder);
    return versions;
}

const VXExporterASC::Services &VXExporterASC::services() const
{
    return d->services;
}

// makeClient and pipeline read the services on each call, so a replacement takes effect from the
// next client or pipeline made and does not alter those already handed out.
void VXExporterASC::setServices(Services services)
{
    d->services = std::move(services);
}

ASCAppCatalogLoader &VXExporterASC::catalog()
{
    return d->catalog;
}

const std::shared_ptr<Clock> &VXExporterASC::clock() const
{
    return d->clock;
}

// A binding without a getter reads as not publishing.
bool VXExporterASC::isPublishing() const
{
    return d->isPublishing.get && d->isPublishing.get();
}

void VXExporterASC::switchPublishing(bool publishing)
{
    // Compared before the write, since afterwards the getter would already give the new value.
    // Repeating the current value therefore does not trigger the refresh below.
    const bool changed = isPublishing() != publishing;
    if (d->isPublishing.set)
        d->isPublishing.set(publishing);
    // A credentials change that came during the run is handled once it is over.
    if (changed)
        runPendingCredentialsRefresh(publishing);
}

const QString &VXExporterASC::publishBundleID() const
{
    return d->publishBundleID.get();
}

const QString &VXExporterASC::publishVersionString() const
{
    return d->publishVersionString.get();
}

VXExporterASC::Platform VXExporterASC::publishPlatform() const
{
    return d->publishPlatform.get();
}

// May name languages the document no longer has; targetLocaleKeys narrows it to what a publish
// would send.
const QSet<QString> &VXExporterASC::selectedLocaleKeys() const
{
    return d->selectedLocaleKeys.get();
}

const std::optional<VXExporterASC::Progress> &VXExporterASC::uploadProgress() const
{
    return d->uploadProgress.get();
}

VXExporterASC::UploadMode VXExporterASC::uploadMode() const
{
    return d->uploadMode.get();
}

const std::optional<VXExporterASC::Progress> &VXExporterASC::renderProgress() const
{
    return d->renderProgress.get();
}

const PublishPhase &VXExporterASC::publishPhase() const
{
    return d->publishPhase.get();
}

const std::optional<double> &VXExporterASC::publishFraction() const
{
    return d->publishFraction.get();
}

bool VXExporterASC::cancelRequested() const
{
    return d->cancelRequested.get();
}

const std::optional<QString> &VXExporterASC::connectionNotice() const
{
    return d->connectionNotice.get();
}

const std::optional<QString> &VXExporterASC::recoveryFolderNote() const
{
    return d->recoveryFolderNote.get();
}

const std::optional<VXExporterASC::PublishOutcome> &VXExporterASC::publishOutcome() const
{
    return d->publishOutcome.get();
}

double VXExporterASC::animatedTally() const
{
    return d->animatedTally.get();
}

const std::optional<QString> &VXExporterASC::selectedAppID() const
{
    return d->selectedAppID.get();
}

bool VXExporterASC::isLoadingApps() const
{
    return d->isLoadingApps.get();
}

bool VXExporterASC::isLoadingPlatforms() const
{
    return d->isLoadingPlatforms.get();
}

bool VXExporterASC::isLoadingVersions() const
{
    return d->isLoadingVersions.get();
}

bool VXExporterASC::isCreatingVersion() const
{
    return d->isCreatingVersion.get();
}

const std::optional<QString> &VXExporterASC::selectedVersionID() const
{
    return d->selectedVersionID.get();
}

const QSet<VXExporterASC::Platform> &VXExporterASC::supportedPlatforms() const
{
    return d->supportedPlatforms.get();
}

bool VXExporterASC::pendingCredentialsRefresh() const
{
    return d->pendingCredentialsRefresh.get();
}

const QImage &VXExporterASC::appIcon() const
{
    return d->appIcon.get();
}

const QHash<QString, QImage> &VXExporterASC::appIconCache() const
{
    return d->appIconCache.get();
}

const QList<ASCAPIClient::AppItem> &VXExporterASC::ascApps() const
{
    return d->ascApps.get();
}

const QList<ASCAPIClient::VersionItem> &VXExporterASC::ascVersions() const
{
    return d->ascVersions.get();
}

// Holds a value from startPublish until resetAfterPublish, and lets cancelPublish stop the run.
const std::optional<CancellationToken> &VXExporterASC::publishTask() const
{
    return d->publishTask.get();
}

const std::function<void()> &VXExporterASC::cancelPreviewRender() const
{
    return d->cancelPreviewRender.get();
}

const std::optional<CancellationToken> &VXExporterASC::appIconTask() const
{
    return d->appIconTask.get();
}

const QList<VXExporterASC::StatusEntry> &VXExporterASC::statusLog() const
{
    return d->statusLog.get();
}

void VXExporterASC::appendStatus(const QString &text)
{
    // The time is taken here, on the calling thread, so a line that has to be queued still shows
    // when the event happened.
    appendStatus(StatusEntry { QUuid::createUuid(), d->clock->wallNow(), text });
}

void VXExporterASC::appendStatus(StatusEntry entry)
{
    // From another thread the line is queued to the main thread, keeping its own time.
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        // Enters this function again on the main thread, where the check above lets it through to
        // the log.
        runOnMainActor([entry = std::move(entry)](VXExporterASC &sheet) { sheet.appendStatus(entry); });
        return;
    }
    d->statusLog.mutate([&](QList<StatusEntry> &log) {
        log.append(std::move(entry));
        // The oldest lines are at the front and go first, so the log keeps its newest
        // statusLogLimit entries.
        if (log.size() > statusLogLimit)
            log.remove(0, log.size() - statusLogLimit);
    });
}

void VXExporterASC::advancePublishFraction(double estimate)
{
    // The bar only rises and stops short of full: with 0.40 stored an estimate of 0.29 leaves
    // 0.40, and an estimate of 1.0 gives 0.99. Starting again from zero needs the fraction to be
    // unset, as resetAfterPublish does.
    const double next = std::min(std::max(d->publishFraction.peek().value_or(0.0), estimate), 0.99);
    d->publishFraction.set(next);
}

void VXExporterASC::resetAfterPublish()
{
    // With an outcome to show, the publishing flag stays on and dismissOutcome switches it off
    // later. Without one, nothing is left to dismiss, so it goes off now.
    if (!d->publishOutcome.peek())
        switchPublishing(false);
    d->uploadProgress.set(std::nullopt);
    d->renderProgress.set(std::nullopt);
    // Dropping the token means a late cancelPublish has no run to cancel.
    d->publishTask.replace(std::nullopt);
    d->publishPhase.set(PublishPhase {});
    d->publishFraction.set(std::nullopt);
    // Cleared so the next run does not begin as already cancelled.
    d->cancelRequested.set(false);
    d->connectionNotice.set(std::nullopt);
    d->recoveryFolderNote.set(std::nullopt);
    if (d->dockProgress)
        d->dockProgress(0);
}

// The second half of ending a run that had an outcome. Switching the flag off also lets a
// credentials change that was put off go ahead.
void VXExporterASC::dismissOutcome()
{
    d->recoveryFolderNote.set(std::nullopt);
    switchPublishing(false);
}

std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> VXExporterASC::artboardsByPixelSize(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> groups;
    for (const auto &artboard : artboards) {
        const Float2 size = artboard->size();
        // Rounding keeps tiny float differences from splitting a group: a size of 1.6125 by 3.495
        // becomes 1290 by 2796. Artboards keep their incoming order within a group.
        const qint64 width = qint64(std::llround(double(size.x * 800.0f)));
        const qint64 height = qint64(std::llround(double(size.y * 800.0f)));
        groups[QStringLiteral("%1 \u00d7 %2").arg(width).arg(height)].push_back(artboard);
    }
    return groups;
}

// Turns the groups into counts for display, the largest group first.
QList<std::pair<QString, int>> VXExporterASC::uploadSizeGroups(
    const std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> &groups)
{
    QList<std::pair<QString, int>> counts;
    for (const auto &[key, artboards] : groups)
        counts.append({ key, int(artboards.size()) });
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        // Equal counts are ordered by the text of the size, not by its value, so "1290 × 2796"
        // comes before "886 × 1920".
        return a.first < b.first;
    });
    return counts;
}

bool VXExporterASC::appOrder(const ASCAPIClient::AppItem &a, const ASCAPIClient::AppItem &b)
{
    // Lower-casing both sides makes case irrelevant. The strict comparison is what
    // std::stable_sort requires of its predicate.
    return a.bundleId.toLower() < b.bundleId.toLower();
}

bool VXExporterASC::versionOrder(const ASCAPIClient::VersionItem &a, const ASCAPIClient::VersionItem &b)
{
    // Greater than zero puts the higher version first. This goes by compareNumerically on the text
    // and not by compareVersionStrings, which pads missing parts with zeros.
    return compareNumerically(a.versionString, b.versionString, Qt::CaseSensitive) > 0;
}

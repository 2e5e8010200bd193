/*
 * Turns finished App Store Connect loads, and their failures, into the sheet's state and status
 * lines, and derives version and platform choices from that state. A handler first stores the list
 * it was given in d and then works out the selection, because helpers such as restoreAppSelection
 * and editableVersions read the stored list and take no argument. The selected app governs what
 * depends on it: once it is dropped, its versions, platforms and version text are emptied too. The
 * free functions at the top compare and increment dotted version numbers and touch no state.
 */
#include "appstore/AppASCSettings.h"
#include "appstore/NumericTextOrder.h"
#include "appstore/VXExporterASC.h"
#include "appstore/VXExporterASCPrivate.h"

#include <QImage>
#include <algorithm>

namespace {

// Empty parts are skipped and a part that is not a whole number, or does not fit in 64 bits,
// counts as 0: "2.b3.1" gives 2, 0, 1 and "1..2" gives 1, 2.
std::vector<qint64> versionComponents(const QString &version)
{
    std::vector<qint64> components;
    for (const QString &part : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        components.push_back(ok ? value : 0);
    }
    return components;
}

// Takes its own copy to sort in descending order. The sort is stable, so of two equal versions
// such as "1.2" and "1.2.0" the one that came first in the list is returned.
std::optional<QString> highestOf(QStringList versions)
{
    if (versions.isEmpty())
        return std::nullopt;
    std::stable_sort(versions.begin(), versions.end(),
        [](const QString &a, const QString &b) { return compareVersionStrings(a, b) > 0; });
    return versions.front();
}

} // namespace

// Returns -1, 0 or 1. The shorter version is padded with zeros, so "1.2" equals "1.2.0", and parts
// compare as numbers, so "1.10" is above "1.9".
int compareVersionStrings(const QString &a, const QString &b)
{
    const auto first = versionComponents(a);
    const auto second = versionComponents(b);
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
        const qint64 x = i < first.size() ? first[i] : 0;
        const qint64 y = i < second.size() ? second[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString suggestNextVersion(const QString &version)
{
    auto components = versionComponents(version);
    if (components.empty())
        return QStringLiteral("1.0.0");
    components.resize(3, 0);
    components[2] += 1;
    return QStringLiteral("%1.%2.%3").arg(components[0]).arg(components[1]).arg(components[2]);
}

std::optional<QString> VXExporterASC::highestVersionString() const
{
    QStringList versions;
    for (const auto &version : ascVersions())
        versions.append(version.versionString);
    return highestOf(versions);
}

std::optional<QString> VXExporterASC::latestLiveVersionString() const
{
    QStringList versions;
    for (const auto &version : ascVersions()) {
        // A version without a state does not count as live, whereas editableVersions does accept
        // one.
        if (version.appStoreState && version.appStoreState->toUpper() == QLatin1String("READY_FOR_SALE"))
            versions.append(version.versionString);
    }
    return highestOf(versions);
}

QList<ASCAPIClient::VersionItem> VXExporterASC::editableVersions() const
{
    QList<ASCAPIClient::VersionItem> editable;
    for (const auto &version : ascVersions()) {
        if (!version.appStoreState || ascEditableVersionStates().contains(version.appStoreState->toUpper()))
            editable.append(version);
    }
    return editable;
}

// Picks the platform with the most eligible artboards. An empty set means no restriction, so every
// known platform is then a candidate.
VXExporterASC::Platform VXExporterASC::platformOptions(const QSet<Platform> &platforms) const
{
    QList<Platform> candidates;
    for (const Platform platform : allPlatforms()) {
        if (platforms.isEmpty() || platforms.contains(platform))
            candidates.append(platform);
    }
    int best = 0;
    QList<Platform> leaders;
    // With counts iOS 3, iPadOS 3 and macOS 1, the leaders end as iOS and iPadOS. The tie goes to
    // the one listed first in allPlatforms, here iOS.
    for (const Platform platform : candidates) {
        const int count = eligibleArtboardCount(platform).second;
        if (count > best) {
            best = count;
            leaders = { platform };
        } else if (count == best) {
            leaders.append(platform);
        }
    }
    if (best > 0 && leaders.size() == 1)
        return leaders.front();
    // When no candidate has an eligible artboard, the first candidate is taken. iOS is the last
    // resort for an empty pool.
    const QList<Platform> &pool = best == 0 ? candidates : leaders;
    return pool.isEmpty() ? Platform::iOS : pool.front();
}

void VXExporterASC::logAppsLoaded(const std::optional<QString> &accountID, QList<ASCAPIClient::AppItem> apps)
{
    const std::optional<QString> active = d->environment.asc ? d->environment.asc->activeAccountID() : std::nullopt;
    // The user switched accounts while the list loaded.
    if (accountID != active)
        return;
    // Counted before the list is moved away, since the status line needs the number afterwards.
    const auto count = apps.size();
    d->accountRefusal.set(std::nullopt);
    d->ascApps.set(std::move(apps));
    restoreAppSelection();
    appendStatus(QStringLiteral("Loaded %1 apps.").arg(count));
}

// Keeps the current selection if the app is still in the list; otherwise tries the remembered
// bundle ID, and failing that clears the selection with everything that hangs on it.
void VXExporterASC::restoreAppSelection()
{
    const auto &selected = selectedAppID();
    const auto &apps = ascApps();
    if (selected && std::any_of(apps.begin(), apps.end(), [&](const auto &app) { return app.id == *selected; }))
        return;
    AppASCSettings *asc = d->environment.asc;
    if (asc && asc->rememberTargetApp()) {
        const QString bundleID = asc->defaultBundleID();
        if (!bundleID.isEmpty()) {
            const auto found
                = std::find_if(apps.begin(), apps.end(), [&](const auto &app) { return app.bundleId == bundleID; });
            if (found != apps.end()) {
                d->selectedAppID.set(found->id);
                return;
            }
        }
    }
    d->selectedAppID.set(std::nullopt);
    d->ascVersions.set({});
    d->supportedPlatforms.set({});
    d->publishVersionString.set(QString());
    d->selectedVersionID.set(std::nullopt);
}

void VXExporterASC::logAppLoadFailure(const std::exception_ptr &error)
{
    appendStatus(QStringLiteral("Failed to load apps: ") + ascErrorDescription(error));
    AppASCSettings *asc = d->environment.asc;
    // Stays 0 for failures that are not a refusal of the credentials, such as a network error;
    // those are logged but leave accountRefusal as it was.
    int status = 0;
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &failure) {
        if (failure.kind() == ASCAPIError::Kind::unauthorized)
            status = 401;
        else if (failure.status() == 401 || failure.status() == 403)
            status = failure.status();
    } catch (...) {
    }
    if (!asc || status == 0)
        return;
    const std::optional<QString> account = asc->activeAccountID();
    // The refusal is stored with the account and credentials revision it applies to, so it can be
    // told apart from a refusal of other credentials.
    d->accountRefusal.set(AccountRefusal {
        account, asc->credentialsRevision(), status, asc->keyID(account.value_or(QString())).value_or(QString()) });
}

// Empties what was loaded under the old credentials and puts the default bundle ID back. The
// version text is left alone here.
void VXExporterASC::resetForNewCredentials()
{
    d->publishBundleID.set(d->environment.asc ? d->environment.asc->defaultBundleID() : QString());
    d->accountRefusal.set(std::nullopt);
    d->ascApps.set({});
    d->ascVersions.set({});
    d->selectedAppID.set(std::nullopt);
    d->selectedVersionID.set(std::nullopt);
    d->supportedPlatforms.set({});
}

void VXExporterASC::clearAppSelection()
{
    resetForNewCredentials();
    // Must follow the reset, which has just filled in the default bundle ID.
    d->publishBundleID.set(QString());
    d->publishVersionString.set(QString());
}

void VXExporterASC::logSupportedDevices(const QSet<Platform> &platforms)
{
    d->supportedPlatforms.set(platforms);
    // An empty set contains no platform, so a failed detection also lands here and platformOptions
    // then chooses among all platforms.
    if (!platforms.contains(publishPlatform()))
        d->publishPlatform.set(platformOptions(platforms));
    if (platforms.isEmpty()) {
        appendStatus(QStringLiteral("Couldn\u2019t determine supported devices for this app. Showing all."));
        return;
    }
    QStringList names;
    for (const Platform platform : platforms)
        names.append(deviceName(platform));
    // QSet iterates in no fixed order; sorting keeps the status line the same from one load to the
    // next.
    std::sort(names.begin(), names.end());
    appendStatus(QStringLiteral("Supported devices: %1.").arg(names.join(QStringLiteral(", "))));
}

void VXExporterASC::logPlatformLoadFailure(const std::exception_ptr &error)
{
    d->supportedPlatforms.set({});
    appendStatus(QStringLiteral("Failed to load platforms: ") + ascErrorDescription(error));
}

void VXExporterASC::logVersionsLoaded(QList<ASCAPIClient::VersionItem> versions)
{
    // Stored first because editableVersions filters the stored list. The first editable entry then
    // becomes the selection, with its text and ID set together.
    d->ascVersions.set(std::move(versions));
    const auto editable = editableVersions();
    const QString device = deviceName(publishPlatform());
    if (editable.isEmpty()) {
        appendStatus(QStringLiteral("No editable versions for this app (device: %1).").arg(device));
        d->publishVersionString.set(QString());
        d->selectedVersionID.set(std::nullopt);
        return;
    }
    appendStatus(QStringLiteral("Loaded %1 editable versions (device: %2).").arg(editable.size()).arg(device));
    d->publishVersionString.set(editable.front().versionString);
    d->selectedVersionID.set(editable.front().id);
}

void VXExporterASC::logVersionLoadFailure(const ASCAPIError &error)
{
    if (error.kind() == ASCAPIError::Kind::unauthorized) {
        appendStatus(QStringLiteral(
            "Failed to load versions: Unauthorized. If your API key is scoped to Specific Resources, ensure this app "
            "is selected. Role: App Manager. \u2018iPadOS\u2019 is normalized to \u2018iOS\u2019."));
        return;
    }
    appendStatus(QStringLiteral("Failed to load versions: ") + error.errorDescription());
}

void VXExporterASC::logVersionLoadError(const std::exception_ptr &error)
{
    appendStatus(QStringLiteral("Failed to load versions: ") + ascErrorDescription(error));
}

// The icon is cached under its app even if the user has since picked another one, but it is shown
// only while that app is still selected.
void VXExporterASC::storeAppIcon(const QImage &image, const QString &appID)
{
    QHash<QString, QImage> cache = appIconCache();
    cache.insert(appID, image);
    d->appIconCache.set(std::move(cache));
    if (selectedAppID() == appID)
        d->appIcon.set(image);
}

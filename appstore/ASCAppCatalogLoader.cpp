/*
 * Runs the publish sheet's requests as coroutines that share one pattern: check the settings, note
 * what is being asked for, sign a token, await the client, then hand the answer to the sheet. The
 * sheet owns this loader, so after an await neither may be touched until the `alive` pointer has
 * been checked. Platforms come before versions in a full reload, and overlapping loads share a
 * counter so that the loading flag falls only with the last one.
 */
#include "appstore/ASCAppCatalogLoader.h"

#include "appstore/ASCAPIError.h"
#include "appstore/AppASCSettings.h"
#include "appstore/VXExporterASC.h"
#include "appstore/VXExporterASCPrivate.h"
#include "model/core/VXArtboard.h"
#include "platform/TaskOutcome.h"

#include <algorithm>
#include <cmath>

namespace {

// Apple Watch screenshot sizes, portrait only.
bool hasWatchScreenshotSize(const VXArtboard &artboard)
{
    static const QList<std::pair<qint64, qint64>> sizes { { 312, 390 }, { 368, 448 }, { 396, 484 }, { 416, 496 },
        { 410, 502 } };
    const Float2 size = artboard.size();
    // Artboard sizes are scaled by 800 to get pixels: 0.39 by 0.4875 gives 312 by 390, a match.
    // Rounding absorbs the float error, which would otherwise defeat the exact comparison.
    const std::pair<qint64, qint64> pixels { std::llround(double(size.x) * 800.0),
        std::llround(double(size.y) * 800.0) };
    return sizes.contains(pixels);
}

std::optional<VXExporterASC::Platform> detectedPlatform(const QString &raw)
{
    using P = VXExporterASC::Platform;
    const QString upper = raw.toUpper();
    if (upper == QLatin1String("IOS"))
        return P::iOS;
    if (upper == QLatin1String("IPADOS"))
        return P::iPadOS;
    if (upper == QLatin1String("MAC_OS"))
        return P::macOS;
    if (upper == QLatin1String("VISION_OS"))
        return P::visionOS;
    if (upper == QLatin1String("TV_OS"))
        return P::tvOS;
    // Apple Watch is told by its builds and screenshots, not by a version list.
    return std::nullopt;
}

} // namespace

ASCAppCatalogLoader::ASCAppCatalogLoader(VXExporterASC &sheet)
    : m_sheet(sheet)
{
}

QCoro::Task<> ASCAppCatalogLoader::loadApps(bool force)
{
    AppASCSettings *asc = m_sheet.environment().asc;
    if (!asc)
        co_return;
    const std::optional<QString> account = asc->activeAccountID();
    const QString accountID = account.value_or(QString());
    if (!asc->hasCompleteCredentials(accountID))
        co_return;
    // A list already loaded is kept unless the caller forces a new one.
    if (!m_sheet.ascApps().isEmpty() && !force)
        co_return;
    m_sheet.d->isLoadingApps.set(true);
    // Held weakly so that it expires with the sheet. If it has, the coroutine returns without
    // clearing the loading flag, because the flag is gone as well.
    const std::weak_ptr<bool> alive = m_sheet.d->alive;
    std::vector<ASCAPIClient::AppItem> apps;
    // Declared outside the lambda so that the client still exists while the task it returned is
    // awaited.
    ASCAPIClient client;
    auto listing = captured([&] {
        const QString jwt = asc->makeJWT(accountID, AppASCSettings::tokenLifetime);
        client = m_sheet.makeClient();
        return client.listApps(jwt, CancellationToken(), 200);
    });
    const std::exception_ptr failure = (co_await listing).into(apps);
    if (!alive.lock())
        co_return;
    if (failure)
        m_sheet.logAppLoadFailure(failure);
    else
        m_sheet.logAppsLoaded(account, QList<ASCAPIClient::AppItem>(apps.begin(), apps.end()));
    m_sheet.d->isLoadingApps.set(false);
}

QCoro::Task<> ASCAppCatalogLoader::reloadPlatformsAndVersions()
{
    const std::optional<QString> app = m_sheet.selectedAppID();
    const std::weak_ptr<bool> alive = m_sheet.d->alive;
    auto platforms = loadPlatforms();
    co_await platforms;
    // Another app was chosen meanwhile: its own reload lists its versions.
    if (!alive.lock() || m_sheet.selectedAppID() != app)
        co_return;
    // Forced, because the sheet may still hold versions listed before this reload, and an unforced
    // load would keep them.
    auto versions = loadVersions(true);
    co_await versions;
}

QCoro::Task<> ASCAppCatalogLoader::loadPlatforms()
{
    AppASCSettings *asc = m_sheet.environment().asc;
    const std::optional<QString> app = m_sheet.selectedAppID();
    const QString accountID = asc ? asc->activeAccountID().value_or(QString()) : QString();
    // With nothing to ask for, the platforms are emptied rather than left over from an earlier
    // app. This exit comes before the counter is raised, so it must not call finish().
    if (!app || !asc || !asc->hasCompleteCredentials(accountID)) {
        m_sheet.state().supportedPlatforms.set({});
        co_return;
    }
    const VXExporterASC::Platform platform = m_sheet.publishPlatform();
    // Loading while any detection is under way, a dropped one included.
    ++m_platformLoads;
    m_sheet.state().isLoadingPlatforms.set(true);
    const std::weak_ptr<bool> alive = m_sheet.d->alive;
    // Tells whether the answer is still wanted. It reads the sheet through `this`, so it may be
    // called only after the `alive` check.
    const auto current
        = [this, app, platform] { return m_sheet.selectedAppID() == app && m_sheet.publishPlatform() == platform; };
    // Each load that raised the counter must call this once while the sheet lives. With two
    // overlapping loads the count goes to 2; the first to finish leaves 1 and the flag stays on,
    // the second leaves 0 and clears it.
    const auto finish = [this] { m_sheet.state().isLoadingPlatforms.set(--m_platformLoads > 0); };

    std::vector<ASCAPIClient::VersionItem> iosVersions;
    QSet<QString> found;
    // Kept outside the lambda, like the client, because the later listings, the build check and
    // the screenshot probes reuse the same token.
    QString jwt;
    ASCAPIClient client;
    auto listing = captured([&] {
        jwt = asc->makeJWT(accountID, AppASCSettings::tokenLifetime);
        client = m_sheet.makeClient();
        return client.listVersions(*app, QStringLiteral("IOS"), jwt, CancellationToken(), 200);
    });
    const std::exception_ptr failure = (co_await listing).into(iosVersions);
    if (!alive.lock())
        co_return;
    // Only a failed iOS listing ends the detection. If the choice has changed meanwhile, the
    // failure is dropped without a message.
    if (failure || !current()) {
        if (failure && current())
            m_sheet.logPlatformLoadFailure(failure);
        finish();
        co_return;
    }
    // Platforms are taken from the versions returned, not from the query, so an empty answer adds
    // nothing. Upper case matches the lookup of "IOS" below.
    for (const auto &version : iosVersions)
        found.insert(version.platform.toUpper());
    const QStringList others { QStringLiteral("MAC_OS"), QStringLiteral("VISION_OS") };
    for (const QString &other : others) {
        try {
            auto listing = client.listVersions(*app, other, jwt, CancellationToken(), 200);
            const auto versions = co_await listing;
            for (const auto &version : versions)
                found.insert(version.platform.toUpper());
        } catch (...) {
            // Only the missing information is lost.
        }
        // Placed after the try block so that it runs whether the listing succeeded or threw.
        if (!alive.lock())
            co_return;
    }

    // Looks for a watch app in the builds first and probes screenshots only if that finds none,
    // which saves requests.
    bool watchEvidence = false;
    if (found.contains(QStringLiteral("IOS"))) {
        auto reading = captured([&] { return client.latestBuildBundles(*app, jwt, CancellationToken(), 10); });
        QStringList bundles;
        const std::exception_ptr buildFailure = (co_await reading).into(bundles);
        watchEvidence = bundles.contains(QStringLiteral("WATCH_APP"));
        if (!alive.lock())
            co_return;
        // A failed build check is reported but does not stop the detection; the screenshots may
        // still give the answer.
        if (buildFailure)
            m_sheet.appendStatus(QStringLiteral("Couldn't check the app's builds for an Apple Watch app: ")
                + ascErrorDescription(buildFailure));
        if (!watchEvidence) {
            // Puts the highest version first and keeps equal ones in listed order.
            std::stable_sort(iosVersions.begin(), iosVersions.end(), [](const auto &a, const auto &b) {
                return compareVersionStrings(a.versionString, b.versionString) > 0;
            });
            // At most two versions are probed: five listed give 2 candidates, one gives 1, none
            // gives 0. The loop also ends at the first hit.
            const std::size_t candidates = std::min<std::size_t>(iosVersions.size(), 2);
            for (std::size_t i = 0; i < candidates && !watchEvidence; ++i) {
                try {
                    auto probing = client.hasWatchScreenshotSets(iosVersions[i].id, jwt, 5, CancellationToken());
                    watchEvidence = co_await probing;
                } catch (...) {
                    // A failed probe moves on to the next candidate.
                }
                if (!alive.lock())
                    co_return;
            }
        }
    }

    QSet<VXExporterASC::Platform> platforms;
    for (const QString &raw : std::as_const(found)) {
        if (const auto detected = detectedPlatform(raw))
            platforms.insert(*detected);
    }
    // iPadOS has no listing of its own here and follows from iOS. Apple Watch also needs iOS, plus
    // evidence from the store or an artboard of a watch size. Found IOS and MAC_OS without such
    // evidence gives iOS, iPadOS and macOS.
    if (platforms.contains(VXExporterASC::Platform::iOS)) {
        platforms.insert(VXExporterASC::Platform::iPadOS);
        const auto &artboards = m_sheet.allArtboards();
        const bool watchArtboard = std::any_of(
            artboards.begin(), artboards.end(), [](const auto &artboard) { return hasWatchScreenshotSize(*artboard); });
        if (watchEvidence || watchArtboard)
            platforms.insert(VXExporterASC::Platform::watchOS);
    }
    // Asked again because several awaits have passed since the first check. A stale result is
    // dropped, yet finish() still runs to keep the counter balanced.
    if (current())
        m_sheet.logSupportedDevices(platforms);
    finish();
}

QCoro::Task<> ASCAppCatalogLoader::loadVersions(bool force)
{
    AppASCSettings *asc = m_sheet.environment().asc;
    const std::optional<QString> app = m_sheet.selectedAppID();
    const QString accountID = asc ? asc->activeAccountID().value_or(QString()) : QString();
    if (!app || !asc || !asc->hasCompleteCredentials(accountID))
        co_return;
    if (!m_sheet.ascVersions().isEmpty() && !force)
        co_return;
    // Noted before the await and used both for the request and for judging whether its answer is
    // still wanted.
    const VXExporterASC::Platform platform = m_sheet.publishPlatform();
    ++m_versionLoads;
    m_sheet.state().isLoadingVersions.set(true);
    const std::weak_ptr<bool> alive = m_sheet.d->alive;
    std::vector<ASCAPIClient::VersionItem> versions;
    ASCAPIClient client;
    auto listing = captured([&] {
        const QString jwt = asc->makeJWT(accountID, AppASCSettings::tokenLifetime);
        client = m_sheet.makeClient();
        return client.listVersions(*app, VXExporterASC::rawValue(platform), jwt, CancellationToken(), 200);
    });
    const std::exception_ptr failure = (co_await listing).into(versions);
    if (!alive.lock())
        co_return;
    // A list that arrives for an app or platform no longer chosen is dropped.
    if (m_sheet.selectedAppID() == app && m_sheet.publishPlatform() == platform) {
        if (!failure) {
            m_sheet.logVersionsLoaded(QList<ASCAPIClient::VersionItem>(versions.begin(), versions.end()));
        } else {
            // Rethrown to recover the type: the client's own errors go to an entry that takes an
            // ASCAPIError, everything else to one that takes the raw exception.
            try {
                std::rethrow_exception(failure);
            } catch (const ASCAPIError &error) {
                m_sheet.logVersionLoadFailure(error);
            } catch (...) {
                m_sheet.logVersionLoadError(failure);
            }
        }
    }
    // Runs for dropped answers too; skipping it there would leave the loading flag on for good.
    m_sheet.state().isLoadingVersions.set(--m_versionLoads > 0);
}

// Settles on a version number with the user, has the store create it, then adds and selects the
// result without listing again. Every exit after isCreatingVersion is set must clear it, except
// when the sheet is gone.
QCoro::Task<> ASCAppCatalogLoader::createVersion()
{
    const std::optional<QString> app = m_sheet.selectedAppID();
    if (!app)
        co_return;
    m_sheet.d->isCreatingVersion.set(true);
    // The latest live version is the number to beat, or the highest known one if none is live.
    // With neither, the suggestion is 1.0.0 and the comparison below is skipped.
    const std::optional<QString> baseline
        = m_sheet.latestLiveVersionString() ? m_sheet.latestLiveVersionString() : m_sheet.highestVersionString();
    const QString suggestion = baseline ? suggestNextVersion(*baseline) : QStringLiteral("1.0.0");
    const auto cancelled = [this] {
        m_sheet.appendStatus(QStringLiteral("Create cancelled."));
        m_sheet.d->isCreatingVersion.set(false);
    };
    // A form without a prompt service counts as a cancel.
    const std::optional<QString> entered = m_sheet.d->services.form.promptForNewVersion
        ? m_sheet.d->services.form.promptForNewVersion(suggestion, baseline)
        : std::nullopt;
    if (!entered) {
        cancelled();
        co_return;
    }
    QString version = entered->trimmed();
    // A number not above the baseline is never sent. With baseline 2.1.0, entering 2.1.0 offers
    // the suggestion; declining it, or having no service to ask with, cancels.
    if (baseline && compareVersionStrings(version, *baseline) <= 0) {
        const bool useSuggestion = m_sheet.d->services.form.confirmSuggestedVersion
            && m_sheet.d->services.form.confirmSuggestedVersion(*baseline, suggestion);
        if (!useSuggestion) {
            cancelled();
            co_return;
        }
        version = suggestion;
    }
    AppASCSettings *asc = m_sheet.environment().asc;
    const QString accountID = asc ? asc->activeAccountID().value_or(QString()) : QString();
    const VXExporterASC::Platform platform = m_sheet.publishPlatform();
    const std::weak_ptr<bool> alive = m_sheet.d->alive;
    ASCAPIClient::VersionItem created;
    ASCAPIClient client;
    auto creating = captured([&] {
        // Thrown inside the captured call so that missing settings end in the same "Create failed"
        // status as a refused request.
        if (!asc)
            throw ASCAPIError::missingCredentials();
        const QString jwt = asc->makeJWT(accountID, AppASCSettings::tokenLifetime);
        client = m_sheet.makeClient();
        return client.createVersion(*app, VXExporterASC::rawValue(platform), version, jwt, CancellationToken());
    });
    const std::exception_ptr failure = (co_await creating).into(created);
    if (!alive.lock())
        co_return;
    if (failure) {
        m_sheet.appendStatus(QStringLiteral("Create failed: ") + ascErrorDescription(failure));
        m_sheet.d->isCreatingVersion.set(false);
        co_return;
    }
    // The list is set before the selection, so the new id can already be found in it when it
    // becomes the selected one.
    QList<ASCAPIClient::VersionItem> versions = m_sheet.ascVersions();
    versions.prepend(created);
    m_sheet.state().ascVersions.set(std::move(versions));
    m_sheet.state().publishVersionString.set(created.versionString);
    m_sheet.state().selectedVersionID.set(created.id);
    m_sheet.appendStatus(
        QStringLiteral("Created version %1 (%2).").arg(created.versionString, VXExporterASC::deviceName(platform)));
    m_sheet.d->isCreatingVersion.set(false);
}

QCoro::Task<> ASCAppCatalogLoader::loadAppIcon(QString appID, CancellationToken token)
{
    AppASCSettings *asc = m_sheet.environment().asc;
    if (!asc)
        co_return;
    QString jwt;
    // Signing may throw; an icon is optional, so this and every later failure ends without a
    // status message.
    try {
        jwt = asc->makeJWT(asc->activeAccountID().value_or(QString()), AppASCSettings::tokenLifetime);
    } catch (...) {
        co_return;
    }
    std::optional<QUrl> address;
    ASCHttpResponse response;
    // The sheet may close while the icon loads.
    const std::weak_ptr<bool> alive = m_sheet.d->alive;
    try {
        const ASCAPIClient client = m_sheet.makeClient();
        auto finding = client.fetchAppIconToken(appID, 512, jwt, token);
        address = co_await finding;
        // Checked between the two requests so that no image is downloaded for a sheet that has
        // closed.
        if (!address || !alive.lock())
            co_return;
        // This request carries only the address found above; the token is not added to it.
        ASCHttpRequest request;
        request.url = *address;
        auto reading = client.readSession->send(request, token);
        response = co_await reading;
    } catch (...) {
        co_return;
    }
    // Anything but 200 to 299 is dropped, as is an answer that arrives after cancellation. A
    // success with an empty or unreadable body is caught by the decoding below.
    if (!alive.lock() || token.isCancelled() || response.status < 200 || response.status > 299)
        co_return;
    const QByteArray &bytes = response.body;
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        co_return;
    // The app id goes along with the image because another app may have been chosen since the
    // request began.
    m_sheet.storeAppIcon(image, appID);
}

/*
 * Drives the publish form: what its rows show, what its choices change and whether publishing may
 * start. Labels, hints and notes are worked out on each call from the exporter's observable state,
 * while the select methods write that state and start loads that they do not wait for. onAppear()
 * sets up two watches; a changed app leads to onSelectApp(), which refreshes icon, platforms and
 * versions, and changed credentials lead to a refresh, put off while a run is going on.
 * publishBlocker() is the common gate: the button and the hints under the rows follow the first
 * obstacle it finds.
 */
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "appstore/AppASCSettings.h"
#include "appstore/AppStoreServices.h"
#include "appstore/UploadStagingFolder.h"
#include "appstore/VXExporterASC.h"
#include "appstore/VXExporterASCPrivate.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/translation/StaleTranslations.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "platform/PathSegment.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <algorithm>

namespace {

// Has to equal the key under which the account settings announce a change, or the watch set up in
// onAppear() never fires.
constexpr ObservationKey credentialsRevisionKey = "credentialsRevision";

// Gives "1 Header", "2 Headers" and "0 Headers". Passing false for plural is for words that take
// no "s", as in "3 Search Results".
QString counted(qsizetype count, const QString &singular, bool plural = true)
{
    return QString::number(count) + QLatin1Char(' ') + singular
        + (plural && count != 1 ? QStringLiteral("s") : QString());
}

} // namespace

// --- Lifecycle ---

void VXExporterASC::onAppear()
{
    AppASCSettings *asc = d->environment.asc;
    d->publishBundleID.set(asc ? asc->defaultBundleID() : QString());
    // Only an empty selection falls back to the source language, so a choice made earlier survives
    // when the form appears again.
    if (selectedLocaleKeys().isEmpty())
        d->selectedLocaleKeys.set({ baseLocaleKey });
    d->publishPlatform.set(preferredPlatform(supportedPlatforms()));
    // The flag keeps a second appearance from replacing the watch, and it tells selectApp() that a
    // change is already being handled.
    if (!d->watchingApp) {
        d->watchingApp = true;
        d->appObservation = d->registrar.observe(
            { d->selectedAppID.key() }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
                // Waits for DidSet, so that peek() reads the app just chosen and not the one
                // before it.
                if (phase == ObservationRegistrar::Phase::DidSet)
                    onSelectApp(d->selectedAppID.peek());
            });
    }
    // Has a flag of its own because it needs the account settings: if they are absent at the first
    // appearance, a later one can still set up this watch.
    if (asc && !d->watchingCredentials) {
        d->watchingCredentials = true;
        d->credentialsObservation = asc->registrar().observe(
            { credentialsRevisionKey }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
                if (phase == ObservationRegistrar::Phase::DidSet)
                    onCredentialsChanged();
            });
    }
    // A QCoro task starts at once and goes on after its object is dropped, so the form does not
    // wait for the app list.
    auto apps = d->catalog.loadApps(false);
    (void)apps;
    // 86,400 seconds are one day. Younger folders stay, since one of them may belong to a run that
    // is still going on.
    removeUploadStagingFolders(86'400);
}

std::vector<std::optional<QString>> VXExporterASC::documentLanguageKeys() const
{
    return LanguageLayerManager::variantLanguageCodes(allArtboards());
}

QStringList VXExporterASC::nonBaseLanguageKeys() const
{
    QStringList codes = LanguageLayerManager::languageCodes(allArtboards());
    std::stable_sort(codes.begin(), codes.end(), localeOrder);
    return codes;
}

int VXExporterASC::removeUploadStagingFolders(double maxAgeSeconds)
{
    // Converted to milliseconds before the fraction is cut off, so 1.5 seconds reach back 1500 ms.
    // Wall time is needed because the cutoff is compared with the change times of folders.
    const QDateTime cutoff = d->clock->wallNow().addMSecs(-qint64(maxAgeSeconds * 1000));
    const int removed = removeUploadStagingFoldersOlderThan(cutoff);
    // Nothing is logged when there was nothing to clean up, which keeps an ordinary opening of the
    // form out of the log.
    if (removed > 0)
        appendStatus(QStringLiteral("Cleaned up ") + counted(removed, QStringLiteral("old staging folder")) + u'.');
    return removed;
}

void VXExporterASC::onCredentialsChanged()
{
    // During a run the change is only noted. However many arrive by then,
    // runPendingCredentialsRefresh() answers them with one refresh.
    if (isPublishing()) {
        d->pendingCredentialsRefresh.set(true);
        return;
    }
    auto refresh = refreshAfterCredentialsChange();
    (void)refresh;
}

QCoro::Task<> VXExporterASC::refreshAfterCredentialsChange()
{
    if (hasCompleteCredentials()) {
        // The reset comes before the load, so that the new account's apps arrive in a form already
        // cleared for them.
        resetForNewCredentials();
        appendStatus(QStringLiteral("Refreshing App Store Connect apps\u2026"));
        auto loading = d->catalog.loadApps(true);
        co_await loading;
        // Without this return a finished load would go on to clear the selection and report a
        // missing account.
        co_return;
    }
    clearAppSelection();
    appendStatus(QStringLiteral(
        "No complete App Store Connect account. Add or finish one in Settings \u203a Integrations to load apps."));
}

void VXExporterASC::runPendingCredentialsRefresh(bool publishing)
{
    // The caller says whether a run is still on; a noted refresh then stays noted for a later
    // call.
    if (publishing || !pendingCredentialsRefresh())
        return;
    // Cleared before the refresh starts: one note leads to one refresh, and a change that comes in
    // meanwhile can set it anew.
    d->pendingCredentialsRefresh.set(false);
    auto refresh = refreshAfterCredentialsChange();
    (void)refresh;
}

// --- Status log, counters, records ---

QString VXExporterASC::statusTime(const QDateTime &date)
{
    // Bound to US English whatever the system's locale, and shown in local time: 14:05:09 reads
    // "2:05:09 PM".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date.toLocalTime(), QStringLiteral("h:mm:ss AP"));
}

QString VXExporterASC::statusLogText() const
{
    const auto &log = statusLog();
    // A lone dash stands for an empty log, also in what copyStatusLog() copies.
    if (log.isEmpty())
        return QStringLiteral("\u2014");
    QStringList lines;
    lines.reserve(log.size());
    for (const StatusEntry &entry : log)
        lines.append(statusTime(entry.date) + QStringLiteral(" \u2014 ") + entry.text);
    return lines.join(u'\n');
}

void VXExporterASC::copyStatusLog()
{
    const QString text = statusLogText();
    // A copy function supplied by the services goes first, and the system clipboard is then not
    // touched.
    if (d->services.form.copyText) {
        d->services.form.copyText(text);
        return;
    }
    // Only a GUI application has a clipboard.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void VXExporterASC::clearStatusLog()
{
    d->statusLog.mutate([](QList<StatusEntry> &log) { log.clear(); });
}

void VXExporterASC::syncAnimatedTally()
{
    // The counter is an optional function; without it the tally reads 0.
    const auto &count = AppStoreServices::current().uploadedDesignsCount;
    d->animatedTally.set(count ? double(count()) : 0.0);
}

void VXExporterASC::openRecoveryRecords()
{
    const QString folder = ASCLibraryRecoveryJournal::folder();
    // Opened even when it cannot be made: the file manager says why.
    QDir().mkpath(folder);
    const QUrl url = QUrl::fromLocalFile(folder);
    // The answer of a supplied opener counts just as the desktop's would, so either failure leads
    // to the same notes below.
    const bool opened = d->services.form.openURL ? d->services.form.openURL(url) : QDesktopServices::openUrl(url);
    // Without a file manager the folder is still where the records are; the log and the
    // outcome screen, where the button is, say where.
    if (!opened)
        appendStatus(QStringLiteral("No file manager opened the Recovery Records folder: %1").arg(folder));
    // A successful opening also removes the note left by an earlier failure.
    d->recoveryFolderNote.set(opened ? std::nullopt
                                     : std::optional(QStringLiteral("No file manager opened the folder. The recovery "
                                                                    "records are in %1")
                                                         .arg(folder)));
}

std::optional<QUrl> VXExporterASC::appStoreConnectURL() const
{
    // With no app selected this stays the list page, ending in "/apps"; the app id "123" makes it
    // "/apps/123/distribution".
    QString text = appStoreConnectSite + QStringLiteral("/apps");
    if (const auto &app = selectedAppID()) {
        // The id becomes part of the path, so one that is no plain segment gives no address at all
        // rather than one that leads elsewhere.
        if (!isPlainPathSegment(*app))
            return std::nullopt;
        text += u'/' + *app + QStringLiteral("/distribution");
    }
    // Strict mode makes a malformed text invalid, where Qt's tolerant mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

void VXExporterASC::openAppStoreConnect()
{
    const auto url = appStoreConnectURL();
    if (!url)
        return;
    if (d->services.form.openURL)
        (void)d->services.form.openURL(*url);
    else
        QDesktopServices::openUrl(*url);
}

// --- Account box and publish bar ---

bool VXExporterASC::hasCompleteCredentials() const
{
    // The answer is cached under the active account and the credentials revision, because the
    // menus, hints and blockers ask for it again and again. Without account settings the answer is
    // no, and nothing is cached.
    AppASCSettings *asc = d->environment.asc;
    if (!asc)
        return false;
    const std::optional<QString> account = asc->activeAccountID();
    const int revision = asc->credentialsRevision();
    // An answer for account A at revision 4 is used neither after a switch to account B nor at
    // revision 5. An absent account is looked up as the empty string.
    if (!d->credentialsCheck || d->credentialsCheck->accountID != account || d->credentialsCheck->revision != revision)
        d->credentialsCheck
            = Private::CredentialsCheck { account, revision, asc->hasCompleteCredentials(account.value_or(QString())) };
    return d->credentialsCheck->complete;
}

std::optional<VXExporterASC::AccountRefusal> VXExporterASC::activeAccountRefusal() const
{
    const auto &refusal = d->accountRefusal.get();
    AppASCSettings *asc = d->environment.asc;
    // A refusal holds only for the account and revision it was given for. Switching accounts or
    // changing a key therefore ends it without anyone having to clear it.
    if (!refusal || !asc || refusal->accountID != asc->activeAccountID()
        || refusal->revision != asc->credentialsRevision())
        return std::nullopt;
    return refusal;
}

bool VXExporterASC::isAccountConnected() const
{
    // Complete credentials are not enough by themselves: a key that was refused still counts as
    // not connected.
    return hasCompleteCredentials() && !activeAccountRefusal();
}

QString VXExporterASC::accountNote() const
{
    if (!hasCompleteCredentials())
        return QStringLiteral("Add an App Store Connect account in Settings to enable uploading.");
    const auto refusal = activeAccountRefusal();
    // An empty text means that there is nothing to note.
    if (!refusal)
        return {};
    // The refusal may carry no key ID, and the sentence then opens without one.
    const QString key = refusal->keyID.isEmpty() ? QStringLiteral("The API key")
                                                 : QStringLiteral("The API key %1").arg(refusal->keyID);
    return QStringLiteral("%1 was refused by App Store Connect (HTTP %2): it may have been revoked, or its role or "
                          "resource access no longer allows this. Check it or add a new key in Settings \u203a "
                          "Integrations.")
        .arg(key)
        .arg(refusal->status);
}

QString VXExporterASC::emptyAppMenuText() const
{
    // Loading is tested first, so a new attempt does not show the refusal of the last one.
    if (isLoadingApps())
        return QStringLiteral("Loading\u2026");
    if (activeAccountRefusal())
        return QStringLiteral("No apps: the API key was refused");
    return QStringLiteral("No apps found");
}

QString VXExporterASC::accountStatusText() const
{
    if (!hasCompleteCredentials())
        return QStringLiteral("Credentials missing");
    // Needs no null test: hasCompleteCredentials() has already answered false for absent settings.
    AppASCSettings *asc = d->environment.asc;
    if (activeAccountRefusal()) {
        const QList<ASCAccount> accounts = asc->accounts();
        const auto active = asc->activeAccountID();
        for (const ASCAccount &account : accounts) {
            // The account is named only when there are two or more to tell apart. With one account
            // the general text below is used.
            if (accounts.size() >= 2 && active && account.id == *active)
                return QStringLiteral("Key refused for ") + account.name;
        }
        return QStringLiteral("Key refused by App Store Connect");
    }
    const QList<ASCAccount> accounts = asc->accounts();
    if (accounts.size() < 2)
        return QStringLiteral("Connected to App Store Connect");
    // The active id can be absent or match no listed account; both end in the general text below.
    if (const auto active = asc->activeAccountID()) {
        for (const ASCAccount &account : accounts) {
            if (account.id == *active)
                return QStringLiteral("Connected as ") + account.name;
        }
    }
    return QStringLiteral("Connected to App Store Connect");
}

bool VXExporterASC::isPublishEnabled() const
{
    // The blocker is worked out only when no run is going on.
    return !isPublishing() && !publishBlocker();
}

// --- App row ---

QString VXExporterASC::appTitle(const ASCAPIClient::AppItem &app)
{
    return app.name + QStringLiteral(" (") + app.bundleId + u')';
}

QString VXExporterASC::selectedAppTitle() const
{
    // An id that is not in the loaded list has no title to show, so it reads like no choice at
    // all.
    if (const auto &selected = selectedAppID()) {
        for (const auto &app : ascApps()) {
            if (app.id == *selected)
                return appTitle(app);
        }
    }
    return QStringLiteral("Select App");
}

QString VXExporterASC::appMenuLabel() const
{
    return isLoadingApps() ? QStringLiteral("Loading\u2026") : selectedAppTitle();
}

bool VXExporterASC::isAppMenuEnabled() const
{
    return hasCompleteCredentials() && !isLoadingApps();
}

bool VXExporterASC::showsAppHint() const
{
    const auto blocker = publishBlocker();
    // The hint shows only when the app is the first obstacle, so it stays away while credentials
    // are missing, and also while the list to choose from is still loading.
    return blocker && blocker->kind == PublishBlockerKind::missingApp && !isLoadingApps();
}

bool VXExporterASC::showsIPhoneSizeWarning() const
{
    // An upload of metadata alone, or for another platform, needs no iPhone screenshots.
    if (!includesImages() || publishPlatform() != Platform::iOS)
        return false;
    const auto &artboards = allArtboards();
    const auto keys = targetLocaleKeys();
    // One target language without the required size is enough for the warning.
    return std::any_of(
        keys.begin(), keys.end(), [&](const auto &key) { return !hasRequiredIPhoneSize(artboards, key); });
}

void VXExporterASC::selectApp(std::optional<QString> appID)
{
    const bool observed = d->watchingApp;
    // set() tells whether the value really changed. With the watch in place, the change itself
    // leads to onSelectApp(), and a direct call as well would start the loads twice. Choosing the
    // same app again does nothing.
    const bool changed = d->selectedAppID.set(std::move(appID));
    // Without the sheet's own watch (before it appeared) the choice still takes effect.
    if (changed && !observed)
        onSelectApp(d->selectedAppID.peek());
}

void VXExporterASC::onSelectApp(const std::optional<QString> &appID)
{
    // An id that is not in the app list is treated like no id: both clear what depended on the
    // app.
    const ASCAPIClient::AppItem *chosen = nullptr;
    if (appID) {
        for (const auto &app : d->ascApps.peek()) {
            if (app.id == *appID) {
                chosen = &app;
                break;
            }
        }
    }
    if (!chosen) {
        d->publishBundleID.set(QString());
        d->ascVersions.set({});
        d->selectedVersionID.set(std::nullopt);
        d->supportedPlatforms.set({});
        // Cancelled so that an icon still on its way does not turn up after the app was
        // deselected.
        if (const auto &task = d->appIconTask.peek())
            task->cancel();
        d->appIcon.set(QImage());
        return;
    }
    // Copied because `chosen` points into the app list, and the setters below run observers; the
    // pointer must not be relied on after them.
    const QString id = chosen->id;
    const QString bundleID = chosen->bundleId;
    d->publishBundleID.set(bundleID);
    // The choice becomes the default that onAppear() reads the next time.
    if (AppASCSettings *asc = d->environment.asc)
        asc->setDefaultBundleID(bundleID);
    refreshAppIcon(id);
    auto reload = d->catalog.reloadPlatformsAndVersions();
    (void)reload;
}

void VXExporterASC::refreshAppIcon(const QString &appID)
{
    // The request for the previous app is cancelled even when the cache can answer, or its icon
    // could arrive late and replace the right one.
    if (const auto &task = d->appIconTask.peek())
        task->cancel();
    // Presence in the cache decides, not the image, so an empty image stored there is shown
    // without a new request.
    if (appIconCache().contains(appID)) {
        d->appIcon.set(appIconCache().value(appID));
        return;
    }
    // Blank while loading, so that the previous app's icon does not stand beside the new app's
    // name.
    d->appIcon.set(QImage());
    if (!hasCompleteCredentials())
        return;
    CancellationToken token;
    // Stored before the load starts, so that the next call finds this token and can cancel it.
    d->appIconTask.replace(token);
    auto loading = d->catalog.loadAppIcon(appID, token);
    (void)loading;
}

// --- Platform row ---

QString VXExporterASC::platformMenuLabel() const
{
    return isLoadingPlatforms() ? QStringLiteral("Loading\u2026") : platformDisplayName();
}

bool VXExporterASC::isPlatformMenuEnabled() const
{
    return selectedAppID() && !isLoadingPlatforms();
}

bool VXExporterASC::isPlatformSelectable(Platform platform) const
{
    const auto &supported = supportedPlatforms();
    // An empty list is read as not known rather than as none supported, so every platform can
    // still be chosen.
    return supported.isEmpty() || supported.contains(platform);
}

void VXExporterASC::onSelectPlatform(Platform platform)
{
    d->publishPlatform.set(platform);
    auto reload = d->catalog.loadVersions(true);
    (void)reload;
}

QString VXExporterASC::eligibleSummary() const
{
    // Adds up all target languages, with the screenshots already capped at ten per class. Ten
    // screenshots and one Header in each of two languages read "20 Screenshots, 2 Headers
    // Eligible".
    const Platform platform = publishPlatform();
    qsizetype screenshots = 0;
    QHash<int, int> byPurpose;
    for (const auto &key : targetLocaleKeys()) {
        screenshots += qsizetype(eligibleArtboardsTenPerClass(key, platform).size());
        for (const auto &artboard : creativeAssetTargets(key, platform)) {
            if (const auto purpose = AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose()))
                ++byPurpose[int(purpose->value())];
        }
    }
    // Screenshots are named even when there are none. A purpose missing from the hash reads as 0
    // and is left out.
    QStringList parts { counted(screenshots, QStringLiteral("Screenshot")) };
    if (const int n = byPurpose.value(AssetPurpose::header))
        parts.append(counted(n, QStringLiteral("Header")));
    if (const int n = byPurpose.value(AssetPurpose::searchResults))
        parts.append(counted(n, QStringLiteral("Search Results"), false));
    if (const int n = byPurpose.value(AssetPurpose::universal))
        parts.append(counted(n, QStringLiteral("Shared Image")));
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" Eligible");
}

QString VXExporterASC::eligibleSummaryDetail() const
{
    QString text = QStringLiteral(
        "One upload sends every eligible screenshot size, plus Header and Search Results artwork when the target "
        "device is iPhone. Only artboards that match App Store Connect specs can be uploaded, and Glimmet presets "
        "always match.");
    const auto groups = uploadSizeGroups();
    if (!groups.isEmpty()) {
        QStringList lines;
        for (const auto &[size, count] : groups)
            lines.append(size + QStringLiteral(": ") + counted(count, QStringLiteral("artboard")));
        text += QStringLiteral("\n\n") + lines.join(u'\n');
    }
    // Said only where artwork is really sent. For other platforms creativeUploadSummary() adds the
    // opposite note below.
    if (!resolveCreativePlacements().empty() && publishPlatform() == Platform::iOS)
        text += QStringLiteral("\n\nHeader and Search Results replace their current images in App Store Connect, "
                               "where review and publication still happen.");
    const QStringList notes = creativeUploadSummary();
    if (!notes.isEmpty())
        text += QStringLiteral("\n\n") + notes.join(u'\n');
    return text;
}

// --- Version row ---

void VXExporterASC::selectVersion(const ASCAPIClient::VersionItem &version)
{
    // Both values belong together: publishBlocker() reports a missing version when either of them
    // is empty.
    d->publishVersionString.set(version.versionString);
    d->selectedVersionID.set(version.id);
}

bool VXExporterASC::canCreateVersion() const
{
    // A new version is offered only while the app has no editable one, and not while another is
    // being created.
    return selectedAppID() && hasCompleteCredentials() && !isCreatingVersion() && editableVersions().isEmpty();
}

QString VXExporterASC::versionMenuTitle() const
{
    // Platforms count too, because the versions are loaded for the chosen platform.
    if (isLoadingPlatforms() || isLoadingVersions())
        return QStringLiteral("Loading\u2026");
    const QString &version = publishVersionString();
    return version.isEmpty() ? QStringLiteral("Choose Version") : version;
}

bool VXExporterASC::isVersionMenuEnabled() const
{
    return selectedAppID() && hasCompleteCredentials() && !isLoadingPlatforms() && !isLoadingVersions();
}

bool VXExporterASC::showsVersionHint() const
{
    const auto blocker = publishBlocker();
    // Held back during loading, when a version cannot be chosen yet.
    return blocker && blocker->kind == PublishBlockerKind::missingVersion && !isLoadingPlatforms()
        && !isLoadingVersions();
}

// --- Localization and upload rows ---

QString VXExporterASC::localeRowTitle(const QString &key)
{
    return LanguageDisplayName::languageWithSubtags(key);
}

QString VXExporterASC::sourceRowTitle() const
{
    return QStringLiteral("Source \u2014 ") + localeRowTitle(baseLanguageCode().value_or(QStringLiteral("en")));
}

QString VXExporterASC::localizationMenuTitle() const
{
    const auto keys = targetLocaleKeys();
    // Tested before the comparison below, so that a document with a single language shows its name
    // and not "All Localizations".
    if (keys.size() == 1)
        return keys.front() ? languageDisplayName(*keys.front()) : QStringLiteral("Source Only");
    if (keys.empty())
        return QStringLiteral("None");
    // Only the sizes are compared, which is right as long as the target keys are drawn from the
    // document's languages.
    if (keys.size() == documentLanguageKeys().size())
        return QStringLiteral("All Localizations");
    return QString::number(keys.size()) + QStringLiteral(" Selected");
}

void VXExporterASC::selectAllLocales()
{
    QSet<QString> keys;
    // The selection is a set of plain strings, so the absent key of the source is stored as
    // baseLocaleKey.
    for (const auto &key : documentLanguageKeys())
        keys.insert(key.value_or(baseLocaleKey));
    d->selectedLocaleKeys.set(std::move(keys));
}

void VXExporterASC::clearLocaleSelection()
{
    // The empty selection blocks publishing until a language is chosen; when the form appears
    // again, onAppear() puts the source back.
    d->selectedLocaleKeys.set({});
}

bool VXExporterASC::showsLocalizationHint() const
{
    const auto blocker = publishBlocker();
    return blocker && blocker->kind == PublishBlockerKind::missingLocalizations;
}

// --- Readiness and the Publish button ---

std::optional<VXExporterASC::PublishBlocker> VXExporterASC::publishBlocker() const
{
    using Kind = PublishBlockerKind;
    // Returns the first obstacle in the order account, app, version, languages, artwork, missing
    // screenshots, outdated translations. Since the hints compare its kind, at most one of them
    // shows at a time, and moving a check changes which one.
    if (!hasCompleteCredentials())
        return PublishBlocker { Kind::missingCredentials, {} };
    if (!selectedAppID())
        return PublishBlocker { Kind::missingApp, {} };
    if (!selectedVersionID() || publishVersionString().isEmpty())
        return PublishBlocker { Kind::missingVersion, {} };
    const auto keys = targetLocaleKeys();
    if (keys.empty())
        return PublishBlocker { Kind::missingLocalizations, {} };
    // Metadata alone needs no artwork, so none of the checks below apply to it.
    if (!includesImages())
        return std::nullopt;
    const Platform platform = publishPlatform();
    QStringList missing;
    for (const auto &key : keys) {
        // A screenshot or a piece of creative artwork is enough to pass this check.
        if (!eligibleArtboards(key, platform).empty() || !creativeAssetTargets(key, platform).empty())
            continue;
        if (key) {
            missing.append(languageDisplayName(*key));
        } else {
            const auto base = baseLanguageCode();
            missing.append(base ? languageDisplayName(*base) : QStringLiteral("Base"));
        }
    }
    // Reported after the loop, so that the message names all the languages concerned at once.
    if (!missing.isEmpty())
        return PublishBlocker { Kind::missingArtwork,
            QStringLiteral("Artwork is missing for ") + missing.join(QStringLiteral(", "))
                + QStringLiteral(". Add its translation or deselect that language before uploading.") };
    // A language that has some screenshots but not every one of the source's would show a
    // shorter set on its product page.
    QStringList partial;
    // A language that passed above with creative artwork alone has all the source's screenshots
    // listed here.
    for (const auto &key : keys) {
        QStringList boards;
        for (const auto &artboard : missingScreenshots(key, platform))
            boards.append(artboard->displayTitle());
        // The key can be dereferenced because missingScreenshots() answers an empty list for the
        // source, so a list with entries belongs to a real code.
        if (!boards.isEmpty())
            partial.append(languageDisplayName(*key) + QStringLiteral(" (") + boards.join(QStringLiteral(", ")) + u')');
    }
    // Nothing in the window makes a missing variant; leaving the language out is what it offers.
    if (!partial.isEmpty())
        return PublishBlocker { Kind::missingScreenshots,
            QStringLiteral("Screenshots are missing for ") + partial.join(QStringLiteral(", "))
                + (partial.size() == 1
                        ? QStringLiteral(": that language has no variant of them. Deselect it under Localizations "
                                         "to upload the other languages.")
                        : QStringLiteral(": those languages have no variant of them. Deselect them under "
                                         "Localizations to upload the other languages.")) };
    // Comes last, when the set of artboards to be sent is known to be complete.
    return staleTranslationBlocker();
}

std::optional<VXExporterASC::PublishBlocker> VXExporterASC::staleTranslationBlocker() const
{
    if (!d->document)
        return std::nullopt;
    const Platform platform = publishPlatform();
    Artboards uploaded;
    for (const auto &key : targetLocaleKeys()) {
        // The source is what the others are translated from, so it has no translation that could
        // be out of date.
        if (!key)
            continue;
        // Checks just what is uploaded: outdated text on the eleventh screenshot of a class does
        // not block, since the cap drops that artboard.
        for (const auto &artboards :
            { eligibleArtboardsTenPerClass(key, platform), creativeAssetTargets(key, platform) })
            uploaded.insert(uploaded.end(), artboards.begin(), artboards.end());
    }
    const auto stale = d->document->staleTranslations(uploaded);
    if (stale.empty())
        return std::nullopt;
    // "Wait" only for translations on their way: one that failed or was stopped comes by
    // itself no more.
    using Entry = StaleTranslations::Entry;
    const auto awaited = [](const Entry &entry) { return entry.coming; };
    const auto byHand = [](const Entry &entry) { return entry.coming || entry.byHand; };
    // The remedy has to fit every entry. If all are coming, waiting is enough; two coming and one
    // to be written by hand give the second text; a single entry that is neither leads to the last
    // one.
    const QString remedy = std::ranges::all_of(stale, awaited)
        ? QStringLiteral(". Wait for them to finish, or deselect that language before uploading.")
        : std::ranges::all_of(stale, byHand)
        ? QStringLiteral(". Write them again in that language, or deselect that language before uploading.")
        : QStringLiteral(". Nothing is translating them: show that language on the canvas to translate it again, or "
                         "deselect that language before uploading.");
    return PublishBlocker { PublishBlockerKind::translationsNotCurrent,
        QStringLiteral("Translations are not current for ") + StaleTranslations::describe(stale) + remedy };
}

QString VXExporterASC::blockerMessage(const PublishBlocker &blocker)
{
    switch (blocker.kind) {
    case PublishBlockerKind::missingCredentials:
        return QStringLiteral("Connect App Store Connect in Settings to publish.");
    case PublishBlockerKind::missingApp:
        return QStringLiteral("Select an app to publish.");
    case PublishBlockerKind::missingVersion:
        return QStringLiteral("Select a version to publish.");
    case PublishBlockerKind::missingLocalizations:
        return QStringLiteral("Select at least one localization to publish.");
    // These kinds bring a message that names the languages and artboards. The kinds above carry an
    // empty one and get their fixed text here.
    case PublishBlockerKind::missingArtwork:
    case PublishBlockerKind::missingScreenshots:
    case PublishBlockerKind::translationsNotCurrent:
        return blocker.message;
    }
    return {};
}

int VXExporterASC::publishArtboardCount() const
{
    const Platform platform = publishPlatform();
    int count = 0;
    // Uses the same capped lists as the preview, so four screenshots and one piece of artwork in
    // each of three languages make 15.
    for (const auto &key : targetLocaleKeys())
        count += int(eligibleArtboardsTenPerClass(key, platform).size() + creativeAssetTargets(key, platform).size());
    return count;
}

QString VXExporterASC::publishButtonTitle() const
{
    // Without images no artboard is sent, so a count would mislead.
    if (!includesImages())
        return QStringLiteral("Publish Metadata");
    return QStringLiteral("Upload ") + counted(publishArtboardCount(), QStringLiteral("Artboard"));
}

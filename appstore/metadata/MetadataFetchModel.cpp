/*
 * Drives one import of an App Store text: it loads the account's apps, an app's versions and one
 * version's text, then replaces the local text on request. run() starts a load under a fresh
 * generation; the apps step goes on to the versions step, and that to the preview step, when there
 * is a match to go on with. Each step copies what it needs from the model, waits for the service
 * and drops the result if its generation is outdated. apply() uses the loaded preview and refuses
 * when the local text has changed since it was last reviewed.
 */
#include "appstore/metadata/MetadataFetchModel.h"

#include "appstore/NumericTextOrder.h"
#include "model/core/LanguageRegistry.h"
#include "platform/Scheduler.h"
#include "platform/TaskOutcome.h"
#include "platform/TextOrder.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace {

// Compares the NFC forms, so "é" as the single U+00E9 equals "e" followed by U+0301. Identical
// strings return before anything is normalized.
bool canonicallyEqual(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// An ASCAPIError counts as a cancellation when the error it wraps does, however deep. The pointer
// must not be null, since rethrowing a null one is undefined; runLoad() tests that first.
bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (const ASCAPIError &e) {
        return e.underlying() && isCancellation(e.underlying());
    } catch (...) {
        return false;
    }
}

QString fetchTr(const char *text)
{
    return QCoreApplication::translate("MetadataFetchModel", text);
}

} // namespace

MetadataFetchService MetadataFetchService::live(std::function<ASCAPIClient()> makeClient)
{
    // The default has to be in place before the lambdas below copy makeClient, because calling an
    // empty std::function throws.
    if (!makeClient)
        makeClient = [] { return ASCAPIClient::makeDefault(Scheduler::mainThread()); };
    MetadataFetchService service;
    service.apps = [makeClient](QString jwt, CancellationToken token) {
        return makeClient().listApps(std::move(jwt), std::move(token), 200);
    };
    service.versions = [makeClient](QString appID, QString platform, QString jwt, CancellationToken token) {
        return makeClient().listVersions(std::move(appID), std::move(platform), std::move(jwt), std::move(token), 200);
    };
    // The service takes the JWT first, the client takes it after the version and locale. All three
    // are QString, so a swapped order would still compile.
    service.metadata = [makeClient](QString jwt, QString versionID, QString locale, CancellationToken token) {
        return makeClient().fetchVersionMetadata(
            std::move(versionID), std::move(locale), std::move(jwt), std::move(token));
    };
    return service;
}

// appStoreState decides alone when it is present: PREPARE_FOR_SUBMISSION there means not live,
// even if appVersionState says READY_FOR_DISTRIBUTION. With neither state the version is not live.
bool isLiveVersion(const ASCAPIClient::VersionItem &version)
{
    if (version.appStoreState)
        return canonicallyEqual(*version.appStoreState, QStringLiteral("READY_FOR_SALE"));
    return version.appVersionState
        && canonicallyEqual(*version.appVersionState, QStringLiteral("READY_FOR_DISTRIBUTION"));
}

QString metadataVersionStatusTitle(const ASCAPIClient::VersionItem &version)
{
    if (isLiveVersion(version))
        return fetchTr("Live");
    const std::optional<QString> state = version.appStoreState ? version.appStoreState : version.appVersionState;
    if (!state)
        return fetchTr("Unknown Status");
    // Live versions have already returned, so their states need no row. The table is built once
    // and holds untranslated titles; the translation is looked up at each match.
    static const std::pair<const char *, const char *> titles[] = {
        { "PREPARE_FOR_SUBMISSION", "Prepare for Submission" },
        { "READY_FOR_REVIEW", "Ready for Review" },
        { "WAITING_FOR_REVIEW", "Waiting for Review" },
        { "IN_REVIEW", "In Review" },
        { "PENDING_DEVELOPER_RELEASE", "Pending Developer Release" },
        { "PENDING_APPLE_RELEASE", "Pending Apple Release" },
        { "REPLACED_WITH_NEW_VERSION", "Previous Release" },
        { "REJECTED", "Rejected" },
        { "DEVELOPER_REJECTED", "Rejected" },
        { "METADATA_REJECTED", "Rejected" },
        { "REMOVED_FROM_SALE", "Removed from Sale" },
        { "DEVELOPER_REMOVED_FROM_SALE", "Removed from Sale" },
    };
    for (const auto &[raw, title] : titles) {
        if (canonicallyEqual(*state, QLatin1String(raw)))
            return fetchTr(title);
    }
    // A state outside the table is spelled from its code: WAITING_FOR_EXPORT_COMPLIANCE becomes
    // "Waiting For Export Compliance". Two underscores in a row give an empty word, which is
    // skipped here and leaves two spaces.
    const QLocale locale;
    QStringList words = QString(*state).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = locale.toUpper(word.left(1)) + locale.toLower(word.mid(1));
    }
    return words.join(QLatin1Char(' '));
}

// The model must be owned by a shared_ptr, because run() hands out weak_from_this(), which would
// otherwise be empty. The constructor is private, so std::make_shared cannot reach it and plain
// new is used.
std::shared_ptr<MetadataFetchModel> MetadataFetchModel::make(
    MetadataFetchRequest request, const AppStoreMetadataStore &store, MetadataFetchService service, TokenMaker makeJWT)
{
    return std::shared_ptr<MetadataFetchModel>(
        new MetadataFetchModel(std::move(request), store, std::move(service), std::move(makeJWT)));
}

MetadataFetchModel::MetadataFetchModel(
    MetadataFetchRequest request, const AppStoreMetadataStore &store, MetadataFetchService service, TokenMaker makeJWT)
    : m_request(std::move(request))
    , m_service(std::move(service))
    , m_makeJWT(std::move(makeJWT))
{
    // Revision and text are taken together as the state the user has seen; apply() later compares
    // this revision with the store's.
    m_reviewedRevision.setInitial(store.revision(m_request.field, m_request.language));
    m_reviewedText.setInitial(localText(store));
}

QString MetadataFetchModel::localText(const AppStoreMetadataStore &store) const
{
    return AppStoreMetadataFields::text(store.entry(m_request.language), m_request.field);
}

// --- Observed state ---

#define GM_FETCH_GETTER(type, name, member)                                                                            \
    type MetadataFetchModel::name() const                                                                              \
    {                                                                                                                  \
        return member.get();                                                                                           \
    }
GM_FETCH_GETTER(const std::vector<ASCAPIClient::AppItem> &, apps, m_apps)
GM_FETCH_GETTER(const std::vector<ASCAPIClient::VersionItem> &, versions, m_versions)
GM_FETCH_GETTER(const QString &, appID, m_appID)
GM_FETCH_GETTER(const QString &, platform, m_platform)
GM_FETCH_GETTER(const QString &, versionID, m_versionID)
GM_FETCH_GETTER(const std::optional<QString> &, preview, m_preview)
GM_FETCH_GETTER(bool, isLoading, m_isLoading)
GM_FETCH_GETTER(const std::optional<QString> &, error, m_error)
GM_FETCH_GETTER(qint64, reviewedRevision, m_reviewedRevision)
GM_FETCH_GETTER(const QString &, reviewedText, m_reviewedText)
GM_FETCH_GETTER(bool, showingUpdatedText, m_showingUpdatedText)
#undef GM_FETCH_GETTER

void MetadataFetchModel::setApps(std::vector<ASCAPIClient::AppItem> apps)
{
    m_apps.set(std::move(apps));
}
void MetadataFetchModel::setVersions(std::vector<ASCAPIClient::VersionItem> versions)
{
    m_versions.set(std::move(versions));
}
// Stores the choice and nothing more: the versions and the version ID keep their values until a
// load sets them, so loadVersions() has to be run for the new app.
void MetadataFetchModel::setAppID(QString appID)
{
    m_appID.set(std::move(appID));
}
void MetadataFetchModel::setPlatform(QString platform)
{
    m_platform.set(std::move(platform));
}
void MetadataFetchModel::setVersionID(QString versionID)
{
    m_versionID.set(std::move(versionID));
}
void MetadataFetchModel::setPreview(std::optional<QString> preview)
{
    m_preview.set(std::move(preview));
}
void MetadataFetchModel::setLoading(bool loading)
{
    m_isLoading.set(loading);
}
void MetadataFetchModel::setError(std::optional<QString> error)
{
    m_error.set(std::move(error));
}

// --- Loads ---

bool MetadataFetchModel::isCurrent(const QUuid &generation) const
{
    // cancel() and run() replace m_generation, so a load from before fails the first test even
    // though m_token is by then a new, uncancelled token.
    return generation == m_generation && !m_token.isCancelled();
}

void MetadataFetchModel::cancel()
{
    m_generation = QUuid::createUuid();
    m_token.cancel();
    // A cancelled token stays in no use here: without a new one isCurrent() would be false for
    // every later load, and their results would be dropped.
    m_token = CancellationToken();
    setLoading(false);
    setPreview(std::nullopt);
}

// An outdated load must not switch off the loading flag of the load that replaced it.
void MetadataFetchModel::finishLoading(const QUuid &generation)
{
    if (isCurrent(generation))
        setLoading(false);
}

void MetadataFetchModel::run(Operation operation)
{
    cancel();
    m_generation = QUuid::createUuid();
    setPreview(std::nullopt);
    setError(std::nullopt);
    // Set before the load starts: the task runs at once and may finish without waiting, as when no
    // version is chosen, and a later true would then stay on.
    setLoading(true);
    // Runs on by itself; it holds the model weakly, so a closed sheet ends it at its next step.
    auto load = runLoad(weak_from_this(), m_generation, std::move(operation));
    Q_UNUSED(load);
}

// The parameters are taken by value so that they live in the coroutine's frame; references to
// run()'s variables would dangle after it returns.
QCoro::Task<> MetadataFetchModel::runLoad(
    std::weak_ptr<MetadataFetchModel> model, QUuid generation, Operation operation)
{
    if (model.expired())
        co_return;
    auto operating = captured([&] { return operation(model, generation); });
    // The steps catch nothing themselves. What they throw, a failure of m_makeJWT() included,
    // arrives here as a value.
    const std::exception_ptr failure = (co_await operating).failure;
    const auto self = model.lock();
    if (!self)
        co_return;
    // A cancelled or outdated load ends without a message. The error is set before the loading
    // flag goes off.
    if (failure && self->isCurrent(generation) && !isCancellation(failure))
        self->setError(ascErrorDescription(failure));
    self->finishLoading(generation);
}

MetadataFetchModel::Operation MetadataFetchModel::loadApps(
    std::optional<AppStoreMetadataStore::FetchSource> source, QString bundleID)
{
    return [source, bundleID](std::weak_ptr<MetadataFetchModel> model, QUuid generation) {
        return appsStep(std::move(model), generation, source, bundleID);
    };
}

MetadataFetchModel::Operation MetadataFetchModel::loadVersions()
{
    return [](std::weak_ptr<MetadataFetchModel> model, QUuid generation) {
        return versionsStep(std::move(model), generation);
    };
}

MetadataFetchModel::Operation MetadataFetchModel::loadPreview()
{
    return [](std::weak_ptr<MetadataFetchModel> model, QUuid generation) {
        return previewStep(std::move(model), generation);
    };
}

QCoro::Task<> MetadataFetchModel::appsStep(std::weak_ptr<MetadataFetchModel> model, QUuid generation,
    std::optional<AppStoreMetadataStore::FetchSource> source, QString bundleID)
{
    QString jwt;
    CancellationToken token;
    MetadataFetchService service;
    {
        // The lock ends with this block, so this step does not keep the model alive while it waits
        // for the app list.
        const auto self = model.lock();
        if (!self)
            co_return;
        jwt = self->m_makeJWT();
        token = self->m_token;
        service = self->m_service;
    }
    std::vector<ASCAPIClient::AppItem> apps = co_await service.apps(jwt, token);
    // After the wait the model may be gone or busy with another load, so it is locked and tested
    // again before anything is written.
    const auto self = model.lock();
    if (!self || !self->isCurrent(generation))
        co_return;
    // Equal names keep the service's order.
    std::stable_sort(apps.begin(), apps.end(),
        [](const auto &a, const auto &b) { return TextOrder::localizedStandardCompare(a.name, b.name) < 0; });
    // Passed as a copy, because the search below still reads the list and chosen points into it.
    self->setApps(apps);
    const ASCAPIClient::AppItem *chosen = nullptr;
    // The app of the given source comes first. When there is no source, or its app is not in the
    // list, the bundle ID is tried.
    if (source) {
        for (const auto &app : apps) {
            if (canonicallyEqual(app.id, source->appID)) {
                chosen = &app;
                break;
            }
        }
    }
    if (!chosen) {
        for (const auto &app : apps) {
            if (canonicallyEqual(app.bundleId, bundleID)) {
                chosen = &app;
                break;
            }
        }
    }
    // No match is not an error: the list is already set, and m_appID keeps the value it had.
    if (!chosen)
        co_return;
    self->setAppID(chosen->id);
    co_await versionsStep(model, generation);
}

QCoro::Task<> MetadataFetchModel::versionsStep(std::weak_ptr<MetadataFetchModel> model, QUuid generation)
{
    QString jwt;
    QString appID;
    QString platform;
    CancellationToken token;
    MetadataFetchService service;
    {
        const auto self = model.lock();
        if (!self || self->m_appID.peek().isEmpty())
            co_return;
        appID = self->m_appID.peek();
        platform = self->m_platform.peek();
        jwt = self->m_makeJWT();
        token = self->m_token;
        service = self->m_service;
    }
    const std::vector<ASCAPIClient::VersionItem> fetched = co_await service.versions(appID, platform, jwt, token);
    const auto self = model.lock();
    if (!self || !self->isCurrent(generation))
        co_return;
    std::vector<ASCAPIClient::VersionItem> versions;
    // The platform is checked on each entry as well, although the request already named one.
    for (const auto &version : fetched) {
        if (canonicallyEqual(version.platform, self->m_platform.peek()))
            versions.push_back(version);
    }
    // Newest first; the same version string by ascending id.
    std::sort(versions.begin(), versions.end(), [](const auto &a, const auto &b) {
        const int order = compareNumerically(a.versionString, b.versionString, Qt::CaseSensitive);
        // The id settles ties because std::sort keeps no order among equal elements.
        return order != 0 ? order > 0 : a.id < b.id;
    });
    self->setVersions(versions);
    // The list is sorted by now, so the first live version is the newest live one. Without one the
    // ID is emptied, which clears an earlier choice and ends the load with no preview.
    const auto live = std::find_if(versions.begin(), versions.end(), isLiveVersion);
    self->setVersionID(live == versions.end() ? QString() : live->id);
    if (!self->m_versionID.peek().isEmpty())
        co_await previewStep(model, generation);
}

QCoro::Task<> MetadataFetchModel::previewStep(std::weak_ptr<MetadataFetchModel> model, QUuid generation)
{
    QString jwt;
    QString versionID;
    QString locale;
    AppStoreMetadataField field = AppStoreMetadataField::description;
    CancellationToken token;
    MetadataFetchService service;
    {
        const auto self = model.lock();
        if (!self || self->m_versionID.peek().isEmpty())
            co_return;
        // A request without a language is for the base language, whose code is sourceLanguage.
        const QString code = self->m_request.language.value_or(self->m_request.sourceLanguage);
        const auto appStoreLocale = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(code));
        if (!appStoreLocale) {
            // Reported directly instead of thrown; the normal return lets runLoad() switch the
            // loading flag off.
            self->setError(fetchTr(noLocaleMessage.toUtf8().constData()));
            co_return;
        }
        locale = *appStoreLocale;
        versionID = self->m_versionID.peek();
        field = self->m_request.field;
        jwt = self->m_makeJWT();
        token = self->m_token;
        service = self->m_service;
    }
    const std::optional<AppStoreMetadataEntry> entry = co_await service.metadata(jwt, versionID, locale, token);
    const auto self = model.lock();
    if (!self || !self->isCurrent(generation))
        co_return;
    if (entry) {
        // An empty text still gives a preview that has a value, so apply() can replace the local
        // text with an empty one.
        self->setPreview(AppStoreMetadataFields::text(*entry, field));
        co_return;
    }
    // A missing localization becomes an error and leaves the preview unset, which keeps apply()
    // from taking it for an empty text.
    self->setError(fetchTr("This version has no metadata for %1. Choose another version or add this language in App "
                           "Store Connect.")
                       .arg(locale));
}

// --- Review and apply ---

void MetadataFetchModel::reviewCurrentText(const AppStoreMetadataStore &store)
{
    // Moves the baseline that apply() checks to the store's current revision. The preview stays,
    // so the user can apply it without loading again.
    m_reviewedRevision.set(qint64(store.revision(m_request.field, m_request.language)));
    m_reviewedText.set(localText(store));
    m_showingUpdatedText.set(true);
    setError(std::nullopt);
}

bool MetadataFetchModel::apply(AppStoreMetadataStore &store, const std::shared_ptr<UndoCoordinator> &coordinator,
    bool translationBusy, int credentialsRevision)
{
    // Without the document's undo front end nothing is replaced: an import is always a step.
    if (m_isLoading.peek() || !m_preview.peek() || m_appID.peek().isEmpty() || m_versionID.peek().isEmpty()
        || !coordinator)
        return false;
    if (translationBusy) {
        setError(fetchTr(translationBusyMessage.toUtf8().constData()));
        return false;
    }
    // If the text was reviewed at revision 4 and the store now reports 5, the import is refused;
    // reviewCurrentText() takes over the 5 and the next apply() passes this test.
    if (store.revision(m_request.field, m_request.language) != m_reviewedRevision.peek()) {
        setError(fetchTr(localTextChangedMessage.toUtf8().constData()));
        return false;
    }
    // Text that is already the same returns false without a message and adds no undo step.
    if (canonicallyEqual(localText(store), *m_preview.peek()))
        return false;
    store.importText(*m_preview.peek(), m_request.field, m_request.language, *coordinator);
    // Recorded only once the import went through, so a refused one leaves the earlier source in
    // place. loadApps() accepts such a source to find the app again.
    store.setFetchSource(AppStoreMetadataStore::FetchSource { m_appID.peek(), m_platform.peek(), credentialsRevision });
    return true;
}

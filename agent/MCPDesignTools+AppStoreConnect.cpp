/*
 * Answers an agent's tool calls about App Store Connect, from account and version queries to
 * uploads of artwork, texts and screenshots. Requests go through callable members of
 * Services::shared().appStoreConnect that may be unset, so a tool tests the ones it needs before
 * it uses them. A networked tool checks credentials first, then its arguments, awaits the request
 * through captured, and turns a stored failure into an error result. The two image uploads also
 * render artboards through the document's live export into a folder of their own, which a guard in
 * the coroutine removes at the end.
 */
#include "agent/MCPArguments.h"
#include "agent/MCPDesignTools+AppStoreConnect.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPLookup.h"
#include "agent/MCPToolCall.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/translation/StaleTranslations.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/FileLocations.h"
#include "platform/PathSegment.h"
#include "platform/TaskOutcome.h"
#include "render/core/LiveExportError.h"
#include "render/engine/RenderEngine.h"
#include "render/export/VXLiveExportPipeline.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <exception>
#include <type_traits>

namespace MCPDesignTools {

namespace {

using Access = AppStoreConnectAccess;

// Given both when no token can be made and when the access lacks the callable a tool needs, so an
// agent sees one answer for the two cases.
const std::string ascToolNoCredentials = "No ASC credentials configured. Set them in Glimmet Settings > Integrations.";

std::string ascToolUTF8(const QString &text)
{
    return text.toStdString();
}

// What an upload says of the pictures it drew before their translation was current:
// they may carry the source's words; empty when every translation was current.
QString ascToolNotCurrentNote(VXCanvasViewModel &viewModel, const std::vector<std::shared_ptr<VXArtboard>> &drawn)
{
    // Judges the translations as they stand at the moment of the call, so the uploads ask for this
    // note before they await the export.
    const auto stale = StaleTranslations(viewModel).find(drawn);
    if (stale.empty())
        return {};
    return QStringLiteral("Uploaded before these translations were current: ") + StaleTranslations::describe(stale)
        + QStringLiteral(". Their images may show source text; upload them again once their translation has "
                         "finished.");
}

std::string ascToolDescription(const std::exception_ptr &error)
{
    // An exception_ptr can only be inspected by rethrowing it. The pointer must not be null, which
    // is why callers come here only after an outcome has tested false. Anything not derived from
    // std::exception ends at the fixed sentence below.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
    }
    return "Unknown error.";
}

Access::CredentialState ascToolCredentials()
{
    // A reference is enough because nothing suspends here; the coroutines take a copy instead. An
    // unset callable yields a default-constructed state, so callers need no check of their own.
    const Access &access = Services::shared().appStoreConnect;
    return access.credentialState ? access.credentialState() : Access::CredentialState {};
}

// A required argument is a JSON string; anything else is missing.
std::optional<QString> ascToolString(const MCPToolCall &call, const char *key)
{
    // A number, null or array counts as absent, while an empty string counts as given. For an
    // optional argument this means a silent fallback: "platform": 5 leads to the default platform,
    // not to an error.
    const auto found = call.arguments.find(key);
    if (found == call.arguments.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<QString> ascToolToken()
{
    const Access &access = Services::shared().appStoreConnect;
    if (!access.makeToken)
        return std::nullopt;
    // The reason a token could not be made is dropped here; callers see only nullopt and answer
    // with the credentials sentence.
    try {
        return access.makeToken();
    } catch (...) {
        return std::nullopt;
    }
}

nlohmann::json ascToolVersion(const Access::Version &version, bool withEditable)
{
    nlohmann::json object { { "id", ascToolUTF8(version.id) }, { "versionString", ascToolUTF8(version.versionString) },
        { "platform", ascToolUTF8(version.platform) } };
    // A version without a state gets neither key, so a reader must not expect isEditable in every
    // entry. The state is upper-cased only for the editable test and is reported as received;
    // without an isEditableState callable the answer is false.
    if (withEditable && version.appStoreState) {
        const Access &access = Services::shared().appStoreConnect;
        object["appStoreState"] = ascToolUTF8(*version.appStoreState);
        object["isEditable"] = access.isEditableState && access.isEditableState(version.appStoreState->toUpper());
    }
    return object;
}

// The call's cancellation, and its progress for every long wait.
Access::Run ascToolRun(const MCPToolCall &call)
{
    // onWait stays empty when the call has no progress callback. The callback is copied into the
    // lambda, so the Run does not depend on the call object for it.
    Access::Run run { call.cancellation, {} };
    if (call.progress)
        run.onWait = [progress = call.progress](const QString &sentence) { progress(sentence.toStdString()); };
    return run;
}

// The version and the language a tool writes to: both required, the version's ID a plain
// path segment.
struct AscToolTarget {
    QString versionID;
    QString locale;
};

// A required argument that is one App Store Connect ID: a plain path segment.
MCPLookup<QString> ascToolID(const MCPToolCall &call, const char *key)
{
    // Missing and malformed IDs get different sentences, both naming the key, so the agent can
    // tell which argument to correct. The result holds either that error or the checked text.
    const auto id = ascToolString(call, key);
    if (!id)
        return MCPToolResult::error(std::string("Missing required parameter: ") + key);
    if (!isPlainPathSegment(*id))
        return MCPToolResult::error(std::string("Invalid ") + key);
    return std::make_shared<QString>(*id);
}

// The token, the app and the platform of a tool on one app's versions.
struct AscToolAppPlatform {
    QString jwt;
    QString appID;
    QString platform;
};

// available: whether the access offers the tool's request at all.
MCPLookup<AscToolAppPlatform> ascToolAppPlatform(const MCPToolCall &call, bool available)
{
    // Credentials come before arguments: a call that lacks both a token and an appId is told about
    // the credentials first.
    const auto jwt = ascToolToken();
    if (!jwt || !available)
        return MCPToolResult::error(ascToolNoCredentials);
    const auto appID = ascToolID(call, "appId");
    if (!appID)
        return appID.failure();
    // An omitted platform becomes the account's default. The text is passed on as written, without
    // a change of case.
    const QString platform = ascToolString(call, "platform").value_or(ascToolCredentials().defaultPlatform);
    return std::make_shared<AscToolAppPlatform>(AscToolAppPlatform { *jwt, *appID, platform });
}

MCPLookup<AscToolTarget> ascToolTarget(const MCPToolCall &call)
{
    // Only the version ID has to be a plain path segment; the locale is merely required to be a
    // string.
    const auto versionID = ascToolID(call, "appStoreVersionId");
    if (!versionID)
        return versionID.failure();
    const auto locale = ascToolString(call, "locale");
    if (!locale)
        return MCPToolResult::error("Missing required parameter: locale");
    return std::make_shared<AscToolTarget>(AscToolTarget { *versionID, *locale });
}

// The sentence of a metadata upload App Store Connect refused for its characters.
std::optional<std::string> ascToolRejection(const std::exception_ptr &failure)
{
    // A null pointer means the request succeeded, so this may be asked before the outcome itself
    // is tested. Any other exception type also gives nullopt and is left to the caller's general
    // failure branch.
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const Access::MetadataRejected &rejection) {
        return rejection.what();
    } catch (...) {
    }
    return std::nullopt;
}

// What a plain call came to, its value or its failure, for a tool that answers the failure:
// a coroutine cannot co_return from a catch block.
template <typename Call> TaskOutcome<std::invoke_result_t<Call &>> ascToolAttempt(Call call)
{
    // Exactly one of value and failure is filled. The call has to return something, since its
    // result is emplaced; a void call would not compile.
    TaskOutcome<std::invoke_result_t<Call &>> outcome;
    try {
        outcome.value.emplace(call());
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

// Removes the upload's render folder on every way out.
struct AscToolFolderCleanup {
    // Empty means there is no folder to remove, so the guard can be declared before a path is
    // known.
    QString path;
    // The guard is a local of the coroutine, so this runs at any co_return and also if the
    // suspended coroutine is destroyed. Rendered files must therefore not be needed after the tool
    // has answered.
    ~AscToolFolderCleanup()
    {
        if (!path.isEmpty())
            removeTemporaryItem(path);
    }
};

} // namespace

MCPToolResult ascCheckCredentials(const MCPToolCall &)
{
    // Key parts are reported as has… flags, never as their values. Without a credentialState
    // callable the tool still answers, with the fields of a default state.
    const Access::CredentialState state = ascToolCredentials();
    return jsonResult({ { "hasCredentials", state.hasCredentials }, { "hasIssuerID", state.hasIssuerID },
        { "hasKeyID", state.hasKeyID }, { "hasPrivateKey", state.hasPrivateKey },
        { "defaultBundleID", ascToolUTF8(state.defaultBundleID) },
        { "defaultPlatform", ascToolUTF8(state.defaultPlatform) },
        { "activeAccount", state.activeAccount ? nlohmann::json(ascToolUTF8(*state.activeAccount)) : nullptr },
        { "accountCount", state.accountCount } });
}

QCoro::Task<MCPToolResult> ascTestConnection(MCPToolCall)
{
    // Copied, not referenced: the callable then lives in the coroutine frame across the co_await,
    // whatever happens to the shared service meanwhile. The other coroutines here do the same.
    const Access access = Services::shared().appStoreConnect;
    if (!ascToolCredentials().hasCredentials || !access.testConnection)
        co_return MCPToolResult::error(ascToolNoCredentials);
    // captured stores an exception in the outcome, so the error can be answered with co_return
    // outside a catch block. The lambda captures by reference, which holds because the frame keeps
    // these locals alive while the task is awaited.
    auto testing = captured([&] { return access.testConnection(); });
    const auto tested = co_await testing;
    if (!tested)
        co_return MCPToolResult::error("Connection failed: " + ascToolDescription(tested.failure));
    co_return MCPToolResult::text("App Store Connect connection successful.");
}

QCoro::Task<MCPToolResult> ascListApps(MCPToolCall)
{
    const Access access = Services::shared().appStoreConnect;
    const auto jwt = ascToolToken();
    if (!jwt || !access.listApps)
        co_return MCPToolResult::error(ascToolNoCredentials);
    auto listing = captured([&] { return access.listApps(*jwt); });
    auto listed = co_await listing;
    if (!listed)
        co_return MCPToolResult::error("Failed to list apps: " + ascToolDescription(listed.failure));
    std::vector<Access::App> apps = listed.take();
    // Made an array explicitly, since a default json value is null: an account without apps
    // answers [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const Access::App &app : apps)
        list.push_back({ { "id", ascToolUTF8(app.id) }, { "name", ascToolUTF8(app.name) },
            { "bundleId", ascToolUTF8(app.bundleId) } });
    co_return jsonResult(list);
}

QCoro::Task<MCPToolResult> ascListVersions(MCPToolCall call)
{
    const Access access = Services::shared().appStoreConnect;
    // The callable's presence is passed in as a bool, so the shared helper can refuse an unset
    // request without knowing which one the tool makes.
    const auto target = ascToolAppPlatform(call, bool(access.listVersions));
    if (!target)
        co_return target.failure();
    auto listing = captured([&] { return access.listVersions(target->appID, target->platform, target->jwt); });
    auto listed = co_await listing;
    if (!listed)
        co_return MCPToolResult::error("Failed to list versions: " + ascToolDescription(listed.failure));
    std::vector<Access::Version> versions = listed.take();
    nlohmann::json list = nlohmann::json::array();
    for (const Access::Version &version : versions)
        list.push_back(ascToolVersion(version, true));
    co_return jsonResult(list);
}

QCoro::Task<MCPToolResult> ascCreateVersion(MCPToolCall call)
{
    const Access access = Services::shared().appStoreConnect;
    const auto target = ascToolAppPlatform(call, bool(access.createVersion));
    if (!target)
        co_return target.failure();
    // Checked before the request starts, so a call without a version string creates nothing.
    const auto versionString = ascToolString(call, "versionString");
    if (!versionString)
        co_return MCPToolResult::error("Missing required parameter: versionString");
    auto creating
        = captured([&] { return access.createVersion(target->appID, target->platform, *versionString, target->jwt); });
    auto created = co_await creating;
    if (!created)
        co_return MCPToolResult::error("Failed to create version: " + ascToolDescription(created.failure));
    Access::Version version = created.take();
    nlohmann::json object = ascToolVersion(version, false);
    // Unlike the list, a new version always carries a state key, with "unknown" when the response
    // had none, and never isEditable.
    object["appStoreState"] = ascToolUTF8(version.appStoreState.value_or(QStringLiteral("unknown")));
    co_return jsonResult(object);
}

QCoro::Task<MCPToolResult> ascUploadCreativeAsset(MCPToolCall call)
{
    const Access access = Services::shared().appStoreConnect;
    // The token only gates the tool here; the upload below is given the account ID instead.
    const auto jwt = ascToolToken();
    if (!jwt || !access.uploadCreativeAsset || !access.artboardsForLocale)
        co_return MCPToolResult::error(ascToolNoCredentials);
    // Read before the first co_await, so the upload stays with the account that was active when
    // the call began, even if another one is chosen during the export.
    const QString accountID = access.activeAccountIDOrNone().value_or(QString());
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        co_return document.failure();
    // One sentence covers a missing argument, an unknown artboard and an unsuitable purpose, as it
    // lists everything a valid call needs.
    const std::string refusal
        = "Select one Header, Search Results, or shared artboard, an editable iOS version, and its locale.";
    const auto versionID = ascToolString(call, "appStoreVersionId");
    const auto locale = ascToolString(call, "locale");
    const auto artboardText = ascToolString(call, "artboardId");
    if (!versionID || !locale || !artboardText)
        co_return MCPToolResult::error(refusal);
    if (!isPlainPathSegment(*versionID))
        co_return MCPToolResult::error("Invalid appStoreVersionId");
    // Text that is not a UUID gives a null QUuid, which the test below turns into no match instead
    // of comparing it with the artboards.
    const QUuid artboardID(*artboardText);
    const auto viewModel = document->viewModel();
    std::shared_ptr<VXArtboard> artboard;
    if (!artboardID.isNull() && viewModel) {
        for (const auto &candidate : viewModel->artboards()) {
            if (candidate->id() == artboardID)
                artboard = candidate;
        }
    }
    const auto purpose
        = artboard ? AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose()) : std::nullopt;
    // Plain screenshot artboards are refused; they go through ascUploadScreenshots. Past this line
    // artboard and viewModel are both non-null, because a purpose exists only for an artboard
    // found through the view model.
    if (!purpose || *purpose == AssetPurpose::screenshot)
        co_return MCPToolResult::error(refusal);

    // The render folder is private to the user, like every working folder.
    AscToolFolderCleanup cleanup;
    // A fresh UUID in the name keeps parallel uploads apart. The guard knows the path before the
    // export starts, so files from a failed export are removed too. An empty root leaves the path
    // empty, which is answered below.
    const QString root = FileLocations::privateWorkingFolder();
    if (!root.isEmpty())
        cleanup.path
            = root + QStringLiteral("/GlimmetCreativeUpload-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::string incomplete = "Upload did not complete: ";
    const std::optional<QString> baseLanguage = viewModel->baseLanguageCode();
    // The locale filter is run on a list of one and serves as a yes-or-no test: one artboard back
    // means it fits the locale, none means it has no artwork for it.
    const auto matching
        = ascToolAttempt([&] { return access.artboardsForLocale({ artboard }, *locale, baseLanguage); });
    if (!matching)
        co_return MCPToolResult::error(incomplete + ascToolDescription(matching.failure));
    if (matching.value->size() != 1)
        co_return MCPToolResult::error(incomplete + "This artboard does not have artwork for the requested language.");
    if (cleanup.path.isEmpty())
        co_return MCPToolResult::error(incomplete + "The working folder could not be made.");

    // The cast gives null when the document runs another kind of engine, and that ends in the same
    // answer as an engine without a live export.
    const auto engine = std::dynamic_pointer_cast<RenderEngine>(document->engine());
    const auto pipeline = engine ? engine->liveExport() : nullptr;
    if (!pipeline)
        co_return MCPToolResult::error(incomplete + ascToolUTF8(LiveExportError::coreUnavailable().description()));
    // Taken before the export is awaited. A translation that finishes during the export would
    // otherwise vanish from the note although the picture may already show source text.
    const QString notCurrent = ascToolNotCurrentNote(*viewModel, { artboard });
    VXLiveExportPipeline::ExportOptions options;
    // The export gets the document's base language, not the store locale; the locale has already
    // done its work in deciding whether the artboard qualifies.
    options.languageCode = baseLanguage;
    const auto &all = viewModel->artboards();
    // The whole document goes along as context while only the selected artboard is exported. The
    // list is copied, so the options hold their own pointers during the wait.
    options.context = VXLiveExportPipeline::Artboards(all.begin(), all.end());
    options.forceOpaque = true;
    const VXLiveExportPipeline::Artboards selected { artboard };
    auto exporting = captured([&] { return pipeline->exportArtboards(selected, cleanup.path, options); });
    auto exported = co_await exporting;
    if (!exported)
        co_return MCPToolResult::error(incomplete + ascToolUTF8(LiveExportError::describe(exported.failure)));
    QStringList written = exported.take();
    // One artboard must yield one file. With none, front() below would be undefined; with several,
    // it would be unclear which to send.
    if (written.size() != 1)
        co_return MCPToolResult::error(incomplete + "Invalid response.");
    QFile file(written.front());
    if (!file.open(QIODevice::ReadOnly))
        co_return MCPToolResult::error(incomplete + ascToolUTF8(file.errorString()));
    // The bytes are read into memory, so the upload does not depend on the file. Width and height
    // come from the artboard, not from the decoded picture.
    Access::CreativeImage image { QFileInfo(written.front()).fileName(), file.readAll(), int(widthPx(*artboard)),
        int(heightPx(*artboard)), purpose->rawValue(), artboard->sizePresetID() };
    file.close();
    // The image is moved into the request, so this lambda can be run only once; a retry would send
    // an empty image.
    auto uploading = captured(
        [&] { return access.uploadCreativeAsset(std::move(image), *versionID, *locale, accountID, ascToolRun(call)); });
    const auto uploaded = co_await uploading;
    if (!uploaded)
        co_return MCPToolResult::error(incomplete + ascToolDescription(uploaded.failure));
    QString done = QStringLiteral("Uploaded and verified ") + purpose->creativeTitle().value_or(QString())
        + QStringLiteral(" for ") + *locale + QStringLiteral(". Review and publication remain in App Store Connect.");
    if (!notCurrent.isEmpty())
        done += QLatin1Char(' ') + notCurrent;
    co_return MCPToolResult::text(ascToolUTF8(done));
}

QCoro::Task<MCPToolResult> ascUploadMetadata(MCPToolCall call)
{
    const Access access = Services::shared().appStoreConnect;
    const auto jwt = ascToolToken();
    if (!jwt || !access.uploadMetadata)
        co_return MCPToolResult::error(ascToolNoCredentials);
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        co_return document.failure();
    const auto target = ascToolTarget(call);
    if (!target)
        co_return target.failure();
    const QString &versionID = target->versionID;
    const QString &locale = target->locale;
    // languageCode selects which of the document's texts are read, while locale names where they
    // are written. The two are independent: "de" may be read and "de-DE" written. Without a
    // languageCode, entry receives nullopt.
    const AppStoreMetadataEntry prepared
        = document->appStoreMetadata()->entry(ascToolString(call, "languageCode")).preparedForUpload();
    // An empty text is left out, so App Store Connect keeps what it has.
    const auto present = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    Access::MetadataTexts texts { present(prepared.description), present(prepared.promotionalText),
        present(prepared.whatsNew) };
    // Has to run before the texts are moved into the request. The returned sentences are added to
    // the answer, so the agent learns what was changed.
    const QStringList removed = access.removeHiddenCharacters ? access.removeHiddenCharacters(texts) : QStringList {};
    auto uploading
        = captured([&] { return access.uploadMetadata(versionID, locale, std::move(texts), *jwt, ascToolRun(call)); });
    const auto uploaded = co_await uploading;
    // Asked before the general test, which would also catch a rejection but without the advice to
    // remove the characters.
    if (const auto rejected = ascToolRejection(uploaded.failure))
        co_return MCPToolResult::error(
            "Metadata upload failed. " + *rejected + " Remove those characters and try again.");
    if (!uploaded)
        co_return MCPToolResult::error("Metadata upload failed: " + ascToolDescription(uploaded.failure));
    QString done = QStringLiteral("Metadata uploaded for locale '") + locale + QStringLiteral("'.");
    for (const QString &sentence : removed)
        done += QLatin1Char(' ') + sentence;
    co_return MCPToolResult::text(ascToolUTF8(done));
}

std::vector<std::shared_ptr<VXArtboard>> uploadableArtboards(const std::vector<std::shared_ptr<VXArtboard>> &eligible,
    const QString &platform, const std::optional<std::vector<QUuid>> &artboardIDs)
{
    // The comparison is exact, so callers pass an upper-case platform; "watch_os" would skip the
    // Watch size check below.
    const bool watch = platform == QLatin1String("WATCH_OS");
    std::vector<std::shared_ptr<VXArtboard>> kept;
    for (const auto &artboard : eligible) {
        // No list keeps every artboard, but an empty list matches none and ends in the throw
        // below. Because the loop runs over eligible, an ID given twice still yields its artboard
        // once.
        if (artboardIDs && std::find(artboardIDs->begin(), artboardIDs->end(), artboard->id()) == artboardIDs->end())
            continue;
        if (!isScreenshotEligible(*artboard, platform))
            continue;
        const auto [width, height] = ascPixelSize(*artboard);
        if (watch && !isAppleWatchScreenshotSize(width, height))
            continue;
        kept.push_back(artboard);
    }
    // Thrown so that the result is never empty; ascUploadScreenshots catches it through
    // ascToolAttempt and answers with this text.
    if (kept.empty())
        throw std::runtime_error(watch ? "No eligible Apple Watch artboards to upload. Select artboards with supported "
                                         "portrait Watch dimensions."
                                       : "No artboards to upload.");
    return kept;
}

QCoro::Task<MCPToolResult> ascUploadScreenshots(MCPToolCall call)
{
    const Access access = Services::shared().appStoreConnect;
    const auto jwt = ascToolToken();
    // Both upload callables are required whichever platform is asked for, since the platform is
    // read only later.
    if (!jwt || !access.uploadScreenshots || !access.uploadWatchScreenshots || !access.artboardsForLocale)
        co_return MCPToolResult::error(ascToolNoCredentials);
    const QString accountID = access.activeAccountIDOrNone().value_or(QString());
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        co_return document.failure();
    const auto target = ascToolTarget(call);
    if (!target)
        co_return target.failure();
    const QString &versionID = target->versionID;
    const QString &locale = target->locale;
    // Upper-cased once, so "ios" chooses and uploads like "IOS" and "watch_os" takes the Watch route.
    const QString platform = ascToolString(call, "platform").value_or(ascToolCredentials().defaultPlatform).toUpper();
    MCPArguments arguments(call.arguments);
    // An omitted list stays nullopt and means all fitting artboards. A bad list is reported by
    // failureResult, so that is checked before the value is used.
    const auto requested = arguments.uuidArray("artboardIds");
    if (auto invalid = arguments.failureResult())
        co_return *invalid;

    const auto viewModel = document->viewModel();
    const std::optional<QString> baseLanguage = viewModel->baseLanguageCode();
    const auto &all = viewModel->artboards();
    auto eligibleFound = ascToolAttempt([&] { return access.artboardsForLocale(all, locale, baseLanguage); });
    if (!eligibleFound)
        co_return MCPToolResult::error(ascToolDescription(eligibleFound.failure));
    const std::vector<std::shared_ptr<VXArtboard>> eligible = eligibleFound.take();
    // A single ID outside the locale refuses the whole call, so no partial set is sent. IDs that
    // fit the locale but not the platform are only dropped in the next step: with A fitting and B
    // not, A alone is uploaded.
    if (requested) {
        for (const QUuid &id : *requested) {
            if (std::none_of(eligible.begin(), eligible.end(), [&](const auto &board) { return board->id() == id; }))
                co_return MCPToolResult::error("Some selected artboards do not belong to the requested language. "
                                               "Choose matching localized artboards.");
        }
    }
    auto chosenFound = ascToolAttempt([&] { return uploadableArtboards(eligible, platform, requested); });
    if (!chosenFound)
        co_return MCPToolResult::error(ascToolDescription(chosenFound.failure));
    // This order carries through the export to the upload, where files are paired with artboards
    // by index.
    const std::vector<std::shared_ptr<VXArtboard>> chosen = chosenFound.take();

    const std::string incomplete = "Upload failed: ";
    // The screenshots are unpublished work: rendered into a folder private to the user.
    AscToolFolderCleanup cleanup;
    cleanup.path = FileLocations::privateWorkingFolder(
        QStringLiteral("glimmet-mcp-asc-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (cleanup.path.isEmpty())
        co_return MCPToolResult::error(incomplete + "The working folder could not be made.");
    const auto engine = std::dynamic_pointer_cast<RenderEngine>(document->engine());
    const auto pipeline = engine ? engine->liveExport() : nullptr;
    if (!pipeline)
        co_return MCPToolResult::error(incomplete + ascToolUTF8(LiveExportError::coreUnavailable().description()));
    const QString notCurrent = ascToolNotCurrentNote(*viewModel, chosen);
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = baseLanguage;
    options.context = VXLiveExportPipeline::Artboards(all.begin(), all.end());
    // App Store screenshots may not contain an alpha channel, so transparent areas have to be
    // filled during rendering.
    options.forceOpaque = true;
    auto exporting = captured([&] {
        return pipeline->exportArtboards(
            VXLiveExportPipeline::Artboards(chosen.begin(), chosen.end()), cleanup.path, options);
    });
    auto exported = co_await exporting;
    if (!exported)
        co_return MCPToolResult::error(incomplete + ascToolUTF8(LiveExportError::describe(exported.failure)));
    QStringList written = exported.take();
    // The later loop indexes chosen by file position, so the counts must agree: with 3 files for 4
    // artboards, nothing would tell which one is missing.
    if (written.size() != qsizetype(chosen.size()))
        co_return MCPToolResult::error(incomplete + "Invalid response.");

    if (platform == QLatin1String("WATCH_OS")) {
        // This route takes file paths, not bytes, so the folder must outlast the wait; the guard
        // keeps it until the coroutine ends.
        auto replacing = captured(
            [&] { return access.uploadWatchScreenshots(written, versionID, locale, accountID, ascToolRun(call)); });
        auto replaced = co_await replacing;
        if (!replaced)
            co_return MCPToolResult::error(incomplete + ascToolDescription(replaced.failure));
        Access::WatchUpload outcome = replaced.take();
        // Both arg calls finish before the summary is appended, so a percent sign in the summary
        // cannot be taken for a placeholder.
        QString done = QStringLiteral("Verified %1 Apple Watch screenshot(s); %2 newly uploaded. ")
                           .arg(outcome.verified)
                           .arg(outcome.replaced)
            + outcome.summary;
        if (!notCurrent.isEmpty())
            done += QLatin1Char('\n') + notCurrent;
        MCPToolResult result = MCPToolResult::text(ascToolUTF8(done));
        // A failed or cancelled replacement is marked as an error but keeps its text, so the agent
        // still sees how many screenshots were verified and uploaded.
        result.isError = outcome.failed || outcome.cancelled;
        co_return result;
    }

    std::vector<Access::RenderedScreenshot> screenshots;
    // All files are read before the request starts, so one unreadable file ends the call with
    // nothing sent.
    for (qsizetype i = 0; i < written.size(); ++i) {
        QFile file(written[i]);
        if (!file.open(QIODevice::ReadOnly))
            co_return MCPToolResult::error(incomplete + ascToolUTF8(file.errorString()));
        // File i is taken to show chosen[i]; this relies on the export returning its paths in the
        // order of the artboards it was given.
        screenshots.push_back({ QFileInfo(written[i]).fileName(), file.readAll(), chosen[std::size_t(i)] });
    }
    auto uploading = captured([&] {
        return access.uploadScreenshots(
            std::move(screenshots), versionID, locale, platform, *jwt, accountID, ascToolRun(call));
    });
    auto uploaded = co_await uploading;
    if (!uploaded)
        co_return MCPToolResult::error(incomplete + ascToolDescription(uploaded.failure));
    Access::ScreenshotUpload outcome = uploaded.take();
    // The count is what the upload reports as placed, not the number rendered. The log lines
    // follow the filled-in sentence, so their text is not searched for placeholders.
    QString done = QStringLiteral("Uploaded %1 screenshot(s) for locale '%2'.\n").arg(outcome.placed).arg(locale)
        + outcome.log.join(QLatin1Char('\n'));
    if (!notCurrent.isEmpty())
        done += QLatin1Char('\n') + notCurrent;
    co_return MCPToolResult::text(ascToolUTF8(done));
}

} // namespace MCPDesignTools

#include "agent/MCPDesignTools+AppStoreConnect.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/FileLocations.h"
#include "render/LiveExportError.h"
#include "render/RenderEngine.h"
#include "render/VXLiveExportPipeline.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <exception>

namespace MCPDesignTools {

namespace {

using Access = AppStoreConnectAccess;

const std::string ascToolNoCredentials = "No ASC credentials configured. Set them in Glimmet Settings > Integrations.";

std::string ascToolUTF8(const QString &text)
{
    return text.toStdString();
}

std::string ascToolDescription(const std::exception_ptr &error)
{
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
    const Access &access = Services::shared().appStoreConnect;
    return access.credentialState ? access.credentialState() : Access::CredentialState {};
}

// A required argument is a JSON string; anything else is missing.
std::optional<QString> ascToolString(const MCPToolCall &call, const char *key)
{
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
    if (withEditable && version.appStoreState) {
        const Access &access = Services::shared().appStoreConnect;
        object["appStoreState"] = ascToolUTF8(*version.appStoreState);
        object["isEditable"] = access.isEditableState && access.isEditableState(version.appStoreState->toUpper());
    }
    return object;
}

QString ascToolPurposeLabel(AssetPurpose purpose)
{
    switch (purpose.value()) {
    case AssetPurpose::header:
        return QStringLiteral("Header");
    case AssetPurpose::searchResults:
        return QStringLiteral("Search Results");
    case AssetPurpose::universal:
        return QStringLiteral("Shared Header & Search Results");
    case AssetPurpose::screenshot:
        break;
    }
    return {};
}

// Removes the upload's render folder on every way out.
struct AscToolFolderCleanup {
    QString path;
    ~AscToolFolderCleanup()
    {
        if (!path.isEmpty())
            removeTemporaryItem(path);
    }
};

} // namespace

MCPToolResult ascCheckCredentials(const MCPToolCall &)
{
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
    const Access access = Services::shared().appStoreConnect;
    if (!ascToolCredentials().hasCredentials || !access.testConnection)
        co_return MCPToolResult::error(ascToolNoCredentials);
    std::exception_ptr failure;
    try {
        auto testing = access.testConnection();
        co_await testing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return MCPToolResult::error("Connection failed: " + ascToolDescription(failure));
    co_return MCPToolResult::text("App Store Connect connection successful.");
}

QCoro::Task<MCPToolResult> ascListApps(MCPToolCall)
{
    const Access access = Services::shared().appStoreConnect;
    const auto jwt = ascToolToken();
    if (!jwt || !access.listApps)
        co_return MCPToolResult::error(ascToolNoCredentials);
    std::vector<Access::App> apps;
    std::exception_ptr failure;
    try {
        auto listing = access.listApps(*jwt);
        apps = co_await listing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return MCPToolResult::error("Failed to list apps: " + ascToolDescription(failure));
    nlohmann::json list = nlohmann::json::array();
    for (const Access::App &app : apps)
        list.push_back({ { "id", ascToolUTF8(app.id) }, { "name", ascToolUTF8(app.name) },
            { "bundleId", ascToolUTF8(app.bundleId) } });
    co_return jsonResult(list);
}

QCoro::Task<MCPToolResult> ascListVersions(MCPToolCall call)
{
    const Access access = Services::shared().appStoreConnect;
    const auto jwt = ascToolToken();
    if (!jwt || !access.listVersions)
        co_return MCPToolResult::error(ascToolNoCredentials);
    const auto appID = ascToolString(call, "appId");
    if (!appID)
        co_return MCPToolResult::error("Missing required parameter: appId");
    const QString platform = ascToolString(call, "platform").value_or(ascToolCredentials().defaultPlatform);
    std::vector<Access::Version> versions;
    std::exception_ptr failure;
    try {
        auto listing = access.listVersions(*appID, platform, *jwt);
        versions = co_await listing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return MCPToolResult::error("Failed to list versions: " + ascToolDescription(failure));
    nlohmann::json list = nlohmann::json::array();
    for (const Access::Version &version : versions)
        list.push_back(ascToolVersion(version, true));
    co_return jsonResult(list);
}

QCoro::Task<MCPToolResult> ascCreateVersion(MCPToolCall call)
{
    const Access access = Services::shared().appStoreConnect;
    const auto jwt = ascToolToken();
    if (!jwt || !access.createVersion)
        co_return MCPToolResult::error(ascToolNoCredentials);
    const auto appID = ascToolString(call, "appId");
    if (!appID)
        co_return MCPToolResult::error("Missing required parameter: appId");
    const auto versionString = ascToolString(call, "versionString");
    if (!versionString)
        co_return MCPToolResult::error("Missing required parameter: versionString");
    const QString platform = ascToolString(call, "platform").value_or(ascToolCredentials().defaultPlatform);
    Access::Version version;
    std::exception_ptr failure;
    try {
        auto creating = access.createVersion(*appID, platform, *versionString, *jwt);
        version = co_await creating;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return MCPToolResult::error("Failed to create version: " + ascToolDescription(failure));
    nlohmann::json object = ascToolVersion(version, false);
    object["appStoreState"] = ascToolUTF8(version.appStoreState.value_or(QStringLiteral("unknown")));
    co_return jsonResult(object);
}

QCoro::Task<MCPToolResult> ascUploadCreativeAsset(MCPToolCall call)
{
    const Access access = Services::shared().appStoreConnect;
    const auto jwt = ascToolToken();
    if (!jwt || !access.uploadCreativeAsset || !access.artboardsForLocale)
        co_return MCPToolResult::error(ascToolNoCredentials);
    const QString accountID = access.activeAccountIDOrNone().value_or(QString());
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document)
        co_return document.failure();
    const std::string refusal
        = "Select one Header, Search Results, or shared artboard, an editable iOS version, and its locale.";
    const auto versionID = ascToolString(call, "appStoreVersionId");
    const auto locale = ascToolString(call, "locale");
    const auto artboardText = ascToolString(call, "artboardId");
    if (!versionID || !locale || !artboardText)
        co_return MCPToolResult::error(refusal);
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
    if (!purpose || *purpose == AssetPurpose::screenshot)
        co_return MCPToolResult::error(refusal);

    // The render folder is private to the user, like every working folder.
    AscToolFolderCleanup cleanup;
    const QString root = FileLocations::privateWorkingFolder();
    if (!root.isEmpty())
        cleanup.path
            = root + QStringLiteral("/GlimmetCreativeUpload-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::string incomplete = "Upload did not complete: ";
    const std::optional<QString> baseLanguage = viewModel->baseLanguageCode();
    std::vector<std::shared_ptr<VXArtboard>> matching;
    std::exception_ptr failure;
    try {
        matching = access.artboardsForLocale({ artboard }, *locale, baseLanguage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return MCPToolResult::error(incomplete + ascToolDescription(failure));
    if (matching.size() != 1)
        co_return MCPToolResult::error(incomplete + "This artboard does not have artwork for the requested language.");
    if (cleanup.path.isEmpty())
        co_return MCPToolResult::error(incomplete + "The working folder could not be made.");

    const auto engine = std::dynamic_pointer_cast<RenderEngine>(document->engine());
    const auto pipeline = engine ? engine->liveExport() : nullptr;
    if (!pipeline)
        co_return MCPToolResult::error(incomplete + ascToolUTF8(LiveExportError::coreUnavailable().description()));
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = baseLanguage;
    const auto &all = viewModel->artboards();
    options.context = VXLiveExportPipeline::Artboards(all.begin(), all.end());
    options.forceOpaque = true;
    const VXLiveExportPipeline::Artboards selected { artboard };
    QStringList written;
    try {
        auto exporting = pipeline->exportArtboards(selected, cleanup.path, options);
        written = co_await exporting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return MCPToolResult::error(incomplete + ascToolUTF8(LiveExportError::describe(failure)));
    if (written.size() != 1)
        co_return MCPToolResult::error(incomplete + "Invalid response.");
    QFile file(written.front());
    if (!file.open(QIODevice::ReadOnly))
        co_return MCPToolResult::error(incomplete + ascToolUTF8(file.errorString()));
    Access::CreativeImage image { QFileInfo(written.front()).fileName(), file.readAll(), int(widthPx(*artboard)),
        int(heightPx(*artboard)), purpose->rawValue(), artboard->sizePresetID() };
    file.close();
    try {
        auto uploading = access.uploadCreativeAsset(std::move(image), *versionID, *locale, accountID);
        co_await uploading;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return MCPToolResult::error(incomplete + ascToolDescription(failure));
    co_return MCPToolResult::text(ascToolUTF8(QStringLiteral("Uploaded and verified ") + ascToolPurposeLabel(*purpose)
        + QStringLiteral(" for ") + *locale + QStringLiteral(". Review and publication remain in App Store Connect.")));
}

} // namespace MCPDesignTools

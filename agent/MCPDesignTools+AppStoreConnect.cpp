#include "agent/MCPDesignTools+AppStoreConnect.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools.h"
#include "agent/MCPToolCall.h"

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

} // namespace MCPDesignTools

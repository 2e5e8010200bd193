/*
 * Connects the agent's App Store Connect tools to the application's accounts and API client by
 * filling a struct of callbacks. The settings and the defaults store are captured by pointer, the
 * client factory by copy. The network callbacks hand over to coroutines that make one client call
 * and copy its result into the agent's own types; a failure leaves them as a std::runtime_error
 * with readable text. The credential and token callbacks look up the active account at each call,
 * so a switch of account takes effect without building the struct again.
 */
#include "agent/MCPDesignTools+Services.h"
#include "app/AppServices.h"
#include "appstore/ASCAPIClient.h"
#include "appstore/AppASCSettings.h"
#include "platform/UserDefaults.h"

#include <stdexcept>

namespace {

using Access = MCPDesignTools::AppStoreConnectAccess;

// The agent area reads failures as plain text: the client's own description.
[[noreturn]] void agentASCRethrow(const std::exception_ptr &failure)
{
    // Only the text survives. The type of the original exception is lost here, so a caller can
    // tell failures apart by message alone.
    throw std::runtime_error(ascErrorDescription(failure).toStdString());
}

QCoro::Task<> agentASCTestConnection(AppASCSettings *settings)
{
    std::exception_ptr failure;
    try {
        // Nothing here keeps a handle to the token, so this code cannot cancel the test once it
        // has started.
        auto testing = settings->testConnection(CancellationToken());
        co_await testing;
    } catch (...) {
        // The exception_ptr keeps the exception alive after the handler ends, so it can still be
        // described below.
        failure = std::current_exception();
    }
    if (failure)
        agentASCRethrow(failure);
}

// The client and the token are taken by value because the coroutine outlives the call that starts
// it: the copies live in its frame, where references to the caller's temporaries would dangle
// after the first suspension.
QCoro::Task<std::vector<Access::App>> agentASCListApps(ASCAPIClient client, QString jwt)
{
    std::vector<Access::App> apps;
    std::exception_ptr failure;
    try {
        auto listing = client.listApps(jwt, CancellationToken(), 200);
        const std::vector<ASCAPIClient::AppItem> items = co_await listing;
        for (const auto &item : items)
            apps.push_back({ item.id, item.name, item.bundleId });
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure wins over whatever was gathered: the list is dropped with the frame and the caller
    // never sees a partial result.
    if (failure)
        agentASCRethrow(failure);
    co_return apps;
}

// Shared by listing and creating, so that both report a version with the same four fields.
Access::Version agentASCVersion(const ASCAPIClient::VersionItem &item)
{
    return { item.id, item.versionString, item.platform, item.appStoreState };
}

QCoro::Task<std::vector<Access::Version>> agentASCListVersions(
    ASCAPIClient client, QString appID, QString platform, QString jwt)
{
    std::vector<Access::Version> versions;
    std::exception_ptr failure;
    try {
        auto listing = client.listVersions(appID, platform, jwt, CancellationToken(), 200);
        const std::vector<ASCAPIClient::VersionItem> items = co_await listing;
        for (const auto &item : items)
            versions.push_back(agentASCVersion(item));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        agentASCRethrow(failure);
    co_return versions;
}

QCoro::Task<Access::Version> agentASCCreateVersion(
    ASCAPIClient client, QString appID, QString platform, QString versionString, QString jwt)
{
    Access::Version version;
    std::exception_ptr failure;
    try {
        auto creating = client.createVersion(appID, platform, versionString, jwt, CancellationToken());
        // If the await throws, version keeps its default value, but the rethrow below stops that
        // blank version from being returned.
        version = agentASCVersion(co_await creating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        agentASCRethrow(failure);
    co_return version;
}

} // namespace

MCPDesignTools::AppStoreConnectAccess AppServices::appStoreConnectAccess(
    AppASCSettings &settings, UserDefaults &defaults, std::function<ASCAPIClient()> makeClient)
{
    Access access;
    // These pointers go into callbacks that outlive this function, so the settings and the
    // defaults must live as long as the returned struct and its copies.
    AppASCSettings *accounts = &settings;
    UserDefaults *store = &defaults;
    access.credentialState = [accounts, store] {
        const QString activeID = accounts->activeAccountID().value_or(QString());
        Access::CredentialState state;
        state.hasCredentials = accounts->hasCompleteCredentials(activeID);
        state.hasIssuerID = accounts->hasIssuerID();
        state.hasKeyID = accounts->hasKeyID();
        state.hasPrivateKey = accounts->hasPrivateKey();
        state.defaultBundleID = accounts->defaultBundleID();
        const QString platform = store->stringValue(QStringLiteral("asc.default.platform"));
        // An unset and an empty preference are treated alike: both give "IOS", so the platform
        // reported is never empty.
        state.defaultPlatform = platform.isEmpty() ? QStringLiteral("IOS") : platform;
        const QList<ASCAccount> all = accounts->accounts();
        state.accountCount = int(all.size());
        // The name is filled in only when the active ID matches a listed account; otherwise it
        // keeps its initial value, while accountCount still counts the whole list.
        if (const auto active = accounts->activeAccountID()) {
            for (const ASCAccount &account : all) {
                if (account.id == *active) {
                    state.activeAccount = account.name;
                    break;
                }
            }
        }
        return state;
    };
    // The lambda is not a coroutine itself. It passes the pointer as an argument, which the
    // coroutine stores in its own frame, so the running test does not depend on the lambda's
    // captures.
    access.testConnection = [accounts] { return agentASCTestConnection(accounts); };
    access.makeToken = [accounts] {
        return accounts->makeJWT(accounts->activeAccountID().value_or(QString()), AppASCSettings::tokenLifetime);
    };
    // The factory runs once per request, so each request gets a client made at that moment. The
    // token comes from the caller and is not fetched here.
    access.listApps = [makeClient](QString jwt) { return agentASCListApps(makeClient(), std::move(jwt)); };
    access.listVersions = [makeClient](QString appID, QString platform, QString jwt) {
        return agentASCListVersions(makeClient(), std::move(appID), std::move(platform), std::move(jwt));
    };
    access.createVersion = [makeClient](QString appID, QString platform, QString versionString, QString jwt) {
        return agentASCCreateVersion(
            makeClient(), std::move(appID), std::move(platform), std::move(versionString), std::move(jwt));
    };
    access.isEditableState = [](const QString &state) { return ascEditableVersionStates().contains(state); };
    return access;
}

#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "agent/MCPToolDispatch.h"
#include "app/AppServices.h"
#include "appstore/ASCKeychainStore.h"
#include "appstore/AppASCSettings.h"
#include "platform/Clock.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/support/FakeAppStoreConnect.h"
#include "tests/support/FinishedTask.h"
#include "tests/translation/MemoryKeychain.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

QCoro::Task<> agentToolNoWait(quint64, CancellationToken)
{
    co_return;
}

// The App Store Connect tools as the application wires them, against the fake.
class AgentAppStoreToolTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeAppStoreConnect fake { clock };
    std::shared_ptr<ASCHttpSession> session = std::make_shared<ASCHttpSession>(fake.authorities());
    UserDefaults defaults { QStringLiteral("agent-asc-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    AppASCSettings settings { std::make_shared<ASCKeychainStore>(keychain, QStringLiteral("app.glimmet.asc")), defaults,
        clock, [this] { return makeClient(); } };
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    MCPDocumentRegistry registry { scheduler };
    MCPDesignTools::AppStoreConnectAccess saved = MCPDesignTools::Services::shared().appStoreConnect;

    void SetUp() override
    {
        MCPDesignTools::Services::shared().appStoreConnect
            = AppServices::appStoreConnectAccess(settings, defaults, [this] { return makeClient(); });
        fake.apps = { { "app-1", "com.example.one", "One" }, { "app-2", "com.example.two", "Two" } };
        fake.versions = { { "ver-1", "app-1", "1.0", "IOS", QString("prepare_for_submission"), std::nullopt },
            { "ver-2", "app-1", "0.9", "IOS", QString("READY_FOR_SALE"), std::nullopt } };
    }
    void TearDown() override { MCPDesignTools::Services::shared().appStoreConnect = saved; }

    ASCAPIClient makeClient() const { return { session, session, agentToolNoWait, fake.baseURL() }; }
    void signIn()
    {
        const auto &account = fake.addAccount();
        const ASCAccount added
            = settings.addAccount("Team 2", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem));
        settings.setActiveAccount(added.id);
    }
    MCPToolResult call(const std::string &name, Json arguments = Json::object())
    {
        return finished(MCPToolDispatch::dispatch(MCPToolCall { name, std::move(arguments), {}, &registry }));
    }
    static std::string text(const MCPToolResult &result) { return result.content.at(0).at("text").get<std::string>(); }
    static Json json(const MCPToolResult &result) { return Json::parse(text(result)); }
};

TEST_F(AgentAppStoreToolTest, WithoutAnAccountTheToolsSayWhatIsMissingAndSendNothing)
{
    EXPECT_EQ(json(call("asc_check_credentials", { { "documentId", "nope" } })),
        (Json { { "hasCredentials", false }, { "hasIssuerID", false }, { "hasKeyID", false },
            { "hasPrivateKey", false }, { "defaultBundleID", "" }, { "defaultPlatform", "IOS" },
            { "activeAccount", nullptr }, { "accountCount", 0 } }));
    const std::string missing = "No ASC credentials configured. Set them in Glimmet Settings > Integrations.";
    for (const char *tool : { "asc_test_connection", "asc_list_apps", "asc_list_versions", "asc_create_version" }) {
        const MCPToolResult result = call(tool, { { "documentId", "nope" } });
        EXPECT_EQ(text(result), missing) << tool;
        EXPECT_EQ(result.isError, true) << tool;
    }
    EXPECT_TRUE(fake.log().empty());
    EXPECT_EQ(json(call("app_get_context"))["appStoreConnect"]["credentialsConfigured"], false);
}

TEST_F(AgentAppStoreToolTest, TheActiveAccountListsAppsAndVersionsAndCreatesOne)
{
    signIn();
    defaults.setValue("asc.default.platform", "MAC_OS");
    const Json state = json(call("asc_check_credentials"));
    EXPECT_EQ(state["hasCredentials"], true);
    EXPECT_EQ(state["activeAccount"], "Team 2");
    EXPECT_EQ(state["defaultPlatform"], "MAC_OS");
    EXPECT_EQ(state["accountCount"], 1);
    EXPECT_EQ(text(call("asc_check_credentials")).find("BEGIN"), std::string::npos);
    EXPECT_EQ(json(call("app_get_context"))["appStoreConnect"]["credentialsConfigured"], true);

    EXPECT_EQ(text(call("asc_test_connection")), "App Store Connect connection successful.");
    EXPECT_EQ(json(call("asc_list_apps")),
        (Json::array({ { { "id", "app-1" }, { "name", "One" }, { "bundleId", "com.example.one" } },
            { { "id", "app-2" }, { "name", "Two" }, { "bundleId", "com.example.two" } } })));

    EXPECT_EQ(text(call("asc_list_versions", { { "appId", 123 } })), "Missing required parameter: appId");
    const Json versions = json(call("asc_list_versions", { { "appId", "app-1" }, { "platform", "IOS" } }));
    ASSERT_EQ(versions.size(), 2U);
    EXPECT_EQ(versions[0]["isEditable"], true);
    EXPECT_EQ(versions[0]["appStoreState"], "prepare_for_submission");
    EXPECT_EQ(versions[1]["isEditable"], false);
    // A platform that is not text falls back to the default platform.
    fake.server().clearLog();
    EXPECT_EQ(json(call("asc_list_versions", { { "appId", "app-2" }, { "platform", true } })), Json::array());
    ASSERT_FALSE(fake.log().empty());
    EXPECT_EQ(FakeAppStoreConnect::queryValue(fake.log().back().query, "filter[platform]"), "MAC_OS");

    EXPECT_EQ(text(call("asc_create_version", { { "appId", "app-1" } })), "Missing required parameter: versionString");
    const MCPToolResult created
        = call("asc_create_version", { { "appId", "app-2" }, { "versionString", "2.0" }, { "platform", "IOS" } });
    ASSERT_FALSE(created.isError) << text(created);
    EXPECT_EQ(json(created)["versionString"], "2.0");
    EXPECT_EQ(json(created)["platform"], "IOS");
    fake.fault("POST", "/v1/appStoreVersions", { FakeAppStoreConnect::Reply { 409, "{}" } });
    EXPECT_EQ(text(call("asc_create_version", { { "appId", "app-2" }, { "versionString", "3.0" } })),
        "Failed to create version: Server error (HTTP 409). Only one editable Target Version can exist per platform "
        "at a time. Choose the existing editable version, or finish/reject it before creating another.");

    fake.fault("GET", "/v1/apps", { FakeAppStoreConnect::error(403, "FORBIDDEN", "No.") });
    const MCPToolResult refused = call("asc_list_apps");
    EXPECT_EQ(refused.isError, true);
    EXPECT_EQ(text(refused).rfind("Failed to list apps: Server error (HTTP 403)", 0), 0U) << text(refused);
}

} // namespace

/*
 * Runs the App Store Connect agent tools from dispatch to HTTP requests against a fake store, and
 * checks both the answer the agent reads and what the store received. Three fixtures build on one
 * another: the first wires accounts, client and library into the shared tool services, the second
 * adds a registered document and a real render engine, the third adds texts and screenshot
 * catalogs. A test signs in, shapes the fake's data or faults, calls a tool by name and then
 * compares the answer text, the fake's request log and its stored placements. Time comes from one
 * manual clock, so waits finish at once. SetUp replaces a process-wide service entry with lambdas
 * that point into the fixture, so TearDown has to put the old entry back.
 */
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "agent/MCPToolDispatch.h"
#include "app/services/AppServices.h"
#include "appstore/ASCKeychainStore.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/AppASCSettings.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "render/RenderServices.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/support/FakeAppStoreConnect.h"
#include "tests/support/FakeAscCatalogs.h"
#include "tests/support/FinishedTask.h"
#include "tests/support/ScopedServices.h"
#include "tests/translation/MemoryKeychain.h"

#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

// Finishes at once and leaves the clock where it is, so a client built by makeClient spends no
// time in its waits.
QCoro::Task<> agentToolNoWait(quint64, CancellationToken)
{
    co_return;
}

// Stands in for sleeping in the asset library: the requested nanoseconds are added to the manual
// clock, so a test can measure how long the code believed it waited. The token is not looked at,
// so a cancelled wait still moves the clock and it is up to the caller to notice the cancel.
QCoro::Task<> agentToolAdvancingWait(std::shared_ptr<ManualClock> clock, quint64 nanoseconds, CancellationToken)
{
    clock->advance(Clock::Duration(qint64(nanoseconds)));
    co_return;
}

// The App Store Connect tools as the application wires them, against the fake.
class AgentAppStoreToolTest : public ::testing::Test
{
protected:
    // Declared first because members are built in declaration order and the fake, the settings and
    // the scheduler below take it in their initializers. Sharing one clock keeps their idea of
    // time in step.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeAppStoreConnect fake { clock };
    // Needs the fake to exist already, since it is built from the fake's authorities.
    std::shared_ptr<ASCHttpSession> session = std::make_shared<ASCHttpSession>(fake.authorities());
    // A fresh random name for each fixture object keeps a default set in one test, such as the
    // platform, from showing up in another.
    UserDefaults defaults { QStringLiteral("agent-asc-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    // Built on the in-memory keychain and the private defaults above, so no real account of the
    // machine is read or changed. The lambda captures the fixture and uses its session and fake,
    // which are declared earlier and so outlive the settings.
    AppASCSettings settings { std::make_shared<ASCKeychainStore>(keychain, QStringLiteral("app.glimmet.asc")), defaults,
        clock, [this] { return makeClient(); } };
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    // Recovery files of the asset library go here and vanish with the fixture.
    QTemporaryDir journals;
    MCPDocumentRegistry registry { scheduler };
    // Read while the fixture is constructed, before SetUp overwrites the shared entry. Moving this
    // read behind that assignment would save the test's own wiring and restore nothing.
    MCPDesignTools::AppStoreConnectAccess saved = MCPDesignTools::Services::shared().appStoreConnect;
    // Raised by the settings provider on every request for the accounts, which lets a test tell
    // wiring from use.
    int accountsAsked = 0;

    void SetUp() override
    {
        // The lambdas handed over here capture this fixture and are kept in a shared object, so
        // they must not stay there once the test is over.
        MCPDesignTools::Services::shared().appStoreConnect = AppServices::appStoreConnectAccess(
            [this]() -> AppASCSettings & {
                ++accountsAsked;
                return settings;
            },
            defaults, [this] { return makeClient(); },
            [this](std::function<QString()> jwt) {
                // Every library gets the fixture's session, scheduler and base URL, so its
                // requests land in the same fake and the same log as those of the plain client.
                auto library = std::make_shared<ASCLibraryClient>(session, std::move(jwt), scheduler, fake.baseURL());
                library->recoveryDirectory = journals.path();
                // The capture takes its own share of the clock, so the sleep function does not
                // depend on the fixture's member.
                library->sleep = [clock = clock](quint64 nanoseconds, CancellationToken sleepToken) {
                    return agentToolAdvancingWait(clock, nanoseconds, std::move(sleepToken));
                };
                return library;
            });
        // Both versions belong to app-1 and app-2 starts with none, which gives the tests an empty
        // list and a free place for a new version. The state of ver-1 is in lower case on purpose
        // for the editable check, while ver-2 is already on sale.
        fake.apps = { { "app-1", "com.example.one", "One" }, { "app-2", "com.example.two", "Two" } };
        fake.versions = { { "ver-1", "app-1", "1.0", "IOS", QString("prepare_for_submission"), std::nullopt },
            { "ver-2", "app-1", "0.9", "IOS", QString("READY_FOR_SALE"), std::nullopt } };
    }
    void TearDown() override { MCPDesignTools::Services::shared().appStoreConnect = saved; }

    // Passes the one session for both session arguments, so whatever the client sends through
    // either shows up in the fake's log.
    ASCAPIClient makeClient() const { return { session, session, agentToolNoWait, fake.baseURL() }; }
    // Registers a key with the fake first, then stores the same issuer, key ID and private key in
    // the settings, so the fake can recognise what the tools sign. The account is then made active
    // explicitly, by the id that addAccount returned.
    void signIn()
    {
        const auto &account = fake.addAccount();
        const ASCAccount added
            = settings.addAccount("Team 2", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem));
        settings.setActiveAccount(added.id);
    }
    // Takes the same path as an agent's call: by tool name through the dispatcher, with the
    // registry for document lookup, then runs the task to its result. Without arguments an empty
    // object is sent, not null.
    MCPToolResult call(const std::string &name, Json arguments = Json::object())
    {
        return finished(MCPToolDispatch::dispatch(MCPToolCall { name, std::move(arguments), {}, &registry }));
    }
    // Returns the text of the first content item. A result without one comes back as its whole
    // JSON, so a failed comparison shows what arrived instead of crashing on a missing key.
    static std::string text(const MCPToolResult &result)
    {
        if (result.content.empty() || !result.content[0].contains("text"))
            return result.toJson().dump();
        return result.content[0]["text"].get<std::string>();
    }
    // Throws when the answer is not JSON, so a plain error message where data was expected fails
    // the test.
    static Json json(const MCPToolResult &result) { return Json::parse(text(result)); }
};

TEST_F(AgentAppStoreToolTest, WithoutAnAccountTheToolsSayWhatIsMissingAndSendNothing)
{
    // Wiring the tools reads no accounts (the keychain, at start-up); a tool that needs them does.
    EXPECT_EQ(accountsAsked, 0);
    // A status question succeeds without an account, and the unknown document ID makes no
    // difference to it.
    EXPECT_EQ(json(call("asc_check_credentials", { { "documentId", "nope" } })),
        (Json { { "hasCredentials", false }, { "hasIssuerID", false }, { "hasKeyID", false },
            { "hasPrivateKey", false }, { "defaultBundleID", "" }, { "defaultPlatform", "IOS" },
            { "activeAccount", nullptr }, { "accountCount", 0 } }));
    EXPECT_GT(accountsAsked, 0);
    const std::string missing = "No ASC credentials configured. Set them in Glimmet Settings > Integrations.";
    for (const char *tool : { "asc_test_connection", "asc_list_apps", "asc_list_versions", "asc_create_version",
             "asc_upload_metadata", "asc_upload_screenshots" }) {
        // The document ID is wrong as well, so getting the credentials message shows that the
        // account check comes before the document lookup and the other parameters.
        const MCPToolResult result = call(tool, { { "documentId", "nope" } });
        EXPECT_EQ(text(result), missing) << tool;
        // isError is an optional flag: comparing it with true fails both for false and for a flag
        // that was never set.
        EXPECT_EQ(result.isError, true) << tool;
    }
    EXPECT_TRUE(fake.log().empty());
    EXPECT_EQ(json(call("app_get_context"))["appStoreConnect"]["credentialsConfigured"], false);
}

TEST_F(AgentAppStoreToolTest, TheActiveAccountListsAppsAndVersionsAndCreatesOne)
{
    signIn();
    // Set to something other than the IOS that is reported when nothing is stored, so the answers
    // below prove that the stored value is read.
    defaults.setValue("asc.default.platform", "MAC_OS");
    const Json state = json(call("asc_check_credentials"));
    EXPECT_EQ(state["hasCredentials"], true);
    EXPECT_EQ(state["activeAccount"], "Team 2");
    EXPECT_EQ(state["defaultPlatform"], "MAC_OS");
    EXPECT_EQ(state["accountCount"], 1);
    // A PEM private key opens with a BEGIN line, so this catches key text leaking into the status
    // answer.
    EXPECT_EQ(text(call("asc_check_credentials")).find("BEGIN"), std::string::npos);
    EXPECT_EQ(json(call("app_get_context"))["appStoreConnect"]["credentialsConfigured"], true);

    EXPECT_EQ(text(call("asc_test_connection")), "App Store Connect connection successful.");
    EXPECT_EQ(json(call("asc_list_apps")),
        (Json::array({ { { "id", "app-1" }, { "name", "One" }, { "bundleId", "com.example.one" } },
            { { "id", "app-2" }, { "name", "Two" }, { "bundleId", "com.example.two" } } })));

    // A number is not converted to text: appId 123 counts as missing, the same as leaving it out.
    EXPECT_EQ(text(call("asc_list_versions", { { "appId", 123 } })), "Missing required parameter: appId");
    const Json versions = json(call("asc_list_versions", { { "appId", "app-1" }, { "platform", "IOS" } }));
    ASSERT_EQ(versions.size(), 2U);
    // The state is matched without regard to case, so the lower-case prepare_for_submission is
    // editable, yet the answer hands back the store's own spelling.
    EXPECT_EQ(versions[0]["isEditable"], true);
    EXPECT_EQ(versions[0]["appStoreState"], "prepare_for_submission");
    EXPECT_EQ(versions[1]["isEditable"], false);
    // A platform that is not text falls back to the default platform.
    fake.server().clearLog();
    // The empty list alone would not show which platform was asked for, as app-2 has no versions
    // at all. The logged query does, and the log was cleared first so that its last entry belongs
    // to this call.
    EXPECT_EQ(json(call("asc_list_versions", { { "appId", "app-2" }, { "platform", true } })), Json::array());
    ASSERT_FALSE(fake.log().empty());
    EXPECT_EQ(FakeAppStoreConnect::queryValue(fake.log().back().query, "filter[platform]"), "MAC_OS");

    EXPECT_EQ(text(call("asc_create_version", { { "appId", "app-1" } })), "Missing required parameter: versionString");
    // An optional flag in a boolean test says whether it is set, so the check below passes only if
    // the tool left isError unset.
    const MCPToolResult created
        = call("asc_create_version", { { "appId", "app-2" }, { "versionString", "2.0" }, { "platform", "IOS" } });
    ASSERT_FALSE(created.isError) << text(created);
    EXPECT_EQ(json(created)["versionString"], "2.0");
    EXPECT_EQ(json(created)["platform"], "IOS");
    // The reply has an empty JSON body, so the advice about one editable version has to come from
    // the status 409 itself and not from the store's words.
    fake.fault("POST", "/v1/appStoreVersions", { FakeAppStoreConnect::Reply { 409, "{}" } });
    EXPECT_EQ(text(call("asc_create_version", { { "appId", "app-2" }, { "versionString", "3.0" } })),
        "Failed to create version: Server error (HTTP 409). Only one editable Target Version can exist per platform "
        "at a time. Choose the existing editable version, or finish/reject it before creating another. Client error: "
        "App Store Connect refused the request.");

    fake.fault("GET", "/v1/apps", { FakeAppStoreConnect::error(403, "FORBIDDEN", "No.") });
    const MCPToolResult refused = call("asc_list_apps");
    EXPECT_EQ(refused.isError, true);
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // check. The same form is used below wherever the rest of a message is left open.
    EXPECT_EQ(text(refused).rfind("Failed to list apps: Server error (HTTP 403)", 0), 0U) << text(refused);
}

// An id goes into a request path: one that could add or climb a segment is refused before
// anything is sent.
TEST_F(AgentAppStoreToolTest, IdsThatAreNoPlainPathSegmentAreRefused)
{
    // Without an account every row would stop at the credentials message and the IDs would never
    // be looked at.
    signIn();
    struct Row {
        const char *tool;
        Json arguments;
        std::string expected;
    };
    // The rows cover a slash, a bare parent segment, a query mark, a percent escape and an empty
    // ID. The empty one is text and so counts as invalid, whereas a value that is not text is
    // reported as missing.
    const Row rows[] = {
        { "asc_list_versions", { { "appId", "app-1/../../../v1/users" } }, "Invalid appId" },
        { "asc_list_versions", { { "appId", ".." } }, "Invalid appId" },
        { "asc_list_versions", { { "appId", "app-1?limit=1" } }, "Invalid appId" },
        { "asc_list_versions", { { "appId", "app%2F1" } }, "Invalid appId" },
        { "asc_list_versions", { { "appId", "" } }, "Invalid appId" },
        { "asc_create_version", { { "appId", "app-1/x" }, { "versionString", "2.0" } }, "Invalid appId" },
    };
    for (const Row &row : rows) {
        const MCPToolResult result = call(row.tool, row.arguments);
        EXPECT_EQ(result.isError, true) << row.arguments.dump();
        EXPECT_EQ(text(result), row.expected) << row.arguments.dump();
    }
    // Signing in sends nothing either, so an empty log means that no row got as far as a request.
    EXPECT_TRUE(fake.log().empty());
}

// Header artwork rendered by the real engine and placed through the asset library.
class AgentCreativeUploadTest : public AgentAppStoreToolTest
{
protected:
    // Installs a factory that gives a new real engine on each call, whatever the flag says, for as
    // long as this member lives.
    ScopedServices<RenderServices> engines { [](RenderServices &services) {
        services.makeEngine = [](bool) { return std::make_shared<RenderEngine>(RenderEngineService::makeCore()); };
    } };
    std::shared_ptr<GlimmetDocument> document;
    std::string documentID;

    void SetUp() override
    {
        // Has to run first: it fills the version list whose first entry is changed below.
        AgentAppStoreToolTest::SetUp();
        document = GlimmetDocument::makeNew();
        // Tools find a document through the registry by its ID, so it is registered before the ID
        // is asked for.
        registry.registerDocument(document);
        documentID = MCPDocumentRegistry::documentID(*document, nullptr).toStdString();
        // Only en-US exists for ver-1 at the start, so any other language has to be created by an
        // upload.
        fake.localizations = { { "loc-en", "ver-1", "en-US" } };
        fake.versions[0].appStoreState = QStringLiteral("PREPARE_FOR_SUBMISSION");
        fake.assetLibraries["app-1"] = "lib";
        // Must name a spec that the reference data below contains, here the header format.
        fake.defaultProcessedSpecId = "hdr";
        // Minimum and maximum are equal, so exactly 4320 by 1080 pixels is accepted. A header
        // artboard of 5.4 by 1.35 units fits at 800 pixels per unit: 5.4 x 800 = 4320 and 1.35 x
        // 800 = 1080. The size limit 1 << 26 is 67,108,864 bytes.
        const Json headerFormat { { "specId", "hdr" },
            { "dimensions",
                { { "minWidth", 4320 }, { "maxWidth", 4320 }, { "minHeight", 1080 }, { "maxHeight", 1080 } } },
            { "compatiblePlacementTypes", Json::array({ "PRODUCT_PAGE_HEADER_ASSET" }) }, { "alphaAllowed", false },
            { "fileExtensions", Json::array({ "png" }) }, { "maxFileSize", 1 << 26 } };
        // The entries refer to one another by ID and have to agree: the version feature allows the
        // header placement type, that type maps group ART to spec hdr, and the policy permits one
        // asset in that group. A changed ID in one place breaks the chain.
        fake.refData = { Json { { "attributes",
            { { "imageSpecs", Json::array({ headerFormat }) },
                { "placementProfileGroups",
                    Json::array({ { { "placementProfileGroupId", "ART" }, { "platform", "ANY" } } }) },
                { "placementTypes",
                    Json::array({ { { "placementTypeId", "PRODUCT_PAGE_HEADER_ASSET" },
                        { "acceptsAssetCategories", Json::array({ "CREATIVE_ASSETS" }) },
                        { "specMappings",
                            Json::array(
                                { { { "placementGroupId", "ART" }, { "specs", Json::array({ "hdr" }) } } }) } } }) },
                { "features",
                    Json::array({ { { "featureId", "APP_STORE_VERSIONS" },
                        { "placementPolicies",
                            Json::array({ { { "placementType", "PRODUCT_PAGE_HEADER_ASSET" },
                                { "groupLimits",
                                    Json::array({ { { "groupIds", Json::array({ "ART" }) },
                                        { "maxCount", 1 } } }) } } }) } } }) } } } } };
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the document is still needed to unregister it, so
        // it is released afterwards, and the shared service entry is restored last.
        registry.unregisterDocument(*document);
        document.reset();
        RenderEngineService::discardParked();
        AgentAppStoreToolTest::TearDown();
    }
    // Adds an artboard to the document and returns its ID in the form without braces that the tool
    // arguments use. The preset doubles as the name, which is why answers that name an artboard
    // show the preset.
    std::string artboard(const char *preset, float width, float height)
    {
        VXArtboard::Init init;
        init.name = QString::fromLatin1(preset);
        init.sizePresetID = QString::fromLatin1(preset);
        init.size = { width, height };
        // Artboards stand in a row 6 units apart: the first at x 0, the second at 6, the third at
        // 12. The widest one made here is 5.4, so neighbours do not overlap.
        init.position = { float(document->viewModel()->artboards().size()) * 6, 0, 0 };
        init.sequenceIndex = qint64(document->viewModel()->artboards().size());
        auto made = VXArtboard::make(std::move(init));
        document->viewModel()->appendArtboards({ made });
        return made->id().toString(QUuid::WithoutBraces).toStdString();
    }
    // The complete arguments for a creative upload, so a test varies just the artboard and the
    // locale.
    Json upload(const std::string &artboardID, const char *locale)
    {
        return { { "documentId", documentID }, { "appStoreVersionId", "ver-1" }, { "locale", locale },
            { "artboardId", artboardID } };
    }
    // Lists the working files or folders of creative uploads that still exist. An empty list after
    // a call means it tidied up after itself.
    [[nodiscard]] QStringList leftovers() const
    {
        return QDir(FileLocations::privateWorkingFolder()).entryList({ "GlimmetCreativeUpload-*" }, QDir::AllEntries);
    }
};

TEST_F(AgentCreativeUploadTest, HeaderArtworkIsRenderedPlacedAndVerified)
{
    const std::string header = artboard("app_store_header", 5.4f, 1.35f);
    // Missing credentials come first, whatever else is wrong.
    EXPECT_EQ(text(call("asc_upload_creative_asset", { { "documentId", "nope" } })),
        "No ASC credentials configured. Set them in Glimmet Settings > Integrations.");
    signIn();
    const std::string refusal
        = "Select one Header, Search Results, or shared artboard, an editable iOS version, and its locale.";
    // A valid artboard of the wrong kind, and an ID that is no UUID at all, get the same refusal
    // as each other.
    const std::string screenshot = artboard("app_store_iphone", 1.6125f, 3.495f);
    EXPECT_EQ(text(call("asc_upload_creative_asset", upload(screenshot, "en-US"))), refusal);
    EXPECT_EQ(text(call("asc_upload_creative_asset", upload("not-a-uuid", "en-US"))), refusal);
    // German is a supported locale, but the document has no German artwork, so the answer differs
    // from the one for a locale that does not exist.
    EXPECT_EQ(text(call("asc_upload_creative_asset", upload(header, "de-DE"))),
        "Upload did not complete: This artboard does not have artwork for the requested language.");
    EXPECT_EQ(text(call("asc_upload_creative_asset", upload(header, "xx-nowhere"))),
        "Upload did not complete: Unsupported App Store locale.");
    // The refusals so far were all decided from the document and the arguments, before the first
    // request.
    EXPECT_TRUE(fake.log().empty());

    const MCPToolResult placed = call("asc_upload_creative_asset", upload(header, "en"));
    ASSERT_FALSE(placed.isError) << text(placed);
    EXPECT_EQ(text(placed), "Uploaded and verified Header for en. Review and publication remain in App Store Connect.");
    ASSERT_EQ(fake.libraryPlacements.size(), 1U);
    EXPECT_EQ(fake.libraryPlacements[0].type, "PRODUCT_PAGE_HEADER_ASSET");
    ASSERT_EQ(fake.libraryImages.size(), 1U);
    // Decodes the bytes that the fake received, so size and alpha are checked on what was really
    // sent and not on what the renderer reported.
    const QImage received = QImage::fromData(fake.libraryImages[0].received, "PNG");
    EXPECT_EQ(received.size(), QSize(4320, 1080));
    EXPECT_FALSE(received.hasAlphaChannel());
    EXPECT_TRUE(leftovers().isEmpty());

    // The version lookup fails this time, which covers the clean-up on the error path as well as
    // on the successful one above.
    fake.fault("GET", "/v1/appStoreVersions/ver-1", { FakeAppStoreConnect::error(404, "NOT_FOUND", "Gone.") });
    const MCPToolResult failed = call("asc_upload_creative_asset", upload(header, "en-US"));
    EXPECT_EQ(failed.isError, true);
    EXPECT_EQ(text(failed).rfind("Upload did not complete: ", 0), 0U) << text(failed);
    EXPECT_TRUE(leftovers().isEmpty());
}

// The metadata and screenshot uploads of one document.
class AgentDocumentUploadTest : public AgentCreativeUploadTest
{
protected:
    void SetUp() override
    {
        AgentCreativeUploadTest::SetUp();
        fake.appInfos = { { "info", "app-1", { "en-US", "de-DE" } } };
        // Replaces the header catalog of the parent fixture with the iPhone and Watch screenshot
        // groups, so the header upload has no catalog entry in these tests.
        fake.refData = { screenshotCatalog({ iPhoneScreenshotGroup(), watchUltraScreenshotGroup(1 << 24) }) };
    }
    // Adds a language variant of an existing artboard. The parent ID ties it to its base, and
    // name, preset, size and position are taken over, so the two differ in language and not in
    // format. The base ID must belong to an artboard of this document, as the result is used
    // unchecked.
    std::string variant(const std::string &baseID, const char *code)
    {
        const auto base = document->viewModel()->artboard(QUuid(QString::fromStdString(baseID)));
        VXArtboard::Init init;
        init.name = base->name();
        init.parentID = base->id();
        init.variation = VXVariation { VXVariationKind::language, QString::fromLatin1(code) };
        init.sizePresetID = base->sizePresetID();
        init.size = base->size();
        init.position = base->position();
        auto made = VXArtboard::make(std::move(init));
        document->viewModel()->appendArtboards({ made });
        return made->id().toString(QUuid::WithoutBraces).toStdString();
    }
    // Merges extra arguments with the three that every screenshot upload needs. The fixed three
    // are written last and win over the same keys in extra.
    Json screenshots(const char *locale, Json extra = Json::object())
    {
        extra["documentId"] = documentID;
        extra["appStoreVersionId"] = "ver-1";
        extra["locale"] = locale;
        return extra;
    }
    // Staging folders of the screenshot upload that are still on disk. It needs no fixture state,
    // so it looks at the shared working folder and not at one document.
    [[nodiscard]] static QStringList stagings()
    {
        return QDir(FileLocations::privateWorkingFolder())
            .entryList({ "glimmet-mcp-asc-*" }, QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // The text store of the same document that the tools look up, so an entry set here is what the
    // next upload reads.
    AppStoreMetadataStoring &texts() { return *document->appStoreMetadata(); }
};

TEST_F(AgentDocumentUploadTest, MetadataIsSentComposedAndCutAndEmptyTextsAreLeftAlone)
{
    signIn();
    struct Refusal {
        Json arguments;
        std::string expected;
    };
    // Each row has one thing wrong. A number as version ID and a null locale are treated like
    // absent parameters.
    const Refusal refusals[] = {
        { { { "documentId", "nope" }, { "appStoreVersionId", "ver-1" }, { "locale", "en-US" } },
            "Document not found: nope" },
        { { { "documentId", documentID }, { "locale", "en-US" } }, "Missing required parameter: appStoreVersionId" },
        { { { "documentId", documentID }, { "appStoreVersionId", 5 }, { "locale", "en-US" } },
            "Missing required parameter: appStoreVersionId" },
        { { { "documentId", documentID }, { "appStoreVersionId", "ver-1" }, { "locale", nullptr } },
            "Missing required parameter: locale" },
    };
    for (const Refusal &refusal : refusals) {
        const MCPToolResult result = call("asc_upload_metadata", refusal.arguments);
        EXPECT_EQ(result.isError, true);
        EXPECT_EQ(text(result).rfind(refusal.expected, 0), 0U) << text(result);
    }
    EXPECT_TRUE(fake.log().empty());

    // The store already holds a What's New text while the document's is empty, so an upload that
    // sent the empty text would wipe it.
    fake.localizations[0].whatsNew = QStringLiteral("Kept");
    // The three texts are description, promotional text and What's New. The first spells its
    // accent as e plus U+0301 and must arrive as the single U+00E9; the second has 200 characters
    // and must arrive as 170.
    texts().setEntry(AppStoreMetadataStoring::baseKey,
        { QStringLiteral("Cafe\u0301 au lait"), QString(200, QLatin1Char('p')), QString() });
    texts().setEntry("de", { "Hallo", "", "" });
    const Json base { { "documentId", documentID }, { "appStoreVersionId", "ver-1" }, { "locale", "en-US" } };
    const MCPToolResult sent = call("asc_upload_metadata", base);
    // Success leaves isError unset here, which is stricter than its being false.
    EXPECT_FALSE(sent.isError.has_value()) << text(sent);
    EXPECT_EQ(text(sent), "Metadata uploaded for locale 'en-US'.");
    EXPECT_EQ(fake.localizations[0].description, QStringLiteral("Caf\u00e9 au lait"));
    EXPECT_EQ(fake.localizations[0].promotionalText, QString(170, QLatin1Char('p')));
    EXPECT_EQ(fake.localizations[0].whatsNew, "Kept");
    const auto patches = fake.requests("PATCH", "/v1/appStoreVersionLocalizations/loc-en");
    ASSERT_EQ(patches.size(), 1U);
    // The stored text staying the same would not show how: the key has to be absent from the one
    // request sent.
    EXPECT_FALSE(patches[0].json()["data"]["attributes"].contains("whatsNew"));

    // Another language's texts into a localization the version does not have yet.
    Json german = base;
    // locale names the store's localization and languageCode the document's texts, so de-DE can be
    // filled from the entry kept under de.
    german["locale"] = "de-DE";
    german["languageCode"] = "de";
    EXPECT_EQ(text(call("asc_upload_metadata", german)), "Metadata uploaded for locale 'de-DE'.");
    ASSERT_EQ(fake.localizations.size(), 2U);
    EXPECT_EQ(fake.localizations[1].locale, "de-DE");
    EXPECT_EQ(fake.localizations[1].description, "Hallo");
    // Still the base entry and de: the upload reads the texts and adds no entry for de-DE.
    EXPECT_EQ(texts().entries().size(), 2U);

    // The hidden control characters the texts pane flags never reach App Store Connect, and the answer says so.
    texts().setEntry("de", { QStringLiteral("Hal\u0007lo"), "", "" });
    EXPECT_EQ(text(call("asc_upload_metadata", german)),
        "Metadata uploaded for locale 'de-DE'. Hidden characters (U+0007) were removed from Description.");
    EXPECT_EQ(fake.localizations[1].description, "Hallo");
}

TEST_F(AgentDocumentUploadTest, RejectedCharactersAreNamedPerFieldAndRemembered)
{
    signIn();
    texts().setEntry(AppStoreMetadataStoring::baseKey, { "Text", "", "New" });
    // This character lies beyond U+FFFF and takes two QChars, so it is built from its code point.
    // It has to be named and remembered as one character, not as two halves.
    const QString grinning = QString::fromUcs4(U"\U0001F600", 1);
    // The store's message mixes both spellings, a code such as U+1F600 and the character itself,
    // and covers two fields in two sentences. The answer has to sort them back to the right field.
    fake.fault("PATCH", "/v1/appStoreVersionLocalizations/loc-en",
        { FakeAppStoreConnect::error(409, "ENTITY_ERROR", "Invalid.",
            "Description can't contain the following characters: U+1F600, \u2122. What's New can't contain the "
            "following character: \u00b6.") });
    const Json base { { "documentId", documentID }, { "appStoreVersionId", "ver-1" }, { "locale", "en-US" } };
    const MCPToolResult refused = call("asc_upload_metadata", base);
    EXPECT_EQ(refused.isError, true);
    // The expected text uses the same describing function as the product, so the test pins which
    // characters go with which field and not how one is spelled out.
    EXPECT_EQ(QString::fromStdString(text(refused)),
        "Metadata upload failed. App Store Connect rejected "
            + AppStoreMetadataText::describeCharacters({ grinning, QStringLiteral("\u2122") })
            + " in Description. App Store Connect rejected "
            + AppStoreMetadataText::describeCharacters({ QStringLiteral("\u00b6") })
            + " in What's New. Remove those characters and try again.");
    // The memory is a single shared object and not part of the document, so what one upload learns
    // is there for later ones.
    const QSet<QString> &remembered = AppStoreMetadataRejectionMemory::shared().characters();
    EXPECT_TRUE(remembered.contains(grinning) && remembered.contains(QStringLiteral("\u2122"))
        && remembered.contains(QStringLiteral("\u00b6")));

    // A refusal that names no characters takes the general failure message with the HTTP status.
    fake.fault("PATCH", "/v1/appStoreVersionLocalizations/loc-en",
        { FakeAppStoreConnect::error(403, "FORBIDDEN", "Not allowed.") });
    const MCPToolResult forbidden = call("asc_upload_metadata", base);
    EXPECT_EQ(forbidden.isError, true);
    EXPECT_EQ(text(forbidden).rfind("Metadata upload failed: Server error (HTTP 403)", 0), 0U) << text(forbidden);
    // Where it stopped and what to do follow the store's words.
    const std::string note = " While updating texts; App Store Connect does not show the new texts. Try again once "
                             "that is resolved.";
    // An ends-with check. The minimum keeps the start position from going below zero: if the
    // answer were shorter than the note, the subtraction gives 0 and the whole answer is compared.
    EXPECT_EQ(text(forbidden).substr(text(forbidden).size() - std::min(text(forbidden).size(), note.size())), note);
}

TEST_F(AgentDocumentUploadTest, ATextUpdateWhoseAnswerIsLostIsReadBackBeforeItIsCalledFailed)
{
    signIn();
    texts().setEntry(AppStoreMetadataStoring::baseKey, { "Live now", "", "" });
    // The PATCH is carried out by the fake but its answer is cut short, while requests with other
    // methods are answered normally. As every PATCH answer is lost, the tool can learn of its
    // success only by reading the texts back.
    fake.replaceAnswer = [](const FakeAppStoreConnect::Request &request,
                             const FakeAppStoreConnect::Reply &) -> std::optional<FakeAppStoreConnect::Reply> {
        if (request.method != "PATCH")
            return std::nullopt;
        return FakeAppStoreConnect::Reply { .cutShort = true };
    };
    const Json base { { "documentId", documentID }, { "appStoreVersionId", "ver-1" }, { "locale", "en-US" } };
    const MCPToolResult sent = call("asc_upload_metadata", base);
    EXPECT_FALSE(sent.isError.has_value()) << text(sent);
    EXPECT_EQ(text(sent), "Metadata uploaded for locale 'en-US'.");
    EXPECT_EQ(fake.localizations[0].description, "Live now");
    fake.replaceAnswer = {};
}

TEST_F(AgentDocumentUploadTest, ScreenshotArgumentsAreCheckedBeforeAnythingIsRenderedOrSent)
{
    const std::string phone = artboard("app_store_iphone", 1.65f, 3.585f);
    // A German variant beside the base lets the cases below ask for an artboard of the wrong
    // language.
    const std::string german = variant(phone, "de");
    EXPECT_EQ(text(call("asc_upload_screenshots", { { "documentId", "nope" } })),
        "No ASC credentials configured. Set them in Glimmet Settings > Integrations.");
    signIn();
    const std::string language
        = "Some selected artboards do not belong to the requested language. Choose matching localized artboards.";
    struct Refusal {
        const char *name;
        Json arguments;
        std::string expected;
    };
    // Two checks further down pick rows 3 and 8 by index, so a new row belongs at the end or those
    // indexes have to move. An empty artboard list means none, unlike a list left out, which lets
    // the tool choose the matching artboards. Platform names are accepted in lower case, as
    // watch_os shows.
    const Refusal refusals[] = {
        { "document", { { "documentId", "nope" }, { "appStoreVersionId", "ver-1" }, { "locale", "en-US" } },
            "Document not found: nope" },
        { "version", { { "documentId", documentID }, { "locale", "en-US" } },
            "Missing required parameter: appStoreVersionId" },
        { "locale", { { "documentId", documentID }, { "appStoreVersionId", "ver-1" }, { "locale", 1 } },
            "Missing required parameter: locale" },
        { "ids", screenshots("en-US", { { "artboardIds", "all" } }), "Invalid parameters. Nothing was changed." },
        { "unknown locale", screenshots("xx-nowhere"), "Unsupported App Store locale." },
        { "other language", screenshots("en-US", { { "artboardIds", Json::array({ phone, german }) } }), language },
        { "none asked", screenshots("en-US", { { "artboardIds", Json::array() } }), "No artboards to upload." },
        { "other platform", screenshots("en-US", { { "platform", "MAC_OS" } }), "No artboards to upload." },
        { "no watch size", screenshots("en-US", { { "platform", "watch_os" } }),
            "No eligible Apple Watch artboards to upload. Select artboards with supported portrait Watch "
            "dimensions." },
        { "version off its segment",
            { { "documentId", documentID }, { "appStoreVersionId", "ver-1/../../../v1/users" }, { "locale", "en-US" } },
            "Invalid appStoreVersionId" },
    };
    for (const Refusal &refusal : refusals) {
        const MCPToolResult result = call("asc_upload_screenshots", refusal.arguments);
        EXPECT_EQ(result.isError, true) << refusal.name;
        EXPECT_EQ(text(result).rfind(refusal.expected, 0), 0U) << refusal.name << ": " << text(result);
    }
    // Row 3 passes text where a list of IDs is expected, and the answer has to name the parameter
    // at fault.
    EXPECT_NE(text(call("asc_upload_screenshots", refusals[3].arguments)).find("artboardIds"), std::string::npos);
    // Without a platform the configured one applies, here with the Watch's size rule.
    defaults.setValue("asc.default.platform", "WATCH_OS");
    EXPECT_EQ(text(call("asc_upload_screenshots", screenshots("en-US"))), refusals[8].expected);
    EXPECT_TRUE(fake.log().empty());
    EXPECT_TRUE(stagings().isEmpty());
}

TEST_F(AgentDocumentUploadTest, ScreenshotsArePlacedByBothRoutesAndLeaveNothingBehind)
{
    signIn();
    // At the header's 800 pixels per unit this is 1320 by 2868, and the Watch artboard below is
    // 410 by 502.
    const std::string phone = artboard("app_store_iphone", 1.65f, 3.585f);
    const std::string watch = artboard("app_store_apple_watch", 0.5125f, 0.6275f);
    (void)variant(phone, "de");

    // One token case: the platform in lower case still chooses the iPhone artboard.
    fake.defaultProcessedSpecId = "iphone69";
    // No artboards are named, so the tool chooses. The document also holds a Watch artboard and a
    // German variant, and a count of 1 shows that both were left out.
    const MCPToolResult phones = call("asc_upload_screenshots", screenshots("en-US", { { "platform", "ios" } }));
    ASSERT_FALSE(phones.isError.has_value()) << text(phones);
    EXPECT_EQ(text(phones).rfind("Uploaded 1 screenshot(s) for locale 'en-US'.\n", 0), 0U) << text(phones);
    EXPECT_NE(text(phones).find("Verified 1 screenshot(s) in IPHONE_69 for en-US."), std::string::npos) << text(phones);
    // The status lines carry no bearer token (a JWT's header begins "eyJ").
    EXPECT_EQ(text(phones).find("eyJ"), std::string::npos);
    EXPECT_EQ(fake.placementsOf("loc-en").size(), 1U);
    EXPECT_TRUE(stagings().isEmpty());

    fake.defaultProcessedSpecId = "watch-ultra";
    const MCPToolResult watches = call("asc_upload_screenshots",
        screenshots("en-US", { { "platform", "WATCH_OS" }, { "artboardIds", Json::array({ watch }) } }));
    // The Watch route sets the flag to false, where the iPhone route above leaves it unset. An
    // unset flag would fail this comparison.
    EXPECT_EQ(watches.isError, false) << text(watches);
    EXPECT_EQ(text(watches).rfind("Verified 1 Apple Watch screenshot(s); 1 newly uploaded. ", 0), 0U) << text(watches);
    QStringList groups;
    for (const auto &placement : fake.placementsOf("loc-en"))
        groups << placement.group;
    // The Watch upload adds its placement after the iPhone one and does not replace it.
    EXPECT_EQ(groups, (QStringList { "IPHONE_69", "WATCH_ULTRA" }));
    EXPECT_TRUE(stagings().isEmpty());

    // A failure at the version lookup must leave no staging folder behind either.
    fake.fault("GET", "/v1/appStoreVersions/ver-1", { FakeAppStoreConnect::error(404, "NOT_FOUND", "Gone.") });
    const MCPToolResult failed = call("asc_upload_screenshots", screenshots("en-US"));
    EXPECT_EQ(failed.isError, true);
    EXPECT_EQ(text(failed).rfind("Upload failed: ", 0), 0U) << text(failed);
    EXPECT_TRUE(stagings().isEmpty());
}

// A screenshot drawn while its translation is out of date carries the source's words: the
// upload goes on and says which, as the export does.
TEST_F(AgentDocumentUploadTest, ScreenshotsDrawnBeforeTheirTranslationIsCurrentAreNamedInTheAnswer)
{
    const QLocale savedLocale;
    // The expected note names the language in English, as German, so the default locale is fixed
    // for this test and not left to the machine.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // A failed ASSERT returns from the test early, and the guard puts the process-wide locale back
    // in that case too.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(savedLocale); });
    signIn();
    auto &vm = *document->viewModel();
    const auto base = vm.artboard(QUuid(QString::fromStdString(artboard("app_store_iphone", 1.65f, 3.585f))));
    const auto german = vm.artboard(
        QUuid(QString::fromStdString(variant(base->id().toString(QUuid::WithoutBraces).toStdString(), "de"))));
    // A screenshot without text would have nothing to translate, so the base gets one text block.
    base->setTextBlocks({ VXTextBlock::makeDefault("title", 0, "Track it") });
    TranslationSettingsWrites(vm).setTranslationEngine(TranslationEngine::openAI, "de");
    fake.defaultProcessedSpecId = "iphone69";
    const std::string note = "Uploaded before these translations were current: German (app_store_iphone). Their "
                             "images may show source text; upload them again once their translation has finished.";
    struct Case {
        const char *name;
        std::optional<QString> translation;
        bool named;
    };
    // The same upload runs twice on the same artboard: without a translation it must be named,
    // with one it must not. Both count as successful uploads.
    const Case cases[] = { { "not translated", std::nullopt, true }, { "translated", "Verfolge es", false } };
    for (const Case &c : cases) {
        auto blocks = base->textBlocks();
        // The German blocks start from the base's blocks and differ in this field alone, so the
        // translation is the one thing that decides the outcome.
        blocks[0].translatedString = c.translation;
        german->setTextBlocks(blocks);
        const MCPToolResult uploaded = call("asc_upload_screenshots", screenshots("de-DE"));
        ASSERT_FALSE(uploaded.isError.has_value()) << c.name << ": " << text(uploaded);
        EXPECT_EQ(text(uploaded).rfind("Uploaded 1 screenshot(s) for locale 'de-DE'.\n", 0), 0U) << text(uploaded);
        // Compares presence with the expectation in both directions, so a note that appears for
        // the translated case fails as well.
        EXPECT_EQ(text(uploaded).find(note) != std::string::npos, c.named) << c.name << ": " << text(uploaded);
    }
}

// A publish under a long Retry-After: the agent hears each wait, a wait past the cap is
// answered at once with the wait asked for, and a cancelled call sends nothing more.
TEST_F(AgentDocumentUploadTest, LongWaitsAreToldCappedAndCancellable)
{
    signIn();
    (void)artboard("app_store_iphone", 1.65f, 3.585f);
    fake.defaultProcessedSpecId = "iphone69";
    const QString versionPath = "/v1/appStoreVersions/ver-1";
    // Builds a 503 reply whose Retry-After header asks for the given number of seconds.
    const auto busy = [](const char *seconds) {
        return FakeAppStoreConnect::error(503, "UNAVAILABLE", "Busy.", {}, { { "Retry-After", seconds } });
    };
    std::vector<std::string> heard;
    // Built by hand because the fixture's helper offers no way to set a progress callback or a
    // cancellation token. The variable hides that helper inside this test, and it is dispatched
    // three times with changed callbacks.
    MCPToolCall call { "asc_upload_screenshots", screenshots("en-US"), {}, &registry };
    call.progress = [&heard](const std::string &message) { heard.push_back(message); };

    // The list holds one reply, so the first version lookup is turned away and the repeated one
    // goes through.
    fake.fault("GET", versionPath, { busy("30") });
    const auto started = clock->now();
    const MCPToolResult waited = finished(MCPToolDispatch::dispatch(call));
    ASSERT_FALSE(waited.isError.has_value()) << text(waited);
    EXPECT_EQ(heard, (std::vector<std::string> { "App Store Connect asked to wait 30 seconds." }));
    // The fixture's sleep moves the manual clock, so 30 seconds pass on it without the test itself
    // waiting.
    EXPECT_GE(clock->now() - started, std::chrono::seconds(30));
    EXPECT_EQ(fake.placementsOf("loc-en").size(), 1U);

    heard.clear();
    // Clearing the log lets the count below speak for the next call alone.
    fake.server().clearLog();
    // 3600 seconds are past what the tool will wait. It fails at once and reports the wait as 60
    // minutes, the clock moves by less than one minute, and the single logged request shows that
    // no second try was made.
    fake.fault("GET", versionPath, { busy("3600") });
    const auto before = clock->now();
    const MCPToolResult capped = finished(MCPToolDispatch::dispatch(call));
    EXPECT_EQ(capped.isError, true);
    EXPECT_NE(text(capped).find("App Store Connect asked to wait 60 minutes."), std::string::npos) << text(capped);
    EXPECT_LT(clock->now() - before, std::chrono::seconds(60));
    EXPECT_EQ(fake.log().size(), 1U);
    EXPECT_EQ(fake.placementsOf("loc-en").size(), 1U);

    // Cancelled while it waits: nothing more is sent, and what is placed stays.
    fake.server().clearLog();
    fake.fault("GET", versionPath, { busy("40") });
    // The token must be in place before the callback below is created, since the callback captures
    // it at that moment.
    call.cancellation = CancellationToken();
    // The callback runs when the wait is announced, so cancelling there hits the call in the
    // middle of its wait.
    call.progress = [token = call.cancellation](const std::string &) { token.cancel(); };
    (void)finished(MCPToolDispatch::dispatch(call));
    // Had the cancel gone unnoticed, the lookup would have been repeated after the 40 seconds and
    // the log would hold more than one request.
    EXPECT_EQ(fake.log().size(), 1U);
    EXPECT_EQ(fake.placementsOf("loc-en").size(), 1U);
    EXPECT_TRUE(stagings().isEmpty());
}

} // namespace

/*
 * Starts the bridge with different catalog files and checks what it makes of them: server version,
 * instructions, tool list and log line. The tests start no application, so the answers come from
 * the file or from built-in defaults. A missing or bad file does not stop the bridge: it still
 * answers, with version 2.0.0, the default instructions and no tools.
 */
#include "tests/bridge/BridgeTestFixture.h"

using nlohmann::json;

namespace {

// Compared as a whole with the bridge's own fallback text, so a change of wording there has to be
// repeated here.
const char *const defaultInstructions
    = "Glimmet designs App Store screenshots. Call app_get_context first: it lists the open documents and the "
      "folders Glimmet can read and write. Parameter descriptions explain units and coordinates.";

// The smallest tool these tests use for a valid catalog. The inputSchema has to be an object, or
// the catalog is rejected.
json tool(const std::string &name)
{
    return { { "name", name }, { "description", "Does " + name }, { "inputSchema", { { "type", "object" } } } };
}

struct CatalogCase {
    const char *name;
    std::optional<std::string> file; // none: no catalog file
    std::string logLine; // "{path}" stands for the catalog path
    std::string serverVersion;
    std::string instructions;
    std::vector<std::string> tools;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// CatalogCase. Failures then show the case's name and not its raw bytes.
void PrintTo(const CatalogCase &c, std::ostream *os)
{
    *os << c.name;
}

class BridgeCatalogTest : public BridgeTestFixture, public ::testing::WithParamInterface<CatalogCase>
{
};

TEST_P(BridgeCatalogTest, LoadsAtStartUp)
{
    const CatalogCase &c = GetParam();
    // The file has to exist before the bridge starts, because it is read at start-up.
    if (c.file)
        writeFile(catalogPath(), *c.file);
    auto bridge = startBridge();
    const json init = bridge->initialize();
    EXPECT_EQ(init["result"]["serverInfo"]["version"], c.serverVersion);
    EXPECT_EQ(init["result"]["instructions"], c.instructions);

    const json listed = bridge->request(2, "tools/list");
    std::vector<std::string> names;
    for (const json &t : listed["result"]["tools"])
        names.push_back(t["name"]);
    // Compares the order as well as the names: the tools are listed as they stand in the file.
    EXPECT_EQ(names, c.tools);
    EXPECT_FALSE(listed["result"].contains("nextCursor"));

    // The text must not be empty, since its last character is looked at below. Unless that is a
    // blank, the newline belongs to the match, so nothing may follow the expected words.
    std::string line = c.logLine;
    if (const auto at = line.find("{path}"); at != std::string::npos)
        line.replace(at, 6, catalogPath());
    // A line given up to its last blank is a prefix: the rest is the decoder's own wording.
    const std::string expected = "glimmet-mcp: " + line + (line.back() == ' ' ? "" : "\n");
    EXPECT_NE(bridge->stderrText().find(expected), std::string::npos) << bridge->stderrText();
}

// A schema version of 99 and an unknown member are accepted, but a version that is missing or not
// an integer is not. One tool without a schema fails the whole catalog. Version and instructions
// fall back separately: "VersionWithoutInstructions" reports 1.5 from the file with the default
// instructions.
INSTANTIATE_TEST_SUITE_P(Files, BridgeCatalogTest,
    ::testing::Values(
        CatalogCase { "NoFile", std::nullopt, "no tool catalog at {path}; tool list unavailable until Glimmet connects",
            "2.0.0", defaultInstructions, {} },
        CatalogCase { "OnlyRequiredMembers", R"({"schemaVersion":1,"tools":[]})",
            "loaded catalog of 0 tools (app unknown)", "2.0.0", defaultInstructions, {} },
        CatalogCase { "EveryMember",
            json { { "schemaVersion", 99 }, { "appVersion", "1.4" }, { "generatedAt", "2025-01-01T00:00:00Z" },
                { "instructions", "Be kind." }, { "futureMember", true },
                { "tools", { tool("artboard_list"), tool("text_set") } } }
                .dump(),
            "loaded catalog of 2 tools (app 1.4)", "1.4", "Be kind.", { "artboard_list", "text_set" } },
        CatalogCase { "VersionWithoutInstructions",
            json { { "schemaVersion", 1 }, { "appVersion", "1.5" }, { "tools", { tool("a") } } }.dump(),
            "loaded catalog of 1 tools (app 1.5)", "1.5", defaultInstructions, { "a" } },
        CatalogCase { "NoSchemaVersion", json { { "tools", { tool("a") } } }.dump(),
            "failed to decode tool catalog: missing member \"schemaVersion\"", "2.0.0", defaultInstructions, {} },
        CatalogCase { "SchemaVersionNotInteger", R"({"schemaVersion":"1","tools":[]})",
            "failed to decode tool catalog: member \"schemaVersion\" is not an integer", "2.0.0", defaultInstructions,
            {} },
        CatalogCase { "ToolWithoutSchema", R"({"schemaVersion":1,"tools":[{"name":"a"}]})",
            "failed to decode tool catalog: tools[0]: tool \"a\" has no object member \"inputSchema\"", "2.0.0",
            defaultInstructions, {} },
        CatalogCase {
            "NotJson", "{schemaVersion", "failed to decode tool catalog: ", "2.0.0", defaultInstructions, {} }),
    [](const auto &info) { return std::string(info.param.name); });

class BridgeCatalogFileTest : public BridgeTestFixture
{
};

TEST_F(BridgeCatalogFileTest, FiftyToolsAndAnOverriddenPath)
{
    json tools = json::array();
    for (int i = 0; i < 50; ++i)
        tools.push_back(tool("tool_" + std::to_string(i)));
    // The file lies away from the usual catalog path, so finding its tools shows that the
    // environment variable was followed.
    const std::string elsewhere = path("elsewhere/catalog.json");
    writeFile(elsewhere, json { { "schemaVersion", 1 }, { "appVersion", "2.3.1" }, { "tools", tools } }.dump());
    auto bridge = startBridge({ { "GLIMMET_MCP_CATALOG", elsewhere } });
    const json listed = bridge->request(1, "tools/list");
    ASSERT_EQ(listed["result"]["tools"].size(), 50u);
    // Compares the whole object, so the description and schema have to come through unchanged, not
    // just the name.
    EXPECT_EQ(listed["result"]["tools"][49], tool("tool_49"));
    // Waits for the text because stderr is a separate stream, with no fixed order against the
    // reply.
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: loaded catalog of 50 tools (app 2.3.1)\n"));
}

} // namespace

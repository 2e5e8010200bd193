/*
 * Pins the published tool catalogue as exact data, so a change to a name, a position, a hint, a
 * sampled schema part or a guidance text has to be repeated here on purpose. The tests read
 * allTools() and the matching name set directly, then the same content as serialized by
 * catalogData(), and last the note that unknownParameterNote() adds to a finished result. Schema
 * samples run as a parameterized suite that looks up one tool and follows a JSON pointer into its
 * schema. The tests share nothing mutable and can run in any order.
 */
#include "agent/MCPToolDefinitions.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <set>

using nlohmann::json;

namespace {

// Compared as a vector, so position matters as much as spelling. A new tool needs its name at the
// same place here, and the count of 50 in the catalogue file test has to follow.
const std::vector<std::string> catalogOrder { "app_get_context", "document_list", "document_open", "document_create",
    "document_snapshot", "document_save", "document_close", "design_list_artboards", "design_get_artboard",
    "design_list_templates", "design_get_template", "design_get_template_preview", "design_list_panoramas",
    "design_list_size_presets", "design_list_device_assets", "design_create_artboard", "design_delete_artboard",
    "design_rename_artboard", "design_apply_template", "design_set_background", "design_upsert_text_block",
    "design_remove_text_block", "design_upsert_image_block", "design_upsert_shape_block", "design_remove_image_block",
    "design_upsert_device", "design_set_device_screenshot", "design_remove_device", "design_link_screenshot_folder",
    "design_refresh_screenshots", "design_export_artboards", "design_export_preview", "localization_list_languages",
    "localization_set_base_language", "localization_add_language", "localization_remove_language",
    "localization_set_translated_text", "localization_translate_artboard", "localization_get_metadata",
    "localization_set_metadata", "localization_list_metadata_languages", "localization_translate_metadata",
    "asc_check_credentials", "asc_test_connection", "asc_list_apps", "asc_list_versions", "asc_upload_screenshots",
    "asc_upload_creative_asset", "asc_upload_metadata", "asc_create_version" };

// Linear search that returns a copy, so the result outlives the list it came from. An unknown name
// yields a null json value; in CatalogSchema that ends as a failed expectation, not as a match.
json definitionOf(const std::string &name)
{
    for (const json &tool : MCPToolDefinitions::allTools()) {
        if (tool["name"] == name)
            return tool;
    }
    return nullptr;
}

TEST(MCPToolDefinitions, catalogHoldsFiftyToolsInOrderWithTheirHints)
{
    const auto tools = MCPToolDefinitions::allTools();
    std::vector<std::string> names;
    std::set<std::string> queries;
    std::set<std::string> openWorld;
    // Each tool is a const json here, and operator[] on a const object must not be given a missing
    // key. That is why the optional parts are guarded by contains() before they are read.
    for (const json &tool : tools) {
        names.push_back(tool["name"]);
        // Counting the top-level keys catches a stray one that no other check names: three keys
        // for a plain tool, four when annotations are added.
        EXPECT_EQ(tool.size(), tool.contains("annotations") ? 4u : 3u) << tool["name"];
        EXPECT_EQ(tool["inputSchema"]["type"], "object");
        EXPECT_TRUE(tool["inputSchema"]["properties"].is_object());
        if (tool.contains("annotations")) {
            // Annotations appear just on tools that change nothing, so having the key at all is
            // enough to count a tool as a query below.
            EXPECT_EQ(tool["annotations"]["readOnlyHint"], true) << tool["name"];
            queries.insert(tool["name"]);
            if (tool["annotations"]["openWorldHint"] == true)
                openWorld.insert(tool["name"]);
        }
        if (tool["inputSchema"].contains("required")) {
            // A tool without mandatory arguments leaves the key out; an empty list is not
            // accepted.
            EXPECT_FALSE(tool["inputSchema"]["required"].empty());
            // Catches a required name that is misspelt or was left behind after its property was
            // renamed, which would make the schema impossible to satisfy as described.
            for (const json &key : tool["inputSchema"]["required"])
                EXPECT_TRUE(tool["inputSchema"]["properties"].contains(key)) << tool["name"] << " " << key;
        }
    }
    EXPECT_EQ(names, catalogOrder);
    EXPECT_EQ(queries,
        (std::set<std::string> { "app_get_context", "document_list", "document_snapshot", "design_list_artboards",
            "design_get_artboard", "design_list_templates", "design_get_template", "design_get_template_preview",
            "design_list_panoramas", "design_list_size_presets", "design_list_device_assets", "design_export_preview",
            "localization_list_languages", "localization_get_metadata", "localization_list_metadata_languages",
            "asc_check_credentials", "asc_test_connection", "asc_list_apps", "asc_list_versions" }));
    // A subset of the queries above. asc_check_credentials is a query but is not in this set,
    // unlike asc_test_connection.
    EXPECT_EQ(openWorld, (std::set<std::string> { "asc_test_connection", "asc_list_apps", "asc_list_versions" }));

    // The two groups exclude each other but do not cover the catalogue: 19 of the 50 tools are
    // queries and 22 names are mutating, so at least nine tools belong to neither. Do not derive
    // one group from the other.
    const auto &mutating = MCPToolDefinitions::mutatingToolNames();
    EXPECT_EQ(mutating.size(), 22u);
    for (const auto &name : mutating) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        EXPECT_FALSE(queries.count(name)) << name;
    }
}

// One sampled spot of one tool's schema. The tool name also becomes part of the generated test
// name.
struct SchemaCase {
    const char *tool;
    // A JSON pointer below the tool's input schema.
    const char *pointer;
    // A braced list turns into an object when every element is a pair that starts with a string,
    // otherwise into an array. So { { "type", "number" } } is an object, while { "documentId",
    // "name" } is an array of two strings.
    json expected;
};

class CatalogSchema : public testing::TestWithParam<SchemaCase>
{
};

TEST_P(CatalogSchema, holdsTheDeclaredSchema)
{
    // Holds a copy of the schema, since definitionOf() returns a temporary.
    const json schema = definitionOf(GetParam().tool)["inputSchema"];
    // An empty pointer means the whole schema, as in the app_get_context case;
    // "/properties/fill/enum" descends three keys.
    const json::json_pointer pointer(GetParam().pointer);
    // Has to stop the test on failure, because the const schema below cannot add a missing key
    // when it is subscripted.
    ASSERT_TRUE(schema.contains(pointer)) << GetParam().tool << GetParam().pointer;
    EXPECT_EQ(schema[pointer], GetParam().expected);
}

// Numbers compare by value, so 200.0 here also matches an integer 200. Several cases use the same
// tool, so the index keeps the test names unique: the two design_create_artboard cases become
// 2_design_create_artboard and 3_design_create_artboard.
INSTANTIATE_TEST_SUITE_P(MCPToolDefinitions, CatalogSchema,
    testing::Values(SchemaCase { "app_get_context", "", { { "type", "object" }, { "properties", json::object() } } },
        SchemaCase { "document_snapshot", "/properties/documentId/description",
            "The document ID returned by document_list or document_open" },
        SchemaCase { "design_create_artboard", "/required", { "documentId", "name" } },
        SchemaCase { "design_create_artboard", "/properties/widthPx",
            { { "type", "integer" }, { "description", "Custom width in pixels (used if no sizePresetId)" } } },
        SchemaCase { "design_set_background", "/required", { "documentId", "artboardId", "type" } },
        SchemaCase { "design_set_background", "/properties/fill/enum", { "fit", "fill", "stretch" } },
        SchemaCase { "design_set_background", "/properties/type/enum", { "color", "gradient", "image" } },
        SchemaCase { "design_upsert_text_block", "/properties/weight/enum",
            { "ultralight", "thin", "light", "regular", "medium", "semibold", "bold", "heavy", "black" } },
        SchemaCase { "design_upsert_text_block", "/properties/sizePt/type", "number" },
        SchemaCase { "design_upsert_image_block", "/properties/scalePct",
            { { "type", "number" }, { "minimum", 0.1 }, { "maximum", 200.0 },
                { "description", "Image scale percentage (default 30)" } } },
        SchemaCase { "design_upsert_shape_block", "/properties/index/type", "integer" },
        SchemaCase { "design_upsert_shape_block", "/properties/borderWidthPx/maximum", 400.0 },
        SchemaCase { "design_upsert_device", "/properties/hingeAngleDeg",
            { { "type", "number" }, { "minimum", 0 }, { "maximum", 180 },
                { "description", "Duo hinge angle: 0 closed, 180 flat" } } },
        SchemaCase { "design_upsert_device", "/properties/rotationDeg/items", { { "type", "number" } } },
        SchemaCase { "design_upsert_device", "/properties/positionOffset/maxItems", 3 },
        SchemaCase { "design_set_device_screenshot", "/required", { "documentId", "artboardId", "modelId" } },
        SchemaCase { "design_link_screenshot_folder", "/required", { "documentId", "folderPath" } },
        SchemaCase { "design_export_artboards", "/properties/artboardIds",
            { { "type", "array" }, { "items", { { "type", "string" } } },
                { "description", "Artboard UUIDs to export (omit for all)" } } },
        SchemaCase { "localization_set_metadata", "/required", { "documentId" } },
        SchemaCase { "localization_translate_artboard", "/properties/artboardId/description",
            "UUID of the base artboard to translate from" },
        SchemaCase { "localization_add_language", "/properties/languageCode/description",
            "Language code (e.g. 'es', 'fr', 'de', 'ja')" },
        SchemaCase {
            "asc_upload_creative_asset", "/required", { "documentId", "appStoreVersionId", "locale", "artboardId" } }),
    [](const auto &info) { return std::to_string(info.index) + "_" + info.param.tool; });

TEST(MCPToolDefinitions, instructionsAreSixteenLines)
{
    const QString text = QString::fromStdString(MCPToolDefinitions::serverInstructions());
    const QStringList lines = text.split(u'\n');
    // Counts UTF-16 units after decoding, not bytes. Any edit to the wording changes this number.
    EXPECT_EQ(text.size(), 2814);
    // Guards the indexing below. A trailing newline would add a seventeenth, empty entry.
    ASSERT_EQ(lines.size(), 16);
    // Indexes start at 0. These six blank lines separate the paragraphs and leave ten lines of
    // text.
    for (int empty : { 1, 3, 5, 10, 12, 14 })
        EXPECT_TRUE(lines[empty].isEmpty()) << empty;
    EXPECT_TRUE(lines[0].startsWith("Glimmet designs App Store screenshots."));
    EXPECT_TRUE(lines[13].contains("Exports default to \"Glimmet Exports\" inside"));
    EXPECT_TRUE(lines[15].endsWith("Every tool's result names any argument it does not recognize."));
}

TEST(MCPToolDefinitions, catalogFileIsOneSortedLineWithEscapedSlashes)
{
    // A fixed UTC time makes the output repeatable. Its 890 milliseconds must be dropped, not
    // rounded: the stamp ends in 05:06:07Z.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    const QByteArray bare = MCPToolDefinitions::catalogData(std::nullopt, now);
    // Keys are sorted, so without a version the text begins with generatedAt.
    EXPECT_TRUE(bare.startsWith(R"({"generatedAt":"2026-03-04T05:06:07Z","instructions":"Glimmet designs App Store )"
                                R"(screenshots. A document holds artboards)"));
    EXPECT_FALSE(bare.contains('\n'));
    EXPECT_FALSE(bare.endsWith('\n'));
    EXPECT_TRUE(bare.contains(R"(\n\nCall app_get_context first.)"));
    // The backslash before the slash is really in the output. A plain nlohmann dump() does not
    // escape slashes, so replacing the serializer could break this.
    EXPECT_TRUE(bare.contains(R"(to export to 'Glimmet Exports\/<document name>' inside)"));
    EXPECT_TRUE(bare.contains(
        R"({"annotations":{"openWorldHint":false,"readOnlyHint":true},"description":"Start here. Lists the open )"));
    EXPECT_TRUE(bare.contains(R"("inputSchema":{"properties":{},"type":"object"},"name":"app_get_context"})"));
    // The j delimiter is needed because the text itself contains a closing parenthesis followed by
    // a quote. The maximum, 200.0 in the schema case above, is written as 200.
    EXPECT_TRUE(bare.contains(R"j({"description":"Image scale percentage (default 30)","maximum":200,"minimum":0.1,)j"
                              R"("type":"number"})"));
    EXPECT_TRUE(bare.contains(R"({"description":"Export artboards as PNG images at their native size.)"));
    const json decoded = json::parse(bare.toStdString());
    // The absent version is left out, not written as null; that would make five keys.
    EXPECT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded["schemaVersion"], 1);
    EXPECT_EQ(decoded["tools"].size(), 50u);
    EXPECT_EQ(decoded["instructions"], MCPToolDefinitions::serverInstructions());

    // With a version, appVersion sorts before generatedAt and moves to the front.
    const QByteArray versioned = MCPToolDefinitions::catalogData("1.4", now);
    EXPECT_TRUE(versioned.startsWith(R"({"appVersion":"1.4","generatedAt":"2026-03-04T05:06:07Z",)"));
}

TEST(MCPToolDefinitions, undeclaredArgumentNamesAreNotedLast)
{
    struct Case {
        const char *tool;
        // Without a value the call carried no arguments at all, which leaves the result unchanged.
        std::optional<json> arguments;
        bool failed;
        std::string note; // empty: unchanged
    };
    // In the second case zeta is given first but the note says "colour, zeta", as json objects
    // keep their keys sorted. A null value still counts as a given name, and documentId is left
    // out because the schema declares it. Names that match no tool, including one that differs
    // just in case, get no note.
    const Case cases[] {
        { "app_get_context", json { { "documentId", "x" } }, false, "documentId" },
        { "design_set_background", json { { "zeta", 1 }, { "colour", nullptr }, { "documentId", "x" } }, true,
            "colour, zeta" },
        { "design_set_background", json { { "documentId", "x" } }, false, "" },
        { "design_list_dynamic_backgrounds", json { { "a", 1 } }, true, "" },
        { "Document_List", json { { "a", 1 } }, true, "" },
        { "document_list", std::nullopt, false, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        const MCPToolResult handled
            = c.failed ? MCPToolResult::error("Invalid parameters.") : MCPToolResult::text("Done.");
        const MCPToolResult noted = MCPToolDefinitions::unknownParameterNote(handled, c.tool, c.arguments);
        // The note must not turn a failure into a success or the reverse.
        EXPECT_EQ(noted.isError, handled.isError);
        if (c.note.empty()) {
            EXPECT_EQ(noted.content, handled.content);
            continue;
        }
        // The note is a second content block; the handler's own block stays first and unaltered.
        ASSERT_EQ(noted.content.size(), 2u);
        EXPECT_EQ(noted.content[0], handled.content[0]);
        EXPECT_EQ(noted.content[1]["text"],
            "Ignored unknown parameters: " + c.note + ". Check the spelling against this tool's input schema.");
    }
}

} // namespace

/*
 * Covers the tool that tells an agent what is open and where files may go, and checks that tool
 * names reach their handlers through the dispatcher. The context reply is read as JSON for its
 * values and as raw text for its formatting.
 */
#include "ToolTestSupport.h"
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Context.h"
#include "agent/MCPToolDispatch.h"
#include "canvas/undo/SelectionOperations.h"

#include <QCoro/QCoroTask>

using namespace MCPDesignTools;

namespace {

using ContextToolTest = ToolTest;

TEST_F(ContextToolTest, DescribesDocumentsAndFolders)
{
    const auto first = addBoard("One");
    const auto second = addBoard("Two");
    // The second artboard is selected, so the reply must name that one and not simply the first.
    viewModel().assignSelection({ VXSelection::artboard(second->id()) });
    const auto result = appGetContext(call());
    ASSERT_FALSE(result.isError.has_value());
    const auto json = nlohmann::json::parse(text(result));
    ASSERT_EQ(json["documents"].size(), 1u);
    const auto &document = json["documents"][0];
    EXPECT_EQ(document["id"], documentId());
    EXPECT_EQ(document["artboardCount"], 2);
    EXPECT_EQ(document["selectedArtboardIds"], nlohmann::json({ upper(second->id()) }));
    EXPECT_EQ(document["isFrontmost"], false) << "a document without a window is never in front";
    // A document without a path has no "path" key at all, whereas the import folder below is
    // present with a null value.
    EXPECT_FALSE(document.contains("path"));
    EXPECT_EQ(json["files"]["agentImportFolder"], nullptr);
    EXPECT_EQ(json["files"]["stagingDirectory"], MCPAgentFiles::stagingFolder()->toStdString());
    EXPECT_EQ(json["files"]["imageFormats"], nlohmann::json({ "PNG", "JPEG", "HEIC" }));
    EXPECT_EQ(json["appStoreConnect"]["credentialsConfigured"], false);
    EXPECT_EQ(json["app"]["distribution"], "Direct");
    // Pretty-printed with sorted keys and escaped slashes.
    EXPECT_LT(text(result).find("\"app\""), text(result).find("\"documents\""));
    // The C++ literal stands for a backslash followed by a slash, the escaped form the raw reply
    // must contain. Parsed JSON would no longer show it.
    EXPECT_NE(text(result).find("\\/"), std::string::npos);
}

TEST_F(ContextToolTest, WithoutDocumentsTheListIsEmpty)
{
    // Only the document leaves the registry. The reply must still succeed, with an empty list and
    // the file section in place.
    registry.unregisterDocument(*document);
    const auto json = nlohmann::json::parse(text(appGetContext(call())));
    EXPECT_EQ(json["documents"], nlohmann::json::array());
    EXPECT_TRUE(json.contains("files"));
}

TEST_F(ContextToolTest, DispatchReachesTheDesignTools)
{
    const auto board = addBoard();
    for (const char *name :
        { "design_list_artboards", "design_get_artboard", "design_list_size_presets", "design_list_device_assets",
            "app_get_context", "design_upsert_text_block", "design_export_preview", "design_upsert_shape_block",
            "design_list_templates", "design_get_template", "design_get_template_preview", "design_apply_template" }) {
        // A new request for each name, with the artboard as its only argument. Some tools may well
        // complain about missing parameters; the test only rules out the reply given for a tool
        // that the build does not have.
        auto request = call(board);
        request.name = name;
        const auto result = finish(MCPToolDispatch::dispatch(std::move(request)));
        EXPECT_EQ(text(result).find("is not available in this build"), std::string::npos) << name;
    }
}

} // namespace

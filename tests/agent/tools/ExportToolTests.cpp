/*
 * Covers the export tools up to the point of rendering, plus the picture helpers they use. The
 * fake engine cannot render, so the tests look at what surrounds a render: argument checks, which
 * folders may be written to, and whether temporary folders are cleaned up after a failure.
 */
#include "ToolTestSupport.h"
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Export.h"
#include "render/core/LiveExportError.h"

#include <QDir>
#include <QTemporaryDir>

using namespace MCPDesignTools;

namespace {

class ExportToolTest : public ToolTest
{
protected:
    std::shared_ptr<VXArtboard> home = addBoard("Home");

    MCPToolResult exportWith(nlohmann::json extra)
    {
        // No artboard is passed to the call; the selection comes from the artboardIds argument.
        return finish(designExportArtboards(call(nullptr, std::move(extra))));
    }
};

TEST_F(ExportToolTest, ArgumentsAndSelection)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // Two bad arguments are reported in one reply. In the last row home exists and is left out of
    // the message, while the two missing ids appear in the order given, in upper case.
    const struct {
        nlohmann::json args;
        std::string text;
    } cases[] = {
        { { { "includePreviews", 1 } },
            "Invalid parameters. Nothing was changed.\n- includePreviews: expected true or false, got 1." },
        { { { "outputDir", 5 }, { "artboardIds", { "x" } } },
            "Invalid parameters. Nothing was changed.\n- outputDir: expected a string, got 5.\n- artboardIds: expected "
            "an array of UUID strings, got [\"x\"]." },
        { { { "artboardIds",
              { home->id().toString(QUuid::WithoutBraces).toStdString(), a.toString(QUuid::WithoutBraces).toStdString(),
                  b.toString(QUuid::WithoutBraces).toStdString() } } },
            "Artboards not found: " + upper(a) + ", " + upper(b) + ". Use design_list_artboards to see artboards." },
    };
    for (const auto &c : cases) {
        const auto result = exportWith(c.args);
        EXPECT_TRUE(failed(result));
        EXPECT_EQ(text(result), c.text);
    }
}

TEST_F(ExportToolTest, OnlyIntoTheAgentFolders)
{
    QTemporaryDir outside;
    const QString folder = outside.filePath("out");
    const auto result = exportWith({ { "outputDir", folder.toStdString() } });
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(text(result),
        "Glimmet can't write to " + folder.toStdString()
            + " (outside the Agent Import Folder and the staging directory). "
            + MCPAgentFiles::writeAccessHint().toStdString() + " Omit outputDir to export to the default folder.");
    // The location has to be checked before the folder is created, so a refusal leaves nothing on
    // disk.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ExportToolTest, DefaultFolderIsNamedAfterTheDocument)
{
    const QString expected = *MCPAgentFiles::defaultExportFolder() + "/Untitled";
    // The folder is removed first; otherwise one left by an earlier run would make the check below
    // pass by itself.
    QDir(expected).removeRecursively();
    // The fake engine has no export pipeline, so the run itself fails after the folder check.
    const auto result = exportWith({});
    EXPECT_EQ(text(result), "Export failed: " + LiveExportError::coreUnavailable().description().toStdString());
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST_F(ExportToolTest, PreviewLeavesNoTemporaryFolder)
{
    // The list is compared before and after instead of expected to be empty, since folders of
    // other runs may already be there.
    const auto before = QDir::temp().entryList({ "glimmet-mcp-preview-*" }, QDir::Dirs);
    auto result = finish(designExportPreview(call(nullptr, { { "artboardId", "nope" } })));
    EXPECT_EQ(text(result), "Artboard not found: nope. Use design_list_artboards to see artboards.");
    result = finish(designExportPreview(call(home)));
    // Here the call gets past the artboard lookup and fails for lack of output, so the cleanup
    // must also work on the failure path.
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(text(result), "Preview render produced no output");
    EXPECT_EQ(QDir::temp().entryList({ "glimmet-mcp-preview-*" }, QDir::Dirs), before);
}

TEST(ExportPictures, ThumbnailsAndSizes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.png");
    QImage(1200, 600, QImage::Format_ARGB32).save(path, "PNG");
    EXPECT_EQ(exportedImagePixelSize(path), QSize(1200, 600));
    EXPECT_FALSE(exportedImagePixelSize(dir.filePath("missing.png")));
    // The limit of 512 applies to the longer side and the shape is kept: 1200 becomes 512, and 600
    // × 512 / 1200 = 256.
    const auto png = thumbnailPNG(path, 512);
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(512, 256));
}

} // namespace

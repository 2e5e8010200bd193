/*
 * Checks which folders can be linked as a document's screenshot folder, and that a refresh without
 * a link succeeds quietly. The fixture creates one folder inside a scratch import folder and one
 * beside it, then stores the import folder's path in the shared user defaults, where the tool's
 * answers depend on it. The tests read the reply text and then the binding on the view model.
 */
#include "ToolTestSupport.h"
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+ScreenshotFolders.h"
#include "canvas/SecurityScopedBookmark.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

using namespace MCPDesignTools;

namespace {

class ScreenshotFolderToolTest : public ToolTest
{
protected:
    QTemporaryDir scratch;
    // Needs scratch to be built first, so the member order matters. The canonical path is used
    // because a temporary folder may itself be reached through a link, and the tests compare paths
    // as exact text.
    QString imports = QFileInfo(scratch.path()).canonicalFilePath() + "/Imports";

    ScreenshotFolderToolTest()
    {
        QDir().mkpath(imports + "/Shots");
        QDir().mkpath(scratch.path() + "/Elsewhere");
        UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, imports);
    }
    // The defaults outlive the fixture, so the key is removed to keep the scratch path out of
    // later tests.
    ~ScreenshotFolderToolTest() override { UserDefaults::standard().remove(MCPAgentFiles::importFolderKey); }
    MCPToolResult link(nlohmann::json extra) { return designLinkScreenshotFolder(call(nullptr, std::move(extra))); }
};

TEST_F(ScreenshotFolderToolTest, LinksOnlyFoldersInsideTheAgentFolders)
{
    EXPECT_EQ(text(link({})), "Missing required parameter: folderPath");
    // A value of the wrong type gets a different answer from an absent one, and the message
    // repeats the value received.
    EXPECT_EQ(text(link({ { "folderPath", 3 } })),
        "Invalid parameters. Nothing was changed.\n- folderPath: expected a string, got 3.");
    const QString inside = imports + "/Shots";
    auto result = link({ { "folderPath", inside.toStdString() } });
    EXPECT_EQ(text(result), "Screenshot folder linked: " + inside.toStdString());
    ASSERT_TRUE(viewModel().screenshotFolderBinding());
    EXPECT_EQ(viewModel().screenshotFolderBinding()->rootDisplayPath, inside);
    // Saved as a versioned bookmark, not as the path's bytes.
    const auto resolved = SecurityScopedBookmark::resolve(viewModel().screenshotFolderBinding()->bookmarkData);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, inside);
    EXPECT_NE(viewModel().screenshotFolderBinding()->bookmarkData, inside.toUtf8());

    // The three cases are an existing folder outside the import folder, a missing one inside it,
    // and a path that begins with the import folder's text but leaves it through "..". The last
    // would pass a plain prefix comparison.
    for (const QString &refused : { scratch.path() + "/Elsewhere", imports + "/Missing", imports + "/../Elsewhere" }) {
        result = link({ { "folderPath", refused.toStdString() } });
        EXPECT_TRUE(failed(result));
        EXPECT_EQ(text(result),
            "Glimmet can't access " + refused.toStdString() + ". It must exist and be inside the Agent Import Folder ("
                + imports.toStdString() + ").");
    }
    EXPECT_EQ(viewModel().screenshotFolderBinding()->rootDisplayPath, inside) << "the earlier link stays";
}

TEST_F(ScreenshotFolderToolTest, RefreshWithoutALinkChangesNothing)
{
    const auto result = designRefreshScreenshots(call());
    EXPECT_EQ(text(result), "Screenshots refreshed.");
    // On success the error flag is absent, not set to false.
    EXPECT_FALSE(result.isError.has_value());
    EXPECT_FALSE(viewModel().screenshotFolderBinding());
}

} // namespace

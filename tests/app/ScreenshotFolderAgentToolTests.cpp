// The agent's screenshot-folder tools drive the application's own folder matcher.
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+ScreenshotFolders.h"
#include "canvas/CanvasServices.h"
#include "capture/SmartScreenshotFolderManager.h"
#include "model/devices/VXModelInstance.h"
#include "platform/UserDefaults.h"
#include "tests/agent/tools/ToolTestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace MCPDesignTools;

namespace {

// Runs the link and refresh tools against a real SmartScreenshotFolderManager, with the agent
// import folder setting pointed at a temporary directory. Tests write PNGs with shots(), call a
// tool, then call settle() before they read the binding's summary or a model's image, because the
// scan's results are not there when the tool returns.
class AgentFolderRefreshTest : public ToolTest
{
protected:
    QTemporaryDir scratch;
    // Built from scratch, so it must stay declared after it. The canonical form resolves links in
    // the temporary path itself, leaving the link a test creates as the only one in play.
    QString imports = QFileInfo(scratch.path()).canonicalFilePath() + "/Imports";
    ScopedServices<CanvasServices> installed { [](CanvasServices &canvas) {
        canvas.makeScreenshotFolderScanner = [](std::weak_ptr<VXCanvasViewModel> viewModel) {
            return std::make_shared<SmartScreenshotFolderManager>(std::move(viewModel));
        };
    } };

    // The setting lives in the shared defaults, so the destructor removes it to keep it from
    // reaching later tests.
    AgentFolderRefreshTest() { UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, imports); }
    ~AgentFolderRefreshTest() override { UserDefaults::standard().remove(MCPAgentFiles::importFolderKey); }

    // Writes 1.png up to count.png. A failed ASSERT here returns from this helper only; the
    // calling test carries on.
    void shots(const QString &folder, int count)
    {
        QDir().mkpath(imports + "/" + folder);
        QImage image(10, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(image.save(imports + "/" + folder + QStringLiteral("/%1.png").arg(i), "PNG"));
    }
    void settle()
    {
        // Pool work and scheduled work can each queue more of the other, so the loop alternates
        // between them. The turn count is fixed: 500 turns of 20 ms advance the scheduler by 10
        // seconds.
        for (int turn = 0; turn < 500; ++turn) {
            QThreadPool::globalInstance()->waitForDone();
            scheduler->advance(std::chrono::milliseconds(20));
        }
    }
    std::shared_ptr<VXArtboard> phoneBoard(const QString &name)
    {
        auto board = addBoard(name);
        board->setModels({ std::make_shared<VXModelInstance>(QStringLiteral("iPhone17ProMax")) });
        return board;
    }
};

} // namespace

TEST_F(AgentFolderRefreshTest, LinkScansAndRefreshScansAgain)
{
    auto first = phoneBoard("One");
    auto second = phoneBoard("Two");
    shots("Shots/de-DE", 2);
    auto german = addVariant(first, "de-DE");
    german->setModels({ std::make_shared<VXModelInstance>(QStringLiteral("iPhone17ProMax")) });

    const auto linked
        = designLinkScreenshotFolder(call(nullptr, { { "folderPath", (imports + "/Shots").toStdString() } }));
    EXPECT_FALSE(linked.isError.has_value());
    settle();
    ASSERT_TRUE(viewModel().screenshotFolderBinding());
    // Two de-DE files exist, but only the first board has a de-DE variant, so one image is
    // applied.
    EXPECT_EQ(viewModel().screenshotFolderBinding()->lastScanSummary, "Applied 1 image(s) • de-DE: 1");
    EXPECT_TRUE(german->models().front()->screenImageURL());

    // New files are picked up by the next refresh.
    shots("Shots/fr-FR", 1);
    auto french = addVariant(second, "fr-FR");
    french->setModels({ std::make_shared<VXModelInstance>(QStringLiteral("iPhone17ProMax")) });
    (void)designRefreshScreenshots(call());
    settle();
    // The summary covers the whole folder, not just new files: de-DE counts again, giving 1 + 1 =
    // 2.
    EXPECT_EQ(viewModel().screenshotFolderBinding()->lastScanSummary, "Applied 2 image(s) • de-DE: 1, fr-FR: 1");
    EXPECT_TRUE(french->models().front()->screenImageURL());
}

// An agent confined to its folders gets no image from elsewhere through the linked folder:
// not through a link in it, nor once the Agent Import Folder has moved away from it.
TEST_F(AgentFolderRefreshTest, ARefreshAnAgentStartsImportsOnlyFilesInTheAgentFolders)
{
    auto board = phoneBoard("One");
    auto second = phoneBoard("Two");
    const QString outside = QFileInfo(scratch.path()).canonicalFilePath() + "/Pictures";
    QDir().mkpath(outside);
    QImage secret(10, 20, QImage::Format_RGB32);
    secret.fill(Qt::green);
    ASSERT_TRUE(secret.save(outside + "/secret.png", "PNG"));
    shots("Shots", 1);
    // The link takes the name 2.png, the slot after the real 1.png, so following it would give the
    // second board an image.
    ASSERT_TRUE(QFile::link(outside + "/secret.png", imports + "/Shots/2.png"));

    const auto linked
        = designLinkScreenshotFolder(call(nullptr, { { "folderPath", (imports + "/Shots").toStdString() } }));
    ASSERT_FALSE(linked.isError.has_value());
    settle();
    // The files sit directly in Shots with no locale subfolder, hence the flat summary.
    EXPECT_EQ(viewModel().screenshotFolderBinding()->lastScanSummary, "Flat: applied 1 to base");
    EXPECT_TRUE(board->models().front()->screenImageURL());
    EXPECT_FALSE(second->models().front()->screenImageURL());

    // The user points the Agent Import Folder elsewhere: the linked folder is no agent folder.
    board->models().front()->setScreenImageURL(std::nullopt);
    // The binding still points at Shots under the old import folder. The first board's image is
    // cleared beforehand, as one left from the link scan would look like a new import.
    UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, outside);
    (void)designRefreshScreenshots(call());
    settle();
    EXPECT_FALSE(board->models().front()->screenImageURL());
    EXPECT_FALSE(second->models().front()->screenImageURL());
}

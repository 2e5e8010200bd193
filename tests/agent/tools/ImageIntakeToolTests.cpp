#include "ToolTestSupport.h"
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Backgrounds.h"
#include "agent/MCPDesignTools+DeviceScreenshot.h"
#include "agent/MCPDesignTools+ImageBlocks.h"
#include "model/devices/VXModelInstance.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace MCPDesignTools;

namespace {

// What this process has read through read() and its kin so far, from any file.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class ImageIntakeToolTest : public ToolTest
{
protected:
    std::shared_ptr<VXArtboard> board = addBoard();
    std::shared_ptr<VXModelInstance> phone = std::make_shared<VXModelInstance>("iPhone15ProMax");
    QString staging = MCPAgentFiles::stagingFolder().value_or(QString());

    ImageIntakeToolTest() { board->setModels({ phone }); }

    MCPToolResult setScreenshot(const QString &path)
    {
        return finish(designSetDeviceScreenshot(
            call(board, { { "modelId", upper(phone->id()) }, { "screenshotPath", path.toStdString() } })));
    }
};

} // namespace

// A 6 GB file named like a picture is refused from its size alone: nothing of it is read
// or copied, whichever tool names it, and neither the staging folder nor the imported
// images gain a file.
TEST_F(ImageIntakeToolTest, AHugeFileIsRefusedBeforeItIsReadOrCopied)
{
    ASSERT_FALSE(staging.isEmpty());
    const QString huge = staging + "/huge.png";
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(6LL * 1024 * 1024 * 1024));
    }
    ASSERT_GE(bytesReadSoFar(), 0);
    const QStringList stagedBefore = filesIn(staging);
    const QStringList importedBefore = filesIn(FileLocations::importedImages());
    const std::string refusal = "Image import failed: Image File Too Large";
    const struct {
        const char *tool;
        std::function<MCPToolResult()> run;
    } cases[] = {
        { "design_set_device_screenshot", [&] { return setScreenshot(huge); } },
        { "design_upsert_image_block",
            [&] {
                return finish(designUpsertImageBlock(call(board, { { "imagePath", huge.toStdString() } })));
            } },
        { "design_set_background",
            [&] {
                return finish(
                    designSetBackground(call(board, { { "type", "image" }, { "imagePath", huge.toStdString() } })));
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        const qint64 before = bytesReadSoFar();
        const MCPToolResult result = c.run();
        EXPECT_LT(bytesReadSoFar() - before, 16 * 1024 * 1024);
        EXPECT_TRUE(failed(result));
        EXPECT_EQ(text(result).substr(0, refusal.size()), refusal) << text(result);
        EXPECT_EQ(filesIn(staging), stagedBefore);
        EXPECT_EQ(filesIn(FileLocations::importedImages()), importedBefore);
    }
    // The screenshot tool refuses before its import starts, so it gives the whole explanation.
    EXPECT_EQ(text(setScreenshot(huge)),
        "Image import failed: Image File Too Large. This image file is too large to process safely. Please use "
        "images smaller than 50MB. (File: 6144.0MB, Limit: 50MB)");
    EXPECT_FALSE(phone->screenImageURL());
    EXPECT_TRUE(board->imageBlocks().empty());
    QFile::remove(huge);
}

// A screenshot the import then refuses leaves no staged copy behind.
TEST_F(ImageIntakeToolTest, AFailedScreenshotImportRemovesItsStagedCopy)
{
    const QString junk = staging + "/junk.png";
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("these bytes are no picture");
    }
    const QStringList stagedBefore = filesIn(staging);
    const QStringList importedBefore = filesIn(FileLocations::importedImages());
    const MCPToolResult result = setScreenshot(junk);
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(text(result), "Image import failed or was superseded by a newer edit.");
    EXPECT_EQ(filesIn(staging), stagedBefore);
    EXPECT_EQ(filesIn(FileLocations::importedImages()), importedBefore);

    // A good one keeps its staged copy, as before, and shows.
    const QString good = stagedPicture("good.png", { 60, 130 });
    ASSERT_FALSE(failed(setScreenshot(good)));
    EXPECT_EQ(filesIn(staging).size(), stagedBefore.size() + 2);
    EXPECT_TRUE(phone->screenImageURL());
    QFile::remove(junk);
}

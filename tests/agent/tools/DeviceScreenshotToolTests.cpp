/*
 * Runs the tool that sets or clears a device's screenshot against a board holding an ordinary
 * phone and a foldable. A table of bad calls fixes which complaint comes first, and the other
 * tests follow a good call from staged picture to stored URL to undo step. Undo has to be bound
 * before the edit, and the scheduler's pending work has to run before the undo name is read.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+DeviceScreenshot.h"
#include "model/devices/VXModelInstance.h"

#include <QFileInfo>

using namespace MCPDesignTools;

namespace {

class DeviceScreenshotToolTest : public ToolTest
{
protected:
    std::shared_ptr<VXArtboard> board = addBoard();
    std::shared_ptr<VXModelInstance> phone = std::make_shared<VXModelInstance>("iPhone15ProMax");
    std::shared_ptr<VXModelInstance> duo = std::make_shared<VXModelInstance>("iPhoneDuo");

    // The board gets the same instances the fixture holds, so tests can look at phone and duo
    // directly after a call.
    DeviceScreenshotToolTest() { board->setModels({ phone, duo }); }
    MCPToolResult set(nlohmann::json extra) { return finish(designSetDeviceScreenshot(call(board, std::move(extra)))); }
};

TEST_F(DeviceScreenshotToolTest, ChecksInOrder)
{
    const std::string phoneID = upper(phone->id());
    const QUuid unknown = QUuid::createUuid();
    const struct {
        nlohmann::json args;
        std::string text;
    } cases[] = {
        { {}, "Missing or invalid modelId" },
        { { { "modelId", "abc" } }, "Missing or invalid modelId" },
        { { { "modelId", phoneID }, { "screenRole", "Primary" } }, "screenRole must be 'primary' or 'cover'." },
        { { { "modelId", unknown.toString(QUuid::WithoutBraces).toStdString() } },
            "Device model not found: " + upper(unknown) },
        { { { "modelId", phoneID }, { "screenRole", "cover" } }, "This device does not have a cover screen." },
        { { { "modelId", phoneID }, { "screenRole", 3 }, { "clear", "true" } },
            "Provide screenshotPath, or clear: true." },
        { { { "modelId", phoneID }, { "screenshotPath", "/etc/hostname" } }, "Cannot read file: /etc/hostname. " },
    };
    // Several rows have more than one problem, which is what proves the order: an unknown model or
    // an absent cover screen is reported before the missing path. A role of 3 is not refused, and
    // the string "true" does not count as clear.
    for (const auto &c : cases) {
        const auto result = set(c.args);
        EXPECT_TRUE(failed(result)) << c.args.dump();
        // Just the start is compared, because the text after an unreadable path continues with
        // further advice.
        EXPECT_EQ(text(result).substr(0, c.text.size()), c.text) << c.args.dump();
    }
    EXPECT_FALSE(phone->screenImageURL());
}

TEST_F(DeviceScreenshotToolTest, SetsFromAStagedCopyAsOneStepAndClears)
{
    bindUndo();
    const QString source = stagedPicture("shot.png", { 60, 130 });
    auto result = set({ { "modelId", upper(phone->id()) }, { "screenshotPath", source.toStdString() } });
    ASSERT_FALSE(failed(result)) << text(result);
    EXPECT_EQ(text(result), "Screenshot set on primary screen of " + phone->instanceLabel().toStdString() + ".");
    ASSERT_TRUE(phone->screenImageURL());
    // The stored URL must differ from the staged source, since the device refers to a copy.
    EXPECT_NE(phone->screenImageURL()->toLocalFile(), source);
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Add Screen Image");

    // When both are given, clear wins and the path is ignored.
    result = set({ { "modelId", upper(phone->id()) }, { "clear", true }, { "screenshotPath", source.toStdString() } });
    EXPECT_EQ(text(result), "Cleared primary screenshot on " + phone->instanceLabel().toStdString() + ".");
    EXPECT_FALSE(phone->screenImageURL());
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Remove Screen Image");
    undoManager->undo();
    // The device is read from the board again, so the check does not depend on undo keeping the
    // instance that phone points to.
    EXPECT_TRUE(board->models()[0]->screenImageURL())
        << board->models()[0]->screenImageURL().value_or(QUrl()).toString().toStdString();
}

TEST_F(DeviceScreenshotToolTest, CoverScreenOfTheFoldable)
{
    bindUndo();
    const auto result = set({ { "modelId", upper(duo->id()) }, { "screenRole", "cover" },
        { "screenshotPath", stagedPicture("cover.png", { 60, 130 }).toStdString() } });
    ASSERT_FALSE(failed(result)) << text(result);
    // The two screens are stored separately, and setting the cover must leave the primary screen
    // empty.
    EXPECT_TRUE(duo->coverScreenImageURL());
    EXPECT_FALSE(duo->screenImageURL());
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Cover Screen Image");
}

} // namespace

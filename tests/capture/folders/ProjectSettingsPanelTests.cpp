/*
 * Checks what the settings panel says about a folder link and when it asks before making one. The
 * status is read back out of the summary text that a refresh stores, so the wording of those
 * summaries is a contract between scan and panel. Choosing a folder either links it at once or
 * returns a question and holds the folder as pending until answerReplace links or drops it.
 */
#include "capture/ProjectSettingsPanelModel.h"
#include "tests/canvas/viewmodel/VM2Support.h"

#include <QTemporaryDir>

using Panel = ProjectSettingsPanelModel;

TEST(ProjectSettingsPanel, StatusFromSummaries)
{
    struct Case {
        std::optional<QString> summary;
        std::optional<Panel::ScanCounts> counts;
        QString status;
    };
    // A locale counts if it has images, so "fr-FR: 0" is left out, and so is the list of unmatched
    // folders. A recognised summary with no images parses to zeros, while other text, or a number
    // too large to hold, parses to nothing; the status reads the same for both.
    const Case cases[] = {
        { "Applied 4 image(s) • de-DE: 4", Panel::ScanCounts { 4, 1 }, "4 Images / 1 Localizations" },
        { "Applied 12 image(s) • de-DE: 6, fr-FR: 6 • Unmatched device folders: ipad pro 13",
            Panel::ScanCounts { 12, 2 }, "12 Images / 2 Localizations" },
        { "Applied 6 image(s) • de-DE: 6, fr-FR: 0", Panel::ScanCounts { 6, 1 }, "6 Images / 1 Localizations" },
        { "Flat: applied 3 to base", Panel::ScanCounts { 3, 1 }, "3 Images / 1 Localizations" },
        { "Flat: applied 0 to base", Panel::ScanCounts { 0, 0 }, "No images found" },
        { "Applied 0 image(s) • de-DE: 0", Panel::ScanCounts { 0, 0 }, "No images found" },
        { "Folder authorization needed", std::nullopt, "No images found" },
        { "No locale folders or images found", std::nullopt, "No images found" },
        { "Applied 99999999999999999999 image(s)", std::nullopt, "No images found" },
        { std::nullopt, std::nullopt, "No images found" },
        { QString(), std::nullopt, "No images found" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Panel::parseScanSummary(c.summary), c.counts) << c.summary.value_or("(none)").toStdString();
        EXPECT_EQ(Panel::statusText(c.summary), c.status) << c.summary.value_or("(none)").toStdString();
    }
}

TEST(ProjectSettingsPanel, ReplaceQuestionInSingularAndPlural)
{
    // The count chooses singular or plural in the message and on the button alike.
    const auto one = Panel::replaceQuestion(1);
    EXPECT_EQ(one.title, "Replace Existing Screenshots?");
    EXPECT_EQ(one.message,
        "You have 1 manually-added screenshot that will be replaced. This action can be undone "
        "with Ctrl+Z.");
    EXPECT_EQ(one.replaceTitle, "Replace 1 Screenshot");
    const auto three = Panel::replaceQuestion(3);
    EXPECT_EQ(three.message,
        "You have 3 manually-added screenshots that will be replaced. This action can be "
        "undone with Ctrl+Z.");
    EXPECT_EQ(three.replaceTitle, "Replace 3 Screenshots");
    EXPECT_EQ(three.cancelTitle, "Cancel");
}

class ProjectSettingsPanelTest : public VM2Test
{
protected:
    QTemporaryDir folder;
};

TEST_F(ProjectSettingsPanelTest, ScreensWithImagesAskBeforeLinking)
{
    auto phone = device();
    auto vm = open({ base({ phone }) });
    Panel panel(vm);
    // The phone has no screen image yet.
    EXPECT_FALSE(panel.handleFolderSelection(folder.path())) << "nothing to replace: linked at once";
    ASSERT_TRUE(vm->screenshotFolderBinding());
    EXPECT_EQ(vm->screenshotFolderBinding()->rootDisplayPath, folder.path());
    panel.removeLink();
    EXPECT_FALSE(vm->screenshotFolderBinding());

    QTemporaryDir shots;
    const QString image = shots.filePath("shown.png");
    // The temporary object creates an empty file and closes it at the end of the statement.
    QFile(image).open(QIODevice::WriteOnly);
    phone->setScreenImageURL(QUrl::fromLocalFile(image));
    // Now that a screen has an image, the selection returns a question and leaves the link unmade.
    const auto question = panel.handleFolderSelection(folder.path());
    ASSERT_TRUE(question);
    EXPECT_EQ(question->replaceTitle, "Replace 1 Screenshot");
    EXPECT_FALSE(vm->screenshotFolderBinding());
    panel.answerReplace(false);
    EXPECT_FALSE(vm->screenshotFolderBinding()) << "Cancel links nothing";
    // Cancelling also forgets the folder, so it has to be selected again before it can be
    // confirmed.
    EXPECT_FALSE(panel.pendingFolder());

    (void)panel.handleFolderSelection(folder.path());
    panel.answerReplace(true);
    ASSERT_TRUE(vm->screenshotFolderBinding());
    // A failed link must leave the existing binding as it was, which the next line checks.
    EXPECT_FALSE(panel.linkFolder(folder.filePath("missing"))) << "no bookmark, nothing stored";
    EXPECT_EQ(vm->screenshotFolderBinding()->rootDisplayPath, folder.path());
}

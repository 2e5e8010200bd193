#include "canvas/ScreenshotFolderBinding.h"
#include "capture/ui/VXMetadataInfoView.h"
#include "tests/canvas/viewmodel/VM2Support.h"
#include "ui/GMPopover.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class ProjectSettingsViewTest : public VM2Test
{
protected:
    QTemporaryDir folder;
    std::optional<QString> chosen;
    std::vector<ProjectSettingsPanelModel::ReplaceQuestion> asked;
    bool replace = false;

    std::unique_ptr<VXMetadataInfoView> makePanel(const std::shared_ptr<VXCanvasViewModel> &vm)
    {
        VXMetadataInfoView::Inputs inputs;
        inputs.scheduler = scheduler;
        inputs.chooseFolder = [this] { return chosen; };
        inputs.askReplace = [this](const ProjectSettingsPanelModel::ReplaceQuestion &question) {
            asked.push_back(question);
            return replace;
        };
        auto panel = std::make_unique<VXMetadataInfoView>(vm, std::move(inputs));
        panel->resize(420, 700);
        panel->show();
        QApplication::processEvents();
        return panel;
    }
    template <typename T = QWidget> static T *child(QWidget &root, const QString &name)
    {
        return root.findChild<T *>(name);
    }
    static bool visible(QWidget &root, const QString &name)
    {
        auto *widget = child(root, name);
        return widget && widget->isVisibleTo(&root);
    }
};

} // namespace

TEST_F(ProjectSettingsViewTest, TheTileLinksAFolderAndShowsTheCountsOfTheLastRefresh)
{
    auto vm = open({ base({ device() }) });
    auto panel = makePanel(vm);
    EXPECT_TRUE(visible(*panel, "projectSettings.linkPrompt"));
    EXPECT_FALSE(child<QPushButton>(*panel, "projectSettings.refreshImages")->isEnabled());
    EXPECT_FALSE(visible(*panel, "projectSettings.removeLink"));

    // A cancelled chooser changes nothing.
    child<QPushButton>(*panel, "projectSettings.linkScreenshotsFolder")->click();
    EXPECT_FALSE(vm->screenshotFolderBinding());
    chosen = folder.path();
    child<QPushButton>(*panel, "projectSettings.linkScreenshotsFolder")->click();
    ASSERT_TRUE(vm->screenshotFolderBinding());
    EXPECT_TRUE(asked.empty()) << "no screen shows an image: linked without asking";
    scheduler->runPending();
    EXPECT_FALSE(visible(*panel, "projectSettings.linkPrompt"));
    EXPECT_EQ(child<QLabel>(*panel, "projectSettings.status")->text(), "No images found");
    EXPECT_EQ(child<QLabel>(*panel, "projectSettings.linkedPath")->text(), "Linked: " + folder.path());
    EXPECT_TRUE(child<QPushButton>(*panel, "projectSettings.refreshImages")->isEnabled());

    auto binding = *vm->screenshotFolderBinding();
    binding.lastScanSummary = QStringLiteral("Applied 4 image(s) • de-DE: 4");
    binding.lastScanDetails = ScreenshotScanDetails { { { "de-DE", { "2.png", "1.png", "3.png", "4.png" } } }, 4 };
    vm->setScreenshotFolderBinding(binding);
    scheduler->runPending();
    EXPECT_EQ(child<QLabel>(*panel, "projectSettings.status")->text(), "4 Images / 1 Localizations");

    child<QPushButton>(*panel, "projectSettings.removeLink")->click();
    scheduler->runPending();
    EXPECT_FALSE(vm->screenshotFolderBinding());
    EXPECT_TRUE(visible(*panel, "projectSettings.linkPrompt"));
}

TEST_F(ProjectSettingsViewTest, ShownScreensAreReplacedOnlyAfterTheQuestion)
{
    auto phone = device();
    auto vm = open({ base({ phone }) });
    QTemporaryDir shots;
    const QString image = shots.filePath("shown.png");
    QFile(image).open(QIODevice::WriteOnly);
    phone->setScreenImageURL(QUrl::fromLocalFile(image));
    auto panel = makePanel(vm);
    panel->handleFolderSelection(folder.path());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].replaceTitle, "Replace 1 Screenshot");
    EXPECT_FALSE(vm->screenshotFolderBinding()) << "Cancel links nothing";
    replace = true;
    panel->handleFolderSelection(folder.path());
    EXPECT_TRUE(vm->screenshotFolderBinding());
}

TEST_F(ProjectSettingsViewTest, TheInfoIconOpensThePopoverAfter120MsOfHovering)
{
    auto vm = open({ base({ device() }) });
    vm->setScreenshotFolderBinding(
        ScreenshotFolderBinding { QByteArray("x"), folder.path(), QStringLiteral("Applied 2 image(s) • fr-FR: 2"),
            ScreenshotScanDetails { { { "fr-FR", { "b.png", "a.png" } } }, 2 } });
    auto panel = makePanel(vm);
    auto *info = child(*panel, "projectSettings.info");
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(info, &enter);
    scheduler->advance(std::chrono::milliseconds(100));
    QApplication::sendEvent(info, &leave);
    scheduler->advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(panel->isPopoverShown()) << "leaving ends a pending opening";
    QApplication::sendEvent(info, &enter);
    scheduler->advance(VXMetadataInfoView::popoverHoverDelay);
    ASSERT_TRUE(panel->isPopoverShown());
    auto *popover = panel->findChild<GMPopover *>("projectSettings.linkedPopover");
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->findChild<QLabel *>("projectSettings.imagesApplied")->text(), "2 Images Applied");
    QStringList lines;
    for (auto *label : popover->findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("\u2022 ")))
            lines.append(label->text());
    }
    EXPECT_EQ(lines, QStringList({ "\u2022 a.png", "\u2022 b.png" })) << "files in ascending order";
    QApplication::sendEvent(info, &leave);
    EXPECT_TRUE(panel->isPopoverShown()) << "an open popover stays until dismissed";
    // It never covers the panel's own buttons, such as "Refresh Images".
    const QRect shownAt = popover->frameGeometry();
    for (auto *button : panel->findChildren<QPushButton *>()) {
        if (!button->isVisible())
            continue;
        const QRect buttonAt(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_FALSE(shownAt.intersects(buttonAt)) << button->text().toStdString();
    }
}

TEST_F(ProjectSettingsViewTest, NamesFromDiskAreShownAsTextNotMarkup)
{
    auto vm = open({ base({ device() }) });
    const QString markup = QStringLiteral("<img src=\"/etc/x\"><b>Shots</b>");
    vm->setScreenshotFolderBinding(
        ScreenshotFolderBinding { QByteArray("x"), markup, QStringLiteral("Applied 1 image(s) • de-DE: 1"),
            ScreenshotScanDetails { { { "de-DE", { markup + ".png" } } }, 1 } });
    auto panel = makePanel(vm);
    auto *path = child<QLabel>(*panel, "projectSettings.linkedPath");
    EXPECT_EQ(path->text(), "Linked: " + markup);
    EXPECT_EQ(path->textFormat(), Qt::PlainText);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(child(*panel, "projectSettings.info"), &enter);
    scheduler->advance(VXMetadataInfoView::popoverHoverDelay);
    auto *popover = panel->findChild<GMPopover *>("projectSettings.linkedPopover");
    ASSERT_TRUE(popover);
    int fileLines = 0;
    for (auto *label : popover->findChildren<QLabel *>()) {
        if (label->text().contains(markup)) {
            ++fileLines;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    EXPECT_EQ(fileLines, 1);
}

TEST_F(ProjectSettingsViewTest, TypedInstructionsAreStoredAsTypedAndBlankOnesClearThem)
{
    auto vm = open({ base() });
    auto panel = makePanel(vm);
    auto *editor = child<QPlainTextEdit>(*panel, "projectSettings.translationInstructions");
    editor->setPlainText(QStringLiteral("  Use informal tone "));
    EXPECT_EQ(vm->customTranslationInstructions(), "  Use informal tone ");
    editor->setPlainText(QStringLiteral(" \n "));
    EXPECT_EQ(vm->customTranslationInstructions(), std::nullopt);
    vm->setCustomTranslationInstructions(QStringLiteral("Avoid jargon"));
    scheduler->runPending();
    EXPECT_EQ(editor->toPlainText(), "Avoid jargon");
}

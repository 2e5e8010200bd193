#include "TestArtboards.h"
#include "app/GlimEditCommands.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/LocalizedScreenTarget.h"
#include "canvas/UndoCoordinating.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class RecordingCoordinator final : public UndoCoordinating
{
public:
    QStringList calls;

    void breakUndoGroup() override { }
    void registerUndoStep(const QString &, std::function<void()>) override { }
    std::shared_ptr<VXArtboard> addArtboard(
        const std::optional<QString> &, const std::optional<QString> &, const std::optional<QUuid> &) override
    {
        return nullptr;
    }
    std::shared_ptr<VXArtboard> addCustomArtboard(QSize, const std::optional<QUuid> &) override { return nullptr; }
    std::shared_ptr<VXArtboard> addCreativeAssetArtboards(AssetPurpose) override { return nullptr; }
    void addDevice(const QString &, const QUuid &) override { }
    void duplicateArtboards(const QList<QUuid> &ids) override
    {
        calls.append(QStringLiteral("duplicate %1").arg(ids.size()));
    }
    void deleteArtboards(const QList<QUuid> &ids, const QString &actionName) override
    {
        calls.append(QStringLiteral("delete %1 %2").arg(ids.size()).arg(actionName));
    }
    void linkScreenshots(const std::vector<ScreenImageSnapshot> &, const std::vector<ScreenImageSnapshot> &) override {
    }
    void reorderArtboards(const QList<QUuid> &, const QList<QUuid> &) override { }
    void insertDevice(const VXModelInstance &, const QUuid &, const QString &, bool) override { }
    void insertImageBlock(const VXImageBlock &, qint64, const QUuid &) override { }
    void undoImageBlockInsertion(const VXImageBlock &, qint64, const QUuid &, const QString &) override { }
    void deleteImageBlock(const QUuid &, const QUuid &, const QString &) override { }
    void replaceImage(const QUuid &, const QUuid &, const ImageRef &, const QString &) override { }
    void restoreDynamicBackgroundStates(const std::vector<DynamicBackgroundState> &, const QString &) override { }
    void resizeShapeBlock(const QUuid &, const QUuid &, const QString &, double, double, double, double) override { }
    void pasteDevice(const QMimeData &, const QUuid &) override { }
    bool copyDevice(const QUuid &, const QUuid &, QMimeData &) override { return false; }
    void deleteDevice(const QUuid &, const QUuid &) override { }
    void duplicateDevice(const QUuid &, const QUuid &) override { }
    void copySelectedArtboards(QMimeData &) override { }
    void pasteArtboards(const QMimeData &) override { }
    int pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &) override { return 0; }
    int applyScreenshotToLocalizations(const QUuid &, const QUuid &, VXScreenRole,
        const std::vector<LocalizedScreenTarget> &, const QString &) override
    {
        return 0;
    }
};

// A window's view model with two artboards, one selected, and canvas actions that log.
class EditCommandsTest : public ::testing::Test
{
protected:
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew();
    std::shared_ptr<RecordingCoordinator> coordinator = std::make_shared<RecordingCoordinator>();
    bool deviceActive = false;
    QStringList canvas;
    GlimEditCommands::CanvasActions savedActions = GlimEditCommands::canvasActions();

    void SetUp() override
    {
        auto &vm = *document->viewModel();
        addArtboards(vm, 2);
        vm.assignSelection({ VXSelection::artboard(vm.artboards().front()->id()) });
        vm.setUndoCoordinator(coordinator);

        auto &actions = GlimEditCommands::canvasActions();
        actions.performDeviceCommand = [this](VXCanvasViewModel &, DeviceCommand command) {
            if (deviceActive)
                canvas.append(QStringLiteral("device %1").arg(int(command)));
            return deviceActive;
        };
        actions.copySelectedArtboards
            = [this](UndoCoordinating &, VXCanvasViewModel &) { canvas.append(QStringLiteral("copy artboards")); };
        actions.pasteArtboards
            = [this](UndoCoordinating &, VXCanvasViewModel &) { canvas.append(QStringLiteral("paste artboards")); };
    }
    void TearDown() override
    {
        GlimEditCommands::canvasActions() = savedActions;
        document->close();
    }
};

} // namespace

TEST_F(EditCommandsTest, ATextFieldWithTheFocusTakesTheCommandsFirst)
{
    QLineEdit field(QStringLiteral("Plan your week"));
    field.selectAll();
    GlimEditCommands commands(document->viewModel(), &field);
    commands.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Plan your week"));
    commands.cut();
    EXPECT_TRUE(field.text().isEmpty());
    commands.paste();
    EXPECT_EQ(field.text(), QStringLiteral("Plan your week"));
    EXPECT_TRUE(canvas.isEmpty());
    EXPECT_TRUE(coordinator->calls.isEmpty());
}

TEST_F(EditCommandsTest, ActiveDeviceBeforeSelectedArtboards)
{
    // A focused widget without the editing slots is no target.
    QLabel label;
    deviceActive = true;
    GlimEditCommands commands(document->viewModel(), &label);
    commands.copy();
    commands.paste();
    commands.cut();
    commands.duplicate();
    EXPECT_EQ(canvas,
        (QStringList { QStringLiteral("device 2"), QStringLiteral("device 3"), QStringLiteral("device 1"),
            QStringLiteral("device 4") }));
    EXPECT_TRUE(coordinator->calls.isEmpty());

    canvas.clear();
    deviceActive = false;
    commands.copy();
    commands.paste();
    commands.cut();
    commands.duplicate();
    EXPECT_EQ(canvas,
        (QStringList {
            QStringLiteral("copy artboards"), QStringLiteral("paste artboards"), QStringLiteral("copy artboards") }));
    EXPECT_EQ(coordinator->calls,
        (QStringList { QStringLiteral("delete 1 Delete Screenshot"), QStringLiteral("duplicate 1") }));
}

TEST_F(EditCommandsTest, WithoutAFocusedDocumentWindowOnlyTextControlsAct)
{
    GlimEditCommands commands(nullptr, nullptr);
    commands.copy();
    commands.cut();
    commands.paste();
    commands.duplicate();
    commands.selectAll();
    EXPECT_TRUE(canvas.isEmpty());
    EXPECT_TRUE(coordinator->calls.isEmpty());
    EXPECT_TRUE(commands.isDuplicateEnabled());
}

TEST_F(EditCommandsTest, DuplicateIsOffWhileTheFocusedWindowHasNothingSelected)
{
    EXPECT_TRUE(GlimEditCommands(document->viewModel(), nullptr).isDuplicateEnabled());
    document->viewModel()->assignSelection({});
    EXPECT_FALSE(GlimEditCommands(document->viewModel(), nullptr).isDuplicateEnabled());
}

TEST_F(EditCommandsTest, TheClipboardDeviceCommandLeavesTheClipboardWhenNoDeviceTakesIt)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
    auto &vm = *document->viewModel();
    for (const DeviceCommand command : { DeviceCommand::copy, DeviceCommand::cut, DeviceCommand::paste })
        EXPECT_FALSE(GlimEditCommands::performOnClipboard(vm, command)) << int(command);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
    EXPECT_EQ(vm.artboards().size(), 2u);
}

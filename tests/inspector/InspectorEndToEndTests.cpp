#include "backgrounds/BackgroundColorPreset.h"
#include "backgrounds/BackgroundPickerActions.h"
#include "canvas/GlimmetDocument.h"
#include "inspector/callouts/ui/VXCalloutCropSheet.h"
#include "inspector/callouts/ui/VXCalloutsArea.h"
#include "inspector/devices/DevicesInspectorController.h"
#include "inspector/devices/ui/VXInspectorDevices.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXDevicePosePreset.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

QByteArray packageFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A saved document whose foldable shows a screenshot, edited from the inspector the way a
// user does, then undone step by step.
class InspectorEndToEndTest : public UndoTest
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        document = GlimmetDocument::makeNew({ scheduler, queue });
        viewModel = document->viewModel();
        QImage screen(300, 600, QImage::Format_RGB32);
        screen.fill(QColor(20, 160, 90));
        screenPath = dir.filePath(QStringLiteral("screen.png"));
        ASSERT_TRUE(screen.save(screenPath, "PNG"));
        auto detail = board(QStringLiteral("Detail"), 1, 0, QStringLiteral("iPhoneDuo"));
        detail->setImageBlocks({});
        detail->models().front()->setScreenImageURL(QUrl::fromLocalFile(screenPath));
        detail->models().front()->setCallouts({});
        viewModel->setArtboards({ detail });
        ArtboardRowOperations(*viewModel).layoutArtboardRows();
        bind();
        viewModel->assignSelection({ VXSelection::artboard(detail->id()) });
    }
    void TearDown() override
    {
        coordinator.reset();
        if (document)
            document->close();
    }

    QTemporaryDir dir;
    QString screenPath;
    std::shared_ptr<GlimmetDocument> document;
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

} // namespace

TEST_F(InspectorEndToEndTest, EditsFromTheInspectorUndoBackToTheSavedPackage)
{
    const QString packagePath = dir.filePath(QStringLiteral("Doc.glimmet"));
    document->saveAs(packagePath);
    const QByteArray original = packageFile(packagePath + QStringLiteral("/Document.json"));
    ASSERT_FALSE(original.isEmpty());
    const auto artboard = at(0);
    const auto device = artboard->models().front();
    const QList<QUuid> ids { artboard->id() };

    // A background colour from the Background section's pickers.
    BackgroundPickerActions(*viewModel, coordinator, ids).selectColorPreset({ QStringLiteral("Test"), "#123456" });
    turn();
    // Clay and a pose from the Devices tab.
    DevicesInspectorController devices(viewModel, coordinator, ids);
    devices.setDeviceStyle(VXDeviceStyle::clay);
    turn();
    QWidget window;
    auto *tab = new VXInspectorDevices(viewModel, coordinator, ids, {}, &window);
    const auto presets = VXDevicePoseCatalog::presets(device->assetName());
    ASSERT_FALSE(presets.empty());
    const auto current = VXDevicePoseCatalog::currentPreset(*device);
    QString pose;
    for (const auto &preset : presets) {
        if (!current || preset.id() != current->id())
            pose = preset.id();
    }
    auto *poseButton = tab->findChild<QPushButton *>(QStringLiteral("inspector.devicePose.") + pose);
    ASSERT_TRUE(poseButton);
    poseButton->click();
    turn();
    // A callout cut in the crop sheet.
    VXCalloutCropSheet *sheet = nullptr;
    VXCalloutsArea callouts(
        viewModel, coordinator, artboard->id(), device->id(), [&](VXCalloutCropSheet *shown) { sheet = shown; });
    // The foldable's add control is a menu of its displays.
    auto *add = qobject_cast<QPushButton *>(callouts.addButton());
    ASSERT_TRUE(add && add->menu());
    EXPECT_EQ(add->menu()->actions().front()->text(), "Inner screen");
    add->menu()->actions().front()->trigger();
    ASSERT_TRUE(sheet);
    sheet->show();
    sheet->confirm();
    turn();
    ASSERT_EQ(device->callouts().size(), 1u);
    EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::clay);

    document->save();
    EXPECT_NE(packageFile(packagePath + QStringLiteral("/Document.json")), original);

    int steps = 0;
    while (manager->canUndo()) {
        manager->undo();
        turn();
        ++steps;
    }
    EXPECT_GE(steps, 4);
    document->save();
    EXPECT_EQ(packageFile(packagePath + QStringLiteral("/Document.json")), original);
}

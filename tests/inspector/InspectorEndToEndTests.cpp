/*
 * Drives one document through background, device and callout edits made by the inspector's
 * controllers and widgets, exports it where OpenGL is available, then undoes every step and
 * compares the stored Document.json byte for byte with the first save. The fixture builds a single
 * foldable artboard on a real render engine. The controllers and widgets share its view model,
 * coordinator and undo manager, so their edits land in one history. An edit is followed by turn()
 * before its result is read or the next edit begins.
 */
#include "backgrounds/BackgroundColorPreset.h"
#include "backgrounds/BackgroundPickerActions.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/export/ExportPipelinePort.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "inspector/callouts/ui/VXCalloutCropSheet.h"
#include "inspector/callouts/ui/VXCalloutsArea.h"
#include "inspector/devices/DevicesInspectorController.h"
#include "inspector/devices/ui/VXInspectorDevices.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXDevicePosePreset.h"
#include "render/core/LiveExportError.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The pictures an export wrote, by their paths below the folder.
QStringList exportedPictures(const QString &folder)
{
    QStringList found;
    // The search goes into subfolders, so a stray picture at any depth also makes the comparison
    // with the export's own list fail. Each path comes with the folder in front.
    QDirIterator files(folder, { QStringLiteral("*.png") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    return found;
}

// Turns the end of a coroutine into plain variables that an ordinary test body can wait on. The
// parameters are references kept in the coroutine's frame, so the caller's variables must outlive
// the run. On success written is set; on failure it stays empty and failure holds the text.
QCoro::Task<void> collectInspectorExport(
    QCoro::Task<QStringList> task, std::optional<QStringList> &written, QString &failure, bool &done)
{
    try {
        written = co_await std::move(task);
    } catch (const LiveExportError &error) {
        failure = error.description();
    } catch (...) {
        failure = QStringLiteral("an unexpected error");
    }
    // Set last and on both outcomes: whoever waits for done can then read written and failure as
    // final, and a failed export ends the wait instead of running into its limit.
    done = true;
}

QByteArray packageFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one. The test therefore asserts that
    // its first read has content; otherwise two failed reads would compare as equal.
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
        // Image blocks and callouts are emptied, so the callout cut later is the only one and the
        // expected count of 1 holds.
        detail->setImageBlocks({});
        detail->models().front()->setScreenImageURL(QUrl::fromLocalFile(screenPath));
        detail->models().front()->setCallouts({});
        viewModel->setArtboards({ detail });
        ArtboardRowWrites(*viewModel).layoutArtboardRows();
        bind();
        viewModel->assignSelection({ VXSelection::artboard(detail->id()) });
    }
    void TearDown() override
    {
        // The coordinator is let go before the document closes. The document can still be null
        // here, because a failed assertion in SetUp returns early and TearDown runs all the same.
        coordinator.reset();
        if (document)
            document->close();
        document.reset();
        // Events are delivered once after the document is released and again after the parked
        // engines are discarded, so that what either step posted does not reach the next test.
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }

    // The document renders and exports on the real engine.
    ScopedServices<RenderServices> engines { [](RenderServices &services) {
        services.makeEngine = [](bool) {
            auto engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
            // The engine is told that the application is active, whatever the state of the test's
            // windows.
            engine->setApplicationActivity([] { return true; });
            return engine;
        };
    } };
    // Members are destroyed in reverse order, so the folder outlives the document and the engine
    // services outlive both.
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
    // The loop has no break: the last preset that differs from the current one wins. Choosing the
    // current one again might change nothing and leave no step to undo.
    QString pose;
    for (const auto &preset : presets) {
        if (!current || preset.id() != current->id())
            pose = preset.id();
    }
    // The button is found by its object name, the prefix followed by the preset's id, so both must
    // stay in step with the Devices tab.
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
    // The cast gives null for any other kind of control, and the assertion then stops the test
    // before menu() is followed.
    ASSERT_TRUE(add && add->menu());
    EXPECT_EQ(add->menu()->actions().front()->text(), "Inner screen");
    // The action is triggered directly, without opening the menu on screen. The sheet is expected
    // at once, since the next line checks it without a turn().
    add->menu()->actions().front()->trigger();
    ASSERT_TRUE(sheet);
    sheet->show();
    sheet->confirm();
    turn();
    ASSERT_EQ(device->callouts().size(), 1u);
    // Clay was set before the pose and the callout, so this shows that neither later edit
    // overwrote it.
    EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::clay);

    // The edited artboard exported through the document's own engine, as the export sheet does.
    if (hasOpenGL()) {
        QTemporaryDir folder;
        std::optional<QStringList> written;
        QString failure;
        bool done = false;
        VXLiveExportPipeline::ExportOptions options;
        options.languageCode = QStringLiteral("en");
        auto run = collectInspectorExport(
            ExportPipelinePort::forEngine(viewModel->engine())
                .exportArtboards(
                    QList<std::shared_ptr<VXArtboard>>(viewModel->artboards().begin(), viewModel->artboards().end()),
                    folder.path(), options),
            written, failure, done);
        ASSERT_TRUE(TestSupport::spinUntil([&] { return done; }));
        ASSERT_TRUE(written.has_value()) << failure.toStdString();
        ASSERT_EQ(written->size(), 1);
        EXPECT_EQ(exportedPictures(folder.path()), *written);
        const QImage picture = QImageReader(written->front()).read();
        // An artboard's size is scaled by 800 pixels per unit and rounded: 0.5 by 1.0 would give a
        // picture of 400 by 800.
        EXPECT_EQ(picture.size(), QSize(qRound(artboard->size().x * 800), qRound(artboard->size().y * 800)));
    } else {
        // A missing context counts as a failure, not a skip, but the test goes on, so the undo
        // half is still checked.
        ADD_FAILURE() << "no OpenGL context here: run under a display server (xvfb-run)";
    }

    document->save();
    // The edits must have reached the file; without this the final comparison could pass on a
    // document that never changed.
    EXPECT_NE(packageFile(packagePath + QStringLiteral("/Document.json")), original);

    int steps = 0;
    while (manager->canUndo()) {
        manager->undo();
        turn();
        ++steps;
    }
    // Colour, clay, pose and callout make at least four steps. The bound is open above, so an edit
    // may register more than one.
    EXPECT_GE(steps, 4);
    document->save();
    // Equal bytes, not just equal values: nothing in Document.json may differ merely because it
    // was saved again.
    EXPECT_EQ(packageFile(packagePath + QStringLiteral("/Document.json")), original);
}

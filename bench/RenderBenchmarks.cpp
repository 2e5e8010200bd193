// Renders and reads back one full-size phone board (1290 x 2796) through the engine's
// render pass, with one device, with four, and with one of each of four device families,
// and reports milliseconds per board; also times the CPU device picker's ray test on a
// real device model, and the studio lighting's map as a launch gets it: prefiltered from
// the image, or read back from the caches. And one frame of a plane at that size on the
// render thread, with its targets kept from the last frame, and after the thread gave them
// back as it does once idle (the first frame of an edit on a document at rest). And the
// reduction of an edited title's overlay to the canvas's picture of its board.
// Run under a display server (for example xvfb-run) with QT_QPA_PLATFORM=offscreen.

#include "bench/HandPlacedBoard.h"
#include "platform/FileLocations.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DEnvironmentImage.h"
#include "platform/scene3d/Scene3DEnvironmentMap.h"
#include "platform/scene3d/Scene3DEnvironmentResource.h"
#include "platform/scene3d/Scene3DRenderThread.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/core/RenderEngineCore.h"
#include "render/devices/CanvasDeviceMeshPicker.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/devices/DuoDeviceModel.h"
#include "render/overlay/OverlayPicture.h"

#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr QSize boardPixels(1290, 2796);
// Stands for the board of one laptop, one tablet, one phone and one watch.
constexpr int mixedFamilies = -1;

std::shared_ptr<Scene3DEntity> box()
{
    auto body = Scene3DEntity::make(QStringLiteral("BodyMesh"));
    body->model.emplace();
    body->model->mesh = Mesh3D::makeBox({ 0.077f, 0.163f, 0.008f });
    PhysicallyBasedMaterial metal;
    metal.baseColor = Color::rgba(0.2, 0.2, 0.22);
    metal.metallic = 0.8f;
    metal.roughness = 0.35f;
    body->model->materials = { metal };
    return body;
}

std::shared_ptr<Scene3DEntity> screenshot()
{
    return HandPlacedBoard::screenshotPlane(QColor(40, 120, 220));
}

// The procedural phone of the device library with a screenshot plane on its screen; a
// plain box when the library has no such model.
std::shared_ptr<Scene3DEntity> phone(Float3 position, float scale)
{
    auto root = Scene3DEntity::make(QStringLiteral("Device"));
    root->setPosition(position);
    root->setScale({ scale, scale, scale });
    const DeviceModelLoadResult loaded = DeviceModelLibrary::load(QStringLiteral("iPhone15ProMax"));
    if (const auto *model = std::get_if<std::shared_ptr<Scene3DEntity>>(&loaded))
        root->addChild(*model);
    else
        root->addChild(box());
    root->addChild(screenshot());
    return root;
}

// One device of the library by name, with a screenshot plane on its screen entity.
std::shared_ptr<Scene3DEntity> libraryDevice(const QString &asset, Float3 position, float scale)
{
    auto root = Scene3DEntity::make(QStringLiteral("Device"));
    root->setPosition(position);
    root->setScale({ scale, scale, scale });
    const DeviceModelLoadResult loaded = DeviceModelLibrary::load(asset);
    if (const auto *model = std::get_if<std::shared_ptr<Scene3DEntity>>(&loaded)) {
        root->addChild(*model);
        auto screen = screenshot();
        screen->setPosition({});
        if (auto holder = (*model)->findEntity(DeviceModelLibrary::screenEntityName))
            holder->addChild(screen);
    } else {
        root->addChild(box());
    }
    return root;
}

void renderBoard(benchmark::State &state, int devices)
{
    RenderEngineCore::setHighRenderQuality(true);
    HandPlacedBoard board(boardPixels);
    if (devices == 1) {
        board.root().addChild(phone({ 0, 0, 0 }, 1));
    } else if (devices == mixedFamilies) {
        // The families with the most rounded outlines and parts: laptop, tablet, phone, watch.
        board.root().addChild(libraryDevice(QStringLiteral("MacbookPro16"), { 0, 0.05f, -0.05f }, 0.35f));
        board.root().addChild(libraryDevice(QStringLiteral("iPadPro129"), { -0.03f, -0.03f, 0 }, 0.3f));
        board.root().addChild(libraryDevice(QStringLiteral("iPhone18ProMax"), { 0.03f, -0.04f, 0.01f }, 0.5f));
        board.root().addChild(libraryDevice(QStringLiteral("AppleWatchUltra"), { 0.0f, -0.07f, 0.02f }, 0.8f));
    } else {
        for (int i = 0; i < devices; ++i)
            board.root().addChild(phone({ -0.06f + 0.04f * float(i), 0.01f * float(i % 2), -0.01f * float(i) }, 0.5f));
    }
    // The first pass makes the context, the shaders and the framebuffers.
    if (!board.drawOnce()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        if (!board.drawOnce()) {
            state.SkipWithError("a frame did not finish");
            return;
        }
    }
    state.counters["board_px"] = double(boardPixels.width()) * boardPixels.height();
}

void BM_RenderBoardOneDevice(benchmark::State &state)
{
    renderBoard(state, 1);
}

void BM_RenderBoardFourDevices(benchmark::State &state)
{
    renderBoard(state, 4);
}

void BM_RenderBoardMixedFamilies(benchmark::State &state)
{
    renderBoard(state, mixedFamilies);
}

BENCHMARK(BM_RenderBoardOneDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenderBoardFourDevices)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenderBoardMixedFamilies)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

std::shared_ptr<const Scene3DDrawList> planeAtBoardSize(Color color)
{
    const auto root = Scene3DEntity::make(QStringLiteral("root"));
    const auto camera = Scene3DEntity::make(QStringLiteral("camera"));
    camera->camera = CameraComponent {};
    camera->look({ 0, 0, 0 }, { 0, 0, 3 });
    root->addChild(camera);
    const auto plane = Scene3DEntity::make(QStringLiteral("plane"));
    plane->model.emplace();
    plane->model->mesh = Mesh3D::makePlane(1, 1);
    UnlitMaterial material;
    material.color = color;
    plane->model->materials = { material };
    root->addChild(plane);
    auto list = Scene3DDrawList::build(*root, *camera, boardPixels);
    if (!std::holds_alternative<Scene3DDrawList>(list))
        return nullptr;
    return std::make_shared<const Scene3DDrawList>(std::get<Scene3DDrawList>(std::move(list)));
}

bool drawnAndRead(Scene3DRenderThread &renderer, const std::shared_ptr<const Scene3DDrawList> &list, QImage &into)
{
    const auto submitted = renderer.submit(list);
    const auto *ticket = std::get_if<Scene3DRenderTicket>(&submitted);
    if (!ticket)
        return false;
    while (renderer.poll(*ticket) == Scene3DFrameState::pending)
        QThread::usleep(50);
    return renderer.readback(*ticket, into);
}

// Argument: 1 when the thread gives its targets back before each frame.
void BM_RenderThreadFrame(benchmark::State &state)
{
    const bool afterRest = state.range(0) != 0;
    // Frames in turn of three colours: a frame equal to one the thread just drew would
    // take that picture without being drawn.
    std::vector<std::shared_ptr<const Scene3DDrawList>> lists;
    for (const Color &color : { Color::rgba(0.2, 0.4, 0.8), Color::rgba(0.8, 0.4, 0.2), Color::rgba(0.4, 0.8, 0.2) })
        lists.push_back(planeAtBoardSize(color));
    std::size_t next = 0;
    const auto list = [&] { return lists[next++ % lists.size()]; };
    Scene3DRenderThread renderer;
    QImage picture;
    if (!lists.front() || !drawnAndRead(renderer, list(), picture)) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        if (afterRest) {
            state.PauseTiming();
            picture = QImage();
            renderer.releaseSpareMemory();
            while (renderer.keptFrameBytes() > 0)
                QThread::usleep(50);
            state.ResumeTiming();
        }
        if (!drawnAndRead(renderer, list(), picture)) {
            state.SkipWithError("a frame did not finish");
            return;
        }
    }
}

BENCHMARK(BM_RenderThreadFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// One pointer move over a still device: a ray through the phone's middle, the mesh and its
// batches already cached. Arguments: the foldable (1) or the phone (0).
void BM_DeviceHitDepth(benchmark::State &state)
{
    std::shared_ptr<Scene3DEntity> device;
    if (state.range(0) == 1) {
        device = DuoDeviceModel::make();
    } else if (const auto loaded = DeviceModelLibrary::load(QStringLiteral("iPhone15ProMax"));
               std::holds_alternative<std::shared_ptr<Scene3DEntity>>(loaded)) {
        device = std::get<std::shared_ptr<Scene3DEntity>>(loaded);
    }
    if (!device) {
        state.SkipWithError("no device model");
        return;
    }
    CanvasDeviceMeshPicker picker;
    // The foldable's rig lies in its x-z plane until the runtime turns it up.
    const bool foldable = state.range(0) == 1;
    const Float3 origin = foldable ? Float3 { 0.01f, 1, 0.02f } : Float3 { 0.01f, 0.02f, 1 };
    const Float3 direction = foldable ? Float3 { 0, -1, 0 } : Float3 { 0, 0, -1 };
    if (!picker.hitDepth(*device, origin, direction, Float4x4::identity())) {
        state.SkipWithError("the ray misses the device");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(picker.hitDepth(*device, origin, direction, Float4x4::identity()));
    std::size_t triangles = 0;
    for (const auto &entry : picker.meshes())
        triangles += entry->resource()->triangleCount();
    state.counters["triangles"] = double(triangles);
}

BENCHMARK(BM_DeviceHitDepth)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Argument 0: prefiltered from the image, as every launch did; 1: read back from the
// file an earlier launch left in the caches.
void BM_StudioEnvironmentMap(benchmark::State &state)
{
    const QString image = FileLocations::resources() + QStringLiteral("/studio.skybox/studio.hdr");
    const QTemporaryDir cache;
    const bool cached = state.range(0) == 1;
    if (cached && !Scene3DEnvironmentResource::prefilteredMap(image, cache.path())) {
        state.SkipWithError("the studio image is missing");
        return;
    }
    for (auto _ : state) {
        if (cached) {
            benchmark::DoNotOptimize(Scene3DEnvironmentResource::prefilteredMap(image, cache.path()));
        } else if (const auto read = Scene3DEnvironmentImage::readRadianceFile(image)) {
            benchmark::DoNotOptimize(Scene3DEnvironmentMap::make(*read));
        } else {
            state.SkipWithError("the studio image is missing");
            return;
        }
    }
}

BENCHMARK(BM_StudioEnvironmentMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The overlay of a live board with its title just edited, reduced to the canvas's picture
// of it, as each edit of the board in view has it: a line of large text on a phone board
// (1206 x 2622) to 368 x 800.
void BM_ReduceEditedTitleOverlay(benchmark::State &state)
{
    QImage title(1032, 140, QImage::Format_ARGB32_Premultiplied);
    title.fill(Qt::transparent);
    {
        QPainter painter(&title);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font;
        font.setPixelSize(110);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(28, 28, 30));
        painter.drawText(title.rect(), Qt::AlignCenter, QStringLiteral("Plan your week 12"));
    }
    const OverlayPicture overlay(title, QRect(QPoint(87, 1306), title.size()), QSize(1206, 2622));
    for (auto _ : state)
        benchmark::DoNotOptimize(overlay.reduced(QSize(368, 800)));
}

BENCHMARK(BM_ReduceEditedTitleOverlay)->Unit(benchmark::kMicrosecond);

} // namespace

// Renders and reads back one full-size phone board (1290 x 2796) through the engine's
// render pass, with one device and with four, and reports milliseconds per board; also
// times the CPU device picker's ray test on a real device model.
// Run under a display server (for example xvfb-run) with QT_QPA_PLATFORM=offscreen.

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/ArtboardImageStore.h"
#include "render/CanvasDeviceMeshPicker.h"
#include "render/CompositeRequest.h"
#include "render/DeviceModelLibrary.h"
#include "render/DuoDeviceModel.h"
#include "render/OffscreenRenderPass.h"
#include "render/RegisteredBoard.h"
#include "render/RenderEngineCore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

constexpr QSize boardPixels(1290, 2796);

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
    QImage picture(1290, 2796, QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 220));
    auto screen = Scene3DEntity::make(QStringLiteral("ScreenOverlay"));
    screen->model.emplace();
    screen->model->mesh = Mesh3D::makePlane(0.0703f, 0.1523f);
    UnlitMaterial unlit;
    unlit.texture = Scene3DTexture::make(picture);
    screen->model->materials = { unlit };
    screen->setPosition({ 0, 0, 0.0046f });
    return screen;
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

void renderBoard(benchmark::State &state, int devices)
{
    RenderEngineCore::setHighRenderQuality(true);
    RenderEngineCore::Environment environment;
    environment.startLoop = false;
    RenderEngineCore engine(environment);
    auto store = std::make_shared<ArtboardImageStore>();
    engine.setArtboardImageStore(store);
    // Only the render and its readback are measured.
    engine.setCompositeRunner(
        [](CompositeRequest, std::function<void(std::optional<QImage>)> resume) { resume(std::nullopt); });
    const auto pass = OffscreenRenderPass::install(engine);
    // The devices are placed by hand on the board's render root.
    pass->setPopulator({});

    auto board = std::make_shared<RegisteredBoard>();
    board->artboardID = QUuid::createUuid();
    board->sizeMeters = { float(boardPixels.width()) / 800, float(boardPixels.height()) / 800 };
    board->basePixelSize = QSizeF(boardPixels);
    board->textureSize = boardPixels;
    board->renderRoot = Scene3DEntity::make();
    if (devices == 1) {
        board->renderRoot->addChild(phone({ 0, 0, 0 }, 1));
    } else {
        for (int i = 0; i < devices; ++i)
            board->renderRoot->addChild(
                phone({ -0.06f + 0.04f * float(i), 0.01f * float(i % 2), -0.01f * float(i) }, 0.5f));
    }
    // As registration does: the pass only switches the root on.
    engine.renderVolume()->addChild(board->renderRoot);
    engine.withState([&](RenderEngineState &s) { s.registered.insert(board->artboardID, board); });

    const auto drawOnce = [&] {
        engine.withState([&](RenderEngineState &) {
            board->settlePassesRemaining = 0;
            board->renderPassInFlight = true;
        });
        const bool started = pass->run(board, boardPixels);
        engine.withState([&](RenderEngineState &) { board->renderPassInFlight = false; });
        return started && pass->waitForFrames(std::chrono::seconds(60));
    };
    // The first pass makes the context, the shaders and the framebuffers.
    if (!drawOnce()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        if (!drawOnce()) {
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

BENCHMARK(BM_RenderBoardOneDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenderBoardFourDevices)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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

} // namespace

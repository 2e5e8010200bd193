/*
 * Answers which devices lie under a point of a board's picture, and where one device lies in it.
 * Both queries take the registered board and its texture size under the state lock, ask the engine
 * how the picture is composed, and pass a projection with a matching crop to the geometry
 * functions. A hit test gathers one candidate for each board that may show at the point, while a
 * geometry query stays with the device's own board. A device whose recorded asset no longer
 * matches its model is left out, because its entity is not what the model describes. One mesh
 * picker serves both queries.
 */
#include "render/core/BoardHitTester.h"

#include "model/devices/VXModelInstance.h"
#include "platform/MainThread.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/DeviceHitTesting.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/board/InboundSpanSource.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/SpanCompositeLayout.h"
#include "render/devices/CanvasDeviceMeshPicker.h"

#include <algorithm>
#include <limits>

namespace {

// A board to test and the projection that fits its scene to the whole target picture, so that the
// same x and y serve for each candidate. The shared pointer keeps the board alive through the
// test.
struct PickCandidate {
    std::shared_ptr<RegisteredBoard> board;
    CanvasDeviceProjection projection;
};

// The board's devices whose scene is up to date; the others are not pickable.
std::vector<PickableDevice> pickableDevices(const RegisteredBoard &board)
{
    std::vector<PickableDevice> devices;
    for (const auto &model : board.modelInstances) {
        const QUuid id = model->id();
        const auto entity = board.entityForModel.value(id);
        // An entity can already hang in the board before its asset and style are recorded, since
        // the populate pass records a device last.
        if (!entity || !board.lastAssetNameForModel.contains(id) || !board.lastStyleForModel.contains(id))
            continue;
        if (board.lastAssetNameForModel.value(id) != model->assetName()
            || board.lastStyleForModel.value(id) != model->deviceStyle())
            continue;
        // The pose comes from the model's target, not from the entity's current transform. The
        // entity pointer is borrowed from the board's map, so the result must not outlive the
        // entity there.
        devices.push_back({ id, entity.get(), DeviceSceneGeometry::targetTransform(*model).matrix() });
    }
    return devices;
}

// The projection reads the board's textureSize, which the render loop writes: under
// the state lock.
CanvasDeviceProjection lockedProjection(
    RenderEngineCore &core, const RegisteredBoard &board, double cropX, double cropWidth)
{
    return core.withState([&](RenderEngineState &) { return ::projection(board, cropX, cropWidth); });
}

} // namespace

BoardHitTester::BoardHitTester(RenderEngineCore &core)
    : m_core(core)
{
}

std::vector<CanvasDeviceHit> BoardHitTester::hitTestDevices(QPointF point, const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    const double x = point.x();
    const double y = point.y();
    // Written as a negated range test so that NaN is turned away too; 0 and 1 themselves are
    // inside.
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
        return {};
    QSize textureSize;
    // Board and size are read under one lock so that they belong together. A board without a
    // readback texture is treated like one that is not registered.
    const auto board = m_core.withState([&](RenderEngineState &state) {
        auto found = state.registered.value(artboardID);
        if (found && !found->readbackTexture)
            found.reset();
        if (found)
            textureSize = found->textureSize;
        return found;
    });
    if (!board)
        return {};

    const int width = textureSize.width();
    const int height = textureSize.height();
    const SpanCompositeLayout layout = m_core.spanCompositeLayout(*board, width, height);
    const double content = layout.contentWidth;
    const double px = content * x;

    std::vector<PickCandidate> candidates;
    // Right neighbour, then left, then the board itself: this order decides ties after the sort.
    for (const bool fromRight : { true, false }) {
        const auto source = m_core.inboundStripPlacement(
            fromRight ? board->spanRightSourceID : board->spanLeftSourceID, fromRight, layout.contentWidth, height);
        if (!source)
            continue;
        const InboundStripPlacement &p = source->placement;
        const double offset = fromRight ? content : 0;
        // The seam of the source falls on the edge of this picture. With content 1000, scaleX 0.5,
        // seamSourceX 300, cropX 100 and cropWidth 200, a strip from the right covers 900 to 1000,
        // and a point outside it cannot hit that neighbour.
        const double start = offset + (p.cropX - p.seamSourceX) * p.scaleX;
        const double end = offset + (p.cropX + p.cropWidth - p.seamSourceX) * p.scaleX;
        if (px < start || px > end)
            continue;
        const double scale = std::max(p.scaleX, std::numeric_limits<double>::min());
        // Widens the strip's crop to the width of the whole picture. With the same numbers the
        // crop is 2000 wide and starts at -1700, so px 950 meets source x 200, the same place the
        // strip shows there.
        const double cropWidth = content / scale;
        const double cropX = fromRight ? p.seamSourceX - cropWidth : p.seamSourceX;
        candidates.push_back({ source->source, lockedProjection(m_core, *source->source, cropX, cropWidth) });
    }
    candidates.push_back({ board,
        layout.centerCrop ? lockedProjection(m_core, *board, layout.centerCrop->x, layout.centerCrop->width)
                          : lockedProjection(m_core, *board, 0, width) });

    std::vector<CanvasDeviceHit> hits;
    for (const PickCandidate &candidate : candidates) {
        // pickableDevices works with target poses, and during a preset animation the devices are
        // still gliding towards them.
        if (m_core.withState([&](RenderEngineState &) { return candidate.board->isPresetAnimating; }))
            continue;
        auto found = hitTestCandidate(deviceMeshPicker(), candidate.board->artboardID, candidate.projection, x, y,
            pickableDevices(*candidate.board));
        hits.insert(hits.end(), found.begin(), found.end());
    }
    // The boards lending devices come first, so ties keep the order in which they were found.
    sortDeviceHits(hits);
    return hits;
}

std::optional<CanvasDeviceGeometry> BoardHitTester::deviceGeometry(const QUuid &modelID, const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    QSize textureSize;
    const auto board = m_core.withState([&](RenderEngineState &state) {
        auto found = state.registered.value(artboardID);
        if (found)
            textureSize = found->textureSize;
        return found;
    });
    if (!board)
        return std::nullopt;
    const auto it = std::find_if(board->modelInstances.begin(), board->modelInstances.end(),
        [&](const auto &model) { return model->id() == modelID; });
    if (it == board->modelInstances.end())
        return std::nullopt;
    const VXModelInstance &model = **it;
    const auto entity = board->entityForModel.value(modelID);
    // Only the asset has to match here; unlike in hit testing, a style not yet applied does not
    // stop the measurement.
    if (!entity || !board->lastAssetNameForModel.contains(modelID)
        || board->lastAssetNameForModel.value(modelID) != model.assetName())
        return std::nullopt;
    if (textureSize.width() <= 0 || textureSize.height() <= 0)
        return std::nullopt;

    const SpanCompositeLayout layout = m_core.spanCompositeLayout(*board, textureSize.width(), textureSize.height());
    const CanvasDeviceProjection projection = layout.centerCrop
        ? lockedProjection(m_core, *board, layout.centerCrop->x, layout.centerCrop->width)
        : lockedProjection(m_core, *board, 0, textureSize.width());

    // Callouts and their borders are excluded by entity ID, so they do not count towards the
    // device's own extent.
    QSet<std::uint64_t> excluded;
    if (const auto state = board->calloutStateForModel.constFind(modelID);
        state != board->calloutStateForModel.constEnd()) {
        for (const auto &callout : state->entities)
            excluded.insert(callout->id());
        for (const auto &border : state->borderEntities)
            excluded.insert(border->id());
    }

    const auto overlay = board->overlayForModel.value(modelID);
    // A UI-only device is measured by its overlay plane, or by the whole entity while it has no
    // plane.
    const Scene3DEntity &measured = model.deviceStyle() == VXDeviceStyle::uiOnly && overlay ? *overlay : *entity;
    return ::deviceGeometry(deviceMeshPicker(), measured, *entity, excluded, projection,
        DeviceSceneGeometry::targetTransform(model).matrix(), model.positionOffset());
}

CanvasDeviceMeshPicker &BoardHitTester::deviceMeshPicker()
{
    GM_ASSERT_MAIN_THREAD();
    if (!m_deviceMeshPicker)
        m_deviceMeshPicker = std::make_shared<CanvasDeviceMeshPicker>();
    return *m_deviceMeshPicker;
}

void BoardHitTester::pruneMeshes(const QSet<std::uint64_t> &leaving)
{
    if (m_deviceMeshPicker)
        m_deviceMeshPicker->pruneMeshes(leaving);
}

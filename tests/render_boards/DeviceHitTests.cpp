/*
 * Tests which devices lie under a point on a board, and how large a device appears there. The
 * fixture builds boards with a readback and box-shaped devices whose recorded asset and style
 * match their models, because hit testing passes over devices whose scene is out of date. Points
 * are fractions of the board's width and height, and hits come back with a selection, a depth and
 * the crop they were seen through. The last tests follow the mesh cache that hit testing fills and
 * unregistering trims.
 */
#include "BoardsTestSupport.h"
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/core/BoardSpans.h"
#include "render/devices/CanvasDeviceGeometry.h"
#include "render/devices/CanvasDeviceHit.h"
#include "render/devices/CanvasDeviceMeshPicker.h"

#include <cmath>

namespace {

// Boards drawn through the default camera (0.3 units in front, 35°), each device a box
// whose scene is up to date.
class DeviceHitTest : public BoardsTest
{
protected:
    QUuid renderedBoard(int widthPx, int heightPx, const QString &name = QStringLiteral("Board"))
    {
        // Registering leaves the board without a readback, and hit testing gives nothing for such
        // a board, so one is attached here.
        const QUuid id = registerArtboard(widthPx, heightPx, name)->id();
        board(id)->readbackTexture = readback(widthPx, heightPx);
        return id;
    }

    // The offset is set on the model alone, and the entity stays where it was made. The recorded
    // asset name and style are copied from the model, so changing either on the model later makes
    // this device stale.
    std::shared_ptr<VXModelInstance> addDevice(const QUuid &boardID, Float3 positionOffset, float edge = 0.05f)
    {
        auto model = std::make_shared<VXModelInstance>(QStringLiteral("iPhone15ProMax"));
        model->setPositionOffset(positionOffset);
        auto entity = Scene3DEntity::make(QStringLiteral("Device"));
        entity->model = ModelComponent { Mesh3D::makeBox({ edge, edge, edge }), {}, {} };
        const auto b = board(boardID);
        b->modelInstances.push_back(model);
        b->entityForModel.insert(model->id(), entity);
        b->lastAssetNameForModel.insert(model->id(), model->assetName());
        b->lastStyleForModel.insert(model->id(), model->deviceStyle());
        return model;
    }

    std::vector<QUuid> hitDevices(QPointF point, const QUuid &boardID)
    {
        // Keeps the order of the hits, so callers can compare front to back.
        std::vector<QUuid> ids;
        for (const CanvasDeviceHit &hit : engine->hitTestDevices(point, boardID))
            ids.push_back(hit.selection.modelID);
        return ids;
    }
};

TEST_F(DeviceHitTest, HitsComeNearestFirstFromDevicesWhoseSceneIsCurrent)
{
    const QUuid id = renderedBoard(400, 800);
    // Added before the nearer one, so the expected order cannot come from the order of insertion.
    const auto far = addDevice(id, { 0, 0, 0 });
    const auto near = addDevice(id, { 0, 0, 0.1f });

    const auto hits = engine->hitTestDevices({ 0.5, 0.5 }, id);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].selection, (DeviceSelection { id, near->id() }));
    EXPECT_EQ(hits[1].selection, (DeviceSelection { id, far->id() }));
    // The near box's front face is 0.3 − 0.125 in front of the camera.
    EXPECT_NEAR(hits[0].depth, 0.175f, 1e-4);
    // The far box is centred on the origin with an edge of 0.05, so its front face is at 0.3 −
    // 0.025.
    EXPECT_NEAR(hits[1].depth, 0.275f, 1e-4);
    // Without span columns the crop is the full board width.
    EXPECT_EQ(hits[0].projection.cropWidth, 400);

    // A device whose asset changed since its scene was built is not pickable.
    near->setAssetName(QStringLiteral("iPhone17ProMax"));
    EXPECT_EQ(hitDevices({ 0.5, 0.5 }, id), std::vector<QUuid> { far->id() });
    // A changed style makes a device stale just as a changed asset does, and now neither device is
    // left.
    far->setDeviceStyle(VXDeviceStyle::clay);
    EXPECT_TRUE(hitDevices({ 0.5, 0.5 }, id).empty());
}

TEST_F(DeviceHitTest, PointsOutsideTheBoardUnrenderedAndAnimatingBoardsGiveNoHits)
{
    const QUuid id = renderedBoard(400, 800);
    // Large enough to fill the whole view, so an empty result below comes from the point or the
    // board and not from a miss.
    addDevice(id, { 0, 0, 0 }, 0.5f);
    // The edges belong to the board: exactly 1.0 and 0.0 still hit, while 1.0001 and −0.0001 do
    // not.
    EXPECT_EQ(hitDevices({ 1.0, 0.0 }, id).size(), 1u);
    EXPECT_TRUE(hitDevices({ 1.0001, 0.5 }, id).empty());
    EXPECT_TRUE(hitDevices({ 0.5, -0.0001 }, id).empty());
    EXPECT_TRUE(hitDevices({ 0.5, 0.5 }, QUuid::createUuid()).empty());

    board(id)->isPresetAnimating = true;
    EXPECT_TRUE(hitDevices({ 0.5, 0.5 }, id).empty());
    // Each condition is undone before the next is set, so every empty result has one cause.
    board(id)->isPresetAnimating = false;
    board(id)->perspectiveFOVDeg = 0;
    EXPECT_TRUE(hitDevices({ 0.5, 0.5 }, id).empty());
    board(id)->perspectiveFOVDeg = 35;
    board(id)->readbackTexture.reset();
    EXPECT_TRUE(hitDevices({ 0.5, 0.5 }, id).empty());
}

TEST_F(DeviceHitTest, APointOnANeighboursStripHitsTheNeighboursDevice)
{
    // Two boards of 1000 × 1000 px with 220 extra columns on each side.
    const QUuid left = renderedBoard(1000, 1000, QStringLiteral("Left"));
    const QUuid right = renderedBoard(1000, 1000, QStringLiteral("Right"));
    for (const QUuid &id : { left, right }) {
        engine->setSpanNeighborAspects(id, 0.2f, 0.2f);
        // 1000 own columns and 220 on either side make 1440. The readback has to match this width.
        board(id)->textureSize = QSize(1440, 1000);
        board(id)->readbackTexture = readback(1440, 1000);
    }
    engine->withState([&](RenderEngineState &state) {
        // The arguments are the board, its left source and its right source, so the two boards are
        // linked in both directions.
        BoardSpans::applySpanSources(state, right, left, std::nullopt);
        BoardSpans::applySpanSources(state, left, std::nullopt, right);
    });

    // Where the left board's right extent shows at x = 0.1 of the right board: the strip
    // starts at the seam column 1228 and shows 966 source columns across 1000.
    const auto stripView = DeviceSceneGeometry::deviceProjection(*board(left), 1228, 966);
    // At x = 0.1 the strip shows source column 1228 + 96.6, about 1325, which is still inside the
    // 1440 columns of the left board.
    const auto ray = stripView.ray(0.1, 0.5);
    ASSERT_TRUE(ray);
    // Solves origin.z + t · direction.z = 0, the point where the ray meets the plane z = 0 in
    // which the device is placed.
    const float t = -ray->origin.z / ray->direction.z;
    const float sceneX = ray->origin.x + t * ray->direction.x;
    // Positions are mirrored in x.
    const auto overhanging = addDevice(left, { -sceneX, 0, 0 }, 0.02f);
    // Small and centred, so it does not reach x = 0.1 and the first query can only find the
    // neighbour's device.
    const auto own = addDevice(right, { 0, 0, 0 }, 0.02f);

    const auto hits = engine->hitTestDevices({ 0.1, 0.5 }, right);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].selection, (DeviceSelection { left, overhanging->id() }));
    EXPECT_DOUBLE_EQ(hits[0].projection.cropX, 1228);
    // 1000 columns divided by the scale 1000 / 966, which is 966 again up to floating point
    // rounding.
    EXPECT_DOUBLE_EQ(hits[0].projection.cropWidth, 1000 / (1000.0 / 966));

    // The board's own device through its centre crop.
    const auto centre = engine->hitTestDevices({ 0.5, 0.5 }, right);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_EQ(centre[0].selection, (DeviceSelection { right, own->id() }));
    // The crop is centred in the board's own part: 220 extra columns plus (1000 − 966) / 2 = 17.
    EXPECT_EQ(centre[0].projection.cropX, 237);
    EXPECT_EQ(centre[0].projection.cropWidth, 966);

    // A neighbour in a preset animation is skipped, the board itself is still tested.
    board(left)->isPresetAnimating = true;
    // The board's own device is not under this point, so nothing is left once the neighbour is
    // skipped.
    EXPECT_TRUE(engine->hitTestDevices({ 0.1, 0.5 }, right).empty());
}

TEST_F(DeviceHitTest, GeometryMeasuresTheDeviceWithoutItsCalloutsAndUIOnlyByItsPlane)
{
    const QUuid id = renderedBoard(400, 800);
    const auto model = addDevice(id, { 0, 0, 0 }, 0.05f);
    const auto b = board(id);

    const auto plain = engine->deviceGeometry(model->id(), id);
    ASSERT_TRUE(plain);
    EXPECT_NEAR(plain->bounds.center().x(), 0.5, 1e-6);
    ASSERT_TRUE(plain->pivot);
    // The box sits on the camera's axis, so its pivot falls on the middle of the board.
    EXPECT_NEAR(plain->pivot->x(), 0.5, 1e-6);
    EXPECT_NEAR(plain->pivot->y(), 0.5, 1e-6);

    // A callout far to the side does not widen the box.
    auto callout = Scene3DEntity::make(QStringLiteral("Callout"));
    callout->model = ModelComponent { Mesh3D::makeBox({ 0.02f, 0.02f, 0.02f }), {}, {} };
    callout->setPosition({ 0.08f, 0, 0 });
    b->entityForModel.value(model->id())->addChild(callout);
    // The callout is a child of the device and is also listed in the callout state, as the
    // measured tree would otherwise give no sign of what it is.
    b->calloutStateForModel[model->id()].entities.insert(QUuid::createUuid(), callout);
    EXPECT_EQ(engine->deviceGeometry(model->id(), id)->bounds, plain->bounds);

    // A UI-only device is the size of its screen plane.
    auto plane = Scene3DEntity::make(QStringLiteral("Overlay"));
    plane->model = ModelComponent { Mesh3D::makePlane(0.02f, 0.04f), {}, {} };
    b->entityForModel.value(model->id())->addChild(plane);
    b->overlayForModel.insert(model->id(), plane);
    // The recorded style is not updated here, yet the geometry is still returned. A changed asset
    // name, tested at the end, does make it unavailable.
    model->setDeviceStyle(VXDeviceStyle::uiOnly);
    const auto uiOnly = engine->deviceGeometry(model->id(), id);
    ASSERT_TRUE(uiOnly);
    EXPECT_LT(uiOnly->bounds.width(), plain->bounds.width());
    // The plane is twice as high as wide, but bounds are fractions of a board that is 400 by 800,
    // so the ratio comes to 2 · 400 / 800 = 1.
    EXPECT_NEAR(uiOnly->bounds.height() / uiOnly->bounds.width(), 2.0 * 400 / 800, 1e-3);

    EXPECT_FALSE(engine->deviceGeometry(QUuid::createUuid(), id));
    EXPECT_FALSE(engine->deviceGeometry(model->id(), QUuid::createUuid()));
    model->setAssetName(QStringLiteral("iPhone17ProMax"));
    EXPECT_FALSE(engine->deviceGeometry(model->id(), id));
}

TEST_F(DeviceHitTest, UnregisteringForgetsMeshesNoLongerInUse)
{
    const QUuid kept = renderedBoard(400, 800, QStringLiteral("Kept"));
    const QUuid dropped = renderedBoard(400, 800, QStringLiteral("Dropped"));
    addDevice(kept, { 0, 0, 0 });
    addDevice(dropped, { 0, 0, 0 });
    // Meshes enter the picker through hit tests, so both boards are queried before counting. Each
    // device has its own box and therefore its own entry.
    ASSERT_EQ(hitDevices({ 0.5, 0.5 }, kept).size(), 1u);
    ASSERT_EQ(hitDevices({ 0.5, 0.5 }, dropped).size(), 1u);
    EXPECT_EQ(engine->deviceMeshPicker().meshes().size(), 2);

    engine->unregisterBoard(dropped);
    EXPECT_EQ(engine->deviceMeshPicker().meshes().size(), 1);
    // Repeated calls must return the same picker, or the cached meshes would be lost between
    // queries.
    EXPECT_EQ(&engine->deviceMeshPicker(), &engine->deviceMeshPicker());
}

TEST_F(DeviceHitTest, UnregisteringKeepsAMeshAnotherBoardShows)
{
    const QUuid kept = renderedBoard(400, 800, QStringLiteral("Kept"));
    const QUuid dropped = renderedBoard(400, 800, QStringLiteral("Dropped"));
    const auto keptEntity = board(kept)->entityForModel.value(addDevice(kept, { 0, 0, 0 })->id());
    const auto droppedEntity = board(dropped)->entityForModel.value(addDevice(dropped, { 0, 0, 0 })->id());
    // Both entities now share one mesh, so the picker holds a single entry for it with a pose for
    // each entity.
    droppedEntity->model->mesh = keptEntity->model->mesh;
    ASSERT_EQ(hitDevices({ 0.5, 0.5 }, kept).size(), 1u);
    ASSERT_EQ(hitDevices({ 0.5, 0.5 }, dropped).size(), 1u);
    ASSERT_EQ(engine->deviceMeshPicker().meshes().size(), 1);

    // The dropped board's entity lives on here, so only the board's leaving lets it go.
    engine->unregisterBoard(dropped);
    // Must hold before the next line, which reads the first entry and would be invalid on an empty
    // map.
    ASSERT_EQ(engine->deviceMeshPicker().meshes().size(), 1);
    const auto &poses = engine->deviceMeshPicker().meshes().begin().value()->poses();
    // The shared mesh stays for the kept board, but the pose of the dropped board's entity has to
    // go.
    EXPECT_EQ(poses.size(), 1u);
    EXPECT_TRUE(poses.contains(keptEntity->id()));
}

} // namespace

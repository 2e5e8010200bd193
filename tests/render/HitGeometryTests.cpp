/*
 * Checks the maths between board points and scene space, and the hit tests and rectangles built on
 * it. makeProjection() gives a camera at z = 1 over a 400 by 800 texture. In one direction a
 * projection turns a board point into a ray, which hitTestCandidate() follows into the devices; in
 * the other it turns scene points into board points, from which accumulateScreenBounds() and
 * deviceGeometry() make rectangles. Both take the mesh picker from the caller, so one picker can
 * serve many calls without reading a mesh again.
 */
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/DeviceHitTesting.h"
#include "render/board/RegisteredBoard.h"
#include "render/devices/CanvasDeviceMeshPicker.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

CanvasDeviceProjection makeProjection(bool perspective, double cropX = 0, double cropWidth = 400)
{
    RegisteredBoard board;
    board.cameraProjection = perspective ? CameraProjectionMode::perspective : CameraProjectionMode::orthographic;
    board.perspectiveFOVDeg = 30;
    // With half as much width as height in the texture, the orthographic view is 0.2 wide. A shift
    // of 0.1 in x is therefore half the picture, which the expected values below rely on.
    board.orthoHeight = 0.4f;
    board.cameraDesc.distance = 1;
    board.textureSize = QSize(400, 800);
    return projection(board, cropX, cropWidth);
}

Scene3DEntity::Pointer box(Float3 at, float edge = 0.1f)
{
    auto entity = Scene3DEntity::make();
    entity->model = ModelComponent { Mesh3D::makeBox({ edge, edge, edge }), {}, {} };
    // `at` is the centre of the box, so its faces lie half an edge away on each side.
    entity->setPosition(at);
    return entity;
}

} // namespace

TEST(HitGeometry, ProjectionCopiesTheBoardCamera)
{
    const auto p = makeProjection(true, 10, 380);
    EXPECT_EQ(p.cameraPosition, (Float3 { 0, 0, 1 }));
    EXPECT_TRUE(p.isPerspective);
    EXPECT_FLOAT_EQ(p.fieldOfViewDegrees, 30);
    EXPECT_FLOAT_EQ(p.verticalExtent, 0.4f);
    EXPECT_EQ(p.textureSize, QSizeF(400, 800));
    EXPECT_EQ(p.cropX, 10);
    EXPECT_EQ(p.cropWidth, 380);
}

// A ray through a board point meets the plane z = 0 at a point that projects back to it.
TEST(HitGeometry, RayAndProjectionAgree)
{
    struct Case {
        bool perspective;
        double cropX, cropWidth, x, y;
    };
    // x counts within the crop and y over the full height. For a crop that starts at 40 and is 320
    // wide, x = 0.9 is texture pixel 40 + 0.9 * 320 = 328.
    const Case cases[] = {
        { true, 0, 400, 0.5, 0.5 },
        { true, 0, 400, 0.0, 1.0 },
        { true, 40, 320, 1.0, 0.0 },
        { false, 0, 400, 0.25, 0.75 },
        { false, 40, 320, 0.9, 0.1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.perspective << " " << c.cropX << " " << c.x << "," << c.y);
        const auto p = makeProjection(c.perspective, c.cropX, c.cropWidth);
        const auto ray = p.ray(c.x, c.y);
        ASSERT_TRUE(ray);
        EXPECT_FLOAT_EQ(ray->direction.z, -1);
        // The number of direction steps from the origin down to z = 0.
        const float t = ray->origin.z / -ray->direction.z;
        const auto back = p.normalizedPoint(ray->origin + ray->direction * t);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x(), c.x, 1e-5);
        EXPECT_NEAR(back->y(), c.y, 1e-5);
    }
}

TEST(HitGeometry, DegenerateCameraOrTextureGivesNoRayAndNoPoint)
{
    auto fovZero = makeProjection(true);
    fovZero.fieldOfViewDegrees = 0;
    auto orthoZero = makeProjection(false);
    orthoZero.verticalExtent = 0;
    auto noWidth = makeProjection(true);
    noWidth.textureSize = QSizeF(0, 800);
    auto noCrop = makeProjection(true, 0, 0);
    auto farAway = makeProjection(true);
    farAway.cameraPosition.z = std::numeric_limits<float>::infinity();
    // Each copy spoils one value. A zero view height, texture width or crop width would end up as
    // a divisor, and an infinite camera height gives no finite point, so both directions must
    // answer with nothing.
    for (const auto &p : { fovZero, orthoZero, noWidth, noCrop, farAway }) {
        EXPECT_FALSE(p.ray(0.5, 0.5));
        EXPECT_FALSE(p.normalizedPoint({ 0, 0, 0 }));
    }
    const auto p = makeProjection(true);
    // The camera is at z = 1: 1.5 lies behind it, and 0.995 leaves a depth of only 0.005.
    EXPECT_FALSE(p.normalizedPoint({ 0, 0, 1.5f })) << "behind the camera";
    EXPECT_FALSE(p.normalizedPoint({ 0, 0, 0.995f })) << "closer than 0.01";
}

TEST(HitGeometry, OverlappingDevicesAreReturnedNearestFirst)
{
    const QUuid board = QUuid::createUuid();
    const QUuid far = QUuid::createUuid(), near = QUuid::createUuid(), aside = QUuid::createUuid();
    auto farBox = box({});
    auto nearBox = box({});
    auto asideBox = box({});
    // The far box is listed first, so the order of the hits has to come from sorting. The matrices
    // do the placing, and each front face is 0.05 nearer than its centre: 0.25 for the near box
    // and -0.15 for the far one.
    const std::vector<PickableDevice> devices {
        { far, farBox.get(), Float4x4::fromTranslationRotationScale({ 0, 0, -0.2f }, {}, { 1, 1, 1 }) },
        { near, nearBox.get(), Float4x4::fromTranslationRotationScale({ 0, 0, 0.2f }, {}, { 1, 1, 1 }) },
        { aside, asideBox.get(), Float4x4::fromTranslationRotationScale({ 0.3f, 0, 0 }, {}, { 1, 1, 1 }) },
    };
    CanvasDeviceMeshPicker picker;
    for (bool perspective : { true, false }) {
        // The ray through the middle goes straight down in both modes, so the depths are the same
        // for perspective and orthographic.
        const auto hits = hitTestCandidate(picker, board, makeProjection(perspective), 0.5, 0.5, devices);
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0].selection, (DeviceSelection { board, near }));
        EXPECT_EQ(hits[1].selection.modelID, far);
        EXPECT_NEAR(hits[0].depth, 1 - 0.25, 1e-5);
        EXPECT_NEAR(hits[1].depth, 1 + 0.15, 1e-5);
        EXPECT_EQ(hits[0].projection, makeProjection(perspective));
    }
    EXPECT_EQ(picker.meshReadCount(), 3) << "the shared picker reads each mesh once";
    EXPECT_TRUE(hitTestCandidate(picker, board, makeProjection(true), 0.05, 0.05, devices).empty());

    // A disabled device no longer hides the one behind it.
    nearBox->setEnabled(false);
    const auto hits = hitTestCandidate(picker, board, makeProjection(true), 0.5, 0.5, devices);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].selection.modelID, far);
}

// Equal depths keep their collection order; non-finite depths, which no comparator can
// order, are dropped before sorting.
TEST(HitGeometry, HitOrderingIsStableAndDropsNonFiniteDepths)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float depths[] = { 0.5f, nan, 0.2f, 0.5f, inf, 0.2f, nan, -inf, 0.5f };
    std::vector<CanvasDeviceHit> hits;
    // The index goes into the first field of the ID, so the order can be read back after sorting.
    for (int i = 0; i < int(std::size(depths)); ++i)
        hits.push_back({ { QUuid(), QUuid(uint(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) }, {}, depths[i] });
    sortDeviceHits(hits);
    std::vector<uint> order;
    for (const auto &hit : hits)
        order.push_back(hit.selection.modelID.data1);
    // The 0.2 hits come first as 2 and 5, then the 0.5 hits as 0, 3 and 8. Entries 1, 4, 6 and 7
    // are NaN or infinite, and negative infinity is dropped as well instead of sorting to the
    // front.
    EXPECT_EQ(order, (std::vector<uint> { 2, 5, 0, 3, 8 }));
}

TEST(HitGeometry, ScreenBoundsSkipDisabledAndExcludedEntities)
{
    const auto p = makeProjection(false);
    CanvasDeviceMeshPicker picker;
    auto device = box({}, 0.2f);
    auto callout = box({ 0.15f, 0, 0 });
    callout->addChild(box({ 0.1f, 0, 0 }));
    device->addChild(callout);

    ScreenBoundsAccumulator all;
    accumulateScreenBounds(picker, *device, {}, *device, p, Float4x4::identity(), all);
    ScreenBoundsAccumulator body;
    // Excluding the callout drops its child too, although the child's ID is not in the set.
    accumulateScreenBounds(picker, *device, { callout->id() }, *device, p, Float4x4::identity(), body);
    // Orthographic 0.4 high over a 1:2 texture: 0.2 wide, so the body's 0.2 spans the picture.
    ASSERT_TRUE(body.rect());
    EXPECT_NEAR(body.rect()->left(), 0, 1e-5);
    EXPECT_NEAR(body.rect()->right(), 1, 1e-5);
    // The body is 0.2 high in a view of 0.4, so it fills the middle half.
    EXPECT_NEAR(body.rect()->top(), 0.25, 1e-5);
    EXPECT_NEAR(body.rect()->bottom(), 0.75, 1e-5);
    ASSERT_TRUE(all.rect());
    // The innermost box ends at x = 0.15 + 0.1 + 0.05 = 0.3, which is 2.0 on the board: bounds are
    // not clipped to the picture.
    EXPECT_NEAR(all.rect()->right(), 0.5 + 0.3 / 0.2, 1e-5) << "children move with their parent";

    ScreenBoundsAccumulator moved;
    accumulateScreenBounds(picker, *device, { callout->id() }, *device, p,
        Float4x4::fromTranslationRotationScale({ 0.1f, 0, 0 }, {}, { 1, 1, 1 }), moved);
    ASSERT_TRUE(moved.rect());
    // The placement shifts the left face from x = -0.1 to 0, the middle of the picture.
    EXPECT_NEAR(moved.rect()->left(), 0.5, 1e-5);

    device->setEnabled(false);
    ScreenBoundsAccumulator none;
    accumulateScreenBounds(picker, *device, {}, *device, p, Float4x4::identity(), none);
    // With no point added, the minimum keeps its infinite start value, and rect() must turn that
    // into no rectangle.
    EXPECT_TRUE(std::isinf(none.minX));
    EXPECT_FALSE(none.rect());
}

// A skinned mesh is picked and measured in its current joint pose, not its bind pose.
TEST(HitGeometry, SkinnedMeshFollowsItsJointPose)
{
    auto mesh = std::make_shared<Mesh3D>(*Mesh3D::makeBox({ 0.1f, 0.1f, 0.1f }));
    // The skin needs one row of joints and one of weights per vertex; the picker refuses a mesh
    // whose rows don't match its positions.
    mesh->skin = Mesh3DSkin { { "Root" }, { Float4x4::identity() },
        std::vector<std::array<std::uint8_t, 4>>(mesh->positions.size(), { 0, 0, 0, 0 }),
        std::vector<Float4>(mesh->positions.size(), Float4 { 1, 0, 0, 0 }) };
    auto device = Scene3DEntity::make();
    device->model = ModelComponent { mesh, {}, { Scene3DTransform { { 0.05f, 0, 0 }, {}, { 1, 1, 1 } } } };

    const auto p = makeProjection(false);
    CanvasDeviceMeshPicker picker;
    const std::vector<PickableDevice> devices { { QUuid::createUuid(), device.get(), Float4x4::identity() } };
    // The joint moves the box from x = -0.05..0.05 to 0..0.1. Board x = 0.3 is scene x = -0.04,
    // inside the bind pose alone; 0.9 is 0.08, inside the joint pose alone.
    EXPECT_TRUE(hitTestCandidate(picker, {}, p, 0.3, 0.5, devices).empty()) << "the bind pose is not hit";
    EXPECT_EQ(hitTestCandidate(picker, {}, p, 0.9, 0.5, devices).size(), 1u);

    ScreenBoundsAccumulator bounds;
    accumulateScreenBounds(picker, *device, {}, *device, p, Float4x4::identity(), bounds);
    ASSERT_TRUE(bounds.rect());
    EXPECT_NEAR(bounds.rect()->left(), 0.5, 1e-5);
    EXPECT_NEAR(bounds.rect()->right(), 1.0, 1e-5);
}

TEST(HitGeometry, DeviceGeometryMeasuresTheChosenEntityAndProjectsTheMirroredPivot)
{
    const auto p = makeProjection(false);
    CanvasDeviceMeshPicker picker;
    auto device = box({}, 0.2f);
    auto overlay = box({ 0, 0, 0.01f }, 0.1f);
    device->addChild(overlay);
    const auto at = Float4x4::fromTranslationRotationScale({ -0.05f, 0, 0 }, {}, { 1, 1, 1 });

    // Once placed, the device spans x from -0.15 to 0.05, so its left edge is at 0.5 - 0.15 / 0.2
    // = -0.25.
    const auto whole = deviceGeometry(picker, *device, *device, {}, p, at, { 0.05f, 0, 0 });
    ASSERT_TRUE(whole);
    EXPECT_NEAR(whole->bounds.left(), -0.25, 1e-5);
    EXPECT_NEAR(whole->bounds.width(), 1, 1e-5);
    ASSERT_TRUE(whole->pivot);
    // The pivot's x of 0.05 is mirrored to -0.05, and 0.5 - 0.05 / 0.2 = 0.25.
    EXPECT_NEAR(whole->pivot->x(), 0.25, 1e-5);
    EXPECT_NEAR(whole->pivot->y(), 0.5, 1e-5);
    EXPECT_EQ(whole->projection, p);

    // Measures the overlay alone, but the device is still passed as the root, so the placement
    // reaches the overlay: it spans x from -0.1 to 0.
    const auto plane = deviceGeometry(picker, *overlay, *device, {}, p, at, { 0.05f, 0, 0 });
    ASSERT_TRUE(plane);
    EXPECT_NEAR(plane->bounds.left(), 0, 1e-5);
    EXPECT_NEAR(plane->bounds.width(), 0.5, 1e-5);

    EXPECT_FALSE(deviceGeometry(picker, *device, *device, {}, p, at, { 0.05f, 0, 2 })) << "pivot behind the camera";
    // Excluding the measured entity itself leaves no bounds, and then there is no geometry at all,
    // whatever the pivot.
    EXPECT_FALSE(deviceGeometry(picker, *device, *device, { device->id() }, p, at, {}));
}

// The canvas places device handles from these numbers: the visible height and the
// horizontal fraction are single precision, with π rounded toward zero, as the stored
// angles and the renderer's own rays take them.
TEST(HitGeometry, ProjectionWorksInSinglePrecision)
{
    for (const bool perspective : { true, false }) {
        const auto p = makeProjection(perspective, 40, 320);
        // One point lies above z = 0 and one below, giving depths of 0.79 and 1.4.
        for (const Float3 point : { Float3 { 0.137f, -0.0831f, 0.21f }, Float3 { -0.29f, 0.173f, -0.4f } }) {
            const float depth = p.cameraPosition.z - point.z;
            // Repeats the expected steps in the same types, since doing one of them in double
            // could change the last bits. Dividing by 360 halves the angle and turns it into
            // radians at once: 30 degrees at a depth of 0.79 gives 2 * 0.79 * tan(15°), about
            // 0.423.
            const float h
                = perspective ? 2.0f * depth * std::tan(p.fieldOfViewDegrees * 3.1415925f / 360.0f) : p.verticalExtent;
            const float w = float(p.textureSize.width() / p.textureSize.height()) * h;
            const float u = (point.x - p.cameraPosition.x) / w + 0.5f;
            // From here on in double: the fraction becomes a texture pixel, then a position within
            // the crop.
            const double x = (double(u) * p.textureSize.width() - p.cropX) / p.cropWidth;
            const double y = 0.5 - double(point.y - p.cameraPosition.y) / double(h);
            const auto shown = p.normalizedPoint(point);
            ASSERT_TRUE(shown);
            // x must match to the last bit, while the check on y allows a difference of a few
            // units in the last place.
            EXPECT_EQ(shown->x(), x) << perspective;
            EXPECT_DOUBLE_EQ(shown->y(), y) << perspective;
        }
    }
}

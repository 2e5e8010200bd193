/*
 * Shoots rays at small hand-made meshes and checks the depth CanvasDeviceMeshPicker reports and
 * what it keeps between queries. The basic scene is one flat triangle in the plane z = 0 under a
 * ray going straight down, so the depth equals the height of the origin. The picker reads a mesh
 * into an entry on first use, groups its triangles into batches with boxes, and keeps a pose per
 * entity in that entry. Tests look at meshes(), poses() and meshReadCount() to see when these are
 * reused, rebuilt or dropped. pick() runs over the same entries to visit bounds points.
 */
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/DeviceHitTesting.h"
#include "render/devices/CanvasDeviceMeshPicker.h"

#include <gtest/gtest.h>

namespace {

using Picker = CanvasDeviceMeshPicker;
// Unit length, so a ray parameter is also a distance along z.
constexpr Float3 down { 0, 0, -1 };

// Counter-clockwise seen from +z, so its front faces the camera side.
const std::vector<Float3> frontTriangle { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 } };

std::shared_ptr<Mesh3D> meshOf(std::vector<Float3> positions, std::vector<std::uint32_t> indices)
{
    auto mesh = std::make_shared<Mesh3D>();
    mesh->positions = std::move(positions);
    mesh->indices = std::move(indices);
    // A single submesh spans all the indices, so it has to be built after they are moved in.
    mesh->submeshes = { { 0, std::uint32_t(mesh->indices.size()), 0 } };
    return mesh;
}

// Every vertex follows joint `joint` alone.
std::shared_ptr<Mesh3D> skinnedTriangle(std::uint8_t joint = 0, float weight = 1)
{
    // The skin has one joint, so any `joint` above 0 points past it. Each vertex puts its weight
    // in the first of four slots; a `weight` of 0 leaves the vertex with no influence at all.
    auto mesh = meshOf(frontTriangle, { 0, 1, 2 });
    mesh->skin = Mesh3DSkin { { "Root" }, { Float4x4::identity() },
        std::vector<std::array<std::uint8_t, 4>>(3, { joint, 0, 0, 0 }), std::vector<Float4>(3, { weight, 0, 0, 0 }) };
    return mesh;
}

Scene3DEntity::Pointer entityWith(
    std::shared_ptr<const Mesh3D> mesh, std::vector<Scene3DMaterial> materials = {}, Float3 at = {})
{
    auto entity = Scene3DEntity::make();
    // The joint transforms start empty, which leaves a skinned mesh at rest until a test sets
    // them.
    entity->model = ModelComponent { std::move(mesh), std::move(materials), {} };
    entity->setPosition(at);
    return entity;
}

Scene3DTransform moved(Float3 by)
{
    return Scene3DTransform { by, {}, { 1, 1, 1 } };
}

// `transform` places the root entity. The default acts as identity, so the depths below can be
// read straight from the z values.
std::optional<float> depthFrom(
    Picker &picker, const Scene3DEntity &entity, Float3 origin, Float3 direction = down, const Float4x4 &transform = {})
{
    return picker.hitDepth(entity, origin, direction, transform);
}

} // namespace

// Only parameters in [0.01, 100] count; flat triangles give boxes of zero depth, whose
// slab interval shrinks to one point and must still pass.
TEST(CanvasDeviceMeshPicker, DepthWindowIncludesBothEnds)
{
    const struct {
        float originZ;
        std::optional<float> depth;
    } cases[] = { { 0.005f, std::nullopt }, { 0.01f, 0.01f }, { 100, 100 }, { 100.5f, std::nullopt } };
    Picker picker;
    const auto entity = entityWith(meshOf(frontTriangle, { 0, 1, 2 }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.originZ);
        EXPECT_EQ(depthFrom(picker, *entity, { 0.5f, 0, c.originZ }), c.depth);
    }
}

// The nearest triangle wins wherever it is: a later batch, a child entity, a placed root.
TEST(CanvasDeviceMeshPicker, RayGivesTheNearestTriangle)
{
    std::vector<Float3> positions;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < 200; ++i) {
        // A batch holds 128 triangles (384 indices), so triangle 150 falls in the second one. It
        // sits at 0.5 while the others lie at 0 and below: from z = 2 the first batch offers a
        // depth of 2, and the search must go on to find 1.5.
        const float z = i == 150 ? 0.5f : -0.01f * float(i);
        for (const Float3 &p : frontTriangle) {
            indices.push_back(std::uint32_t(positions.size()));
            positions.push_back({ p.x, p.y, z });
        }
    }
    Picker picker;
    const auto stack = entityWith(meshOf(positions, indices));
    ASSERT_EQ(picker.meshes().size(), 0);
    EXPECT_FLOAT_EQ(*depthFrom(picker, *stack, { 0.5f, 0, 2 }), 1.5f);
    // The entry exists only since the query above; before it, the table was empty.
    const auto &geometry = picker.meshes().begin().value()->poses().begin()->second.parts.at(0).geometry;
    // 200 triangles have 600 indices, split into 384 and 216.
    EXPECT_EQ(geometry.batches.size(), 2u);

    // The child's triangle at 0.75 is nearer than the 0.5 of the stack: 2 - 0.75 = 1.25.
    stack->addChild(entityWith(meshOf(frontTriangle, { 0, 1, 2 }), {}, { 0, 0, 0.75f }));
    EXPECT_FLOAT_EQ(*depthFrom(picker, *stack, { 0.5f, 0, 2 }), 1.25f);
    // Moving the root by -1 takes the child along to 0.75 - 1 = -0.25, so the depth becomes 2.25.
    const auto placed = Float4x4::fromTranslationRotationScale({ 0, 0, -1 }, {}, { 1, 1, 1 });
    EXPECT_FLOAT_EQ(*depthFrom(picker, *stack, { 0.5f, 0, 2 }, down, placed), 2.25f);
    EXPECT_FALSE(depthFrom(picker, *stack, { 3, 0, 2 })) << "beside every box";
    // Four queries cost one read for each of the two meshes.
    EXPECT_EQ(picker.meshReadCount(), 2);
}

TEST(CanvasDeviceMeshPicker, BatchesCoverWholeTrianglesAndDropThoseWithoutVertices)
{
    const auto positions = std::make_shared<const std::vector<Float3>>(frontTriangle);
    const struct {
        std::size_t indexCount;
        // Pairs of first index and one past the last. With 385 or 386 indices the one or two left
        // over make no triangle and are dropped; the third, at 387, completes a triangle and opens
        // a second batch.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    } cases[] = { { 384, { { 0, 384 } } }, { 385, { { 0, 384 } } }, { 386, { { 0, 384 } } },
        { 387, { { 0, 384 }, { 384, 387 } } } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.indexCount);
        std::vector<std::uint32_t> indices(c.indexCount);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = std::uint32_t(i % 3);
        const auto geometry = Picker::Geometry::make(positions, indices);
        ASSERT_TRUE(geometry);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        for (const auto &batch : geometry->batches)
            ranges.push_back({ batch.start, batch.end });
        EXPECT_EQ(ranges, c.ranges);
    }

    // The first batch points past the positions, the second has one vertex in range.
    std::vector<std::uint32_t> indices(390, 7);
    // 390 indices give the batches 0 to 384 and 384 to 390. Vertex 7 doesn't exist among three
    // positions, so index 386, pointing to vertex 1, is the only usable one.
    indices[386] = 1;
    const auto geometry = Picker::Geometry::make(positions, indices);
    ASSERT_TRUE(geometry);
    ASSERT_EQ(geometry->batches.size(), 1u);
    // The range still covers all six indices, while the box shrinks to the one vertex found, (1,
    // -1, 0).
    EXPECT_EQ(geometry->batches[0], (Picker::TriangleBatch { 384, 390, { 1, -1, 0 }, { 1, -1, 0 } }));
    EXPECT_EQ(geometry->bounds, (Picker::Box { { 1, -1, 0 }, { 1, -1, 0 } }));
    EXPECT_FALSE(Picker::Geometry::make(std::make_shared<const std::vector<Float3>>(), indices));
}

// A ray running inside a box face (direction 0 on that axis) is inside the slab; the
// triangle's edge on that face counts too.
TEST(CanvasDeviceMeshPicker, BoxFacesCountAsInside)
{
    Picker picker;
    const auto entity = entityWith(meshOf(frontTriangle, { 0, 1, 2 }));
    // The box spans x from -1 to 1. At x = 1 the ray runs in its face and meets the triangle's
    // edge between (1, -1) and (1, 1); 1.0001 is already outside.
    EXPECT_FLOAT_EQ(*depthFrom(picker, *entity, { 1, 0, 1 }), 1);
    EXPECT_FALSE(depthFrom(picker, *entity, { 1.0001f, 0, 1 }));
    EXPECT_FALSE(depthFrom(picker, *entity, { 0.5f, 0, 1 }, { 1, 0, 0 })) << "parallel to the triangle";
}

TEST(CanvasDeviceMeshPicker, OnlyVisibleSurfacesFacingTheRayAreHit)
{
    const auto unlit = [](Scene3DBlending blending, float opacity, double alpha) {
        UnlitMaterial m;
        m.blending = blending;
        m.opacity = opacity;
        m.color.a = alpha;
        return Scene3DMaterial { m };
    };
    const auto lit = [](Scene3DBlending blending, float opacity, Scene3DFaceCulling culling) {
        PhysicallyBasedMaterial m;
        m.blending = blending;
        m.opacity = opacity;
        m.faceCulling = culling;
        return Scene3DMaterial { m };
    };
    using enum Scene3DBlending;
    using enum Scene3DFaceCulling;
    // The visibility limit is 0.001 and is itself not hit, while 0.0011 and 0.002 are. An unlit
    // tint alpha counts even with opaque blending, whereas a lit opaque material is hit at opacity
    // 0.
    const struct {
        const char *name;
        Scene3DMaterial material;
        // Scaling x by -1 reverses the winding seen by the ray, so with back culling the triangle
        // is missed from the front and hit from behind.
        bool mirrored;
        bool fromBehind;
        bool hit;
    } cases[] = {
        { "unlit tint alpha 0.001", unlit(opaque, 1, 0.001), false, false, false },
        { "unlit tint alpha 0.002", unlit(opaque, 1, 0.002), false, false, true },
        { "unlit see-through", unlit(transparent, 0.001f, 1), false, false, false },
        { "lit see-through", lit(transparent, 0.001f, back), false, false, false },
        { "lit faint", lit(transparent, 0.0011f, back), false, false, true },
        { "opaque ignores opacity", lit(opaque, 0, back), false, false, true },
        { "back culled", lit(opaque, 1, back), false, true, false },
        { "front culled", lit(opaque, 1, front), false, false, false },
        { "front culled, back seen", lit(opaque, 1, front), false, true, true },
        { "no culling", lit(opaque, 1, none), false, true, true },
        { "mirrored front", lit(opaque, 1, back), true, false, false },
        { "mirrored back", lit(opaque, 1, back), true, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Picker picker;
        const auto entity = entityWith(meshOf(frontTriangle, { 0, 1, 2 }), { c.material });
        const auto placement = Float4x4::fromTranslationRotationScale({}, {}, { c.mirrored ? -1.0f : 1.0f, 1, 1 });
        const Float3 origin { 0.5f, 0, c.fromBehind ? -1.0f : 1.0f };
        // The mirrored triangle covers x = -0.5 rather than 0.5 at y = 0. The origin has to move
        // with it, or the ray would pass beside the triangle and the case would say nothing about
        // culling.
        const auto depth = depthFrom(picker, *entity, c.mirrored ? Float3 { -0.5f, 0, origin.z } : origin,
            c.fromBehind ? Float3 { 0, 0, 1 } : down, placement);
        EXPECT_EQ(depth.has_value(), c.hit);
    }

    // A submesh index past the list is drawn, and picked, with the last material.
    Picker picker;
    auto mesh = meshOf(frontTriangle, { 0, 1, 2 });
    mesh->submeshes[0].materialIndex = 5;
    // Index 5 falls back to the second material, whose tint alpha of 0 makes it invisible. The
    // first material would have been hit, so a miss tells the two apart.
    const auto entity = entityWith(mesh, { lit(opaque, 1, back), unlit(opaque, 1, 0) });
    EXPECT_FALSE(depthFrom(picker, *entity, { 0.5f, 0, 1 }));
}

TEST(CanvasDeviceMeshPicker, DegenerateInputIsSkipped)
{
    Picker picker;
    // A zero-area triangle, one pointing past the positions, then a real one in the same batch.
    const auto entity = entityWith(meshOf(
        { { -1, -1, 0.5f }, { 0, 0, 0.5f }, { 1, 1, 0.5f }, frontTriangle[0], frontTriangle[1], frontTriangle[2] },
        { 0, 1, 2, 3, 4, 6, 3, 4, 5 }));
    // The collinear points lie at z = 0.5, nearer than the real triangle, and index 6 is one past
    // the six positions. Neither keeps the last triangle from being hit at z = 0.
    EXPECT_FLOAT_EQ(*depthFrom(picker, *entity, { 0.5f, 0, 1 }), 1);

    auto parent = entityWith(meshOf(frontTriangle, { 0, 1, 2 }));
    const auto child = entityWith(meshOf(frontTriangle, { 0, 1, 2 }), {}, { 0, 0, 0.75f });
    parent->addChild(child);
    parent->setEnabled(false);
    EXPECT_FALSE(depthFrom(picker, *parent, { 0.5f, 0, 1 })) << "a disabled entity hides its children";

    parent->setEnabled(true);
    EXPECT_FLOAT_EQ(*depthFrom(picker, *parent, { 0.5f, 0, 1 }), 0.25f);
    // A zero scale on one axis makes the child's matrix singular. Only the child is lost: its 0.25
    // goes away and the parent's own triangle answers with 1.
    child->setScale({ 1, 1, 0 });
    EXPECT_FLOAT_EQ(*depthFrom(picker, *parent, { 0.5f, 0, 1 }), 1) << "a collapsed child is passed over";
    // Here the root's placement is singular, which affects the whole tree, so no depth is left.
    const auto flat = Float4x4::fromTranslationRotationScale({}, {}, { 1, 0, 1 });
    EXPECT_FALSE(depthFrom(picker, *parent, { 0.5f, 0, 1 }, down, flat)) << "a collapsed placement";
}

// A still device reuses its posed batches; moving a joint rebuilds them.
TEST(CanvasDeviceMeshPicker, PoseIsKeptWhileTheJointsStayStill)
{
    Picker picker;
    const auto entity = entityWith(skinnedTriangle());
    EXPECT_FLOAT_EQ(*depthFrom(picker, *entity, { 0.5f, 0, 1 }), 1) << "unposed: drawn, and picked, at rest";

    // The joint lifts the triangle to z = 0.25, so the ray from z = 1 travels 0.75.
    entity->model->jointTransforms = { moved({ 0, 0, 0.25f }) };
    EXPECT_FLOAT_EQ(*depthFrom(picker, *entity, { 0.5f, 0, 1 }), 0.75f);
    // Held by reference over the next queries; the entry lasts because the entity and its mesh
    // stay the same.
    const auto &entry = *picker.meshes().begin().value();
    // Kept for comparison: equal positions after a repeated query show that the pose was reused,
    // different ones after the joint moved show that it was rebuilt.
    const auto positions = entry.poses().at(entity->id()).parts.at(0).geometry.positions;
    EXPECT_FLOAT_EQ(*depthFrom(picker, *entity, { 0.5f, 0, 1 }), 0.75f);
    EXPECT_EQ(entry.poses().at(entity->id()).parts.at(0).geometry.positions, positions);

    entity->model->jointTransforms = { moved({ 0, 0, 0.5f }) };
    EXPECT_FLOAT_EQ(*depthFrom(picker, *entity, { 0.5f, 0, 1 }), 0.5f);
    EXPECT_NE(entry.poses().at(entity->id()).parts.at(0).geometry.positions, positions);
    // Posing again works from the entry, so four queries still read the mesh once.
    EXPECT_EQ(picker.meshReadCount(), 1);
}

// A skinned part that cannot be posed is not hit; the joint boxes just leave out what has no weight.
TEST(CanvasDeviceMeshPicker, UnposableSkinsAreNotHit)
{
    const auto posedEntity = [](std::shared_ptr<Mesh3D> mesh) {
        auto entity = entityWith(mesh);
        // A joint transform without any shift is enough to have the skin evaluated; with an empty
        // list the mesh would be picked at rest and the faults in the skins would not matter.
        entity->model->jointTransforms = { moved({}) };
        return entity;
    };
    Picker picker;
    EXPECT_FALSE(depthFrom(picker, *posedEntity(skinnedTriangle(0, 0)), { 0.5f, 0, 1 })) << "no weight";
    EXPECT_FALSE(depthFrom(picker, *posedEntity(skinnedTriangle(3)), { 0.5f, 0, 1 })) << "joint past the skin";
    auto partial = skinnedTriangle();
    // One vertex without weight is enough to make the whole part unhittable, even though the other
    // two could be posed.
    partial->skin->jointWeights[0] = { 0, 0, 0, 0 };
    EXPECT_FALSE(depthFrom(picker, *posedEntity(partial), { 0.5f, 0, 1 })) << "one vertex without weight";
    const auto boxes = Picker::jointBounds(std::vector<std::uint32_t> { 0, 1, 2 }, partial->positions, *partial->skin);
    // Joint 0 gets a box around vertices 1 and 2, (1, -1, 0) and (1, 1, 0); vertex 0 has no weight
    // and adds nothing.
    EXPECT_EQ(boxes, (std::vector<Picker::JointBox> { { 0, { { 1, -1, 0 }, { 1, 1, 0 } } } }));
    auto uneven = skinnedTriangle();
    // Leaves two index rows for three vertices. Both the ray and jointBounds() then give up on the
    // mesh instead of using the rows that are there.
    uneven->skin->jointIndices.pop_back();
    EXPECT_FALSE(depthFrom(picker, *posedEntity(uneven), { 0.5f, 0, 1 })) << "influences that don't fit";
    EXPECT_TRUE(Picker::jointBounds(std::vector<std::uint32_t> { 0, 1, 2 }, uneven->positions, *uneven->skin).empty());
}

TEST(CanvasDeviceMeshPicker, EntriesGoWithTheirEntities)
{
    Picker picker;
    const auto shared = meshOf(frontTriangle, { 0, 1, 2 });
    auto first = entityWith(shared);
    auto second = entityWith(shared);
    auto other = entityWith(meshOf(frontTriangle, { 0, 1, 2 }));
    for (const auto &entity : { first, second, other })
        ASSERT_TRUE(depthFrom(picker, *entity, { 0.5f, 0, 1 }));
    // Entries are keyed by mesh and the poses inside them by entity: three entities over two
    // meshes make two entries, and the shared one holds two poses.
    ASSERT_EQ(picker.meshes().size(), 2);
    EXPECT_EQ(picker.meshes().value(shared.get())->poses().size(), 2u);

    // A board leaving with `first` keeps the entry that `second` still shows.
    QSet<std::uint64_t> leaving;
    Picker::collectEntityIDs(*first, leaving);
    picker.pruneMeshes(leaving);
    ASSERT_TRUE(picker.meshes().contains(shared.get()));
    EXPECT_EQ(picker.meshes().value(shared.get())->poses().size(), 1u);

    // A new mesh makes a new entry; the old one goes at the next query once nobody shows it.
    second->model->mesh = meshOf(frontTriangle, { 0, 1, 2 });
    // `first` is still alive and still has the old mesh, but its pose was pruned above. With
    // `second` moved to a new mesh, no pose holds the old entry any more.
    ASSERT_TRUE(depthFrom(picker, *second, { 0.5f, 0, 1 }));
    EXPECT_FALSE(picker.meshes().contains(shared.get()));
    // One read each for the shared mesh, the mesh of `other` and the new one.
    EXPECT_EQ(picker.meshReadCount(), 3);

    // The picker does not keep entities alive, so this destroys the entity; its entry goes during
    // the next query, even though that query is about `second`.
    other.reset();
    ASSERT_TRUE(depthFrom(picker, *second, { 0.5f, 0, 1 }));
    EXPECT_EQ(picker.meshes().size(), 1) << "a dead entity's entry is dropped";
}

TEST(CanvasDeviceMeshPicker, CollectsIDsInPreOrder)
{
    auto root = Scene3DEntity::make();
    auto a = Scene3DEntity::make();
    auto b = Scene3DEntity::make();
    root->addChild(a);
    // `b` is two levels down, so the walk must recurse, and the root's own ID belongs to the set
    // as well.
    a->addChild(b);
    QSet<std::uint64_t> ids;
    Picker::collectEntityIDs(*root, ids);
    EXPECT_EQ(ids, (QSet<std::uint64_t> { root->id(), a->id(), b->id() }));
}

TEST(CanvasDeviceMeshPicker, BoundsPointsFollowTheJoints)
{
    Picker picker;
    std::vector<Float3> points;
    const auto visit = [&](Float3 p) { points.push_back(p); };

    const auto rigid = entityWith(meshOf(frontTriangle, { 0, 1, 2 }));
    // Without a skin there are no joint boxes: pick() returns false and visits nothing, yet it has
    // read the mesh into an entry.
    EXPECT_FALSE(picker.pick(*rigid, {}, visit));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(picker.meshes().size(), 1) << "read, but owned by nobody";
    EXPECT_FALSE(picker.pick(*Scene3DEntity::make(), {}, visit));
    EXPECT_EQ(picker.meshes().size(), 1) << "no model: no prune step either";

    const auto skinned = entityWith(skinnedTriangle());
    skinned->model->jointTransforms = { moved({ 0, 0, 0.5f }) };
    const auto placement = Float4x4::fromTranslationRotationScale({ 10, 0, 0 }, {}, { 1, 1, 1 });
    EXPECT_TRUE(picker.pick(*skinned, placement, visit));
    std::vector<Float3> expected;
    // The joint's rest box runs from (-1, -1, 0) to (1, 1, 0). Each corner moves by the joint's
    // 0.5 in z and the placement's 10 in x, and the points must arrive in the order of
    // boxCorners().
    for (const Float3 c : Picker::boxCorners({ -1, -1, 0 }, { 1, 1, 0 }))
        expected.push_back(c + Float3 { 10, 0, 0.5f });
    EXPECT_EQ(points, expected);
    EXPECT_EQ(picker.meshes().size(), 1) << "the rigid entry went, the skinned one has an owner";
    // A bounds query records its entity as an owner, which holds the entry without a ray query
    // ever having posed the mesh.
    EXPECT_EQ(picker.meshes().begin().value()->boundsOwners().size(), 1u);

    points.clear();
    const auto stray = entityWith(skinnedTriangle(3));
    // One joint transform is given while the vertices ask for joint 3, so nothing may be visited,
    // not even a part of the box.
    stray->model->jointTransforms = { moved({}) };
    EXPECT_FALSE(picker.pick(*stray, {}, visit)) << "a joint past the skinning matrices";
    EXPECT_TRUE(points.empty());

    // The corner index reads as three bits for x, y and z: 1 is 001 and takes the far z, 4 is 100
    // and takes the far x.
    EXPECT_EQ(Picker::boxCorners({ 0, 0, 0 }, { 1, 2, 3 })[1], (Float3 { 0, 0, 3 }));
    EXPECT_EQ(Picker::boxCorners({ 0, 0, 0 }, { 1, 2, 3 })[4], (Float3 { 1, 0, 0 }));
}

// Equal depths keep model order.
TEST(CanvasDeviceMeshPicker, TiesKeepModelOrder)
{
    const QUuid first = QUuid::createUuid(), second = QUuid::createUuid(), board = QUuid::createUuid();
    auto a = entityWith(Mesh3D::makeBox({ 0.1f, 0.1f, 0.1f }));
    auto b = entityWith(Mesh3D::makeBox({ 0.1f, 0.1f, 0.1f }));
    CanvasDeviceProjection projection;
    projection.cameraPosition = { 0, 0, 1 };
    projection.isPerspective = false;
    projection.verticalExtent = 0.4f;
    projection.textureSize = QSizeF(400, 800);
    projection.cropWidth = 400;
    Picker picker;
    // Runs both orders, so a sort that settled ties by ID or by address would fail in one of them.
    for (const bool swapped : { false, true }) {
        // The list holds raw pointers, so `a` and `b` must outlive the hit test.
        std::vector<PickableDevice> devices { { first, a.get(), {} }, { second, b.get(), {} } };
        if (swapped)
            std::swap(devices[0], devices[1]);
        // The middle of the picture looks straight at both boxes, whose front faces lie at z =
        // 0.05, giving each a depth of 0.95.
        const auto hits = hitTestCandidate(picker, board, projection, 0.5, 0.5, devices);
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0].depth, hits[1].depth);
        EXPECT_EQ(hits[0].selection.modelID, devices[0].deviceID);
        EXPECT_EQ(hits[1].selection.modelID, devices[1].deviceID);
    }
}

/*
 * Checks the entity tree and the mesh builders that feed it. Entities pass their local transforms
 * down the tree, so the tests place parents and children and compare world points, bounds and
 * directions with values worked out by hand. Others cover the links between parent and child, name
 * search, enabling and cloning. The mesh tests check sizes, counts and winding of the built
 * shapes.
 */
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

void expectNear(Float3 actual, Float3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// An entity with a mesh centred on its own origin and one default material.
Scene3DEntity::Pointer boxEntity(const QString &name, Float3 size)
{
    auto e = Scene3DEntity::make(name);
    e->model.emplace();
    e->model->mesh = Mesh3D::makeBox(size);
    e->model->materials = { UnlitMaterial {} };
    return e;
}

} // namespace

TEST(Scene3DEntity, WorldTransformIsParentTimesChild)
{
    auto parent = Scene3DEntity::make("parent");
    parent->setTransform({ { 10, 0, 0 }, Quatf::axisAngle({ 0, 0, 1 }, pi / 2), { 2, 2, 2 } });
    auto child = Scene3DEntity::make("child");
    child->setPosition({ 1, 0, 0 });
    parent->addChild(child);

    // Scaled by 2, turned a quarter about z, then moved by 10 along x.
    expectNear(child->worldMatrix().transformPoint({ 0, 0, 0 }), { 10, 2, 0 });
    // The child's point (1, 0, 0) is (2, 0, 0) in the parent, (4, 0, 0) scaled, (0, 4, 0) turned
    // and (10, 4, 0) moved.
    expectNear(child->worldMatrix().transformPoint({ 1, 0, 0 }), { 10, 4, 0 });

    auto grandchild = Scene3DEntity::make("grandchild");
    grandchild->setPosition({ 0, 1, 0 });
    child->addChild(grandchild);
    // (0, 1, 0) plus the child's offset is (1, 1, 0), scaled to (2, 2, 0), turned to (-2, 2, 0)
    // and moved to (8, 2, 0).
    expectNear(grandchild->worldMatrix().transformPoint({ 0, 0, 0 }), { 8, 2, 0 });

    const Float4x4 roundTrip = grandchild->worldMatrix() * grandchild->worldMatrix().inverted();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(roundTrip.m[i], Float4x4::identity().m[i], 1e-5f);
}

TEST(Scene3DEntity, ReparentingMovesTheChildAndKeepsItsLocalTransform)
{
    auto a = Scene3DEntity::make("a");
    auto b = Scene3DEntity::make("b");
    b->setPosition({ 0, 5, 0 });
    auto child = Scene3DEntity::make("child");
    child->setPosition({ 1, 0, 0 });
    a->addChild(child);
    // No removal from a comes first: addChild itself has to take the child out of its old parent,
    // or it would hang in two trees.
    b->addChild(child);

    EXPECT_TRUE(a->children().empty());
    ASSERT_EQ(b->children().size(), 1u);
    EXPECT_EQ(child->parent(), b);
    // The local (1, 0, 0) is kept, so the world position changes with the new parent at (0, 5, 0).
    expectNear(child->worldMatrix().transformPoint({}), { 1, 5, 0 });

    child->removeFromParent();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(b->children().empty());
}

TEST(Scene3DEntity, RefusesToAdoptItselfOrAnAncestor)
{
    auto root = Scene3DEntity::make("root");
    auto child = Scene3DEntity::make("child");
    root->addChild(child);
    // Accepting this would close a loop of parent and child. The call is refused without an error,
    // leaving the links as they were.
    child->addChild(root);
    child->addChild(child);

    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_TRUE(child->children().empty());
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(root->findEntity("missing"), nullptr) << "the tree stays finite";
}

TEST(Scene3DEntity, FindEntitySearchesDescendantsDepthFirst)
{
    auto root = Scene3DEntity::make("BodyMesh");
    auto body = Scene3DEntity::make("Body");
    auto deepScreen = Scene3DEntity::make("screen");
    auto laterScreen = Scene3DEntity::make("screen");
    root->addChild(body);
    body->addChild(deepScreen);
    root->addChild(laterScreen);

    // A breadth-first search would return laterScreen, which sits one level higher. Depth first,
    // the whole of body is searched before its later sibling.
    EXPECT_EQ(root->findEntity("screen"), deepScreen);
    EXPECT_EQ(root->findEntity("Body"), body);
    EXPECT_EQ(root->findEntity("BodyMesh"), nullptr) << "the entity itself is not a descendant";
    EXPECT_EQ(root->findEntity("Screen"), nullptr) << "names compare case-sensitively";
}

TEST(Scene3DEntity, EnabledInHierarchyFollowsAncestors)
{
    auto root = Scene3DEntity::make();
    auto child = Scene3DEntity::make();
    root->addChild(child);
    EXPECT_TRUE(child->isEnabledInHierarchy());
    root->setEnabled(false);
    // The child's own flag stays as set; only the answer that takes ancestors into account
    // changes.
    EXPECT_TRUE(child->isEnabled());
    EXPECT_FALSE(child->isEnabledInHierarchy());
}

TEST(Scene3DEntity, VisualBoundsCoverEnabledDescendantsInTheRequestedSpace)
{
    auto root = Scene3DEntity::make("root");
    root->setPosition({ 100, 0, 0 });
    auto box = boxEntity("box", { 2, 2, 2 });
    box->setPosition({ 3, 0, 0 });
    auto flat = boxEntity("flat", { 1, 4, 1 });
    flat->setOrientation(Quatf::axisAngle({ 0, 0, 1 }, pi / 2)); // 4 tall becomes 4 wide
    auto hidden = boxEntity("hidden", { 50, 50, 50 });
    hidden->setEnabled(false);
    root->addChild(box);
    root->addChild(flat);
    root->addChild(hidden);

    // The box spans x from 2 to 4 and the turned one from -2 to 2, giving -2 to 4; y and z come
    // from the box. The root's own position is left out, and the hidden box, which would reach 25
    // each way, does not count.
    const Scene3DBounds local = root->localBounds();
    expectNear(local.min, { -2, -1, -1 });
    expectNear(local.max, { 4, 1, 1 });

    const Scene3DBounds world = root->worldBounds();
    expectNear(world.min, { 98, -1, -1 });
    expectNear(world.max, { 104, 1, 1 });

    // The box stands at x = 3 in the root, so in its space -2 to 4 becomes -5 to 1.
    const Scene3DBounds inBox = root->visualBounds(box.get());
    expectNear(inBox.min, { -5, -1, -1 });
    expectNear(inBox.max, { 1, 1, 1 });

    EXPECT_TRUE(Scene3DEntity::make()->worldBounds().isEmpty());
}

TEST(Scene3DEntity, CloneIsDeepWithNewIdentifiers)
{
    auto root = boxEntity("root", { 1, 1, 1 });
    auto child = Scene3DEntity::make("child");
    root->addChild(child);

    auto copy = root->clone();
    ASSERT_EQ(copy->children().size(), 1u);
    EXPECT_NE(copy->id(), root->id());
    EXPECT_NE(copy->children()[0]->id(), child->id());
    // The copied child must point to the copied parent, not back into the original tree.
    EXPECT_EQ(copy->children()[0]->parent(), copy);

    UnlitMaterial red;
    red.color = Color::rgba(1, 0, 0);
    // Edits to the copy must not show in the original, which keeps its one material and its
    // unmoved child.
    copy->model->materials = { red, UnlitMaterial {} };
    copy->children()[0]->setPosition({ 1, 2, 3 });
    EXPECT_EQ(root->model->materials.size(), 1u);
    EXPECT_EQ(child->transform().translation, (Float3 {}));
}

TEST(Scene3DEntity, LookPointsMinusZAtTheTarget)
{
    auto camera = Scene3DEntity::make();
    // The last case looks straight down, along the y axis, where a cross product with an up vector
    // of y is zero. One camera serves the three cases, so each look must fully replace the pose
    // before it.
    const struct {
        Float3 from, target;
    } cases[] = { { { 0, 0, 5 }, { 0, 0, 0 } }, { { 3, 2, 1 }, { 0, 1, -4 } }, { { 0, 10, 0 }, { 0, 0, 0 } } };
    for (const auto &c : cases) {
        camera->look(c.target, c.from);
        expectNear(camera->worldMatrix().transformPoint({}), c.from);
        const Float3 forward = camera->worldMatrix().transformVector({ 0, 0, -1 });
        const Float3 toTarget = c.target - c.from;
        expectNear(forward, toTarget * (1 / toTarget.length()), 1e-4f);
    }
}

TEST(Mesh3D, BuildersHaveTheExpectedBoundsAndCounts)
{
    const auto box = Mesh3D::makeBox({ 1, 2, 3 });
    // Six faces with four vertices each: a corner is not shared between faces, as each face needs
    // its own normal there.
    EXPECT_EQ(box->positions.size(), 24u);
    EXPECT_EQ(box->triangleCount(), 12u);
    expectNear(box->bounds().min, { -0.5f, -1, -1.5f });
    expectNear(box->bounds().max, { 0.5f, 1, 1.5f });

    const auto plane = Mesh3D::makePlane(2, 1);
    EXPECT_EQ(plane->triangleCount(), 4u);
    expectNear(plane->bounds().min, { -1, -0.5f, 0 });
    expectNear(plane->bounds().max, { 1, 0.5f, 0 });

    // A radius larger than half the short side is clamped, so the plane still spans its size.
    const auto rounded = Mesh3D::makePlane(2, 1, 5);
    expectNear(rounded->bounds().min, { -1, -0.5f, 0 });
    expectNear(rounded->bounds().max, { 1, 0.5f, 0 });
    EXPECT_EQ(rounded->triangleCount(), 4u * 9u);

    const auto slab = Mesh3D::makeExtrudedRoundedRectangle(0.8f, 1.6f, 0.1f, 0.1f, 4);
    expectNear(slab->bounds().min, { -0.4f, -0.8f, -0.05f });
    expectNear(slab->bounds().max, { 0.4f, 0.8f, 0.05f });
    // Five points at each of the four corners make a rim of 20, so the expected count is 40 + 40 =
    // 80 triangles.
    const std::size_t outline = 4 * 5;
    EXPECT_EQ(slab->triangleCount(), 2 * outline + 2 * outline);

    // Normals and uvs run parallel to positions, and a single submesh spans the whole index list.
    // An index at or past the number of positions would read beyond those arrays.
    for (const auto &mesh : { box, plane, rounded, slab }) {
        EXPECT_EQ(mesh->normals.size(), mesh->positions.size());
        EXPECT_EQ(mesh->uvs.size(), mesh->positions.size());
        ASSERT_EQ(mesh->submeshes.size(), 1u);
        EXPECT_EQ(mesh->submeshes[0].indexCount, mesh->indices.size());
        for (std::uint32_t index : mesh->indices)
            ASSERT_LT(index, mesh->positions.size());
    }
}

TEST(Mesh3D, TrianglesWindCounterClockwiseAroundTheirNormals)
{
    for (const auto &mesh : { Mesh3D::makeBox({ 1, 2, 3 }), Mesh3D::makePlane(1, 1, 0.2f),
             Mesh3D::makeExtrudedRoundedRectangle(1, 2, 0.2f, 0.3f) }) {
        for (std::size_t t = 0; t < mesh->triangleCount(); ++t) {
            const std::uint32_t a = mesh->indices[3 * t], b = mesh->indices[3 * t + 1], c = mesh->indices[3 * t + 2];
            // For corners (0, 0, 0), (1, 0, 0), (1, 1, 0), counter-clockwise seen from +z, the
            // cross product is (0, 0, 1). A clockwise triangle gives a negative dot product and
            // one without area gives zero, so the strict comparison refuses both.
            const Float3 faceNormal
                = (mesh->positions[b] - mesh->positions[a]).cross(mesh->positions[c] - mesh->positions[a]);
            ASSERT_GT(faceNormal.dot(mesh->normals[a]), 0) << "triangle " << t;
        }
    }
}

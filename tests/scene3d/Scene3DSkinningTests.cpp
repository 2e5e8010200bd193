#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DSkinning.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {

Scene3DTransform moved(Float3 translation, Quatf rotation = Quatf::identity())
{
    Scene3DTransform t;
    t.translation = translation;
    t.rotation = rotation;
    return t;
}

void scene3DSkinningExpectNear(Float3 actual, Float3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

} // namespace

TEST(Scene3DSkinning, JointMatricesComposeAlongTheirPaths)
{
    const std::vector<QString> names = { "Root/Hinge_Left", "Root", "Root/Hinge_Left/Tip", "Loose/Orphan", "/Root/" };
    const std::vector<Scene3DTransform> locals
        = { moved({ 1, 0, 0 }, Quatf::axisAngle({ 0, 0, 1 }, std::numbers::pi_v<float> / 2)), moved({ 0, 10, 0 }),
              moved({ 1, 0, 0 }), moved({ 0, 0, 5 }), moved({ 0, 0, 7 }) };
    const std::vector<Float4x4> model = scene3DJointModelMatrices(names, locals);
    ASSERT_EQ(model.size(), names.size());
    scene3DSkinningExpectNear(model[1].transformPoint({}), { 0, 10, 0 });
    // a child listed before its parent still follows it
    scene3DSkinningExpectNear(model[0].transformPoint({}), { 1, 10, 0 });
    // the grandchild turns with the hinge
    scene3DSkinningExpectNear(model[2].transformPoint({}), { 1, 11, 0 });
    // a missing parent counts as the origin
    scene3DSkinningExpectNear(model[3].transformPoint({}), { 0, 0, 5 });
    // empty chunks are dropped, so this is a top joint
    scene3DSkinningExpectNear(model[4].transformPoint({}), { 0, 0, 7 });
}

TEST(Scene3DSkinning, SkinningMatricesUndoTheBindPose)
{
    Mesh3DSkin skin;
    skin.jointNames = { "Root", "Root/Arm" };
    const std::vector<Scene3DTransform> bind = { moved({ 0, 1, 0 }), moved({ 2, 0, 0 }) };
    for (const Float4x4 &m : scene3DJointModelMatrices(skin.jointNames, bind))
        skin.inverseBindMatrices.push_back(m.inverted());

    // In the bind pose nothing moves.
    for (const Float4x4 &m : scene3DSkinningMatrices(skin, bind))
        scene3DSkinningExpectNear(m.transformPoint({ 3, 4, 5 }), { 3, 4, 5 });

    // Raising the root carries the arm's vertices with it.
    const std::vector<Float4x4> raised = scene3DSkinningMatrices(skin, { moved({ 0, 3, 0 }), moved({ 2, 0, 0 }) });
    scene3DSkinningExpectNear(raised[1].transformPoint({ 2, 1, 0 }), { 2, 3, 0 });

    // A pose of the wrong length shows the bind pose.
    for (const Float4x4 &m : scene3DSkinningMatrices(skin, { moved({ 0, 3, 0 }) }))
        EXPECT_EQ(m, Float4x4::identity());
}

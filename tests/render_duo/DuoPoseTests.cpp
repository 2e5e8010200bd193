/*
 * Checks how VXDuoRuntime poses a device of two hinged halves, and how its anchors, screen planes
 * and node tree fit that pose. Most tests build a fresh runtime with DuoTest::makeRuntime, turn
 * the hinge with applyHingeAngle, then read the rig's jointTransforms and the anchors' transforms.
 * The vertex checks work out one point twice, through the skin's joints and through an anchor's
 * matrix, so joints and anchors are held against each other. The helpers at the top compare with a
 * tolerance, because poses come out of float arithmetic.
 */
#include "DuoTestSupport.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DSkinning.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The tolerance is absolute and applies to each component on its own. The default of 1e-6 is tight
// enough to tell apart the 0.0001 gap that the screen plane test measures.
void expectNear(const Float3 &a, const Float3 &b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Equal rotations, whichever sign the quaternion carries.
void expectSameRotation(const Quatf &a, const Quatf &b, float tolerance = 1e-6f)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and q and
    // -q are one rotation, so its absolute value is 1 for equal rotations. Near 1 the cosine is
    // flat: a tolerance of 1e-6 still lets through about 0.16 degrees.
    EXPECT_NEAR(std::fabs(a.dot(b)), 1.0f, tolerance) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

void expectSameTransform(const Scene3DTransform &a, const Scene3DTransform &b, float tolerance = 1e-6f)
{
    expectNear(a.translation, b.translation, tolerance);
    expectNear(a.scale, b.scale, tolerance);
    expectSameRotation(a.rotation, b.rotation, tolerance);
}

// The size check has to come first, since the loop indexes b by the length of a. ASSERT_EQ leaves
// this helper alone on a mismatch; the calling test carries on.
void expectSamePose(const std::vector<Scene3DTransform> &a, const std::vector<Scene3DTransform> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameTransform(a[i], b[i]);
    }
}

// The name must be one of requiredJointNames: indexOf gives -1 for an unknown one, which turns
// into the largest size_t. Using the result on a pose also relies on the joints being stored in
// the order of that list.
std::size_t jointIndex(const QString &name)
{
    return std::size_t(VXDuoRuntime::requiredJointNames.indexOf(name));
}

// Where the skin puts a vertex of the rig's mesh in the current pose, in rig space.
Float3 posedVertex(const Scene3DEntity &rig, std::size_t vertex)
{
    // Reads the vertex's first joint and no weight, so the result is the skinned position just for
    // a vertex bound wholly to that joint.
    const Mesh3D &mesh = *rig.model->mesh;
    const auto matrices = scene3DSkinningMatrices(*mesh.skin, rig.model->jointTransforms);
    return matrices[mesh.skin->jointIndices[vertex][0]].transformPoint(mesh.positions[vertex]);
}

// Walks the index buffer, so a vertex shared by triangles comes back once per use: triangles 0 1 2
// and 0 2 3 give six entries. The callers check or bound each entry, so repeats do no harm. A slot
// that no submesh uses gives an empty list.
std::vector<std::size_t> verticesOfSlot(const Mesh3D &mesh, std::uint32_t slot)
{
    std::vector<std::size_t> vertices;
    for (const auto &run : mesh.submeshes) {
        if (run.materialIndex != slot)
            continue;
        for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; ++i)
            vertices.push_back(mesh.indices[i]);
    }
    return vertices;
}

} // namespace

TEST(DuoHinge, AnglesAreClampedAndNonFiniteAnglesChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float angle;
        bool accepted;
        float stored;
    };
    // Finite angles out of range are accepted and clamped, -5 to 0 and 250 to 180. The infinities
    // are refused like NaN instead of being clamped to an end, and the 90 set beforehand stays.
    const Row rows[] = { { -5, true, 0 }, { 0, true, 0 }, { 37.5f, true, 37.5f }, { 180, true, 180 },
        { 250, true, 180 }, { nan, false, 90 }, { inf, false, 90 }, { -inf, false, 90 } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.angle);
        auto runtime = DuoTest::makeRuntime();
        // Starting from 90, away from both ends, shows the difference between a refused angle and
        // a clamped one, which would read 0 or 180.
        ASSERT_TRUE(runtime->applyHingeAngle(90));
        // Plain auto copies the joints and the anchor transform, so the next applyHingeAngle can't
        // change what the refused rows compare with.
        const auto joints = runtime->rig()->model->jointTransforms;
        const auto anchor = runtime->leftAnchor()->transform();
        EXPECT_EQ(runtime->applyHingeAngle(row.angle), row.accepted);
        EXPECT_EQ(runtime->angle(), row.stored);
        if (!row.accepted) {
            EXPECT_EQ(runtime->rig()->model->jointTransforms, joints);
            EXPECT_EQ(runtime->leftAnchor()->transform(), anchor);
        }
    }
}

TEST(DuoHinge, JointsBlendTheStoredPosesByAngleOver180)
{
    auto runtime = DuoTest::makeRuntime();
    // A new runtime is fully open before any angle is applied, so its joints already equal the
    // flat pose.
    EXPECT_EQ(runtime->angle(), 180);
    expectSamePose(runtime->rig()->model->jointTransforms, runtime->flatPose());
    expectSamePose(runtime->flatPose(), DuoDeviceModel::flatPose());
    expectSamePose(runtime->closedPose(), DuoDeviceModel::closedPose());

    // -5 is clamped to 0, where the blend weight of the flat pose is 0 and the closed pose is left
    // alone.
    runtime->applyHingeAngle(-5);
    expectSamePose(runtime->rig()->model->jointTransforms, runtime->closedPose());

    // Each half stands a quarter turn from flat when closed, so 60° of hinge leaves it turned 60° of its 90°.
    runtime->applyHingeAngle(60);
    const auto &pose = runtime->rig()->model->jointTransforms;
    const float turned = float(std::numbers::pi / 2 * (1 - 60.0 / 180));
    expectSameRotation(pose[jointIndex("Root/Hinge_Left")].rotation, Quatf::axisAngle({ 0, 1, 0 }, turned));
    // The halves turn opposite ways about y, hence the negated angle for the right one.
    expectSameRotation(pose[jointIndex("Root/Screen_Right")].rotation, Quatf::axisAngle({ 0, 1, 0 }, -turned));
    // Covers the joints not named above. It takes interpolate as its reference, so it proves the
    // weight 60/180 and the order of the two poses; the two axis-angle checks are what tie the
    // result to known rotations.
    for (std::size_t i = 0; i < pose.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameTransform(
            pose[i], VXDuoRuntime::interpolate(runtime->closedPose()[i], runtime->flatPose()[i], 60.0f / 180));
    }
}

TEST(DuoHinge, InterpolationTakesTheShorterArcAndBlendsLinearly)
{
    Scene3DTransform a, b;
    a.translation = { 1, 2, 3 };
    a.scale = { 1, 1, 1 };
    b.translation = { 3, 2, -1 };
    b.scale = { 2, 4, 1 };
    b.rotation = Quatf::axisAngle({ 0, 0, 1 }, float(std::numbers::pi / 2));
    // A quarter of the way: x goes from 1 to 1 + 0.25 * 2 = 1.5, z from 3 to 3 - 0.25 * 4 = 2, and
    // the y scale from 1 to 1 + 0.25 * 3 = 1.75. The rotation covers 22.5 of its 90 degrees; a
    // normalized linear blend would reach about 21.6 and miss the tolerance.
    const Scene3DTransform quarter = VXDuoRuntime::interpolate(a, b, 0.25f);
    expectSameRotation(quarter.rotation, Quatf::axisAngle({ 0, 0, 1 }, float(std::numbers::pi / 8)));
    expectNear(quarter.translation, { 1.5f, 2, 2 });
    expectNear(quarter.scale, { 1.25f, 1.75f, 1 });

    // The same end rotation written with the opposite sign takes the same path.
    Scene3DTransform negated = b;
    // The dot product with the start is now negative. Blending without allowing for that would go
    // the long way round, 270 degrees in the opposite direction.
    negated.rotation = { -b.rotation.x, -b.rotation.y, -b.rotation.z, -b.rotation.w };
    expectSameRotation(VXDuoRuntime::interpolate(a, negated, 0.25f).rotation, quarter.rotation);

    // Equal rotations stay put rather than dividing by a zero angle.
    const Scene3DTransform still = VXDuoRuntime::interpolate(b, b, 0.5f);
    EXPECT_TRUE(std::isfinite(still.rotation.w));
    expectSameRotation(still.rotation, b.rotation);
}

TEST(DuoHinge, AnchorsFollowTheirDisplayHalves)
{
    auto runtime = DuoTest::makeRuntime();
    const Scene3DEntity &rig = *runtime->rig();
    const Mesh3D &mesh = *rig.model->mesh;

    // Flat: the screen anchors sit at the rig's origin, the cover anchor at its offset.
    expectSameTransform(runtime->leftAnchor()->transform(), Scene3DTransform {});
    expectSameTransform(runtime->rightAnchor()->transform(), Scene3DTransform {});
    expectSameTransform(runtime->coverAnchor()->transform(), VXDuoRuntime::coverAnchorOffset());

    const auto inner = verticesOfSlot(mesh, std::uint32_t(runtime->innerIndex()));
    const auto cover = verticesOfSlot(mesh, std::uint32_t(runtime->coverIndex()));
    // Without these two checks an empty slot would let the vertex loops below pass having compared
    // nothing.
    ASSERT_FALSE(inner.empty());
    ASSERT_FALSE(cover.empty());
    for (float angle : { 0.0f, 45.0f, 120.0f }) {
        SCOPED_TRACE(angle);
        runtime->applyHingeAngle(angle);
        // A display vertex seen from its anchor does not move while the hinge turns.
        for (std::size_t v : inner) {
            const QString joint = mesh.skin->jointNames[mesh.skin->jointIndices[v][0]];
            const auto &anchor = joint == "Root/Screen_Left" ? runtime->leftAnchor() : runtime->rightAnchor();
            // An unexpected joint name picks the right anchor above, but the test ends here before
            // that anchor is used.
            ASSERT_TRUE(joint == "Root/Screen_Left" || joint == "Root/Screen_Right");
            // The stored mesh positions are the flat pose, in which this anchor sits at the rig's
            // origin. They therefore serve as anchor-space coordinates too, and the anchor's
            // matrix alone must carry them to the skinned position.
            expectNear(anchor->localMatrix().transformPoint(mesh.positions[v]), posedVertex(rig, v));
        }
        // The cover anchor has an offset even when flat, so its local matrix alone would count
        // that offset twice. The inverse first takes a flat vertex into anchor space; at 180
        // degrees the product is the identity.
        const Float4x4 coverFromFlat = runtime->coverAnchor()->localMatrix()
            * VXDuoRuntime::matrix(VXDuoRuntime::coverAnchorOffset()).inverted();
        for (std::size_t v : cover)
            expectNear(coverFromFlat.transformPoint(mesh.positions[v]), posedVertex(rig, v));
    }
    // Closed, the halves fold onto each other: the left screen anchor has turned a quarter.
    runtime->applyHingeAngle(0);
    expectSameRotation(
        runtime->leftAnchor()->transform().rotation, Quatf::axisAngle({ 0, 1, 0 }, float(std::numbers::pi / 2)));
}

TEST(DuoModel, FixedScreenPlanesLieOnTheDisplays)
{
    auto runtime = DuoTest::makeRuntime();
    const Mesh3D &mesh = *runtime->rig()->model->mesh;

    // Inner: under the left or right anchor (the rig's origin when flat), 0.0001 above the display.
    const auto &inner = VXDuoConfiguration::innerScreenPlane();
    Scene3DBounds innerBounds;
    for (std::size_t v : verticesOfSlot(mesh, std::uint32_t(runtime->innerIndex())))
        innerBounds.include(mesh.positions[v]);
    const Float3 innerCentre = inner.positionOffset + inner.normalAxis * inner.zOffset;
    // The minimum and the maximum share one z, so this also checks that the inner display is flat.
    expectNear(innerBounds.min,
        { innerCentre.x - inner.size.x / 2, innerCentre.y - inner.size.y / 2, innerCentre.z - 0.0001f });
    expectNear(innerBounds.max,
        { innerCentre.x + inner.size.x / 2, innerCentre.y + inner.size.y / 2, innerCentre.z - 0.0001f });

    // Cover: in the cover anchor's space the display is the plane's rectangle at z 0, facing the plane.
    const auto &cover = VXDuoConfiguration::coverScreenPlane();
    // No angle has been applied, so the runtime is still flat and the stored mesh positions match
    // where the anchor is.
    const Float4x4 toAnchor = runtime->coverAnchor()->localMatrix().inverted();
    Scene3DBounds coverBounds;
    for (std::size_t v : verticesOfSlot(mesh, std::uint32_t(runtime->coverIndex()))) {
        coverBounds.include(toAnchor.transformPoint(mesh.positions[v]));
        expectNear(toAnchor.transformVector(mesh.normals[v]), cover.normalAxis);
    }
    // Bounds symmetric about 0 mean that the anchor's origin is the centre of the cover display.
    expectNear(coverBounds.min, { -cover.size.x / 2, -cover.size.y / 2, 0 });
    expectNear(coverBounds.max, { cover.size.x / 2, cover.size.y / 2, 0 });
}

TEST(DuoModel, RootHoldsTheCorrectedModelAndTheRigFacesTheCamera)
{
    auto model = DuoDeviceModel::make();
    auto runtime = std::make_shared<VXDuoRuntime>(model, DuoTest::shippedSource());
    const auto &root = runtime->root();
    EXPECT_EQ(root->name(), "DuoDevice");
    ASSERT_EQ(root->children().size(), 1u);
    const auto &correction = root->children().front();
    EXPECT_EQ(correction->name(), "DuoOrientationCorrection");
    // A quarter turn about x. This is an exact comparison with no tolerance: the x and w values
    // are neighbouring floats, and both must match to the last bit.
    EXPECT_EQ(correction->transform().rotation, (Quatf { 0.70710677f, 0, 0, 0.70710683f }));
    ASSERT_EQ(correction->children().size(), 1u);
    EXPECT_EQ(correction->children().front(), model);

    std::vector<QString> anchors;
    for (const auto &child : runtime->rig()->children())
        anchors.push_back(child->name());
    // The comparison includes the order of the children, not just their names.
    EXPECT_EQ(anchors, (std::vector<QString> { "DuoCallouts_Left", "DuoCallouts_Right", "DuoCallouts_Cover" }));

    // The displays face +z of the device, as every other device's screen does.
    const Float4x4 rigInRoot = root->worldMatrix().inverted() * runtime->rig()->worldMatrix();
    // The inverse removes the root's own placement. The correction above turns z by a quarter
    // about x, so z coming back as z means that the nodes below it turn it back.
    expectNear(rigInRoot.transformVector({ 0, 0, 1 }), { 0, 0, 1 });
}

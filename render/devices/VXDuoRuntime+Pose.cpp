/*
 * Poses the foldable's joints for a hinge angle and moves three anchors along with them.
 * `applyHingeAngle` blends each joint between the closed and the flat pose, hands the result to
 * the rig, then works out model matrices to place the anchors. It relies on the joint names, both
 * pose lists and the flat matrices being filled in the same order beforehand, which the
 * constructor does.
 */
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DSkinning.h"
#include "render/devices/VXDuoRuntime.h"

#include <algorithm>
#include <cmath>

namespace {

// sin(x) / x, with its limit 1 at zero in place of 0 / 0.
float sinc(float x)
{
    return x == 0 ? 1.0f : std::sin(x) / x;
}

Quatf scaled(const Quatf &q, float s)
{
    return { q.x * s, q.y * s, q.z * s, q.w * s };
}
Quatf sum(const Quatf &a, const Quatf &b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w };
}

// Splits a matrix built from translation, rotation and scale back into them.
Scene3DTransform decomposed(const Float4x4 &m)
{
    Scene3DTransform t;
    t.translation = { m.at(0, 3), m.at(1, 3), m.at(2, 3) };
    Float3 columns[3];
    for (int c = 0; c < 3; ++c)
        columns[c] = { m.at(0, c), m.at(1, c), m.at(2, c) };
    t.scale = { columns[0].length(), columns[1].length(), columns[2].length() };
    // Lengths lose the sign, so a mirrored matrix is recognised by its negative determinant and
    // the mirroring is put on x; otherwise the columns left after dividing would not form a
    // rotation.
    if (columns[0].cross(columns[1]).dot(columns[2]) < 0)
        t.scale.x = -t.scale.x;
    const float s[3] = { t.scale.x, t.scale.y, t.scale.z };
    float r[3][3];
    for (int c = 0; c < 3; ++c) {
        const Float3 column = s[c] != 0 ? columns[c] * (1 / s[c]) : Float3 {};
        r[0][c] = column.x;
        r[1][c] = column.y;
        r[2][c] = column.z;
    }
    // Takes a branch whose component is large, which keeps k well away from zero. A half turn
    // about x has the diagonal (1, -1, -1) and trace -1; the second branch then gives k = 4 and q
    // = (1, 0, 0, 0).
    const float trace = r[0][0] + r[1][1] + r[2][2];
    Quatf q;
    if (trace > 0) {
        const float k = std::sqrt(trace + 1) * 2;
        q = { (r[2][1] - r[1][2]) / k, (r[0][2] - r[2][0]) / k, (r[1][0] - r[0][1]) / k, k / 4 };
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float k = std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]) * 2;
        q = { k / 4, (r[0][1] + r[1][0]) / k, (r[0][2] + r[2][0]) / k, (r[2][1] - r[1][2]) / k };
    } else if (r[1][1] > r[2][2]) {
        const float k = std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]) * 2;
        q = { (r[0][1] + r[1][0]) / k, k / 4, (r[1][2] + r[2][1]) / k, (r[0][2] - r[2][0]) / k };
    } else {
        const float k = std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]) * 2;
        q = { (r[0][2] + r[2][0]) / k, (r[1][2] + r[2][1]) / k, k / 4, (r[1][0] - r[0][1]) / k };
    }
    t.rotation = q.normalized();
    return t;
}

std::size_t indexOf(const std::vector<QString> &names, const QString &name)
{
    return std::size_t(std::find(names.begin(), names.end(), name) - names.begin());
}

} // namespace

Float4x4 VXDuoRuntime::matrix(const Scene3DTransform &transform)
{
    return Float4x4::fromTranslationRotationScale(transform.translation, transform.rotation, transform.scale);
}

std::vector<Float4x4> VXDuoRuntime::modelMatrices(
    const std::vector<QString> &jointNames, const std::vector<Scene3DTransform> &pose)
{
    return scene3DJointModelMatrices(jointNames, pose);
}

Scene3DTransform VXDuoRuntime::interpolate(const Scene3DTransform &a, const Scene3DTransform &b, float t)
{
    const Quatf qa = a.rotation;
    Quatf qb = b.rotation;
    // q and -q are the same rotation. Flipping one picks the shorter way round and keeps theta at
    // 90 degrees or less, where sinc(theta) is not zero.
    if (qa.dot(qb) < 0)
        qb = scaled(qb, -1);
    const float theta = 2 * std::atan2(sum(qa, scaled(qb, -1)).length(), sum(qa, qb).length());
    // Written with sinc so that equal rotations (theta 0) reduce to the plain blend.
    const float wa = (1 - t) * sinc((1 - t) * theta) / sinc(theta);
    // For theta 45 degrees and t 0.5 both weights are sin 22.5 / sin 45, about 0.541.
    const float wb = t * sinc(t * theta) / sinc(theta);
    const Quatf q = sum(scaled(qa, wa), scaled(qb, wb));
    const float squared = q.dot(q);
    Scene3DTransform r;
    r.rotation = squared == 0 ? Quatf::identity() : scaled(q, 1 / std::sqrt(squared));
    const auto lerp = [t](Float3 x, Float3 y) { return x + (y - x) * t; };
    r.scale = lerp(a.scale, b.scale);
    r.translation = lerp(a.translation, b.translation);
    return r;
}

bool VXDuoRuntime::applyHingeAngle(float degrees)
{
    if (!std::isfinite(degrees))
        return false;
    // Reached with finite values only; a refused angle leaves the old angle and pose in place. 90
    // gives t = 0.5, while 200 is held at 180 and gives t = 1.
    m_angle = degrees < 0 ? 0.0f : degrees >= 180 ? 180.0f : degrees;
    const float t = m_angle / 180;

    std::vector<Scene3DTransform> pose;
    pose.reserve(m_closed.size());
    for (std::size_t i = 0; i < m_closed.size(); ++i)
        pose.push_back(interpolate(m_closed[i], m_flat[i], t));
    if (m_rig->model)
        m_rig->model->jointTransforms = pose;

    // Each anchor keeps to its joint as that joint moves away from the flat pose.
    const std::vector<Float4x4> world = modelMatrices(m_jointNames, pose);
    const auto sinceFlat = [&](const QString &joint) {
        const std::size_t i = indexOf(m_jointNames, joint);
        // At the flat pose the two factors cancel to the identity, up to rounding, so the left and
        // right anchors then have no offset from the rig.
        return world[i] * m_flatWorld[i].inverted();
    };
    m_leftAnchor->setTransform(decomposed(sinceFlat(QStringLiteral("Root/Screen_Left"))));
    m_rightAnchor->setTransform(decomposed(sinceFlat(QStringLiteral("Root/Screen_Right"))));
    m_coverAnchor->setTransform(decomposed(sinceFlat(QStringLiteral("Root/Hinge_Left")) * matrix(coverAnchorOffset())));
    return true;
}

/*
 * Builds rough solids out of flat faces for a device preset and picks the ones to draw. Each
 * family is assembled from rounded boxes made around the origin and moved into place, and the
 * whole is then turned into the preset's pose. Points and normals are turned together, because
 * visibility is read from the normal's z and drawing order from the points' z.
 */
#include "inspector/devices/DevicePoseProxy.h"

#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXDevicePosePreset.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using DevicePoseProxy::Face;
using DevicePoseProxy::Surface;

// Runs counterclockwise seen from +z, five points per corner in steps of 22.5 degrees, 20 in all.
// For width 1, height 2, inset 0 and radius 0.13 the first corner is centred at (0.37, 0.87) and
// the first point is (0.5, 0.87). The radius is capped at half the shorter side, so the corners of
// a very narrow box meet instead of crossing.
std::vector<Float3> poseOutline(float inset, float depth, float width, float height, float radius)
{
    const float hx = width / 2 - inset;
    const float hy = height / 2 - inset;
    const float r = std::min(std::max(radius - inset / 2, 0.015f), std::min(hx, hy));
    const float cx[] = { hx - r, -(hx - r), -(hx - r), hx - r };
    const float cy[] = { hy - r, hy - r, -(hy - r), -(hy - r) };
    std::vector<Float3> points;
    points.reserve(20);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i <= 4; ++i) {
            const double angle = k * std::numbers::pi / 2 + i * std::numbers::pi / 8;
            points.push_back({ cx[k] + r * float(std::cos(angle)), cy[k] + r * float(std::sin(angle)), depth });
        }
    }
    return points;
}

Float3 poseNormalized(Float3 v)
{
    const float length = v.length();
    return length > 0 ? v * (1 / length) : v;
}

// One rounded box centred at the origin, its front towards +z; `cover` adds a back display.
std::vector<Face> poseSlab(float width, float height, float depth, float radius, bool screen, bool cover = false)
{
    std::vector<Face> faces;
    const auto front = poseOutline(0, depth / 2, width, height, radius);
    const auto back = poseOutline(0, -depth / 2, width, height, radius);
    faces.push_back({ front, { 0, 0, 1 }, Surface::body });
    faces.push_back({ back, { 0, 0, -1 }, Surface::body });
    // The screen lies 0.002 in front of the body, so it sorts after the body and is drawn over it.
    if (screen)
        faces.push_back({ poseOutline(0.065f * std::min(width, height), depth / 2 + 0.002f, width, height, radius),
            { 0, 0, 1 }, Surface::screen });
    // This fixed depth suits a slab 0.045 thick, whose back is at -0.0225, and puts the display
    // 0.002 outside it. A thicker slab would bury it.
    if (cover)
        faces.push_back({ poseOutline(0.04615f, -0.0245f, width, height, radius), { 0, 0, -1 }, Surface::screen });
    // Joins front and back with one quad per outline step; the modulo closes the ring. For a
    // counterclockwise step e, (e.y, -e.x) points outward: going up the right side, (0, 1) gives
    // (1, 0). Steps of almost no length, as where capped corners meet, have no usable direction
    // and are left out.
    for (size_t i = 0; i < front.size(); ++i) {
        const size_t j = (i + 1) % front.size();
        const Float3 e = front[j] - front[i];
        if (e.dot(e) > 1e-7f)
            faces.push_back(
                { { front[i], back[i], back[j], front[j] }, poseNormalized({ e.y, -e.x, 0 }), Surface::edge });
    }
    return faces;
}

// Turns about the origin first and shifts afterwards, so the offset is in the untilted axes.
// Normals are directions and take the turn alone.
void posePlace(std::vector<Face> &faces, Float3 axis, float degrees, Float3 offset)
{
    const Quatf q = Quatf::axisAngle(axis, degrees * std::numbers::pi_v<float> / 180);
    for (Face &face : faces) {
        for (Float3 &p : face.points)
            p = q.act(p) + offset;
        face.normal = q.act(face.normal);
    }
}

void poseAppend(std::vector<Face> &to, std::vector<Face> part)
{
    to.insert(to.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
}

Float3 poseTurnY(Float3 v, float theta)
{
    return { v.x * std::cos(theta) + v.z * std::sin(theta), v.y, -v.x * std::sin(theta) + v.z * std::cos(theta) };
}

} // namespace

float DevicePoseProxy::aspect(float screenAspect)
{
    // Tested before the clamp, which would let NaN through.
    if (!std::isfinite(screenAspect) || screenAspect <= 0)
        return 0.5f;
    return std::clamp(screenAspect, 0.01f, 100.0f);
}

std::vector<Face> DevicePoseProxy::faces(const VXDevicePosePreset &preset, float screenAspect)
{
    using Family = VXDevicePoseCatalog::Family;
    const float a = aspect(screenAspect);
    std::vector<Face> result;
    switch (preset.family) {
    case Family::phone:
        result = poseSlab(2 * a, 2, 0.09f, 0.13f, true);
        break;
    case Family::tablet:
    case Family::generic:
        result = poseSlab(2 * a, 2, 0.09f, 0.08f, true);
        break;
    case Family::macbook: {
        auto lid = poseSlab(2, 2 / a, 0.06f, 0.05f, true);
        posePlace(lid, { 1, 0, 0 }, -15, { 0, 0.48f, -0.3f });
        auto base = poseSlab(2.02f, 1.35f, 0.06f, 0.05f, false);
        posePlace(base, { 1, 0, 0 }, -90, { 0, -0.22f, 0.36f });
        // The base's upper side is at -0.22 + 0.03 = -0.19. The plate spans -0.187 to -0.181 and
        // so clears it by 0.003.
        auto plate = poseSlab(1.65f, 0.62f, 0.006f, 0.03f, false);
        posePlace(plate, { 1, 0, 0 }, -90, { 0, -0.184f, 0.21f });
        poseAppend(result, std::move(lid));
        poseAppend(result, std::move(base));
        poseAppend(result, std::move(plate));
        break;
    }
    case Family::watch: {
        auto band = poseSlab(0.7f, 2.5f, 0.12f, 0.22f, false);
        posePlace(band, { 0, 0, 1 }, 0, { 0, 0, -0.18f });
        auto crown = poseSlab(0.13f, 0.23f, 0.18f, 0.05f, false);
        posePlace(crown, { 0, 0, 1 }, 0, { 0.53f, 0.17f, 0 });
        poseAppend(result, std::move(band));
        poseAppend(result, poseSlab(1, 1 / a, 0.27f, 0.21f, true));
        poseAppend(result, std::move(crown));
        break;
    }
    case Family::duo: {
        // Half the fold in radians, shared by the two halves: a hinge of 180 degrees gives 0, and
        // 90 gives 45 degrees each. No hinge angle counts as flat. This family does not use the
        // aspect.
        const float h = preset.hingeAngleDegrees
            ? float((180 - double(*preset.hingeAngleDegrees)) * std::numbers::pi / 360)
            : 0.0f;
        if (std::fabs(h) < 0.001f) {
            result = poseSlab(1.448f, 1, 0.045f, 0.045f, true);
            break;
        }
        // Each half is shifted before it turns, so both swing about the line x = 0 and their outer
        // edges come towards +z. The left one carries the cover display on its back. Laid flat
        // they would span 2 * (0.369 + 0.355) = 1.448, the width of the single slab above.
        for (const float s : { -1.0f, 1.0f }) {
            auto half = poseSlab(0.71f, 1, 0.045f, 0.045f, true, s < 0);
            for (Face &face : half) {
                for (Float3 &p : face.points)
                    p = poseTurnY(p + Float3 { s * 0.369f, 0, 0 }, -s * h);
                face.normal = poseTurnY(face.normal, -s * h);
            }
            poseAppend(result, std::move(half));
        }
        break;
    }
    }
    const Quatf pose = VXDevicePoseCatalog::rotationRelativeToFront(preset.assetName, preset.rotationDegrees);
    for (Face &face : result) {
        for (Float3 &p : face.points)
            p = pose.act(p);
        face.normal = pose.act(face.normal);
    }
    return result;
}

// Faces seen edge-on fall under the small threshold and are dropped. Equal depths keep the order
// in which the faces were built.
std::vector<Face> DevicePoseProxy::visibleFaces(const std::vector<Face> &faces)
{
    std::vector<Face> visible;
    for (const Face &face : faces) {
        if (face.normal.z > 0.001f)
            visible.push_back(face);
    }
    const auto meanDepth = [](const Face &face) {
        float sum = 0;
        for (const Float3 &p : face.points)
            sum += p.z;
        return face.points.empty() ? 0.0f : sum / float(face.points.size());
    };
    std::stable_sort(
        visible.begin(), visible.end(), [&](const Face &a, const Face &b) { return meanDepth(a) < meanDepth(b); });
    return visible;
}

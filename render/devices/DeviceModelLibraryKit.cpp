/*
 * Supplies the geometry and placement helpers that device models are assembled from. Shape helpers
 * return shared, read-only meshes centred on the origin with their outline in the x-y plane;
 * merged bakes several of them with their placements into one mesh, and meshNode wraps a mesh in
 * an entity. roundedPlane and extrudedRing both build on the point loops of outline, so they
 * depend on its point order. placeScreen combines the two rotation helpers to lay a device's
 * screen plane onto the model.
 */
#include "render/devices/DeviceModelLibraryKit.h"

#include "platform/scene3d/Mesh3D.h"
#include "render/devices/DeviceTessellation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A rounded rectangle's outline, counter-clockwise from the right edge, always with
// 4 × (segments + 1) points, so that two outlines of one segment count pair up point by point.
std::vector<Float2> outline(Float2 size, float radius, int segments)
{
    const float hw = size.x / 2, hh = size.y / 2;
    // With a radius of 0 a corner's points all coincide but are still emitted, so the count stays
    // the same; addStrip drops the empty quads that follow.
    radius = std::clamp(radius, 0.0f, std::min(hw, hh));
    const Float2 centres[4] = { { hw - radius, hh - radius }, { -hw + radius, hh - radius },
        { -hw + radius, -hh + radius }, { hw - radius, -hh + radius } };
    std::vector<Float2> points;
    points.reserve(std::size_t(4 * (segments + 1)));
    for (int corner = 0; corner < 4; ++corner) {
        for (int s = 0; s <= segments; ++s) {
            // Both ends of each quarter are included. With 4 segments, corner 1 and s = 2 give 90
            // × 1.5 = 135 degrees. segments must be at least 1, as it divides here.
            const double angle = std::numbers::pi / 2 * (corner + double(s) / segments);
            points.push_back({ centres[corner].x + radius * float(std::cos(angle)),
                centres[corner].y + radius * float(std::sin(angle)) });
        }
    }
    return points;
}

struct Loop {
    std::vector<Float2> points;
    float z = 0;
};

Float3 at(const Loop &loop, std::size_t i)
{
    const Float2 p = loop.points[i % loop.points.size()];
    return { p.x, p.y, loop.z };
}

// Flat-shaded quads between two loops; each quad faces along `hint` of its midpoint.
void addStrip(Mesh3D &mesh, const Loop &a, const Loop &b, Float2 uvScale, float hintZ, float radialSign)
{
    const std::size_t n = a.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        Float3 q[4] = { at(a, i), at(a, i + 1), at(b, i + 1), at(b, i) };
        // The cross product of the diagonals is normal to the quad and vanishes when the quad has
        // no area, as at a corner of radius 0 or with a chamfer of 0. The negated test skips a NaN
        // length too.
        Float3 normal = (q[2] - q[0]).cross(q[3] - q[1]);
        const float length = normal.length();
        if (!(length > 1e-12f))
            continue;
        normal = normal * (1 / length);
        const Float3 mid = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
        // radialSign is 1 for walls facing away from the axis, -1 for the hole's walls and 0 for
        // flat faces. An outer wall at x = 0.04 gets the hint (0.04, 0, 0), so a normal of (-1, 0,
        // 0) gives -0.04 and the quad is turned over.
        const Float3 hint { mid.x * radialSign, mid.y * radialSign, hintZ };
        if (normal.dot(hint) < 0) {
            // Swapping two opposite corners reverses the winding, which must agree with the
            // normal.
            std::swap(q[1], q[3]);
            normal = normal * -1;
        }
        const auto base = std::uint32_t(mesh.positions.size());
        for (const Float3 &p : q) {
            mesh.positions.push_back(p);
            mesh.normals.push_back(normal);
            mesh.uvs.push_back({ p.x * uvScale.x + 0.5f, p.y * uvScale.y + 0.5f });
        }
        mesh.indices.insert(mesh.indices.end(), { base, base + 1, base + 2, base, base + 2, base + 3 });
    }
}

} // namespace

PhysicallyBasedMaterial DeviceModelLibraryKit::material(
    const QString &name, Color color, float metallic, float roughness)
{
    PhysicallyBasedMaterial m;
    m.name = name;
    m.baseColor = color;
    m.metallic = metallic;
    m.roughness = roughness;
    return m;
}

Scene3DEntity::Pointer DeviceModelLibraryKit::meshNode(
    const QString &name, std::shared_ptr<const Mesh3D> mesh, Scene3DMaterial material, Float3 position, Quatf rotation)
{
    auto entity = Scene3DEntity::make(name);
    entity->model.emplace();
    entity->model->mesh = std::move(mesh);
    entity->model->materials = { std::move(material) };
    entity->setPosition(position);
    entity->setOrientation(rotation);
    return entity;
}

std::shared_ptr<const Mesh3D> DeviceModelLibraryKit::merged(const std::vector<Placement> &parts)
{
    auto mesh = std::make_shared<Mesh3D>();
    for (const Placement &p : parts) {
        // Taken before the part's vertices are appended: if 8 are already there, the part's index
        // 3 becomes 11. A part's mesh must not be null, which the result of extrudedRing can be.
        const auto base = std::uint32_t(mesh->positions.size());
        for (const Float3 &v : p.mesh->positions)
            mesh->positions.push_back(p.rotation.act(v) + p.translation);
        for (const Float3 &n : p.mesh->normals)
            mesh->normals.push_back(p.rotation.act(n));
        mesh->uvs.insert(mesh->uvs.end(), p.mesh->uvs.begin(), p.mesh->uvs.end());
        for (std::uint32_t index : p.mesh->indices)
            mesh->indices.push_back(base + index);
    }
    // The parts' own submeshes are not carried over; one range covers all indices.
    mesh->submeshes = { { 0, std::uint32_t(mesh->indices.size()), 0 } };
    return mesh;
}

std::shared_ptr<const Mesh3D> DeviceModelLibraryKit::slab(
    float width, float height, float depth, float cornerRadius, double pixelsPerUnit)
{
    const float radius = std::clamp(cornerRadius, 0.0f, std::max(std::min(width, height) / 2, 0.0f));
    return Mesh3D::makeExtrudedRoundedRectangle(
        width, height, depth, radius, DeviceTessellation::cornerSegments(radius, pixelsPerUnit));
}

std::shared_ptr<const Mesh3D> DeviceModelLibraryKit::plane(
    float width, float height, float cornerRadius, double pixelsPerUnit)
{
    return roundedPlane(
        width, height, cornerRadius, DeviceTessellation::cornerSegments(std::abs(cornerRadius), pixelsPerUnit));
}

std::shared_ptr<const Mesh3D> DeviceModelLibraryKit::roundedPlane(
    float width, float height, float cornerRadius, int segments)
{
    // As Mesh3D::makePlane lays it out, texture coordinates included, with a free facet count.
    const float radius = std::clamp(cornerRadius, 0.0f, std::max(std::min(width, height) / 2, 0.0f));
    const std::vector<Float2> points = radius > 0
        ? outline({ width, height }, radius, std::max(segments, 1))
        : std::vector<Float2> { { width / 2, -height / 2 }, { width / 2, height / 2 }, { -width / 2, height / 2 },
              { -width / 2, -height / 2 } };
    auto mesh = std::make_shared<Mesh3D>();
    const Float3 normal { 0, 0, 1 };
    mesh->positions.push_back({});
    mesh->normals.push_back(normal);
    mesh->uvs.push_back({ 0.5f, 0.5f });
    for (const Float2 p : points) {
        mesh->positions.push_back({ p.x, p.y, 0 });
        mesh->normals.push_back(normal);
        // Maps the full width and height to the range 0 to 1, so neither may be 0.
        mesh->uvs.push_back({ p.x / width + 0.5f, p.y / height + 0.5f });
    }
    const auto n = std::uint32_t(points.size());
    // A fan around vertex 0, the centre, which works because the outline is convex. The remainder
    // joins the last point to the first: for 4 points the last triangle is 0, 4, 1.
    for (std::uint32_t i = 0; i < n; ++i)
        mesh->indices.insert(mesh->indices.end(), { 0, 1 + i, 1 + (i + 1) % n });
    mesh->submeshes = { { 0, std::uint32_t(mesh->indices.size()), 0 } };
    return mesh;
}

std::shared_ptr<const Mesh3D> DeviceModelLibraryKit::disc(float diameter, float depth, double pixelsPerUnit)
{
    return slab(diameter, diameter, depth, diameter / 2, pixelsPerUnit);
}

std::shared_ptr<const Mesh3D> DeviceModelLibraryKit::extrudedRing(
    Float2 outerSize, float outerRadius, Float2 innerSize, float innerRadius, float depth, float chamfer, int segments)
{
    const float rim = std::min(outerSize.x - innerSize.x, outerSize.y - innerSize.y) / 2;
    const bool finite = std::isfinite(rim) && std::isfinite(depth) && std::isfinite(outerRadius)
        && std::isfinite(innerRadius) && std::isfinite(chamfer);
    if (!finite || !(rim > 0) || !(innerSize.x > 0) || !(innerSize.y > 0) || !(depth > 0) || segments < 1)
        return nullptr;
    // The bevels may not meet across the rim or the depth.
    const float c = std::clamp(chamfer, 0.0f, std::min(rim, depth) * 0.45f);
    // A rim of 0.005 and a depth of 0.008 limit c to 0.00225, which leaves 0.5 mm of flat rim and
    // 3.5 mm of straight wall.
    const float h = depth / 2;
    auto shrunk = [&](Float2 size, float radius, float by, float z) {
        return Loop { outline({ size.x - 2 * by, size.y - 2 * by }, std::max(radius - by, 0.0f), segments), z };
    };
    const Loop outerFront = shrunk(outerSize, outerRadius, c, h);
    const Loop outerTop = shrunk(outerSize, outerRadius, 0, h - c);
    const Loop outerBottom = shrunk(outerSize, outerRadius, 0, -(h - c));
    const Loop outerBack = shrunk(outerSize, outerRadius, c, -h);
    // The negative amount widens the hole at the front and back, so its bevels open outwards.
    const Loop innerFront = shrunk(innerSize, innerRadius, -c, h);
    const Loop innerTop = shrunk(innerSize, innerRadius, 0, h - c);
    const Loop innerBottom = shrunk(innerSize, innerRadius, 0, -(h - c));
    const Loop innerBack = shrunk(innerSize, innerRadius, -c, -h);

    auto mesh = std::make_shared<Mesh3D>();
    const Float2 uvScale { 1 / outerSize.x, 1 / outerSize.y };
    addStrip(*mesh, outerFront, innerFront, uvScale, 1, 0);
    addStrip(*mesh, outerBack, innerBack, uvScale, -1, 0);
    addStrip(*mesh, outerFront, outerTop, uvScale, 1, 1);
    addStrip(*mesh, outerTop, outerBottom, uvScale, 0, 1);
    addStrip(*mesh, outerBottom, outerBack, uvScale, -1, 1);
    addStrip(*mesh, innerFront, innerTop, uvScale, 1, -1);
    addStrip(*mesh, innerTop, innerBottom, uvScale, 0, -1);
    addStrip(*mesh, innerBottom, innerBack, uvScale, -1, -1);
    mesh->submeshes = { { 0, std::uint32_t(mesh->indices.size()), 0 } };
    return mesh;
}

Quatf DeviceModelLibraryKit::rotationFromZ(Float3 normal)
{
    const float d = std::clamp(normal.z, -1.0f, 1.0f);
    // This is z × normal, with normal taken to be of unit length. For (1, 0, 0) the axis is (0, 1,
    // 0) and the result is a quarter turn about y.
    const Float3 axis { -normal.y, normal.x, 0 };
    const float length = axis.length();
    // Near +z or -z the axis has no direction left: facing +z needs no turn, and facing -z gets a
    // half turn about x.
    if (length < 1e-5f)
        return d > 0 ? Quatf::identity() : Quatf { 1, 0, 0, 7.549790e-08f };
    const float half = std::acos(d) / 2;
    const Float3 unit = axis * (1 / length);
    const float s = std::sin(half);
    return { unit.x * s, unit.y * s, unit.z * s, std::cos(half) };
}

Quatf DeviceModelLibraryKit::rotationFromAxes(Float3 x, Float3 y, Float3 z)
{
    // Matrix entries by row and column; the axes are the columns.
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    const float trace = m00 + m11 + m22;
    Quatf q;
    // The axes must be orthonormal and right-handed. The branches choose a divisor that stays well
    // clear of 0. A half turn about x has trace -1 and takes the second one: s = 4 and q = (1, 0,
    // 0, 0).
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = { (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4 };
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = { s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s };
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = { (m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s };
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = { (m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s };
    }
    return q.normalized();
}

void DeviceModelLibraryKit::placeScreen(
    Scene3DEntity &screen, const VXModelTransforms::OverlayPlaneConfig &config, Float3 centre, Float3 front, Float3 up)
{
    // The plane's own frame in the screen entity's space: the axes along which its
    // picture reads right and up, and the side from which it reads unmirrored. With one
    // flip the picture reads correctly only from behind the plane's normal.
    const Quatf planeRotation = rotationFromZ(config.normalAxis);
    const float sx = config.flipHorizontal ? 1.0f : -1.0f;
    const float sy = config.flipVertical ? -1.0f : 1.0f;
    const Float3 pictureRight = planeRotation.act({ sx, 0, 0 });
    const Float3 pictureUp = planeRotation.act({ 0, sy, 0 });
    // Equals pictureRight × pictureUp for every pair of flips, so the three axes stay
    // right-handed, as rotationFromAxes needs.
    const Float3 viewSide = planeRotation.act({ 0, 0, sx * sy });

    const Float3 n = front * (1 / front.length());
    // up need not be perpendicular to front, but neither may be zero nor the two parallel, or
    // there is no length to divide by.
    Float3 right = up.cross(n);
    right = right * (1 / right.length());
    const Float3 trueUp = n.cross(right);

    // The conjugate takes the picture's frame back to the plain axes; the first factor then turns
    // those to the wanted right, up and front.
    const Quatf rotation
        = rotationFromAxes(right, trueUp, n) * rotationFromAxes(pictureRight, pictureUp, viewSide).conjugate();
    // The plane may sit off the entity's origin, so its turned offset is subtracted. With no turn,
    // an offset of 0.001 along z and a centre at z = 0.0045 put the entity at 0.0035.
    const Float3 planeCentre = config.positionOffset + config.normalAxis * config.zOffset;
    screen.setTransform({ centre - rotation.act(planeCentre), rotation, { 1, 1, 1 } });
}

// The third component is the corner radius, not a depth. A size of 0.07 by 0.15 with an overscan
// of 1 and a radius factor of 0.1 gives 0.007.
Float3 DeviceModelLibraryKit::screenExtent(const VXModelTransforms::OverlayPlaneConfig &config)
{
    const float w = config.size.x * config.overscanFactor;
    const float h = config.size.y * config.overscanFactor;
    return { w, h, std::min(w, h) * config.cornerRadiusFactor };
}

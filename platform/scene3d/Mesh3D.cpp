/*
 * Generates triangle meshes for boxes, planes and extruded rounded rectangles, and measures their
 * bounds. Each maker appends vertices and indices part by part, taking the current vertex count as
 * the base of the new indices, and closes with one submesh over everything. The plane and the
 * extrusion share an outline and a cap builder that relies on its counter-clockwise order.
 * Triangles wind counter-clockwise seen from the side their normal points to.
 */
#include "platform/scene3d/Mesh3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Must run after the last index is added, since it records the count at that moment. The whole
// mesh uses material 0.
void finishSinglePart(Mesh3D &mesh)
{
    mesh.submeshes = { { 0, std::uint32_t(mesh.indices.size()), 0 } };
}

// The outline of a rounded rectangle, counter-clockwise, starting at the right edge.
std::vector<Float2> roundedOutline(float width, float height, float radius, int segments)
{
    const float hw = width / 2, hh = height / 2;
    // Neither dimension may be negative, as std::clamp needs an upper bound no lower than 0. For 4
    // by 2 the radius is held to 1.
    radius = std::clamp(radius, 0.0f, std::min(hw, hh));
    std::vector<Float2> outline;
    if (radius <= 0) {
        return { { hw, -hh }, { hw, hh }, { -hw, hh }, { -hw, -hh } };
    }
    // Ordered from the top right counter-clockwise, so corner k sweeps its quarter turn from k ×
    // 90°.
    const Float2 centres[4] = { { hw - radius, hh - radius }, { -hw + radius, hh - radius },
        { -hw + radius, -hh + radius }, { hw - radius, -hh + radius } };
    segments = std::max(1, segments);
    for (int corner = 0; corner < 4; ++corner) {
        // Both ends of the arc are included, giving segments + 1 points a corner: 36 for 8
        // segments. The straight sides are the gaps between one arc's end and the next one's
        // start.
        for (int s = 0; s <= segments; ++s) {
            const float angle = float(std::numbers::pi / 2 * (corner + double(s) / segments));
            outline.push_back(
                { centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle) });
        }
    }
    return outline;
}

// A fan from the centre over a convex outline, at depth z facing +z or -z.
void addCap(Mesh3D &mesh, const std::vector<Float2> &outline, float width, float height, float z, bool front)
{
    // Indices are relative to what the mesh already holds, so caps can be added one after another.
    const auto base = std::uint32_t(mesh.positions.size());
    const Float3 normal { 0, 0, front ? 1.0f : -1.0f };
    auto uvOf = [&](Float2 p) { return Float2 { p.x / width + 0.5f, p.y / height + 0.5f }; };
    mesh.positions.push_back({ 0, 0, z });
    mesh.normals.push_back(normal);
    mesh.uvs.push_back({ 0.5f, 0.5f });
    for (Float2 p : outline) {
        mesh.positions.push_back({ p.x, p.y, z });
        mesh.normals.push_back(normal);
        mesh.uvs.push_back(uvOf(p));
    }
    const auto n = std::uint32_t(outline.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        // The modulo closes the fan: with four outline points the last triangle joins point 4 back
        // to point 1.
        const std::uint32_t a = base + 1 + i, b = base + 1 + (i + 1) % n;
        // The back cap swaps two indices, as the same outline runs clockwise when seen from -z.
        if (front)
            mesh.indices.insert(mesh.indices.end(), { base, a, b });
        else
            mesh.indices.insert(mesh.indices.end(), { base, b, a });
    }
}

} // namespace

// Walks all positions on each call and ignores the skin, so a posed mesh still reports its unposed
// box. No positions give the empty box.
Scene3DBounds Mesh3D::bounds() const
{
    Scene3DBounds b;
    for (Float3 p : positions)
        b.include(p);
    return b;
}

std::shared_ptr<const Mesh3D> Mesh3D::makeBox(Float3 size)
{
    auto mesh = std::make_shared<Mesh3D>();
    const Float3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes (u to the right, v up when seen from outside).
    const Float3 faces[6][3] = { { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } }, { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, -1 } }, { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 0, -1 }, { -1, 0, 0 }, { 0, 1, 0 } } };
    auto scaled = [&](Float3 v) { return Float3 { v.x * h.x, v.y * h.y, v.z * h.z }; };
    // Corners are not shared between faces, because each face needs its own normal and texture
    // coordinates: 24 vertices and 36 indices.
    for (const auto &face : faces) {
        const auto base = std::uint32_t(mesh->positions.size());
        const Float2 corners[4] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (Float2 c : corners) {
            // Works on a cube from -1 to 1, then scales to half the size. For size (2, 4, 6) the
            // first corner of the +x face is (1, -1, 1), scaled to (1, -2, 3).
            mesh->positions.push_back(scaled(face[0] + face[1] * c.x + face[2] * c.y));
            mesh->normals.push_back(face[0]);
            mesh->uvs.push_back({ (c.x + 1) / 2, (c.y + 1) / 2 });
        }
        mesh->indices.insert(mesh->indices.end(), { base, base + 1, base + 2, base, base + 2, base + 3 });
    }
    finishSinglePart(*mesh);
    return mesh;
}

std::shared_ptr<const Mesh3D> Mesh3D::makePlane(float width, float height, float cornerRadius)
{
    auto mesh = std::make_shared<Mesh3D>();
    addCap(*mesh, roundedOutline(width, height, cornerRadius, 8), width, height, 0, true);
    finishSinglePart(*mesh);
    return mesh;
}

std::shared_ptr<const Mesh3D> Mesh3D::makeExtrudedRoundedRectangle(
    float width, float height, float depth, float cornerRadius, int cornerSegments)
{
    auto mesh = std::make_shared<Mesh3D>();
    const std::vector<Float2> outline = roundedOutline(width, height, cornerRadius, cornerSegments);
    const float hz = depth / 2;
    addCap(*mesh, outline, width, height, hz, true);
    addCap(*mesh, outline, width, height, -hz, false);
    // Sides: one quad per outline edge with its own flat normal, so the straight
    // edges stay crisp; the many short corner edges read as rounded.
    const auto n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Float2 a = outline[i], b = outline[(i + 1) % n];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // When the radius takes up a whole side, one arc ends where the next begins; such an edge
        // has no direction to derive a normal from.
        if (length <= 0)
            continue;
        // The edge direction turned a quarter clockwise, which points outwards on a
        // counter-clockwise outline: the right edge runs along (0, 1) and gets (1, 0).
        const Float3 normal { dy / length, -dx / length, 0 };
        const auto base = std::uint32_t(mesh->positions.size());
        // u advances by edge count, not by length: with four edges, edge 1 spans 0.25 to 0.5.
        const float u0 = float(i) / n, u1 = float(i + 1) / n;
        mesh->positions.insert(
            mesh->positions.end(), { { a.x, a.y, -hz }, { b.x, b.y, -hz }, { b.x, b.y, hz }, { a.x, a.y, hz } });
        mesh->normals.insert(mesh->normals.end(), 4, normal);
        mesh->uvs.insert(mesh->uvs.end(), { { u0, 0 }, { u1, 0 }, { u1, 1 }, { u0, 1 } });
        mesh->indices.insert(mesh->indices.end(), { base, base + 1, base + 2, base, base + 2, base + 3 });
    }
    finishSinglePart(*mesh);
    return mesh;
}

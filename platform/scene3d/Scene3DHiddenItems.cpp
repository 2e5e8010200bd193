#include "platform/scene3d/Scene3DHiddenItems.h"

#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>

namespace {

// Raster pixels an item must keep inside a covering outline. The rasteriser snaps
// positions to a 256th of a pixel and computes them in single precision; a quarter of
// a pixel is far beyond either.
constexpr double outlineMargin = 0.25;
// Normalised depth an item must lie behind a covering piece: the 24-bit depth buffer
// steps by 1.2e-7 of that range, and single precision errs by less than that.
constexpr double depthMargin = 4e-6;
// Bands a covered part is cut into: each is two more draws of every item behind it, and
// fewer leave more of a turned screen's slanting edges drawn over (16 drew 100 turned
// phones fastest, against 4, 8, 24 and 32).
constexpr int coveredBands = 16;

struct Vec3 {
    double x = 0, y = 0, z = 0;
    Vec3 operator-(const Vec3 &o) const { return { x - o.x, y - o.y, z - o.z }; }
    [[nodiscard]] double dot(const Vec3 &o) const { return x * o.x + y * o.y + z * o.z; }
    [[nodiscard]] Vec3 cross(const Vec3 &o) const
    {
        return { y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x };
    }
    [[nodiscard]] double length() const { return std::sqrt(dot(*this)); }
};

Vec3 vec(Float3 p)
{
    return { p.x, p.y, p.z };
}

// A point as the rasteriser sees it: pixels across and up the raster, normalised depth.
struct Projected {
    double x = 0, y = 0, z = 0;
};

struct Clip {
    double x = 0, y = 0, z = 0, w = 0;
};

Clip clip(const Float4x4 &m, Float3 p)
{
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = double(m.at(r, 0)) * p.x + double(m.at(r, 1)) * p.y + double(m.at(r, 2)) * p.z + double(m.at(r, 3));
    return { c[0], c[1], c[2], c[3] };
}

Projected project(const Clip &c, QSize raster)
{
    return { (c.x / c.w + 1) * 0.5 * raster.width(), (c.y / c.w + 1) * 0.5 * raster.height(), c.z / c.w };
}

// A later piece as the raster shows it: its outline's inward edges and its depth, which
// over a flat piece is affine in raster pixels.
struct Cover {
    std::size_t item = 0;
    // Per edge: a unit inward normal and its offset, inside where n·p - offset > 0.
    std::vector<std::array<double, 3>> edges;
    double depthX = 0, depthY = 0, depthAt0 = 0;
    [[nodiscard]] bool holds(const Projected &p) const
    {
        return std::all_of(
            edges.begin(), edges.end(), [&](const auto &e) { return e[0] * p.x + e[1] * p.y - e[2] >= outlineMargin; });
    }
    [[nodiscard]] double depthAt(const Projected &p) const { return depthX * p.x + depthY * p.y + depthAt0; }
};

bool isOpaque(const Scene3DDrawItem &item)
{
    return !item.isTransparent();
}

Scene3DFaceCulling cullingOf(const Scene3DDrawItem &item)
{
    return std::visit([](const auto &m) { return m.faceCulling; }, item.material);
}

// Whether every triangle of a flat piece culled on one side shows the other on the raster:
// each turns the way the outline does, by more than snapping its corners could undo.
bool showsEveryTriangle(
    const Scene3DDrawItem &item, const Float4x4 &viewProjection, QSize raster, bool counterClockwise)
{
    const Float4x4 m = viewProjection * item.world;
    const Mesh3D &mesh = *item.mesh;
    for (std::size_t i = item.submesh.firstIndex; i + 2 < item.submesh.firstIndex + item.submesh.indexCount; i += 3) {
        const Projected a = project(clip(m, mesh.positions[mesh.indices[i]]), raster);
        const Projected b = project(clip(m, mesh.positions[mesh.indices[i + 1]]), raster);
        const Projected c = project(clip(m, mesh.positions[mesh.indices[i + 2]]), raster);
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const double around
            = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) + std::hypot(a.x - c.x, a.y - c.y);
        if (!((counterClockwise ? area : -area) > 0.01 * around + 0.01))
            return false;
    }
    return true;
}

// The piece as drawn in this frame, when the whole of it lies inside the view volume (so
// nothing of it is clipped), its outline stays convex on the raster, and the side it
// shows is not culled.
std::optional<Cover> coverOf(const Scene3DDrawItem &item, std::size_t index, const std::vector<std::uint32_t> &outline,
    const Float4x4 &viewProjection, QSize raster)
{
    const Float4x4 m = viewProjection * item.world;
    std::vector<Projected> points;
    points.reserve(outline.size());
    for (const std::uint32_t vertex : outline) {
        const Clip c = clip(m, item.mesh->positions[vertex]);
        const double inside = c.w * (1 - 1e-6);
        if (!(c.w > 0) || !(std::abs(c.x) < inside) || !(std::abs(c.y) < inside) || !(std::abs(c.z) < inside))
            return std::nullopt;
        points.push_back(project(c, raster));
    }
    const std::size_t n = points.size();
    double area = 0;
    for (std::size_t i = 0; i < n; ++i)
        area += points[i].x * points[(i + 1) % n].y - points[(i + 1) % n].x * points[i].y;
    if (!(std::abs(area) > 1))
        return std::nullopt;
    const Scene3DFaceCulling culling = cullingOf(item);
    if (culling != Scene3DFaceCulling::none) {
        // As the renderer winds it: a mirroring transform turns the front over.
        const Float3 x = item.world.transformVector({ 1, 0, 0 }), y = item.world.transformVector({ 0, 1, 0 }),
                     z = item.world.transformVector({ 0, 0, 1 });
        const bool mirrored = x.cross(y).dot(z) < 0;
        const bool front = (area > 0) != mirrored;
        if (front != (culling == Scene3DFaceCulling::back)
            || !showsEveryTriangle(item, viewProjection, raster, area > 0))
            return std::nullopt;
    }
    // Counter-clockwise on the raster, whichever side the camera sees.
    if (area < 0)
        std::reverse(points.begin(), points.end());
    Cover cover;
    cover.item = index;
    for (std::size_t i = 0; i < n; ++i) {
        const Projected &a = points[i], &b = points[(i + 1) % n], &c = points[(i + 2) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double length = std::hypot(ex, ey);
        // A convex outline turns left at every corner, or goes straight on.
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-9 * length * std::hypot(c.x - b.x, c.y - b.y))
            return std::nullopt;
        if (length < 1e-9)
            continue;
        const double nx = -ey / length, ny = ex / length;
        cover.edges.push_back({ nx, ny, nx * a.x + ny * a.y });
    }
    // Depth through three corners far apart, checked at every other corner.
    const Projected &p0 = points[0], &p1 = points[n / 3], &p2 = points[2 * n / 3];
    const double det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (!(std::abs(det) > 1))
        return std::nullopt;
    cover.depthX = ((p1.z - p0.z) * (p2.y - p0.y) - (p2.z - p0.z) * (p1.y - p0.y)) / det;
    cover.depthY = ((p2.z - p0.z) * (p1.x - p0.x) - (p1.z - p0.z) * (p2.x - p0.x)) / det;
    cover.depthAt0 = p0.z - cover.depthX * p0.x - cover.depthY * p0.y;
    for (const Projected &p : points)
        if (!(std::abs(cover.depthAt(p) - p.z) < depthMargin / 16))
            return std::nullopt;
    return cover;
}

// Every vertex of `item` in front of the camera and behind the plane of `cover`. Over
// each of its triangles, as over the flat piece, depth is affine on the raster, so being
// behind at every vertex is being behind everywhere.
bool whollyBehind(const Scene3DDrawItem &item, const Cover &cover, const Float4x4 &viewProjection, QSize raster)
{
    if (!item.joints.empty() || !item.mesh || item.mesh->positions.empty())
        return false;
    const Float4x4 m = viewProjection * item.world;
    return std::all_of(item.mesh->positions.begin(), item.mesh->positions.end(), [&](Float3 position) {
        const Clip c = clip(m, position);
        if (!(c.w > 1e-9))
            return false;
        const Projected p = project(c, raster);
        return p.z - cover.depthAt(p) >= depthMargin;
    });
}

// Every sample `item` covers lies inside `cover` and behind it: its triangles lie inside
// the hull of its box's corners, which are all in front of the camera.
bool hiddenBy(const Scene3DDrawItem &item, const Cover &cover, const Float4x4 &viewProjection, QSize raster)
{
    if (!item.joints.empty() || !item.mesh || item.mesh->positions.empty())
        return false;
    const Scene3DBounds bounds = item.mesh->bounds();
    if (bounds.isEmpty())
        return false;
    const Float4x4 m = viewProjection * item.world;
    for (int corner = 0; corner < 8; ++corner) {
        const Float3 p { corner & 1 ? bounds.max.x : bounds.min.x, corner & 2 ? bounds.max.y : bounds.min.y,
            corner & 4 ? bounds.max.z : bounds.min.z };
        const Clip c = clip(m, p);
        if (!(c.w > 1e-9) || !cover.holds(project(c, raster)))
            return false;
    }
    return whollyBehind(item, cover, viewProjection, raster);
}

} // namespace

std::optional<std::vector<std::uint32_t>> scene3DFlatConvexOutline(const Mesh3D &mesh, const Mesh3DSubmesh &submesh)
{
    const std::size_t first = submesh.firstIndex, count = submesh.indexCount;
    if (count < 3 || count % 3 != 0 || first + count > mesh.indices.size())
        return std::nullopt;
    const auto at = [&](std::uint32_t vertex) { return vec(mesh.positions[vertex]); };
    std::set<std::pair<std::uint32_t, std::uint32_t>> directed;
    std::set<std::uint32_t> vertices;
    std::vector<Vec3> turns;
    Vec3 normal;
    for (std::size_t i = first; i < first + count; i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (std::max({ a, b, c }) >= mesh.positions.size() || a == b || b == c || a == c)
            return std::nullopt;
        // Each edge once each way at most: twice the same way is an overlap.
        for (const auto &edge : { std::pair(a, b), std::pair(b, c), std::pair(c, a) })
            if (!directed.insert(edge).second)
                return std::nullopt;
        vertices.insert({ a, b, c });
        const Vec3 turn = (at(b) - at(a)).cross(at(c) - at(a));
        turns.push_back(turn);
        normal = { normal.x + turn.x, normal.y + turn.y, normal.z + turn.z };
    }
    const double length = normal.length();
    if (!(length > 0))
        return std::nullopt;
    normal = { normal.x / length, normal.y / length, normal.z / length };
    const Vec3 origin = at(*vertices.begin());
    double extent = 0;
    for (const std::uint32_t vertex : vertices)
        extent = std::max(extent, (at(vertex) - origin).length());
    for (const std::uint32_t vertex : vertices)
        if (!(std::abs((at(vertex) - origin).dot(normal)) <= 1e-6 * extent))
            return std::nullopt;
    for (const Vec3 &turn : turns)
        if (!(turn.dot(normal) > 0))
            return std::nullopt;
    // The rim: edges without their reverse, one loop through them all. Inner edges, each
    // once each way, cancel, so every point inside the rim is covered exactly once.
    std::map<std::uint32_t, std::uint32_t> next;
    for (const auto &[a, b] : directed)
        if (!directed.contains({ b, a }) && !next.emplace(a, b).second)
            return std::nullopt;
    if (next.size() < 3)
        return std::nullopt;
    std::vector<std::uint32_t> outline;
    for (std::uint32_t vertex = next.begin()->first; outline.size() <= next.size();) {
        outline.push_back(vertex);
        const auto found = next.find(vertex);
        if (found == next.end())
            return std::nullopt;
        vertex = found->second;
        if (vertex == outline.front())
            break;
    }
    if (outline.size() != next.size())
        return std::nullopt;
    // Convex: every corner turns left about the normal, a full turn in all.
    double turning = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vec3 a = at(outline[i]), b = at(outline[(i + 1) % outline.size()]),
                   c = at(outline[(i + 2) % outline.size()]);
        const Vec3 e1 = b - a, e2 = c - b;
        const double left = e1.cross(e2).dot(normal);
        if (left < -1e-9 * e1.length() * e2.length())
            return std::nullopt;
        turning += std::atan2(left, e1.dot(e2));
    }
    if (!(std::abs(turning - 2 * std::numbers::pi) < 1e-6))
        return std::nullopt;
    return outline;
}

namespace {

// Item `b` as a piece that covers what lies behind it: opaque, as it writes its colour
// whole and its depth, unskinned, and one flat convex piece wholly in view.
std::optional<Cover> coverAt(const Scene3DDrawList &list, std::size_t b, QSize raster,
    const std::function<const std::vector<std::uint32_t> *(std::size_t item)> &outlineOf)
{
    const Scene3DDrawItem &piece = list.items[b];
    if (!isOpaque(piece) || !piece.joints.empty() || !piece.mesh)
        return std::nullopt;
    const std::vector<std::uint32_t> *outline = outlineOf(b);
    if (!outline)
        return std::nullopt;
    return coverOf(piece, b, *outline, list.viewProjection, raster);
}

} // namespace

std::vector<bool> scene3DHiddenItems(const Scene3DDrawList &list, QSize raster,
    const std::function<const std::vector<std::uint32_t> *(std::size_t item)> &outlineOf)
{
    std::vector<bool> hidden(list.items.size(), false);
    if (raster.width() < 1 || raster.height() < 1)
        return hidden;
    for (std::size_t b = 1; b < list.items.size(); ++b) {
        const std::optional<Cover> cover = coverAt(list, b, raster, outlineOf);
        if (!cover)
            continue;
        for (std::size_t a = 0; a < b; ++a)
            if (!hidden[a] && hiddenBy(list.items[a], *cover, list.viewProjection, raster))
                hidden[a] = true;
    }
    return hidden;
}

namespace {

// Bands of whole pixels inside `cover`'s outline with room to spare.
std::vector<QRect> bandsInside(const Scene3DDrawItem &piece, const std::vector<std::uint32_t> &outline,
    const Cover &cover, const Float4x4 &viewProjection, QSize raster)
{
    std::vector<QRect> bands;
    // The rows the outline spans, in a few bands: each band's columns are those inside
    // the outline at both its lower and its upper edge, and so (the outline being
    // convex) at every height between.
    double bottom = std::numeric_limits<double>::infinity(), top = -bottom;
    for (const std::uint32_t vertex : outline) {
        const Projected p = project(clip(viewProjection * piece.world, piece.mesh->positions[vertex]), raster);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    const int first = std::max(0, int(std::ceil(bottom + outlineMargin)));
    const int last = std::min(raster.height(), int(std::floor(top - outlineMargin)));
    if (last - first < 1)
        return bands;
    for (int band = 0; band < coveredBands; ++band) {
        const int y0 = first + (last - first) * band / coveredBands;
        const int y1 = first + (last - first) * (band + 1) / coveredBands;
        if (y1 <= y0)
            continue;
        double left = 0, right = raster.width();
        for (const auto &e : cover.edges) {
            for (const int y : { y0, y1 }) {
                // Inside where e0 * x + e1 * y - e2 >= margin.
                const double rest = e[2] + outlineMargin - e[1] * y;
                if (e[0] > 1e-12)
                    left = std::max(left, rest / e[0]);
                else if (e[0] < -1e-12)
                    right = std::min(right, rest / e[0]);
                else if (rest > 0)
                    right = left - 1;
            }
        }
        const int x0 = int(std::ceil(left)), x1 = int(std::floor(right));
        if (x1 - x0 >= 1)
            bands.push_back(QRect(x0, y0, x1 - x0, y1 - y0));
    }
    return bands;
}

} // namespace

Scene3DCoveredParts scene3DCoveredParts(const Scene3DDrawList &list, QSize raster,
    const std::function<const std::vector<std::uint32_t> *(std::size_t item)> &outlineOf)
{
    Scene3DCoveredParts parts;
    parts.drawnAround.assign(list.items.size(), -1);
    parts.reach.assign(list.items.size(), QRect());
    if (raster.width() < 1 || raster.height() < 1)
        return parts;
    struct Found {
        std::size_t item;
        Cover cover;
        qint64 pixels = 0;
    };
    std::vector<Found> found;
    for (std::size_t b = list.items.size(); b-- > 1;) {
        std::optional<Cover> cover = coverAt(list, b, raster, outlineOf);
        if (!cover)
            continue;
        const Scene3DDrawItem &piece = list.items[b];
        const std::vector<std::uint32_t> &outline = *outlineOf(b);
        std::vector<QRect> bands = bandsInside(piece, outline, *cover, list.viewProjection, raster);
        if (bands.empty())
            continue;
        qint64 pixels = 0;
        for (const QRect &band : bands)
            pixels += qint64(band.width()) * band.height();
        parts.covers.push_back(b);
        parts.bands.push_back(std::move(bands));
        found.push_back({ b, std::move(*cover), pixels });
    }
    // Each item is drawn around the largest piece it lies behind. Where that piece is not
    // drawn itself (it is hidden, or drawn around another), it lies behind one that covers
    // those samples in turn, and so, being inside the first, does the item: the last piece
    // of such a chain is drawn there and takes every sample the item leaves out.
    for (std::size_t a = 0; a < list.items.size(); ++a) {
        int best = -1;
        for (std::size_t f = 0; f < found.size(); ++f)
            if (found[f].item > a && (best < 0 || found[f].pixels > found[std::size_t(best)].pixels)
                && whollyBehind(list.items[a], found[f].cover, list.viewProjection, raster))
                best = int(f);
        if (best < 0)
            continue;
        // Where its triangles can reach on the raster, two pixels wider for snapping: the
        // parts around the bands beyond it would draw nothing, and bands beyond it save nothing.
        double left = std::numeric_limits<double>::infinity(), bottom = left, right = -left, top = -left;
        const Float4x4 m = list.viewProjection * list.items[a].world;
        for (const Float3 position : list.items[a].mesh->positions) {
            const Projected p = project(clip(m, position), raster);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
        const auto pixel = [](double v) { return int(std::clamp(v, -1e6, 1e6)); };
        const QRect reach(QPoint(pixel(std::floor(left) - 2), pixel(std::floor(bottom) - 2)),
            QPoint(pixel(std::ceil(right) + 2), pixel(std::ceil(top) + 2)));
        const auto &bands = parts.bands[std::size_t(best)];
        if (std::none_of(bands.begin(), bands.end(), [&](const QRect &band) { return band.intersects(reach); }))
            continue;
        parts.drawnAround[a] = best;
        parts.reach[a] = reach;
    }
    return parts;
}

std::vector<QRect> scene3DOutsideBands(QRect area, const std::vector<QRect> &bands)
{
    std::vector<QRect> outside;
    const auto keep = [&](QRect r) {
        r = r.intersected(area);
        if (!r.isEmpty())
            outside.push_back(r);
    };
    int row = area.y();
    for (const QRect &band : bands) {
        // Rows between bands, and below the first, are outside whole.
        keep(QRect(area.x(), row, area.width(), band.y() - row));
        keep(QRect(area.x(), band.y(), band.x() - area.x(), band.height()));
        keep(
            QRect(band.x() + band.width(), band.y(), area.x() + area.width() - band.x() - band.width(), band.height()));
        row = std::max(row, band.y() + band.height());
    }
    keep(QRect(area.x(), row, area.width(), area.y() + area.height() - row));
    return outside;
}

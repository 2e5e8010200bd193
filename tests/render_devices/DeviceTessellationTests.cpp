#include "DeviceTreeSupport.h"
#include "render/board/ScreenOverlayGeometry.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/devices/DeviceTessellation.h"
#include "render/devices/GenericDeviceBuilder.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace DeviceTreeSupport;

namespace {

constexpr double quarter = std::numbers::pi / 2;
// What a facet may stray from its arc at export size; the builders aim a little lower.
constexpr double allowedPixels = 0.25;

double cross(Float2 o, Float2 a, Float2 b)
{
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// The outline of a component seen along z (its convex hull), counter-clockwise.
std::vector<Float2> hull(std::vector<Float2> points)
{
    std::sort(points.begin(), points.end(), [](Float2 a, Float2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<Float2> h(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], points[i]) <= 0)
            --k;
        h[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(h[k - 2], h[k - 1], points[i - 1]) <= 0)
            --k;
        h[k++] = points[i - 1];
    }
    h.resize(k - 1);
    return h;
}

double length(Float2 a, Float2 b)
{
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

struct ArcReport {
    double worstPixels = 0;
    int arcFacets = 0;
};

// Walks every outline of the mesh and measures each run of equal facets as the arc it
// cuts: the circle through three corners, and the gap between it and the facet.
ArcReport measureArcs(const Mesh3D &mesh, double pixelsPerUnit)
{
    ArcReport report;
    for (const auto &component : components(mesh)) {
        const std::vector<Float2> h = hull(component);
        if (h.size() < 5)
            continue;
        for (std::size_t i = 0; i < h.size(); ++i) {
            const Float2 a = h[i], b = h[(i + 1) % h.size()], c = h[(i + 2) % h.size()];
            const double ab = length(a, b), bc = length(b, c), ac = length(a, c);
            // Facets of one arc are equal; a straight side next to an arc is not.
            if (!(ab > 0) || !(bc > 0) || std::max(ab, bc) / std::min(ab, bc) > 1.05)
                continue;
            const double area = std::abs(cross(a, b, c)) / 2;
            if (!(area > 0))
                continue;
            const double radius = ab * bc * ac / (4 * area) * pixelsPerUnit;
            const double chord = ab * pixelsPerUnit;
            const double gap = radius - std::sqrt(std::max(radius * radius - chord * chord / 4, 0.0));
            report.worstPixels = std::max(report.worstPixels, gap);
            ++report.arcFacets;
        }
    }
    return report;
}

// Export pixels per model unit, from the rule rather than from the code under test: the
// device's screen spanning the long side of a 1290 × 2796 board.
double exportScale(const VXModelTransforms::OverlayPlaneConfig &config)
{
    return 2796.0 / (std::max(config.size.x, config.size.y) * config.overscanFactor);
}

} // namespace

TEST(DeviceTessellation, FacetCountGrowsWithTheRadiusInPixels)
{
    int previous = 0;
    for (const double radius : { 0.5, 2.0, 10.0, 40.0, 120.0, 300.0, 700.0 }) {
        SCOPED_TRACE(radius);
        const int segments = DeviceTessellation::arcSegments(radius, quarter);
        EXPECT_GE(segments, previous);
        EXPECT_LE(DeviceTessellation::sagittaPixels(radius, quarter, segments), DeviceTessellation::maxSagittaPixels);
        // No more facets than the bound needs.
        if (segments > 1) {
            EXPECT_GT(
                DeviceTessellation::sagittaPixels(radius, quarter, segments - 1), DeviceTessellation::maxSagittaPixels);
        }
        previous = segments;
    }
    EXPECT_GT(DeviceTessellation::arcSegments(300, quarter), DeviceTessellation::arcSegments(40, quarter));
    // A half turn needs about twice the facets of a quarter.
    EXPECT_NEAR(
        DeviceTessellation::arcSegments(300, 2 * quarter), 2 * DeviceTessellation::arcSegments(300, quarter), 1);
}

TEST(DeviceTessellation, BrokenOrHugeRadiiStayCheap)
{
    for (const double radius : { 0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity() })
        EXPECT_EQ(DeviceTessellation::arcSegments(radius, quarter), 1) << radius;
    EXPECT_EQ(DeviceTessellation::arcSegments(100, std::nan("")), 1);
    EXPECT_EQ(DeviceTessellation::arcSegments(100, 0), 1);
    EXPECT_EQ(DeviceTessellation::arcSegments(1e9, quarter), DeviceTessellation::maxQuarterSegments);
    auto broken = VXModelTransforms::overlayPlaneConfig(QStringLiteral("Generic"));
    broken.size = { std::nanf(""), 0 };
    EXPECT_EQ(DeviceTessellation::pixelsPerUnit(broken), 0);
    EXPECT_EQ(DeviceTessellation::cornerSegments(0.01f, 0), 1);

    // A screen plane from a damaged document still makes a mesh.
    for (const Float2 size : { Float2 { -0.07f, 0.15f }, Float2 { std::nanf(""), 0.15f }, Float2 { 0, 0 } }) {
        auto config = VXModelTransforms::overlayPlaneConfig(QStringLiteral("iPhone17ProMax"));
        config.size = size;
        const ScreenOverlayGeometry plane = ScreenOverlayGeometry::from(config);
        EXPECT_LE(plane.cornerSegments, DeviceTessellation::maxQuarterSegments);
        EXPECT_TRUE(plane.makeMesh());
    }
}

// Every rounded outline of every built-in model, and of its screen plane, stays within a
// quarter pixel of its arc with the device at export size.
TEST(DeviceTessellation, NoFacetShowsAtExportSize)
{
    for (const QString &asset : VXModelTransforms::knownAssetNames()) {
        SCOPED_TRACE(asset.toStdString());
        const auto loaded = DeviceModelLibrary::load(asset);
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Scene3DEntity>>(loaded));
        const auto config = VXModelTransforms::overlayPlaneConfig(asset);
        const double scale = exportScale(config);
        int arcs = 0;
        forEachEntity(std::get<std::shared_ptr<Scene3DEntity>>(loaded), [&](const Scene3DEntity &e) {
            if (!e.model || !e.model->mesh)
                return;
            const ArcReport report = measureArcs(*e.model->mesh, scale);
            EXPECT_LE(report.worstPixels, allowedPixels) << e.name().toStdString();
            arcs += report.arcFacets;
        });
        EXPECT_GT(arcs, 0) << "no rounded outline found";

        const ScreenOverlayGeometry plane = ScreenOverlayGeometry::from(config);
        if (plane.cornerRadius > 0) {
            EXPECT_LE(measureArcs(*plane.makeMesh(), scale).worstPixels, allowedPixels) << "screen plane";
        }
    }
}

// The measure itself catches the corners the models had before: five facets a quarter.
TEST(DeviceTessellation, TheMeasureSeesCoarseCorners)
{
    const auto config = VXModelTransforms::overlayPlaneConfig(QStringLiteral("iPhone17ProMax"));
    const double scale = exportScale(config);
    const auto coarse = Mesh3D::makeExtrudedRoundedRectangle(0.078f, 0.1634f, 0.00875f, 0.012f, 5);
    EXPECT_GT(measureArcs(*coarse, scale).worstPixels, 1.0);
    const auto fine = Mesh3D::makeExtrudedRoundedRectangle(
        0.078f, 0.1634f, 0.00875f, 0.012f, DeviceTessellation::cornerSegments(0.012f, scale));
    EXPECT_LE(measureArcs(*fine, scale).worstPixels, allowedPixels);
}

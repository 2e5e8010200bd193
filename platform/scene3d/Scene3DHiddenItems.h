#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct Mesh3D;
struct Mesh3DSubmesh;
struct Scene3DDrawList;

// The rim of a submesh that is one flat convex piece, as a device's screen is: its
// vertices in order around it, turning the way its triangles do. None when the triangles
// do not lie in one plane, turn different ways, overlap or leave a hole, or when their
// rim is not one convex loop: only such a piece is known to cover every sample inside its
// rim exactly once.
std::optional<std::vector<std::uint32_t>> scene3DFlatConvexOutline(const Mesh3D &mesh, const Mesh3DSubmesh &submesh);

// Which items of `list`, drawn into a raster of `raster` pixels, leave no trace in it:
// each lies inside the outline of a later flat piece drawn opaque on both sides and
// wholly behind it, so every sample it covers takes that piece's colour and depth whether
// it was drawn or not. Proven with margins far beyond the rasteriser's rounding of
// positions and depths; an item that cannot be proven hidden is drawn. `outlineOf` gives
// an item's flat convex outline (see above), or null.
std::vector<bool> scene3DHiddenItems(const Scene3DDrawList &list, QSize raster,
    const std::function<const std::vector<std::uint32_t> *(std::size_t item)> &outlineOf);

// Where the last such piece of a frame hides most: bands of whole raster pixels (x and y
// as OpenGL counts them, rows from the bottom) every sample of which lies inside its
// outline with room to spare, and the items before it that lie wholly behind its plane,
// whose samples inside the bands end as the piece's whether they were drawn or not.
struct Scene3DCoveredPart {
    std::size_t cover = 0;
    // From the bottom up, each the rows above the last.
    std::vector<QRect> bands;
    std::vector<bool> behind;
};
std::optional<Scene3DCoveredPart> scene3DCoveredPart(const Scene3DDrawList &list, QSize raster,
    const std::function<const std::vector<std::uint32_t> *(std::size_t item)> &outlineOf);

// The parts of `area` outside `bands` (as scene3DCoveredPart gives them), as rectangles
// that do not overlap.
std::vector<QRect> scene3DOutsideBands(QRect area, const std::vector<QRect> &bands);

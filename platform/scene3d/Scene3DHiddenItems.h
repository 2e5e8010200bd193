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
// each lies inside the outline of a later flat opaque piece, wholly in view and showing a
// side it is drawn on, and wholly behind it, so every sample it covers takes that piece's
// colour and depth (or those of one in front of it) whether it was drawn or not. Proven with margins far beyond the
// rasteriser's rounding of positions and depths; an item that cannot be proven hidden is drawn. `outlineOf` gives an
// item's flat convex outline (see above), or null.
std::vector<bool> scene3DHiddenItems(const Scene3DDrawList &list, QSize raster,
    const std::function<const std::vector<std::uint32_t> *(std::size_t item)> &outlineOf);

// Where such pieces (culled or not, as long as they show the side they are drawn on)
// hide what lies behind their planes: for each, bands of whole raster pixels (x and y as
// OpenGL counts them, rows from the bottom) every sample of which lies inside its outline
// with room to spare; and for each item, the piece it may be drawn around, leaving out
// those bands, since some piece drawn there takes every such sample whether the item was
// drawn or not; -1 for one drawn whole, as is one that does not reach the bands.
struct Scene3DCoveredParts {
    // Item indices of the pieces, and their bands, each from the bottom up.
    std::vector<std::size_t> covers;
    std::vector<std::vector<QRect>> bands;
    std::vector<int> drawnAround;
    // Of each item drawn around a piece: the pixels its triangles can reach.
    std::vector<QRect> reach;
};
Scene3DCoveredParts scene3DCoveredParts(const Scene3DDrawList &list, QSize raster,
    const std::function<const std::vector<std::uint32_t> *(std::size_t item)> &outlineOf);

// The parts of `area` outside `bands` (as scene3DCoveredParts gives them), as rectangles
// that do not overlap.
std::vector<QRect> scene3DOutsideBands(QRect area, const std::vector<QRect> &bands);

#pragma once

#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Scene3DDrawItem.h"
#include "platform/scene3d/Scene3DRenderError.h"

#include <QSize>
#include <cstddef>
#include <variant>
#include <vector>

class Scene3DEntity;

// What one frame draws, taken from an entity tree and a camera: immutable and
// self-contained, so it can be compared with an earlier frame's or drawn elsewhere
// while the tree goes on changing. Items come opaque first in tree order, then
// transparent from far to near.
struct Scene3DDrawList {
    // Joint matrices fit the smallest uniform space OpenGL 3.3 guarantees; a larger skin shows its bind pose.
    static constexpr std::size_t maximumJoints = 32;

    QSize pixelSize;
    // Drawn at this smaller size and scaled up to `pixelSize`, for a picture shown smaller
    // than its full size; empty: drawn at `pixelSize`.
    QSize rasterSize;
    // Samples a raster pixel takes, 1 to 4.
    int samples = 4;
    Float4x4 viewProjection;
    Float3 cameraPosition;
    Float3 cameraForward;
    bool orthographic = false;
    std::vector<Scene3DDrawItem> items;

    // The enabled part of `root`'s tree as `camera` sees it at `pixelSize`.
    static std::variant<Scene3DDrawList, Scene3DRenderError> build(
        const Scene3DEntity &root, const Scene3DEntity &camera, QSize pixelSize);

    // Equal lists draw equal pixels once their textures are loaded.
    friend bool operator==(const Scene3DDrawList &, const Scene3DDrawList &) = default;
};

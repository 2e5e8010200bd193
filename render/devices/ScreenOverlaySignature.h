#pragma once

#include "model/devices/VXModelTransforms.h"

#include <QtGlobal>

class Scene3DTexture;

// What was last written to a device's overlay plane, as one number kept in memory
// only: the upper 32 bits follow the plane's geometry, the lower 32 bits its texture
// and flips, so a geometry change shows in the upper half alone.
struct ScreenOverlaySignature {
    // Size, overscan, corner radius, position and push along the normal; not the
    // normal, the flips, the placeholder or the bezel.
    [[nodiscard]] static quint64 geometryHash(const VXModelTransforms::OverlayPlaneConfig &config);
    [[nodiscard]] static quint64 textureHash(const Scene3DTexture *texture, bool flipHorizontal, bool flipVertical);
    [[nodiscard]] static qint64 combine(quint64 geometryHash, quint64 textureHash);
    [[nodiscard]] static quint32 geometryHalf(quint64 value) { return quint32(value >> 32); }
};

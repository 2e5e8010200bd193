#pragma once

#include "model/devices/VXModelTransforms.h"

// How finely the rounded outlines of device models are cut into straight facets. A model
// is built once and drawn at every size, so it is cut for the largest picture it is
// judged by: its screen spanning the long side of the largest App Store board. Each arc
// gets as many facets as keep the gap between arc and chord under a fraction of a pixel
// there, so the count grows with the radius in pixels.
struct DeviceTessellation {
    // The long side of the largest board, in pixels.
    static constexpr double exportLongSidePixels = 2796;
    // Largest gap between an arc and its chord, in export pixels.
    static constexpr double maxSagittaPixels = 0.2;
    // Bounds the facets of one quarter arc, so a huge or broken radius stays cheap.
    static constexpr int maxQuarterSegments = 48;

    // Facets for an arc of `radiusPixels` turning through `sweepRadians`; at least one.
    [[nodiscard]] static int arcSegments(double radiusPixels, double sweepRadians);
    // The gap between an arc and its chords when cut into `segments` facets.
    [[nodiscard]] static double sagittaPixels(double radiusPixels, double sweepRadians, int segments);
    // Export pixels per model unit for a device with this screen plane.
    [[nodiscard]] static double pixelsPerUnit(const VXModelTransforms::OverlayPlaneConfig &config);
    // Facets of a quarter-circle corner of `radius` model units.
    [[nodiscard]] static int cornerSegments(float radius, double pixelsPerUnit);
};

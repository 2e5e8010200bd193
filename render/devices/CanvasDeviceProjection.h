#pragma once

#include "platform/SimdTypes.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

// A ray cast from a board's camera; the direction is not normalised.
struct CanvasDeviceRay {
    Float3 origin;
    Float3 direction;
};

// How a board's camera maps onto the pixel columns of its image, as the canvas sees it.
struct CanvasDeviceProjection {
    Float3 cameraPosition;
    bool isPerspective = true;
    // Visible height of an orthographic camera, in scene units.
    float verticalExtent = 0;
    float fieldOfViewDegrees = 0;
    // Pixels.
    QSizeF textureSize;
    // Pixels of the texture that the board's picture shows.
    double cropX = 0;
    double cropWidth = 0;
    friend bool operator==(const CanvasDeviceProjection &, const CanvasDeviceProjection &) = default;

    // A world point to normalised board coordinates (0…1, origin top left, not limited);
    // none when the point is not in front of the camera or the sizes are degenerate.
    [[nodiscard]] std::optional<QPointF> normalizedPoint(Float3 p) const;
    // The ray through a normalised board point; none for a degenerate camera or texture.
    [[nodiscard]] std::optional<CanvasDeviceRay> ray(double x, double y) const;
};

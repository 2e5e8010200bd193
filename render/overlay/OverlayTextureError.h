#pragma once

#include <QString>

// Why an overlay could not be rendered. The values are the codes users and logs see
// under the domain "OverlayTextureFactory".
enum class OverlayTextureError {
    noDescriptors = 0,
    imageCreationFailed = 1,
    colorConversionFailed = 2,
    colorSpaceUnavailable = 3,
    contextUnavailable = 4,
    // Asked for after the application began to quit: nothing draws text past that point.
    applicationQuitting = 5,
    // Every ask waiting for it was overtaken by a later one before it was drawn.
    overtaken = 6,
};

inline constexpr const char *overlayTextureErrorDomain = "OverlayTextureFactory";

[[nodiscard]] QString description(OverlayTextureError error);

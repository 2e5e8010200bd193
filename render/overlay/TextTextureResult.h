#pragma once

#include "render/overlay/OverlayTextureError.h"

#include <QImage>
#include <QRectF>
#include <variant>

// What overlay rendering answers: the image with its bounds, or why there is none.
struct TextTextureResult {
    struct Success {
        QImage image;
        QRectF bounds;
    };

    std::variant<Success, OverlayTextureError> value;

    static TextTextureResult success(QImage image, QRectF bounds) { return { Success { std::move(image), bounds } }; }
    static TextTextureResult failure(OverlayTextureError error) { return { error }; }

    [[nodiscard]] const Success *asSuccess() const { return std::get_if<Success>(&value); }
    [[nodiscard]] const OverlayTextureError *error() const { return std::get_if<OverlayTextureError>(&value); }
};

#pragma once

#include <QString>
#include <optional>

// The hover tip of an image tile in the background pickers: the name, the full pixel
// size when both sides are known, and how many artboards use the image.
struct BackgroundImageTip {
    // Its fields joined by " · "; empty only for an empty name alone, which turns the tip off.
    [[nodiscard]] static QString text(
        const QString &name, std::optional<int> pixelWidth, std::optional<int> pixelHeight, int usageCount);
};

#pragma once

#include <QImage>
#include <optional>

// A project image's thumbnail and the pixel size of the full image in its file; each
// part is absent when it could not be read.
struct ProjectImageThumbResult {
    std::optional<QImage> thumbnail;
    std::optional<int> pixelWidth;
    std::optional<int> pixelHeight;
};

#pragma once

#include <QtGlobal>
#include <optional>

class QUrl;

// The stored pixel size of an image file's first image.
struct ImagePixelSize {
    qint64 width = 0;
    qint64 height = 0;
    friend bool operator==(const ImagePixelSize &, const ImagePixelSize &) = default;
};

// Read from the file's header without decoding pixels, as stored, before any orientation
// is applied. Absent when the file is not a local PNG, JPEG or HEIF file that opens
// (ImageDecoder's checks), or either side is below 1.
[[nodiscard]] std::optional<ImagePixelSize> imagePixelSize(const QUrl &url);

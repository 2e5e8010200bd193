#pragma once

#include <QByteArray>
#include <optional>

class QImage;

// Lossy HEIC encoding of one opaque image through libheif's HEVC encoder.
class HeicEncoder
{
public:
    // The bytes of a single-image HEIC file, or nothing when no encoder is available or
    // encoding fails. `quality` runs from 0 to 1. Alpha is dropped.
    [[nodiscard]] static std::optional<QByteArray> encode(const QImage &image, double quality);
};

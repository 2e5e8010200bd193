#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace QuickLook {

// Decodes the PNG the application stores as a package's thumbnail (8-bit RGB or RGBA, not
// interlaced) with libdeflate, several times faster than the general decoder; anything
// else, or anything malformed, gives nothing and the caller falls back to Qt's reader.
// Pictures above `maxSide` pixels a side or `maxPixels` in all are refused before anything
// is allocated for them.
[[nodiscard]] std::optional<QImage> decodeStoredPng(
    const QByteArray &bytes, int maxSide = 16384, qint64 maxPixels = 32LL * 1024 * 1024);

} // namespace QuickLook

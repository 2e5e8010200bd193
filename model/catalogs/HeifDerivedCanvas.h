#pragma once

#include <QSize>
#include <optional>

class QIODevice;

// The largest width and height that any grid ('grid') or overlay ('iovl') item of a
// HEIF file declares in its own data. libheif allocates a derived picture at that size
// whatever the item's 'ispe' property claims, so a small file can declare a huge grid
// behind a tiny 'ispe'. QSize(0, 0) when the file has no such item; none when its item
// boxes cannot be read.
[[nodiscard]] std::optional<QSize> heifDerivedCanvas(QIODevice &device);

#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <optional>

struct PanoramaSliceRequest;

// What the canvas's panorama prefetch reaches in this area: the process-wide background
// image cache and the built-in backgrounds. Installed through CanvasServices.
namespace CanvasPanoramaSources {

// The slice through the shared cache, keyed by the file's path, date and size, the
// board's pixel size, fill mode "fill" and the slice.
QFuture<std::optional<QImage>> loadSlice(const PanoramaSliceRequest &request);

} // namespace CanvasPanoramaSources

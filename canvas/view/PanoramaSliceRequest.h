#pragma once

#include "render/board/PanoramaMath.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <optional>

// One board's slice of a panorama picture, as the canvas asks the shared background
// image cache for it: the picture's file as the file system reports it (so a rewritten
// file is a new request), the board's pixel size and where the slice lies in the row.
struct PanoramaSliceRequest {
    QString path;
    std::optional<QDateTime> modDate;
    std::optional<qint64> fileSize;
    QSizeF pixelSize;
    PanoramaMath::SlicePlan plan;

    friend bool operator==(const PanoramaSliceRequest &, const PanoramaSliceRequest &) = default;
};

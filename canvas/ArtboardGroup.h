#pragma once

#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VXArtboard;

// One group of artboards shown together on the canvas: one screenshot-group key.
struct ArtboardGroup {
    // The size preset whose id is the group key; none for custom sizes and paired groups.
    std::optional<QString> presetID;
    QString title;
    QString resolutionLabel;
    // In display order (sequence index, then name).
    std::vector<std::shared_ptr<VXArtboard>> artboards;
    QRectF worldBounds;
    QRectF addTileWorldRect;
    // What the bounds were made of, and the one pixel size every board shares where they
    // share one: boards appended extend them without the others being read again.
    struct Extent {
        double minX = 0;
        double minY = 0;
        double maxX = 0;
        double maxY = 0;
    };
    Extent extent;
    std::optional<std::pair<qint64, qint64>> uniformPixels;
    // The size preset every board names, where they all name the same one.
    std::optional<QString> sharedPresetID;
};

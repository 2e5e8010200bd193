#pragma once

#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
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
};

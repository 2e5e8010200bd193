#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

// Where an anchored panel goes in one layout pass: below its control when the control
// sits in the upper half of the overlay, else above it; centred on the control but kept
// 12 points inside the edges; as tall as the room on its side allows, at least 160.
struct StudioPanelPlacement {
    bool opensBelow = false;
    double x = 0;
    double maxHeight = 0;
    double topY = 0;
    double bottomY = 0;
    double anchorMidX = 0;
    double anchorMidY = 0;
    std::optional<QRectF> hole;

    // `anchorFrame` in global coordinates; `overlayOrigin` is the overlay's own origin in them.
    [[nodiscard]] static StudioPanelPlacement compute(const std::optional<QRectF> &anchorFrame,
        const QPointF &overlayOrigin, const QSizeF &overlaySize, double safeTop, double width);
    // The card's rectangle for content of the given ideal height.
    [[nodiscard]] QRectF cardRect(const QSizeF &overlaySize, double width, double contentHeight) const;

    friend bool operator==(const StudioPanelPlacement &, const StudioPanelPlacement &) = default;
};

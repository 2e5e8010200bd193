#pragma once

#include "canvas/export/VXPreviewDeviceKind.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class VXArtboard;

// The fixed description of one virtual preview device: its name and bezel picture, the
// screen opening inside the bezel, corner radii, and the screenshot size it expects.
struct VXPreviewDeviceProfile {
    QString id;
    QString displayName;
    QString bezelAssetName;
    QSizeF basePixelSize;
    // Fractions of the device rectangle, from its top-left corner.
    QRectF screenAperture;
    double cornerRadiusNormalized = 0;
    QString presetID;
    double horizontalBleedFraction = 0;
    double yOffsetFactor = 0;
    double outerBezelCornerNormalized = 0;
    double innerBezelCornerNormalized = 0;
    double bezelThicknessFraction = 0;
    bool plateAboveOverlay = false;
    double outerBezelAspect = 1;
    double outerBezelScale = 1;

    [[nodiscard]] static VXPreviewDeviceProfile profile(VXPreviewDeviceKind kind);

    // Whether an artboard is a screenshot for this device: its aspect in either
    // orientation, its preset, its preset family or its exact pixel size.
    [[nodiscard]] bool fits(const VXArtboard &artboard) const;
    [[nodiscard]] static bool hasArtboards(
        VXPreviewDeviceKind kind, const std::vector<std::shared_ptr<VXArtboard>> &artboards);
    // The one kind the project has screenshots for; the iPhone when none or several.
    [[nodiscard]] static VXPreviewDeviceKind defaultDeviceKind(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards);

    friend bool operator==(const VXPreviewDeviceProfile &, const VXPreviewDeviceProfile &) = default;
};

size_t qHash(const VXPreviewDeviceProfile &profile, size_t seed = 0);

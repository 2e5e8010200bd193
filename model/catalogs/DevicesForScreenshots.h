#pragma once

#include "model/catalogs/ImagePixelSize.h"

#include <QString>
#include <optional>

class QUrl;

// Which device asset can show a screenshot and which size preset suits the artboard
// that holds it, from the screenshot's pixel size and aspect ratio. These belong with
// the device model tables; they live apart because they also need the size presets.
class DevicesForScreenshots
{
public:
    struct DeviceMatch {
        QString assetName;
        // Longer side over shorter side.
        float aspectRatio = 0;
        std::optional<ImagePixelSize> pixelSize;
        friend bool operator==(const DeviceMatch &, const DeviceMatch &) = default;
    };

    // Longer side over shorter side of the image's stored pixel size.
    [[nodiscard]] static std::optional<float> imageAspectRatio(const QUrl &url);
    // The device whose screen plane is nearest in aspect, within a relative tolerance;
    // "Generic" is never a candidate.
    [[nodiscard]] static std::optional<QString> closestAsset(float aspectRatio, float tolerance);
    [[nodiscard]] static std::optional<DeviceMatch> bestDeviceMatch(const QUrl &screenshotURL);
    // The foldable's size preset of exactly this pixel size.
    [[nodiscard]] static std::optional<QString> duoSizePresetID(ImagePixelSize pixelSize);
    [[nodiscard]] static QString defaultSizePresetID(
        const QString &assetName, std::optional<ImagePixelSize> pixelSize, float aspectRatio);
};

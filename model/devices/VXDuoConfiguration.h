#pragma once

#include "model/devices/VXModelTransforms.h"

#include <QString>
#include <QUrl>
#include <optional>

class VXModelInstance;

// What one board pass needs to drive a foldable two-screen "iPhoneDuo" device, and what
// the model knows of that device without a scene: whether it ships and where its two
// screens lie. Its equality tells the scene builder whether a device's foldable set-up
// changed; posing the device in a scene is the render library's part.
struct VXDuoConfiguration {
    // Where the device's model and its joint-pose calibration come from.
    struct Source {
        QUrl assetURL;
        QUrl calibrationURL;
        friend bool operator==(const Source &, const Source &) = default;

        // None without a folder or while the calibration is not a readable file there.
        // The model itself is built in code, so only its file name is kept.
        [[nodiscard]] static std::optional<Source> fromResourceURL(const std::optional<QUrl> &resourceURL);
        // From the application's resources, looked up once per process.
        [[nodiscard]] static const std::optional<Source> &main();
    };

    Source source;
    float angle = 180;
    std::optional<QUrl> coverImageURL;
    bool showsCutout = true;
    // Floats compare by value, so a NaN angle never equals.
    friend bool operator==(const VXDuoConfiguration &, const VXDuoConfiguration &) = default;

    // None unless the device is "iPhoneDuo" and the source is shipped. Reads the
    // device's properties through observation.
    [[nodiscard]] static std::optional<VXDuoConfiguration> forDevice(const VXModelInstance &model);
    // A negative angle becomes 0, 180 or more becomes 180; absent or not finite reads as 180.
    [[nodiscard]] static float clampedAngle(std::optional<float> degrees);

    // Looked up once per process among the resources.
    [[nodiscard]] static bool isAvailable();
    // The uncached lookup of the calibration resource.
    [[nodiscard]] static bool findSource();
    // Tests force availability either way; nullopt returns to the real lookup.
    static void overrideAvailabilityForTesting(std::optional<bool> available);

    // The screen planes of the two displays, in the model's own space.
    [[nodiscard]] static const VXModelTransforms::OverlayPlaneConfig &innerScreenPlane();
    [[nodiscard]] static const VXModelTransforms::OverlayPlaneConfig &coverScreenPlane();

    static inline const QString assetResourceName = QStringLiteral("iPhoneDuo.usdz");
    // The resource that marks the foldable's calibration as shipped.
    static inline const QString calibrationResourceName = QStringLiteral("iPhoneDuo-joint-poses.json");
};

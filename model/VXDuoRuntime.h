#pragma once

#include "model/VXModelTransforms.h"

#include <optional>

// What the document model needs of the foldable "iPhoneDuo": whether its model
// source is shipped, and the fixed planes of its two screens.
class VXDuoRuntime
{
public:
    // Looked up once per process among the resources.
    [[nodiscard]] static bool isAvailable();
    [[nodiscard]] static const VXModelTransforms::OverlayPlaneConfig &coverScreenPlane();
    [[nodiscard]] static const VXModelTransforms::OverlayPlaneConfig &innerScreenPlane();

    // The resource that marks the foldable's model source and calibration as shipped.
    static inline const QString calibrationResourceName = QStringLiteral("iPhoneDuo-joint-poses.json");
    // The uncached lookup behind isAvailable().
    [[nodiscard]] static bool findSource();
    // Tests force availability either way; nullopt returns to the real lookup.
    static void overrideAvailabilityForTesting(std::optional<bool> available);
};

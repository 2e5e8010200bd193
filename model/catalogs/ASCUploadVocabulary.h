#pragma once

#include "model/catalogs/AssetPurpose.h"

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VXArtboard;

// The vocabularies of publishing to App Store Connect and the checks that decide which
// artboards may enter a screenshot upload. Each reads the artboard through its getters.

// 1179 × 2556 and 1206 × 2622, in either orientation.
[[nodiscard]] bool isRequiredMediumIPhoneSize(qint64 width, qint64 height);
// The portrait Apple Watch screenshot sizes (410 × 502, 416 × 496, 396 × 484, 368 × 448, 312 × 390).
[[nodiscard]] bool isAppleWatchScreenshotSize(qint64 width, qint64 height);
// Scene size × 800, each rounded half away from zero.
[[nodiscard]] std::pair<qint64, qint64> ascPixelSize(const VXArtboard &artboard);

[[nodiscard]] bool isScreenshotArtboard(const VXArtboard &artboard);
// The first catalog preset of exactly the artboard's pixel size, for a custom-size
// screenshot artboard; never one of the three creative presets.
[[nodiscard]] std::optional<QString> customSizeDisplayType(const VXArtboard &artboard);
[[nodiscard]] std::optional<AssetPurpose> uploadPurpose(const VXArtboard &artboard);
// `platform` in any letter case ("ios" is eligible like "IOS").
[[nodiscard]] bool isScreenshotEligible(const VXArtboard &artboard, const QString &platform);
// Whether the artboards of that language (base artboards when none) hold an iPhone
// screenshot of the required medium size.
[[nodiscard]] bool hasRequiredIPhoneSize(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QString> &language);
// The App Store platform ID of a publish platform ("IOS" → "IPHONE_APP_STORE"), or none.
[[nodiscard]] std::optional<QString> ascPlatformIDIfKnown(const QString &platform);
[[nodiscard]] std::optional<QString> ascDisplayClassID(const std::optional<QString> &displayType);

struct ASCLocaleMapping {
    std::optional<QString> locale;
    std::optional<QString> note;
};
[[nodiscard]] ASCLocaleMapping ascLocaleMapping(const QString &code);

// By sequence index (none last), then display name.
void sortArtboardsForUpload(std::vector<std::shared_ptr<VXArtboard>> &artboards);

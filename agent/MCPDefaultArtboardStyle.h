#pragma once

#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXDeviceStyle.h"
#include "platform/SimdTypes.h"

#include <QString>
#include <optional>

struct ArtboardSizePreset;
class VXArtboard;

namespace MCPDesignTools {

// The look an artboard that an agent creates starts with, chosen by its size preset: a
// warm background, a clay device and, on portrait iPhones, a title.
struct MCPDefaultArtboardStyle {
    QString backgroundHex;
    VXDeviceStyle deviceStyle = VXDeviceStyle::clay;
    QString clayColorHex;
    // None: the preset's preferred placement.
    std::optional<Float3> devicePositionOffset;
    std::optional<Float3> deviceRotationEuler;
    std::optional<float> deviceScale;
    std::optional<VXTextBlock> defaultTextBlock;
    bool suppressesPlaceholderArtwork = false;

    // None for a preset outside the table.
    [[nodiscard]] static std::optional<MCPDefaultArtboardStyle> forPreset(const ArtboardSizePreset &preset);
    [[nodiscard]] static VXTextBlock makeTitleTextBlock();
    // White without a preset, a style or a readable colour.
    [[nodiscard]] static VXArtboardBackgroundStyle defaultBackground(const ArtboardSizePreset *preset);
    // Background, title and the one clay device of the preset's style; nothing without a style.
    static void makeDefaultDevice(VXArtboard &artboard, const ArtboardSizePreset &preset);
};

} // namespace MCPDesignTools

#pragma once

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXCameraProjection.h"
#include "model/core/VXShadowStyle.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXDeviceStyle.h"
#include "platform/Color.h"
#include "platform/SimdTypes.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class VXArtboard;
class VXModelInstance;

// The look of one artboard, without its content: background, device shadow, generated
// background, camera, span flag, text styles, device style and placement, callout
// style. Style copy captures a target, transfers a source's style onto it, captures it
// again, and keeps both states to put either back.
struct ArtboardStyleState {
    // The style of one device.
    struct Model {
        // Decides which fields may be put back; never written.
        QString assetName;
        std::optional<float> hingeAngleDeg;
        std::optional<bool> showsDisplayCutout;
        std::optional<QString> realisticFinish;
        VXDeviceStyle deviceStyle = VXDeviceStyle::realistic;
        Color clayColor;
        float uiOnlyOverlayCornerRadiusFactor = 0;
        Float3 rotationEuler {};
        Float3 scale {};
        Float3 positionOffset {};
        QHash<QUuid, VXCallout> callouts;

        friend bool operator==(const Model &, const Model &) = default;
    };

    VXArtboardBackgroundStyle backgroundStyle;
    std::optional<VXShadowStyle> shadowStyle;
    std::optional<DynamicBackgroundRecipe> dynamicBackground;
    VXCameraProjection cameraProjection = VXCameraProjection::perspective;
    float perspectiveFOVDeg = 0;
    float orthoHeight = 0;
    bool spanDevicesEnabled = false;
    QHash<QUuid, VXTextBlock> textBlocks;
    QHash<QUuid, Model> models;

    friend bool operator==(const ArtboardStyleState &, const ArtboardStyleState &) = default;

    [[nodiscard]] static ArtboardStyleState capture(const VXArtboard &artboard);
    // Transfers the source's style onto the target, adapting text sizes, device placement
    // and callout altitude to it; nothing when both are the same artboard.
    static void apply(const VXArtboard &source, VXArtboard &target);
    // Writes this state back onto the artboard it was taken from; blocks, devices and
    // callouts it does not know are left alone.
    void restore(VXArtboard &artboard) const;

    // Text sizes follow the artboard: the paired size group's scale, else the root of the
    // area ratio; exactly 1 within a thousandth.
    [[nodiscard]] static double textScale(const VXArtboard &source, const VXArtboard &target);
    // Source blocks with the target block each styles: by role first, then by order.
    [[nodiscard]] static std::vector<std::pair<VXTextBlock, QUuid>> matchTextBlocks(
        std::vector<VXTextBlock> source, std::vector<VXTextBlock> target);
    // The style fields of `source` onto `target`, sizes scaled by `scale` and rounded on
    // the target's display grid `displayScale`; paddings unscaled.
    static void copyTextStyle(const VXTextBlock &source, VXTextBlock &target, double scale, double displayScale);
    [[nodiscard]] static bool placementCompatible(const VXModelInstance &a, const VXModelInstance &b);
    struct Placement {
        Float3 rotationEuler;
        Float3 scale;
        Float3 positionOffset;
    };
    [[nodiscard]] static Placement mappedPlacement(const VXModelInstance &source, const VXArtboard &sourceArtboard,
        const VXModelInstance &target, const VXArtboard &targetArtboard);
};

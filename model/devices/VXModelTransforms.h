#pragma once

#include "platform/Color.h"
#include "platform/SimdTypes.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// Built-in knowledge about the device assets: names, display names, base scale and
// orientation, screen planes and cutouts. Every table is built once, on first use.
class VXModelTransforms
{
public:
    // The screen plane of a device model, in the model's own space (metres).
    // It has no equality: a device's override announces every assignment.
    struct OverlayPlaneConfig {
        Float2 size;
        // The plane's centre sits at positionOffset + normalAxis × zOffset.
        Float3 positionOffset;
        Float3 normalAxis;
        float zOffset = 0;
        // Fraction of the screen's shorter side.
        float cornerRadiusFactor = 0;
        // Applied to size for the drawn extent of the screen.
        float overscanFactor = 1;
        std::optional<QString> placeholderImageAssetName;
        bool flipHorizontal = false;
        bool flipVertical = false;
        // Bezel width of the procedural generic device; 0 for real models.
        float bezelSize = 0;
    };

    // Dimensions, names and material of the procedural generic device, from which the
    // render engine builds its entities.
    struct GenericDeviceRecipe {
        Float2 screenSize;
        float screenCornerRadius = 0;
        float bezel = 0;
        Float2 bodySize;
        float bodyCornerRadius = 0;

        // The bezel ring: the body outline minus the screen opening (even-odd), extruded.
        float extrusionDepth = 0.015f;
        float chamferRadius = 0.0022500001f;
        int boundarySegmentsPerSpan = 8;
        Float3 bezelPosition { 0, 0, 0.0075f };
        // Box used when the extrusion fails.
        float fallbackBoxCornerRadius = 0;
        Float3 backPlatePosition { 0, 0, 0 };
        Float3 bodyPosition { 0, 0, 0.0075f };

        // One material for the whole device, drawn on both sides.
        Color materialColor = Color::black();
        bool materialMetallic = true;
        float materialRoughness = 0.3f;

        QString rootName = QStringLiteral("GenericDevice");
        QString bezelName = QStringLiteral("GenericDeviceBezel");
        QString fallbackBoxName = QStringLiteral("GenericDeviceBody_Fallback");
        QString backPlateName = QStringLiteral("GenericDeviceBackPlate");
        QString bodyName = QStringLiteral("GenericDeviceBody");
    };

    // "iPhone16" becomes "iPhone15ProMax", "AppleWatchSeries7" becomes "AppleWatch7".
    [[nodiscard]] static QString resolveLegacyAssetName(const QString &assetName);
    // Sorted; "iPhoneDuo" only while the foldable runtime is available. Rebuilt per call.
    [[nodiscard]] static QStringList knownAssetNames();
    // Exact names only, no aliases; an unknown name comes back unchanged.
    [[nodiscard]] static QString displayName(const QString &assetName);
    [[nodiscard]] static OverlayPlaneConfig overlayPlaneConfig(const QString &assetName);
    [[nodiscard]] static float baseScale(const QString &assetName);
    [[nodiscard]] static Quatf baseRotation(const QString &assetName);
    [[nodiscard]] static std::optional<QString> displayCutoutAssetName(const QString &assetName);
    // A system symbol name for the device's icon.
    [[nodiscard]] static QString symbolName(const QString &deviceName);
    [[nodiscard]] static GenericDeviceRecipe genericDeviceRecipe(const OverlayPlaneConfig &config);

    // The tables, in the order they are listed.
    [[nodiscard]] static const std::vector<std::pair<QString, Quatf>> &baseRotations();
    [[nodiscard]] static const std::vector<std::pair<QString, float>> &baseScales();
    [[nodiscard]] static const std::vector<std::pair<QString, OverlayPlaneConfig>> &overlayPlaneConfigs();
    [[nodiscard]] static const OverlayPlaneConfig &fallbackOverlayPlaneConfig();
    // The inner display of the foldable "iPhoneDuo", computed from its calibration.
    [[nodiscard]] static const OverlayPlaneConfig &duoOverlayPlaneConfig();

private:
    static bool isKnownAssetName(const QString &resolvedName);
};

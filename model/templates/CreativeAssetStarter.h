#pragma once

#include "model/catalogs/AssetPurpose.h"
#include "model/core/FontWeight.h"
#include "model/devices/VXDeviceStyle.h"
#include "platform/SimdTypes.h"

#include <QString>
#include <optional>

struct ArtboardSizePreset;
class VXArtboard;

// The first designs of the optional App Store artwork (a header or a search-results
// image): background, camera, one clay device, a title and a subtitle; and the words each
// creative purpose goes by. A document holds at most one base artboard of each.
class CreativeAssetStarter
{
public:
    CreativeAssetStarter() = delete;

    struct Device {
        QString assetName;
        VXDeviceStyle style = VXDeviceStyle::clay;
        QString clayColorHex;
        Float3 positionOffset;
        // Euler radians, as devices hold them.
        Float3 rotationEuler;
        float scale = 1;
    };
    struct TextBlock {
        QString string;
        QString fontFamily;
        FontWeight weight = FontWeight::regular;
        double sizePt = 0;
        QString colorHex;
        double paddingTop = 0;
        double paddingLeft = 0;
        double paddingRight = 0;
        bool scaleToSingleLine = false;
    };
    struct Layout {
        QString backgroundHex;
        // The orthographic height of the artboard's camera.
        float cameraZoom = 0;
        Device device;
        TextBlock title;
        TextBlock subtitle;
    };

    [[nodiscard]] static const Layout &header();
    [[nodiscard]] static const Layout &searchResults();
    // The layout the undoable add gives a new artboard; none for shared artwork and screenshots.
    [[nodiscard]] static std::optional<Layout> layout(AssetPurpose purpose);

    // "app_store_header", "app_store_search_results", "app_store_creative_universal";
    // none for screenshots.
    [[nodiscard]] static std::optional<QString> presetID(AssetPurpose purpose);
    // "Header", "Search Results", "Shared Header & Search Results", "Screenshot".
    [[nodiscard]] static QString artboardName(AssetPurpose purpose);

    // Background, camera, the one device and the two texts of the layout.
    static void apply(const Layout &layout, VXArtboard &artboard);
    // Preset, purpose and pixel size, no devices and no texts, first in its row; then the
    // layout when one is given.
    static void configureCreativeAsset(VXArtboard &artboard, const ArtboardSizePreset &preset, AssetPurpose purpose,
        const std::optional<Layout> &layout);
};

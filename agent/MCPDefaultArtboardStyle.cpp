#include "agent/MCPDefaultArtboardStyle.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <QHash>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace MCPDesignTools {

namespace {

const QString warmBackground = QStringLiteral("#F3ECE2");
const QString clayGrey = QStringLiteral("#666666");

// The three looks of the style table: portrait iPhones with a title, other device sizes, and
// the foldable, which keeps its placeholder picture.
enum class StyleRow { portraitIPhone, device, foldable };

const QHash<QString, StyleRow> &namedRows()
{
    static const QHash<QString, StyleRow> rows = [] {
        QHash<QString, StyleRow> table;
        for (const char *id : { "app_store_iphone_medium", "app_store_iphone", "app_store_iphone_6_5" })
            table.insert(QLatin1String(id), StyleRow::portraitIPhone);
        for (const char *id : { "app_store_iphone_medium_landscape", "app_store_iphone_landscape",
                 "app_store_iphone_6_5_landscape", "app_store_ipad", "app_store_ipad_landscape", "app_store_mac",
                 "google_play_store", "app_store_apple_tv", "app_store_apple_watch" })
            table.insert(QLatin1String(id), StyleRow::device);
        for (const char *id : { "app_store_iphone_duo", "app_store_iphone_duo_landscape", "app_store_iphone_duo_closed",
                 "app_store_iphone_duo_closed_landscape" })
            table.insert(QLatin1String(id), StyleRow::foldable);
        return table;
    }();
    return rows;
}

std::optional<StyleRow> styleRow(const ArtboardSizePreset &preset)
{
    if (const auto named = namedRows().constFind(preset.id); named != namedRows().cend())
        return *named;
    // A further screenshot size of a class the table names (an older iPhone, a smaller iPad,
    // Mac or watch) takes the look of its class rather than an empty white board.
    if (AssetPurpose::inferred(preset.id) != AssetPurpose::screenshot || !preset.preferred3DModel
        || !VXModelTransforms::knownAssetNames().contains(*preset.preferred3DModel))
        return std::nullopt;
    const bool iPhone = AssetPurpose::familyKey(preset.id, AssetPurpose::screenshot) == QLatin1String("iphone");
    return iPhone && preset.height > preset.width ? StyleRow::portraitIPhone : StyleRow::device;
}

} // namespace

std::optional<MCPDefaultArtboardStyle> MCPDefaultArtboardStyle::forPreset(const ArtboardSizePreset &preset)
{
    const auto row = styleRow(preset);
    if (!row)
        return std::nullopt;
    MCPDefaultArtboardStyle style;
    style.backgroundHex = warmBackground;
    style.deviceStyle = VXDeviceStyle::clay;
    style.clayColorHex = clayGrey;
    style.suppressesPlaceholderArtwork = *row != StyleRow::foldable;
    if (*row == StyleRow::portraitIPhone) {
        style.devicePositionOffset = preset.preferred3DModelOffset.value_or(Float3 { 0, -0.027f, 0 });
        style.deviceRotationEuler = Float3 { 0, 0, 0 };
        style.deviceScale = 1;
        style.defaultTextBlock = makeTitleTextBlock();
    }
    return style;
}

VXTextBlock MCPDefaultArtboardStyle::makeTitleTextBlock()
{
    VXTextBlock block;
    block.role = QStringLiteral("Title");
    block.index = 0;
    block.string = QStringLiteral("Edit this text");
    block.fontFamily = QStringLiteral("Avenir Next");
    block.weight = FontWeight::bold;
    block.sizePt = 50;
    block.color = Color::fromHex(u"#2C2C2C").value_or(Color::black());
    block.alignment = TextAlignment::center;
    block.paddingTop = 8;
    block.paddingSides = 5;
    block.horizontalAlignment = VXHorizontalAlignment::center;
    block.sidePaddingMode = VXSidePaddingMode::individual;
    block.paddingLeft = 5;
    block.paddingRight = 5;
    return block;
}

VXArtboardBackgroundStyle MCPDefaultArtboardStyle::defaultBackground(const ArtboardSizePreset *preset)
{
    if (preset)
        if (const auto style = forPreset(*preset))
            if (const auto color = Color::fromHex(style->backgroundHex))
                return VXArtboardBackgroundStyle::color(*color);
    return VXArtboardBackgroundStyle::color(Color::white());
}

void MCPDefaultArtboardStyle::makeDefaultDevice(VXArtboard &artboard, const ArtboardSizePreset &preset)
{
    const auto style = forPreset(preset);
    if (!style)
        return;
    if (const auto color = Color::fromHex(style->backgroundHex))
        artboard.setBackgroundStyle(VXArtboardBackgroundStyle::color(*color));
    if (style->defaultTextBlock)
        artboard.setTextBlocks({ *style->defaultTextBlock }, std::nullopt);
    if (!preset.preferred3DModel || !VXModelTransforms::knownAssetNames().contains(*preset.preferred3DModel))
        return;

    const QString &asset = *preset.preferred3DModel;
    const auto placement = ArtboardSizePreset::preferredModelPlacement(preset);
    VXModelInstance::Properties device;
    device.id = QUuid::createUuid();
    device.sourceModelID = device.id;
    device.assetName = asset;
    device.instanceLabel = VXModelTransforms::displayName(asset);
    device.deviceStyle = style->deviceStyle;
    device.clayColor = Color::fromHex(style->clayColorHex).value_or(Color::rgba(0.8, 0.8, 0.8, 1));
    device.rotationEuler = style->deviceRotationEuler.value_or(placement.rotation);
    device.positionOffset = style->devicePositionOffset.value_or(placement.offset);
    device.scale = style->deviceScale ? Float3 { *style->deviceScale, *style->deviceScale, *style->deviceScale }
                                      : placement.scale;
    if (style->suppressesPlaceholderArtwork) {
        auto overlay = VXModelTransforms::overlayPlaneConfig(asset);
        overlay.placeholderImageAssetName.reset();
        device.dynamicOverlayConfig = overlay;
    }
    if (placement.hingeAngle && std::isfinite(*placement.hingeAngle))
        device.hingeAngleDeg = std::clamp(*placement.hingeAngle, 0.0f, 180.0f);
    artboard.setModels({ std::make_shared<VXModelInstance>(std::move(device)) });
}

} // namespace MCPDesignTools

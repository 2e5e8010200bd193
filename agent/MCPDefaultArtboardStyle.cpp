/*
 * Gives a new artboard its starting look according to its size preset. forPreset() turns the
 * preset's style row into a set of choices; defaultBackground() takes just the colour from it,
 * while makeDefaultDevice() applies the background, the title and then the device to an artboard.
 * A preset without a style row gets a white default background, and makeDefaultDevice() leaves its
 * artboard as it was.
 */
#include "agent/MCPDefaultArtboardStyle.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace MCPDesignTools {

namespace {

const QString warmBackground = QStringLiteral("#F3ECE2");
const QString clayGrey = QStringLiteral("#666666");

using StyleRow = ArtboardSizePreset::AgentStyle;

std::optional<StyleRow> styleRow(const ArtboardSizePreset &preset)
{
    // The look belongs to the size, so a preset record made elsewhere takes its catalog entry's.
    const auto listed = ArtboardSizePreset::withID(preset.id);
    // A catalog entry decides even when it has no style itself; the record's own style counts only
    // for an ID the catalog does not list.
    return listed ? listed->agentStyle : preset.agentStyle;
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
    // Only this row fixes offset, rotation, scale and title. For the others they stay unset, which
    // makes makeDefaultDevice() fall back to the preset's own placement.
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
    // The shared and the per-side paddings are all 5, so the sides agree in either mode.
    block.sidePaddingMode = VXSidePaddingMode::individual;
    block.paddingLeft = 5;
    block.paddingRight = 5;
    return block;
}

// White is the answer for a null preset, a preset without a style and a colour that does not
// parse.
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
    // Background and title are already set here, so a preset with no model, or with an unknown
    // one, still yields a styled artboard, only without a device. The test must precede the
    // lookups by asset name below.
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
    // Each value the style sets wins over the preset's placement. The single scale is spread over
    // three axes, so 1 becomes { 1, 1, 1 }.
    device.rotationEuler = style->deviceRotationEuler.value_or(placement.rotation);
    device.positionOffset = style->devicePositionOffset.value_or(placement.offset);
    device.scale = style->deviceScale ? Float3 { *style->deviceScale, *style->deviceScale, *style->deviceScale }
                                      : placement.scale;
    // Starts from the asset's own overlay settings and clears only the placeholder image, so the
    // rest of them is kept. For a foldable the device's overlay setting is not touched.
    if (style->suppressesPlaceholderArtwork) {
        auto overlay = VXModelTransforms::overlayPlaneConfig(asset);
        overlay.placeholderImageAssetName.reset();
        device.dynamicOverlayConfig = overlay;
    }
    // clamp lets NaN through because its comparisons are all false, so finiteness is tested first.
    // An angle of 200 becomes 180 and -5 becomes 0; without a usable angle the device keeps its
    // default.
    if (placement.hingeAngle && std::isfinite(*placement.hingeAngle))
        device.hingeAngleDeg = std::clamp(*placement.hingeAngle, 0.0f, 180.0f);
    artboard.setModels({ std::make_shared<VXModelInstance>(std::move(device)) });
}

} // namespace MCPDesignTools

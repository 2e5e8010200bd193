/*
 * Fills an artboard with starter content for store creatives: one clay device, a title and a
 * subtitle on a plain background. configureCreativeAsset resets the artboard to a preset's size
 * and, when given a layout, hands it to apply, which builds the device and text blocks from it.
 * The layouts come from makeLayout, and the lookups by purpose tell which layout, preset ID and
 * name go with each kind of asset.
 */
#include "model/templates/CreativeAssetStarter.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

namespace {

// The layouts share texts, fonts, colours and device pose; the parameters carry just what differs.
// The device, title and subtitle are initialised by position, so the values must follow the member
// order: two neighbouring numbers swapped by mistake would still compile.
CreativeAssetStarter::Layout makeLayout(
    float zoom, double titleSize, double titleTop, double subtitleSize, double subtitleTop, double left, double right)
{
    CreativeAssetStarter::Layout layout;
    layout.backgroundHex = QStringLiteral("#FAFAFAFF");
    layout.cameraZoom = zoom;
    layout.device = { QStringLiteral("iPhone18ProMax"), VXDeviceStyle::clay, QStringLiteral("#3C3C3CFF"),
        { 0.1f, 0, 0 }, { -0.06f, 0.12f, -0.055f }, 1.0f };
    layout.title = { QStringLiteral("Build your\nnext habit."), QStringLiteral("Avenir Next"), FontWeight::black,
        titleSize, QStringLiteral("#262626FF"), titleTop, left, right, false };
    layout.subtitle = { QStringLiteral("Progress, one day at a time"), QStringLiteral("Avenir Next"),
        FontWeight::medium, subtitleSize, QStringLiteral("#D94F22FF"), subtitleTop, left, right, true };
    return layout;
}

VXTextBlock textBlock(const CreativeAssetStarter::TextBlock &source, const QString &role, qint64 index)
{
    VXTextBlock block;
    block.role = role;
    block.index = index;
    block.string = source.string;
    block.fontFamily = source.fontFamily;
    block.weight = source.weight;
    block.sizePt = source.sizePt;
    // A colour that does not parse becomes black instead of failing.
    block.color = Color::fromHex(source.colorHex).value_or(Color::black());
    block.paddingTop = source.paddingTop;
    block.paddingLeft = source.paddingLeft;
    block.paddingRight = source.paddingRight;
    block.scaleToSingleLine = source.scaleToSingleLine;
    block.isItalic = false;
    block.isUnderlined = false;
    block.areLigaturesEnabled = true;
    block.alignment = TextAlignment::center;
    block.horizontalAlignment = VXHorizontalAlignment::center;
    // Individual mode goes with separate left and right paddings, 47 and 29 in the header layout,
    // so the common paddingSides stays 0.
    block.sidePaddingMode = VXSidePaddingMode::individual;
    block.paddingSides = 0;
    block.lineSpacingMultiple = 1;
    block.usesTopAnchoredLineHeight = true;
    block.doNotTranslate = false;
    return block;
}

} // namespace

const CreativeAssetStarter::Layout &CreativeAssetStarter::header()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const Layout layout = makeLayout(0.43f, 58, 38, 18, 60, 47, 29);
    return layout;
}

const CreativeAssetStarter::Layout &CreativeAssetStarter::searchResults()
{
    static const Layout layout = makeLayout(0.46f, 70, 41, 20, 58, 49, 27);
    return layout;
}

std::optional<CreativeAssetStarter::Layout> CreativeAssetStarter::layout(AssetPurpose purpose)
{
    switch (purpose.value()) {
    case AssetPurpose::header:
        return header();
    case AssetPurpose::searchResults:
        return searchResults();
    // A universal asset has a preset ID but no layout, so passing this result on to
    // configureCreativeAsset leaves its artboard without devices and text.
    case AssetPurpose::universal:
    case AssetPurpose::screenshot:
        break;
    }
    return std::nullopt;
}

std::optional<QString> CreativeAssetStarter::presetID(AssetPurpose purpose)
{
    switch (purpose.value()) {
    case AssetPurpose::header:
        return QStringLiteral("app_store_header");
    case AssetPurpose::searchResults:
        return QStringLiteral("app_store_search_results");
    case AssetPurpose::universal:
        return QStringLiteral("app_store_creative_universal");
    case AssetPurpose::screenshot:
        break;
    }
    return std::nullopt;
}

QString CreativeAssetStarter::artboardName(AssetPurpose purpose)
{
    return purpose.creativeTitle().value_or(QStringLiteral("Screenshot"));
}

void CreativeAssetStarter::apply(const Layout &layout, VXArtboard &artboard)
{
    artboard.setBackgroundStyle(
        VXArtboardBackgroundStyle::color(Color::fromHex(layout.backgroundHex).value_or(Color::white())));
    if (artboard.cameraProjection() != VXCameraProjection::orthographic)
        artboard.setCameraProjection(VXCameraProjection::orthographic);
    // In an orthographic view the visible height decides the zoom, so the smaller value shows the
    // device larger: 0.43 for the header against 0.46 for search results.
    artboard.setOrthoHeight(layout.cameraZoom);

    VXModelInstance::Properties p;
    // The new device is its own source: it takes the id its properties start with.
    p.sourceModelID = p.id;
    p.assetName = layout.device.assetName;
    p.instanceLabel = VXModelTransforms::displayName(layout.device.assetName);
    p.deviceStyle = layout.device.style;
    p.clayColor = Color::fromHex(layout.device.clayColorHex).value_or(Color::rgba(0.8, 0.8, 0.8, 1));
    p.rotationEuler = layout.device.rotationEuler;
    p.scale = { layout.device.scale, layout.device.scale, layout.device.scale };
    p.positionOffset = layout.device.positionOffset;
    // The list is replaced, not extended, so applying a layout again still leaves one device.
    artboard.setModels({ std::make_shared<VXModelInstance>(std::move(p)) });

    artboard.setTextBlocks({ textBlock(layout.title, QStringLiteral("Title"), 0),
                               textBlock(layout.subtitle, QStringLiteral("Subtitle"), 1) },
        std::nullopt);
}

void CreativeAssetStarter::configureCreativeAsset(
    VXArtboard &artboard, const ArtboardSizePreset &preset, AssetPurpose purpose, const std::optional<Layout> &layout)
{
    artboard.setSizePresetID(preset.id);
    artboard.setAssetPurpose(purpose.rawValue());
    artboard.setPixelSize(preset.width, preset.height);
    // Devices and texts are cleared whether or not a layout follows, so nothing of the earlier
    // content remains when there is none. The layout has to come after this, or its own device and
    // texts would be wiped.
    artboard.setModels({});
    artboard.setTextBlocks({}, std::nullopt);
    artboard.setSequenceIndex(1);
    if (layout)
        apply(*layout, artboard);
}

/*
 * Works out where the starter texts and a generic device go on an artboard, from the size-preset
 * catalog and the artboard's own size. layout() is the centre: makeTextBlocks() turns its lines
 * into text blocks, and placeGenericDevice() reads the same lines to find the space left beneath
 * them, so changing a layout moves both. The artboard is only read; the results are new objects
 * for the caller to insert. Between calls nothing is kept but the table that layouts() builds on
 * first use.
 */
#include "model/templates/ScreenshotStarter.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <algorithm>
#include <cmath>

namespace {

// The height of a generic device's screen plane, in metres.
constexpr float genericScreenHeight = 0.3f;
// Catalog identifiers that layout() scales from; when the table lacks one, fixed numbers stand in.
const QString portraitReference = QStringLiteral("app_store_iphone_medium");
const QString landscapeReference = QStringLiteral("app_store_iphone_medium_landscape");

// Gives whole sizes held between 8 and 288: 50 at k = 0.5 becomes 25, while 26 at k = 0.2 rounds
// to 5 and is raised to 8.
double scaledSize(double size, double k)
{
    // std::round rounds half away from zero.
    return std::min(288.0, std::max(8.0, std::round(size * k)));
}

VXTextBlock starterBlock(
    const QString &role, qint64 index, const QString &text, FontWeight weight, const ScreenshotStarter::Line &line)
{
    VXTextBlock block = VXTextBlock::makeDefault(role, index, text);
    block.fontFamily = QStringLiteral("Avenir Next");
    block.weight = weight;
    block.sizePt = line.size;
    block.color = Color::fromHex(u"#929292FF").value_or(defaultTextColor());
    block.alignment = TextAlignment::center;
    block.paddingTop = line.top;
    // The left and right paddings below repeat this value, so uniform and individual mode give the
    // same margins.
    block.paddingSides = 5;
    block.horizontalAlignment = VXHorizontalAlignment::center;
    block.sidePaddingMode = VXSidePaddingMode::uniform;
    block.paddingLeft = 5;
    block.paddingRight = 5;
    block.lineSpacingMultiple = 1;
    block.usesTopAnchoredLineHeight = true;
    return block;
}

} // namespace

const QHash<QString, ScreenshotStarter::Layout> &ScreenshotStarter::layouts()
{
    // Built once, on the first call, and kept, so the returned reference stays usable. Presets
    // without starter text are left out, and that gap is what sends layout() on to scaling.
    static const QHash<QString, Layout> table = [] {
        QHash<QString, Layout> layouts;
        for (const auto &preset : ArtboardSizePreset::all()) {
            if (preset.starterText)
                layouts.insert(preset.id, *preset.starterText);
        }
        return layouts;
    }();
    return table;
}

bool ScreenshotStarter::isEligible(const VXArtboard &artboard)
{
    const auto preset = ArtboardSizePreset::withID(artboard.sizePresetID());
    return preset && preset->preferred3DModel;
}

ScreenshotStarter::Layout ScreenshotStarter::layout(const VXArtboard &artboard)
{
    const auto &table = layouts();
    if (const auto &id = artboard.sizePresetID()) {
        // A preset found here returns its layout unscaled, whatever size the artboard has now.
        if (const auto found = table.constFind(*id); found != table.cend())
            return *found;
    }
    const double w = double(pixelsFromSceneUnits(artboard.size().x));
    const double h = double(pixelsFromSceneUnits(artboard.size().y));
    // A square artboard counts as portrait.
    const QString referenceID = h >= w ? portraitReference : landscapeReference;
    const Layout reference = table.value(referenceID, Layout { { 50, 5.89 }, Line { 26, 12.1 } });
    // Leaves before h is used as a divisor below.
    if (w < 1 || h < 1)
        return reference;
    const auto preset = ArtboardSizePreset::withID(referenceID);
    if (!preset || preset->width < 1 || preset->height < 1)
        return reference;
    const double pw = double(preset->width);
    const double ph = double(preset->height);
    // The square root of the area ratio: twice the width and twice the height give k = 2, and so
    // does four times the width at the same height.
    const double k = std::sqrt((w * h) / (pw * ph));
    Layout scaled { { scaledSize(reference.title.size, k), reference.title.top }, std::nullopt };
    // With equal proportions ph / h and k cancel out and the subtitle keeps its percentage. At
    // equal width and half the height, ph / h is 2 and k about 0.707, so a gap of 6.21 per cent
    // grows to about 8.78.
    if (reference.subtitle) {
        // The gap between the lines scales like the text, measured in the artboard's height.
        scaled.subtitle = Line { scaledSize(reference.subtitle->size, k),
            (reference.subtitle->top - reference.title.top) * (ph / h) * k + reference.title.top };
    }
    return scaled;
}

std::vector<VXTextBlock> ScreenshotStarter::makeTextBlocks(const VXArtboard &artboard)
{
    const Layout chosen = layout(artboard);
    std::vector<VXTextBlock> blocks { starterBlock(
        QStringLiteral("Title"), 0, QStringLiteral("Name the feature"), FontWeight::semibold, chosen.title) };
    if (chosen.subtitle) {
        blocks.push_back(starterBlock(QStringLiteral("Subtitle"), 1, QStringLiteral("One line on why it helps"),
            FontWeight::medium, *chosen.subtitle));
    }
    return blocks;
}

std::shared_ptr<VXModelInstance> ScreenshotStarter::placeGenericDevice(
    const VXArtboard &artboard, qint64 imageWidth, qint64 imageHeight)
{
    const QString asset = QStringLiteral("Generic");
    auto device = std::make_shared<VXModelInstance>(asset);
    device->setDeviceStyle(VXDeviceStyle::uiOnly);
    const double W = double(pixelsFromSceneUnits(artboard.size().x));
    const double H = double(pixelsFromSceneUnits(artboard.size().y));
    // Guards the divisions below. The device then comes back with its style set but its overlay
    // and transform untouched.
    if (W <= 0 || H <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return device;
    // The screen plane takes the image's aspect.
    auto config = device->effectiveOverlayConfig();
    // The height is fixed and the width follows: an image of 1000 by 2000 gives a plane of 0.15 by
    // 0.3.
    config.size = { genericScreenHeight * (float(imageWidth) / float(imageHeight)), genericScreenHeight };
    device->setDynamicOverlayConfig(config);

    const Layout chosen = layout(artboard);
    // The lowest text decides where the free band starts, which is the title when there is no
    // subtitle.
    const Line line = chosen.subtitle.value_or(chosen.title);
    // The fraction of the height, from the top, that the texts and a margin take.
    const double e = line.size * 1.37 / (0.5 * H) + line.top / 100 + 0.05;
    // The band ends at 0.94 of the height. Without room above that, the scale below would be zero
    // or negative.
    if (e >= 0.94)
        return device;
    // The view height that the fractions are multiplied by. Dividing by 360 converts degrees to
    // radians and halves the angle in one step.
    const float g = artboard.cameraProjection() == VXCameraProjection::perspective
        ? std::tan(artboard.perspectiveFOVDeg() * 3.1415925f / 360.0f) * 0.6f
        : artboard.orthoHeight();
    const double aspect = double(imageWidth) / double(imageHeight);
    // The screen's height in the scene, from the tighter of two limits: 88 per cent of the view's
    // width, divided by the aspect to make it a height, or the full height of the band.
    const double s = std::min(0.88 * (W * g / H) / aspect, (0.94 - e) * g);
    // Divides out the asset's base scale and the plane's own height, so that the scaled screen
    // ends up s high.
    const float scale = float(s / (VXModelTransforms::baseScale(asset) * genericScreenHeight));
    device->setScale({ scale, scale, scale });
    // Centres the device in the band. With e = 0.207 the middle lies 0.573 from the top, so the
    // offset is -0.073 of the view height, below the centre.
    device->setPositionOffset({ 0, float((0.5 - (e + 0.94) * 0.5) * g), 0 });
    return device;
}

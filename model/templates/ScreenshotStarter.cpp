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
// One below the single-precision π, as the camera conversions use it.
constexpr float almostPi = 3.1415925f;
const QString portraitReference = QStringLiteral("app_store_iphone_medium");
const QString landscapeReference = QStringLiteral("app_store_iphone_medium_landscape");

std::optional<ArtboardSizePreset> catalogPreset(const QString &id)
{
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.id == id)
            return preset;
    }
    return std::nullopt;
}

double roundedSize(double size)
{
    return std::min(288.0, std::max(8.0, std::round(size)));
}

VXTextBlock starterBlock(
    const QString &role, qint64 index, const QString &string, FontWeight weight, const ScreenshotStarter::Line &line)
{
    VXTextBlock block;
    block.role = role;
    block.index = index;
    block.string = string;
    block.fontFamily = QStringLiteral("Avenir Next");
    block.weight = weight;
    block.sizePt = line.size;
    block.color = Color::fromHex(u"#929292FF").value_or(Color::rgba(142 / 255.0, 142 / 255.0, 147 / 255.0, 1));
    block.alignment = TextAlignment::center;
    block.paddingTop = line.top;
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
    static const QHash<QString, Layout> table = [] {
        const auto both = [](double ts, double tt, double ss, double st) {
            return Layout { { ts, tt }, Line { ss, st } };
        };
        QHash<QString, Layout> t;
        t.insert(QStringLiteral("app_store_iphone_medium"), both(50, 5.89, 26, 12.1));
        t.insert(QStringLiteral("app_store_iphone"), both(53, 5.92, 28, 12.14));
        t.insert(QStringLiteral("app_store_iphone_6_5"), both(51, 6.2, 27, 12.42));
        t.insert(QStringLiteral("app_store_iphone_medium_landscape"), both(50, 6.64, 26, 20.15));
        t.insert(QStringLiteral("app_store_iphone_landscape"), both(53, 6.6, 28, 20.08));
        t.insert(QStringLiteral("app_store_iphone_6_5_landscape"), both(51, 6.77, 27, 20.24));
        t.insert(QStringLiteral("app_store_iphone_duo"), both(67, 6.17, 35, 13.85));
        t.insert(QStringLiteral("app_store_iphone_duo_landscape"), both(67, 4.21, 35, 15.13));
        t.insert(QStringLiteral("app_store_iphone_duo_closed"), both(47, 7.53, 25, 15.12));
        t.insert(QStringLiteral("app_store_iphone_duo_closed_landscape"), both(47, 8.26, 25, 19.31));
        t.insert(QStringLiteral("app_store_ipad"), both(67, 4.92, 35, 12.85));
        t.insert(QStringLiteral("app_store_ipad_landscape"), both(67, 4.6, 35, 15.18));
        t.insert(QStringLiteral("app_store_mac"), both(64, 3.14, 33, 14.72));
        t.insert(QStringLiteral("app_store_apple_tv"), both(81, 6.64, 42, 18.86));
        t.insert(QStringLiteral("app_store_visionos"), both(81, 6.64, 42, 18.86));
        t.insert(QStringLiteral("app_store_apple_watch"), Layout { { 17, 10.46 }, std::nullopt });
        t.insert(QStringLiteral("google_play_store"), both(40, 5.4, 21, 12.26));
        return t;
    }();
    return table;
}

bool ScreenshotStarter::isEligible(const VXArtboard &artboard)
{
    const auto &id = artboard.sizePresetID();
    if (!id)
        return false;
    const auto preset = catalogPreset(*id);
    return preset && preset->preferred3DModel.has_value();
}

ScreenshotStarter::Layout ScreenshotStarter::layout(const VXArtboard &artboard)
{
    const auto &table = layouts();
    if (const auto &id = artboard.sizePresetID(); id && table.contains(*id))
        return table.value(*id);
    const long long w = pixelsFromSceneUnits(artboard.size().x);
    const long long h = pixelsFromSceneUnits(artboard.size().y);
    const QString referenceID = h >= w ? portraitReference : landscapeReference;
    const Layout reference = table.value(referenceID, Layout { { 50, 5.89 }, Line { 26, 12.1 } });
    if (w < 1 || h < 1)
        return reference;
    const auto preset = catalogPreset(referenceID);
    if (!preset || preset->width < 1 || preset->height < 1)
        return reference;
    const double pw = double(preset->width);
    const double ph = double(preset->height);
    const double k = std::sqrt((double(w) * double(h)) / (pw * ph));
    Layout scaled;
    scaled.title = { roundedSize(reference.title.size * k), reference.title.top };
    if (reference.subtitle) {
        scaled.subtitle = Line { roundedSize(reference.subtitle->size * k),
            (reference.subtitle->top - reference.title.top) * (ph / double(h)) * k + reference.title.top };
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
    auto device = std::make_shared<VXModelInstance>(asset, VXModelTransforms::displayName(asset));
    device->setDeviceStyle(VXDeviceStyle::uiOnly);
    const long long W = pixelsFromSceneUnits(artboard.size().x);
    const long long H = pixelsFromSceneUnits(artboard.size().y);
    if (W <= 0 || H <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return device;
    // The screen plane takes the image's aspect at the generic device's screen height.
    auto config = device->effectiveOverlayConfig();
    config.size = { genericScreenHeight * (float(imageWidth) / float(imageHeight)), genericScreenHeight };
    device->setDynamicOverlayConfig(config);

    const Layout chosen = layout(artboard);
    const Line line = chosen.subtitle.value_or(chosen.title);
    const double e = line.size * 1.37 / (0.5 * double(H)) + line.top / 100 + 0.05;
    if (e >= 0.94)
        return device;
    const float g = artboard.cameraProjection() == VXCameraProjection::perspective
        ? std::tan(artboard.perspectiveFOVDeg() * almostPi / 360.0f) * 0.6f
        : artboard.orthoHeight();
    const double s
        = std::min(0.88 * (double(W) * g / double(H)) / (double(imageWidth) / double(imageHeight)), (0.94 - e) * g);
    const float b = VXModelTransforms::baseScale(asset);
    const float scale = float(s / (b * 0.3));
    device->setScale({ scale, scale, scale });
    device->setPositionOffset({ 0, float((0.5 - (e + 0.94) * 0.5) * g), 0 });
    return device;
}

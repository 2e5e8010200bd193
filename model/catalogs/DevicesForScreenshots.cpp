/*
 * Chooses a device asset for a screenshot file and a size preset for its artboard. bestDeviceMatch
 * tries the foldable's exact pixel sizes first, then the nearest screen ratio, then "Generic". The
 * fields of its result are the inputs of defaultSizePresetID, which goes by the asset's name
 * before its ratio. No state is kept between calls.
 */
#include "model/catalogs/DevicesForScreenshots.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/devices/VXModelTransforms.h"

#include <QUrl>
#include <cmath>

namespace {

const QString duoAssetName = QStringLiteral("iPhoneDuo");
const QString screenshotDuoGroupID = QStringLiteral("app_store_iphone_duo");
// A share of the device's own ratio: a screen of 2.0 accepts about 1.84 to 2.16.
constexpr float matchTolerance = 0.08f;

} // namespace

std::optional<float> DevicesForScreenshots::imageAspectRatio(const QUrl &url)
{
    const auto size = imagePixelSize(url);
    if (!size)
        return std::nullopt;
    // Ordering the sides makes portrait and landscape equal: 1206 by 2622 gives about 2.174 either
    // way round.
    const double longer = double(std::max(size->width, size->height));
    const double shorter = double(std::min(size->width, size->height));
    return float(longer / shorter);
}

std::optional<QString> DevicesForScreenshots::closestAsset(float aspectRatio, float tolerance)
{
    std::optional<QString> best;
    float bestDistance = 0;
    for (const auto &[name, plane] : VXModelTransforms::overlayPlaneConfigs()) {
        if (name == u"Generic")
            continue;
        const float longer = std::max(plane.size.x, plane.size.y);
        const float shorter = std::min(plane.size.x, plane.size.y);
        // The negated form also skips NaN, and a zero side never reaches the divisions.
        if (!(longer > 0) || !(shorter > 0))
            continue;
        const float ratio = longer / shorter;
        const float distance = std::fabs(ratio - aspectRatio) / ratio;
        // On a tie the device met first stays. The tolerance is applied once, to the winner, after
        // the loop.
        if (!best || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    if (best && bestDistance <= tolerance)
        return best;
    return std::nullopt;
}

std::optional<QString> DevicesForScreenshots::duoSizePresetID(ImagePixelSize pixelSize)
{
    QStringList members;
    for (const auto &[group, groupMembers] : AssetPurpose::pairedGroupMembers()) {
        if (group == screenshotDuoGroupID) {
            members = groupMembers;
            break;
        }
    }
    for (const auto &preset : AssetPurpose::appStorePresets()) {
        // Width and height must match in this order, as a turned screenshot has a preset of its
        // own. Without the group, the member list is empty and nothing matches.
        if (members.contains(preset.id) && preset.width == pixelSize.width && preset.height == pixelSize.height)
            return preset.id;
    }
    return std::nullopt;
}

std::optional<DevicesForScreenshots::DeviceMatch> DevicesForScreenshots::bestDeviceMatch(const QUrl &screenshotURL)
{
    const auto aspectRatio = imageAspectRatio(screenshotURL);
    if (!aspectRatio)
        return std::nullopt;
    const auto pixelSize = imagePixelSize(screenshotURL);
    QString asset;
    // An exact size outranks any nearer ratio, but only if the model tables know the asset.
    if (pixelSize && duoSizePresetID(*pixelSize) && VXModelTransforms::knownAssetNames().contains(duoAssetName))
        asset = duoAssetName;
    else
        asset = closestAsset(*aspectRatio, matchTolerance).value_or(QStringLiteral("Generic"));
    return DeviceMatch { asset, *aspectRatio, pixelSize };
}

QString DevicesForScreenshots::defaultSizePresetID(
    const QString &assetName, std::optional<ImagePixelSize> pixelSize, float aspectRatio)
{
    if (assetName == duoAssetName) {
        if (pixelSize) {
            if (auto id = duoSizePresetID(*pixelSize))
                return *id;
        }
        // This group id is also the preset id of the group's first member, so it serves as a size
        // preset.
        return screenshotDuoGroupID;
    }
    const QString name = assetName.toLower();
    if (name.contains(u"iphone") || name.contains(u"pixel") || name.contains(u"android"))
        return QStringLiteral("app_store_iphone");
    if (name.contains(u"ipad"))
        return QStringLiteral("app_store_ipad");
    if (name.contains(u"mac"))
        return QStringLiteral("app_store_mac");
    if (name.contains(u"watch"))
        return QStringLiteral("app_store_apple_watch");

    static const std::pair<const char16_t *, float> byRatio[]
        = { { u"app_store_iphone", 2.1666667f }, { u"app_store_ipad", 1.3333334f }, { u"app_store_mac", 1.6f } };
    // There is no tolerance here, so some preset is always returned. A ratio of 1.5 lies 0.67,
    // 0.17 and 0.1 away from the three and picks the Mac; a tie keeps the earlier entry.
    const auto *kept = &byRatio[0];
    for (const auto &entry : byRatio) {
        if (std::fabs(entry.second - aspectRatio) < std::fabs(kept->second - aspectRatio))
            kept = &entry;
    }
    return QString::fromUtf16(kept->first);
}

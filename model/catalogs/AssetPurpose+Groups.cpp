/*
 * Orders the groups a set of artboards falls into and describes how the sizes within a set differ.
 * Grouping collects distinct keys and lists the App Store presets first, then the custom group,
 * then the rest. The mix function tests from the most specific answer to the least, and
 * pairedGroupSubtitle turns its result into translated text.
 */
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {

// Scene units to whole pixels, halves away from zero.
qint64 pixels(float sceneLength)
{
    return pixelsFromSceneUnits(sceneLength);
}

} // namespace

QStringList AssetPurpose::groupArtboards(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    QSet<QString> keys;
    for (const auto &artboard : artboards)
        keys.insert(groupKey(artboard->sizePresetID(), artboard->assetPurpose()));

    QStringList ordered;
    // Removing the key as it is taken keeps a group from being listed twice and leaves in the set
    // just those that no step has claimed.
    auto take = [&](const QString &id) {
        if (keys.remove(id))
            ordered.append(id);
    };
    for (const auto &preset : appStorePresets())
        take(preset.id);
    take(QStringLiteral("custom"));

    // A QSet has no fixed order, so the leftovers are sorted to give the same list on each run.
    QStringList rest(keys.cbegin(), keys.cend());
    std::sort(rest.begin(), rest.end());
    return ordered + rest;
}

std::optional<AssetPurpose::GroupSizeMix> AssetPurpose::groupOrientationMix(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    if (artboards.empty())
        return std::nullopt;
    struct Size {
        qint64 width;
        qint64 height;
    };
    std::vector<Size> sizes;
    sizes.reserve(artboards.size());
    for (const auto &artboard : artboards) {
        const Float2 size = artboard->size();
        sizes.push_back({ pixels(size.x), pixels(size.y) });
    }
    const Size first = sizes.front();
    // Tested first, so artboards of one pixel size are uniform even if their presets differ. A
    // single artboard ends here.
    if (std::all_of(sizes.begin(), sizes.end(),
            [&](const Size &s) { return s.width == first.width && s.height == first.height; }))
        return UniformSize { first.width, first.height };

    bool anyClosed = false;
    bool anyOpen = false;
    for (const auto &artboard : artboards) {
        const auto &id = artboard->sizePresetID();
        // An artboard without a preset ID counts as open, so a closed size beside a custom one of
        // another size gives OpenAndClosed.
        if (id && closedDuoDisplayTypes().contains(*id))
            anyClosed = true;
        else
            anyOpen = true;
    }
    if (anyClosed && anyOpen)
        return OpenAndClosed {};

    bool anyLandscape = false;
    bool anyPortrait = false;
    // Sizes are compared as shorter and longer side: 1179 × 2556 and 2556 × 1179 both become 1179
    // by 2556, which makes them one size in two orientations. A square counts as portrait.
    const Size normalizedFirst { std::min(first.width, first.height), std::max(first.width, first.height) };
    bool sameDimensions = true;
    for (const Size &s : sizes) {
        (s.width > s.height ? anyLandscape : anyPortrait) = true;
        if (std::min(s.width, s.height) != normalizedFirst.width
            || std::max(s.width, s.height) != normalizedFirst.height)
            sameDimensions = false;
    }
    if (anyLandscape && anyPortrait && sameDimensions)
        return PortraitAndLandscape {};
    return MixedSizes {};
}

std::optional<QString> pairedGroupSubtitle(const std::optional<AssetPurpose::GroupSizeMix> &mix)
{
    if (!mix)
        return std::nullopt;
    if (std::holds_alternative<AssetPurpose::OpenAndClosed>(*mix))
        return QCoreApplication::translate("AssetPurpose", "Open and closed sizes");
    if (std::holds_alternative<AssetPurpose::PortraitAndLandscape>(*mix))
        return QCoreApplication::translate("AssetPurpose", "Portrait and landscape");
    if (std::holds_alternative<AssetPurpose::MixedSizes>(*mix))
        return QCoreApplication::translate("AssetPurpose", "Mixed sizes");
    // Only a uniform size gets here, and it has no subtitle.
    return std::nullopt;
}

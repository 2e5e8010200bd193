/*
 * Sorts and labels an artboard by passing its size preset and purpose to AssetPurpose. The group
 * scale hands over the stored purpose as it is, while the other functions work from the effective
 * one.
 */
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/VXArtboard+Purpose.h"
#include "model/core/VXArtboard.h"

namespace {

std::optional<AssetPurpose> effectivePurpose(const VXArtboard &artboard)
{
    return AssetPurpose::effective(artboard.sizePresetID(), artboard.assetPurpose());
}

} // namespace

QString familyKey(const VXArtboard &artboard)
{
    return AssetPurpose::familyKey(artboard.sizePresetID(), effectivePurpose(artboard));
}

QStringList familyKeys(const VXArtboard &artboard)
{
    // An artboard without an effective purpose compares unequal here and gets its single family
    // key.
    if (effectivePurpose(artboard) == AssetPurpose::universal)
        return { QStringLiteral("header"), QStringLiteral("searchResults") };
    return { familyKey(artboard) };
}

bool isAppStoreScreenshot(const VXArtboard &artboard)
{
    // Without a size preset an artboard is no App Store screenshot, whatever its effective
    // purpose.
    return artboard.sizePresetID().has_value() && effectivePurpose(artboard) == AssetPurpose::screenshot;
}

Float2 pairedGroupScale(const VXArtboard &artboard)
{
    // One factor for both sides keeps the proportions: 400 x 200 at 0.5 becomes 200 x 100.
    const float scale = AssetPurpose::pairedGroupScale(artboard.sizePresetID(), artboard.assetPurpose());
    const Float2 size = artboard.size();
    return { size.x * scale, size.y * scale };
}

QString creativePurposeLabel(const VXArtboard &artboard)
{
    if (const auto purpose = effectivePurpose(artboard)) {
        if (auto title = purpose->creativeTitle())
            return *title;
    }
    // Reached when there is no purpose or it has no creative title; an id matching no App Store
    // preset falls through to "Custom".
    if (const auto &id = artboard.sizePresetID()) {
        for (const auto &preset : AssetPurpose::appStorePresets()) {
            if (preset.id == *id)
                return preset.label;
        }
    }
    return QStringLiteral("Custom");
}

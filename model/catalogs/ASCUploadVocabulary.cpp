/*
 * Decides which artboards may enter an App Store Connect screenshot upload, under which
 * identifiers and in what order. The eligibility check first settles whether an artboard is a
 * screenshot, then takes its device family from a catalog preset of equal pixel size if it is a
 * custom one, else from the artboard itself, and compares that family with the platform's list.
 * Size checks work on whole pixels derived from the scene size. Apart from the sort, which
 * reorders the vector it is given, these functions only read their input.
 */
#include "model/catalogs/ASCUploadVocabulary.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/VXArtboard+Purpose.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool ascIsLanguageVariantOf(const VXArtboard &artboard, const QString &code)
{
    const auto &variation = artboard.variation();
    return variation && variation->kind == VXVariationKind::language && variation->code == code;
}

// A variation of another kind still counts as base; only a language variation takes an artboard
// out.
bool ascIsBaseArtboard(const VXArtboard &artboard)
{
    const auto &variation = artboard.variation();
    return !variation || variation->kind != VXVariationKind::language;
}

} // namespace

bool isRequiredMediumIPhoneSize(qint64 width, qint64 height)
{
    // Width and height are compared as a pair, so 1179 × 2622, which mixes the two sizes, fails.
    const std::pair<qint64, qint64> size { width, height };
    return size == std::pair<qint64, qint64> { 1179, 2556 } || size == std::pair<qint64, qint64> { 1206, 2622 }
    || size == std::pair<qint64, qint64> { 2556, 1179 } || size == std::pair<qint64, qint64> { 2622, 1206 };
}

bool isAppleWatchScreenshotSize(qint64 width, qint64 height)
{
    static const std::pair<qint64, qint64> sizes[]
        = { { 410, 502 }, { 416, 496 }, { 396, 484 }, { 368, 448 }, { 312, 390 } };
    return std::find(std::begin(sizes), std::end(sizes), std::pair { width, height }) != std::end(sizes);
}

std::pair<qint64, qint64> ascPixelSize(const VXArtboard &artboard)
{
    // A width of 1.47375 scene units gives 1179. Rounding absorbs the small float error, so the
    // size checks can compare exact integers.
    const Float2 size = artboard.size();
    return { qint64(std::llround(double(size.x) * 800.0)), qint64(std::llround(double(size.y) * 800.0)) };
}

bool isScreenshotArtboard(const VXArtboard &artboard)
{
    if (const auto purpose = AssetPurpose::effective(artboard.sizePresetID(), artboard.assetPurpose()))
        return *purpose == AssetPurpose::screenshot;
    // Without an effective purpose, an artboard that states none passes as a screenshot, while one
    // whose stated purpose led to no effective one does not.
    return !artboard.assetPurpose().has_value();
}

std::optional<QString> customSizeDisplayType(const VXArtboard &artboard)
{
    // Only the custom family is matched by size, so equal dimensions never override a family the
    // artboard already has.
    if (!isScreenshotArtboard(artboard) || familyKey(artboard) != QLatin1String("custom"))
        return std::nullopt;
    const auto [width, height] = ascPixelSize(artboard);
    for (const ArtboardSizePreset &preset : ArtboardSizePreset::all()) {
        // Header, search-result and universal artwork are never a screenshot's size.
        if (const auto purpose = AssetPurpose::inferred(preset.id); purpose && *purpose != AssetPurpose::screenshot)
            continue;
        // Orientation counts: a 2556 × 1179 artboard does not match a 1179 × 2556 preset. When
        // several presets share a size, the first in the catalog's sort order wins.
        if (preset.width == width && preset.height == height)
            return preset.id;
    }
    return std::nullopt;
}

std::optional<AssetPurpose> uploadPurpose(const VXArtboard &artboard)
{
    if (const auto purpose = AssetPurpose::effective(artboard.sizePresetID(), artboard.assetPurpose()))
        return purpose;
    // With no effective purpose, an exact match to a catalog size is enough to call the artboard a
    // screenshot; an unmatched size yields none.
    if (customSizeDisplayType(artboard))
        return AssetPurpose(AssetPurpose::screenshot);
    return std::nullopt;
}

bool isScreenshotEligible(const VXArtboard &artboard, const QString &platform)
{
    if (!isScreenshotArtboard(artboard))
        return false;
    const auto displayType = customSizeDisplayType(artboard);
    const QString family = displayType ? AssetPurpose::familyKey(displayType, AssetPurpose(AssetPurpose::screenshot))
                                       : familyKey(artboard);
    static const QHash<QString, QStringList> families {
        { QStringLiteral("IOS"), { QStringLiteral("iphone"), QStringLiteral("iphoneDuo") } },
        { QStringLiteral("IPADOS"), { QStringLiteral("ipad") } },
        { QStringLiteral("MAC_OS"), { QStringLiteral("mac") } },
        { QStringLiteral("WATCH_OS"), { QStringLiteral("watch") } },
        { QStringLiteral("VISION_OS"), { QStringLiteral("vision") } },
        { QStringLiteral("TV_OS"), { QStringLiteral("tv") } },
    };
    const QString upper = platform.toUpper();
    const auto row = families.constFind(upper);
    if (row == families.cend())
        return false;
    if (row->contains(family))
        return true;
    // A custom artboard that matched no catalog preset is still of family "custom" here, so pixel
    // size alone decides: 410 × 502 passes and 502 × 410 does not.
    if (upper == u"WATCH_OS" && family == u"custom") {
        const auto [width, height] = ascPixelSize(artboard);
        return isAppleWatchScreenshotSize(width, height);
    }
    return false;
}

bool hasRequiredIPhoneSize(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QString> &language)
{
    for (const auto &artboard : artboards) {
        // For a language, only its own variants count; a base artboard of the right size does not
        // stand in for a missing variant.
        const bool considered = language ? ascIsLanguageVariantOf(*artboard, *language) : ascIsBaseArtboard(*artboard);
        if (!considered || !isScreenshotEligible(*artboard, QStringLiteral("IOS")))
            continue;
        const auto [width, height] = ascPixelSize(*artboard);
        if (isRequiredMediumIPhoneSize(width, height))
            return true;
    }
    return false;
}

std::optional<QString> ascPlatformIDIfKnown(const QString &platform)
{
    static const QHash<QString, QString> ids {
        { QStringLiteral("IOS"), QStringLiteral("IPHONE_APP_STORE") },
        { QStringLiteral("IPADOS"), QStringLiteral("IPAD_APP_STORE") },
        { QStringLiteral("MAC_OS"), QStringLiteral("MAC_APP_STORE") },
        { QStringLiteral("WATCH_OS"), QStringLiteral("WATCH_APP_STORE") },
        { QStringLiteral("VISION_OS"), QStringLiteral("VISION_PRO_APP_STORE") },
        { QStringLiteral("TV_OS"), QStringLiteral("TV_APP_STORE") },
    };
    const auto found = ids.constFind(platform.toUpper());
    return found == ids.cend() ? std::nullopt : std::optional(*found);
}

std::optional<QString> ascDisplayClassID(const std::optional<QString> &displayType)
{
    if (!displayType)
        return std::nullopt;
    // An unknown ID and a preset without a display class both come out as none.
    const auto preset = ArtboardSizePreset::withID(displayType);
    return preset ? preset->ascDisplayClass : std::nullopt;
}

ASCLocaleMapping ascLocaleMapping(const QString &code)
{
    const auto locale = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(code));
    if (!locale)
        return {};
    // The comparison uses the code as given, not the normalized one. If the locale found is
    // "en-US", the code "EN-us" gets no note, while "en_US" gets one.
    if (code.compare(*locale, Qt::CaseInsensitive) == 0)
        return { locale, std::nullopt };
    return { locale, QStringLiteral("Mapped '%1' to '%2'.").arg(code, *locale) };
}

void sortArtboardsForUpload(std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    std::stable_sort(artboards.begin(), artboards.end(), [](const auto &a, const auto &b) {
        // A missing index becomes the largest value, which puts the artboard last. Artboards equal
        // in index and name keep their incoming order, because the sort is stable.
        const qint64 left = a->sequenceIndex().value_or(std::numeric_limits<qint64>::max());
        const qint64 right = b->sequenceIndex().value_or(std::numeric_limits<qint64>::max());
        if (left != right)
            return left < right;
        return a->displayName() < b->displayName();
    });
}

/*
 * Decides which artboards an App Store upload takes for a language and a platform, and in what
 * order. The queries walk the document's artboards afresh and keep no result between calls. A
 * language travels as an optional code, where an absent value stands for the source artboards.
 * Screenshots pass eligibility, then sequence order, then a cap of ten per display class. Creative
 * artwork takes a separate path: placements are first resolved to one source design each, and a
 * language's artboard is then found through that design. The preview lists and size groups join
 * both, and the functions at the end describe a single artboard for the upload client.
 */
#include "appstore/VXExporterASC.h"
#include "appstore/VXExporterASCPrivate.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/core/VXArtboard.h"
#include "platform/TextOrder.h"

#include <QHash>
#include <algorithm>

namespace {

// A variation of any other kind answers false here and is therefore grouped with the source
// artboards by belongsToLanguageKey().
bool isLanguageVariantBoard(const VXArtboard &artboard)
{
    return artboard.variation() && artboard.variation()->kind == VXVariationKind::language;
}

// A language variant of that code, or, for none, an artboard that is no language variant.
bool belongsToLanguageKey(const VXArtboard &artboard, const std::optional<QString> &key)
{
    // A "de" variant matches the key "de", but neither "fr" nor the absent key.
    if (isLanguageVariantBoard(artboard))
        return key && *key == artboard.variation()->code;
    return !key;
}

// creativeKind() compares these strings with an artboard's stored size preset, so a changed
// spelling would stop designs without a stated purpose from being recognised.
QString creativePresetID(VXExporterASC::CreativePlacement placement)
{
    switch (placement) {
    case VXExporterASC::CreativePlacement::header:
        return QStringLiteral("app_store_header");
    case VXExporterASC::CreativePlacement::searchResults:
        return QStringLiteral("app_store_search_results");
    case VXExporterASC::CreativePlacement::universal:
        return QStringLiteral("app_store_creative_universal");
    }
    return {};
}

// The order matters to creativeUploadSummary(), whose lines follow it.
const QList<VXExporterASC::CreativePlacement> &allCreativePlacements()
{
    using P = VXExporterASC::CreativePlacement;
    static const QList<P> placements { P::header, P::searchResults, P::universal };
    return placements;
}

} // namespace

const VXExporterASC::Artboards &VXExporterASC::allArtboards() const
{
    // The method returns a reference, so the empty answer has to be an object that outlives the
    // call.
    static const Artboards none;
    return d->document ? d->document->artboards() : none;
}

// Numbered artboards come first, by number, and the unnumbered ones follow by name: the indexes 2,
// 1, none ("B") and none ("A") end up as 1, 2, "A", "B". It must stay a strict ordering, since
// std::stable_sort relies on that.
bool VXExporterASC::sequenceOrder(const VXArtboard &a, const VXArtboard &b)
{
    const auto &first = a.sequenceIndex();
    const auto &second = b.sequenceIndex();
    // Two equal numbers compare false both ways and so count as a tie; their names are not
    // consulted.
    if (first)
        return !second || *first < *second;
    if (second)
        return false;
    return TextOrder::localizedStandardCompare(a.name(), b.name()) < 0;
}

VXExporterASC::Artboards VXExporterASC::eligibleArtboards(const std::optional<QString> &locale, Platform platform) const
{
    Artboards eligible;
    const QString raw = rawValue(platform);
    for (const auto &artboard : allArtboards()) {
        if (belongsToLanguageKey(*artboard, locale) && isScreenshotEligible(*artboard, raw))
            eligible.push_back(artboard);
    }
    // Stable, so that artboards that tie keep their document order and the cap of ten picks the
    // same ones on each call.
    std::stable_sort(
        eligible.begin(), eligible.end(), [](const auto &a, const auto &b) { return sequenceOrder(*a, *b); });
    return eligible;
}

VXExporterASC::Artboards VXExporterASC::missingScreenshots(
    const std::optional<QString> &locale, Platform platform) const
{
    // Lists the source screenshots that have no variant in this language. With the sources A, B
    // and C and "de" variants of A and C, the answer is B. A language without a single screenshot
    // gets them all.
    Artboards missing;
    // The source is what the others are measured against, so it lacks nothing itself.
    if (!locale)
        return missing;
    const Artboards bases = eligibleArtboards(std::nullopt, platform);
    QSet<QUuid> covered;
    for (const auto &variant : eligibleArtboards(locale, platform)) {
        const auto &parent = variant->parentID();
        // A screenshot of the language's own, translating none of the source's: its set is
        // its own design, which is not measured against the source's.
        if (!parent || std::ranges::none_of(bases, [&](const auto &base) { return base->id() == *parent; }))
            return missing;
        covered.insert(*parent);
    }
    // Variations that are not of a language are among the bases, so they are accepted as parents
    // above, but a translation is not required to cover them.
    for (const auto &artboard : bases) {
        if (!artboard->variation() && !covered.contains(artboard->id()))
            missing.push_back(artboard);
    }
    return missing;
}

std::pair<VXExporterASC::Platform, int> VXExporterASC::eligibleArtboardCount(Platform platform) const
{
    // Counts before the cap of ten, so the sum can be higher than the number of screenshots that
    // an upload sends.
    int count = 0;
    for (const auto &key : targetLocaleKeys())
        count += int(eligibleArtboards(key, platform).size());
    return { platform, count };
}

VXExporterASC::Artboards VXExporterASC::eligibleArtboardsTenPerClass(
    const std::optional<QString> &locale, Platform platform) const
{
    // Keeps the first ten of each display class in sequence order: twelve of one class and three
    // of another leave thirteen.
    Artboards kept;
    QHash<QString, int> perClass;
    for (const auto &artboard : eligibleArtboards(locale, platform)) {
        // Picks the id as ascImageForArtboard() picks its presetID, so the cap counts an artboard
        // under the id its image will carry.
        const auto creative = creativeAssetDisplayType(*artboard);
        QString key = ascDisplayClassID(creative ? creative : artboard->sizePresetID()).value_or(QString());
        // Without a known class the pixel size becomes the key, as in "1000x2000". Under the empty
        // key all unclassed sizes would share one count of ten.
        if (key.isEmpty()) {
            const auto [width, height] = ascPixelSize(*artboard);
            key = QStringLiteral("%1x%2").arg(width).arg(height);
        }
        // The count rises before the test: the tenth artboard reads 10 and stays, the eleventh
        // reads 11 and is dropped.
        if (++perClass[key] <= 10)
            kept.push_back(artboard);
    }
    return kept;
}

VXExporterASC::Artboards VXExporterASC::uploadPreviewArtboards(const std::optional<QString> &locale) const
{
    // Screenshots come first and artwork last, here without the cap of ten.
    Artboards list = eligibleArtboards(locale, publishPlatform());
    const Artboards artwork = creativeAssetTargets(locale, publishPlatform());
    list.insert(list.end(), artwork.begin(), artwork.end());
    return list;
}

VXExporterASC::Artboards VXExporterASC::limitedUploadPreviewArtboards(const std::optional<QString> &locale) const
{
    // The cap applies to the screenshots only; the artwork is already down to one artboard per
    // placement.
    Artboards list = eligibleArtboardsTenPerClass(locale, publishPlatform());
    const Artboards artwork = creativeAssetTargets(locale, publishPlatform());
    list.insert(list.end(), artwork.begin(), artwork.end());
    return list;
}

QList<std::pair<QString, int>> VXExporterASC::uploadSizeGroups() const
{
    // The lists of all target languages are joined before grouping, so a group spans languages.
    Artboards all;
    for (const auto &key : targetLocaleKeys()) {
        const Artboards list = limitedUploadPreviewArtboards(key);
        all.insert(all.end(), list.begin(), list.end());
    }
    return uploadSizeGroups(artboardsByPixelSize(all));
}

QString VXExporterASC::platformStoreTitle(Platform platform)
{
    return deviceName(platform) + QStringLiteral(" for App Store");
}

// A stored purpose decides alone, and the size preset is consulted only when there is none.
std::optional<VXExporterASC::CreativePlacement> VXExporterASC::creativeKind(const VXArtboard &artboard)
{
    const auto &stored = artboard.assetPurpose();
    const auto &preset = artboard.sizePresetID();
    const bool appStorePreset = preset && AssetPurpose::appStorePresetIDs().contains(*preset);
    const auto placementOf = [](const QString &raw) -> std::optional<CreativePlacement> {
        if (raw == QLatin1String("header"))
            return CreativePlacement::header;
        if (raw == QLatin1String("searchResults"))
            return CreativePlacement::searchResults;
        if (raw == QLatin1String("universal"))
            return CreativePlacement::universal;
        return std::nullopt;
    };
    if (stored) {
        // A stated creative purpose counts only on an App Store size.
        const auto placement = placementOf(*stored);
        // There is no falling back to the preset from here: a stored purpose outside the three
        // words answers none, even where the preset alone would name a placement.
        return placement && appStorePreset ? placement : std::nullopt;
    }
    if (!preset)
        return std::nullopt;
    for (const CreativePlacement placement : allCreativePlacements()) {
        if (*preset == creativePresetID(placement))
            return placement;
    }
    return std::nullopt;
}

QString VXExporterASC::creativePlacementTitle(CreativePlacement placement)
{
    switch (placement) {
    case CreativePlacement::header:
        return QStringLiteral("Header");
    case CreativePlacement::searchResults:
        return QStringLiteral("Search Results");
    case CreativePlacement::universal:
        return QStringLiteral("Shared Header & Search Results");
    }
    return {};
}

std::map<VXExporterASC::CreativePlacement, QUuid> VXExporterASC::resolveCreativePlacements() const
{
    // Maps a placement to its source design only when exactly one competes for it. With two Header
    // designs and one shared design, Header stays out and the shared design keeps its place,
    // because the removal below looks at resolved placements only.
    std::map<CreativePlacement, QUuid> placements;
    for (const CreativePlacement placement : allCreativePlacements()) {
        std::vector<QUuid> designs;
        for (const auto &artboard : allArtboards()) {
            // Variations do not compete; creativeAssetTargets() reaches them through their parent.
            if (!artboard->variation() && creativeKind(*artboard) == placement)
                designs.push_back(artboard->id());
        }
        if (designs.size() == 1)
            placements[placement] = designs.front();
    }
    // A dedicated design wins over the shared one.
    if (placements.count(CreativePlacement::header) || placements.count(CreativePlacement::searchResults))
        placements.erase(CreativePlacement::universal);
    return placements;
}

VXExporterASC::Artboards VXExporterASC::creativeAssetTargets(
    const std::optional<QString> &locale, Platform platform) const
{
    Artboards targets;
    if (platform != Platform::iOS)
        return targets;
    for (const auto &[placement, designID] : resolveCreativePlacements()) {
        for (const auto &artboard : allArtboards()) {
            // The kind is tested on the variant too, so a translation whose own purpose or size
            // differs from its source's is passed over.
            if (!belongsToLanguageKey(*artboard, locale) || creativeKind(*artboard) != placement)
                continue;
            const auto &parent = artboard->parentID();
            // A translation matches by its parent, the source design by its own id.
            if ((parent && *parent == designID) || (!parent && artboard->id() == designID)) {
                targets.push_back(artboard);
                // One artboard per placement is enough; the first in document order wins.
                break;
            }
        }
    }
    return targets;
}

QStringList VXExporterASC::creativeUploadSummary() const
{
    QStringList lines;
    const auto placements = resolveCreativePlacements();
    for (const CreativePlacement placement : allCreativePlacements()) {
        int designs = 0;
        for (const auto &artboard : allArtboards()) {
            if (!artboard->variation() && creativeKind(*artboard) == placement)
                ++designs;
        }
        const QString title = creativePlacementTitle(placement);
        // A lone design is always placed at first, so its absence from the map means that
        // dedicated artwork displaced it, which happens to the shared placement only.
        if (designs >= 2)
            lines.append(title
                + QStringLiteral(" skipped. %1 designs compete for one placement, so keep only one.").arg(designs));
        else if (designs == 1 && !placements.count(placement))
            lines.append(
                title + QStringLiteral(" skipped. Dedicated Header or Search Results artwork takes its place."));
    }
    // creativeAssetTargets() answers nothing on other platforms, so artwork that was resolved
    // would otherwise be left out without a word.
    if (!placements.empty() && publishPlatform() != Platform::iOS)
        lines.append(QStringLiteral("Header and Search Results upload only when the target device is iPhone."));
    return lines;
}

std::optional<QString> creativeAssetDisplayType(const VXArtboard &artboard)
{
    // Answers where creativeKind() does not: for a creative purpose on a size that is no App Store
    // preset. A "header" purpose on a custom size gives "app_store_header"; on an App Store preset
    // the answer is none and callers use the preset itself.
    const auto &stored = artboard.assetPurpose();
    if (!stored)
        return std::nullopt;
    const auto &preset = artboard.sizePresetID();
    if (preset && AssetPurpose::appStorePresetIDs().contains(*preset))
        return std::nullopt;
    if (*stored == QLatin1String("header"))
        return QStringLiteral("app_store_header");
    if (*stored == QLatin1String("searchResults"))
        return QStringLiteral("app_store_search_results");
    if (*stored == QLatin1String("universal"))
        return QStringLiteral("app_store_creative_universal");
    return std::nullopt;
}

ASCAPIClient::ASCImage ascImageForArtboard(const VXArtboard &artboard, QString fileName, QByteArray data)
{
    ASCAPIClient::ASCImage image { std::move(fileName), std::move(data) };
    const auto [width, height] = ascPixelSize(artboard);
    image.width = int(width);
    image.height = int(height);
    // Without an upload purpose the field keeps its default.
    if (const auto purpose = uploadPurpose(artboard))
        image.assetPurpose = purpose->rawValue();
    const auto creative = creativeAssetDisplayType(artboard);
    // May remain empty, when the artboard has neither a creative type nor a size preset.
    image.presetID = creative ? creative : artboard.sizePresetID();
    return image;
}

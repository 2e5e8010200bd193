/*
 * Sorts a document's artboards into a two-level list, by language and then by size preset, leaving
 * out groups with nothing in them. languageGroups splits the boards by language code and hands
 * each share to sizeGroups, which buckets them by preset and sorts each bucket with ordersBefore.
 * Nothing is kept between calls, and the returned groups share ownership of the artboards.
 */
#include "capture/TargetArtboardGroups.h"

#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/LocalizedArtboardsReading.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/TextOrder.h"

#include <algorithm>
#include <map>

// Compares one criterion at a time and moves on at a tie. Boards with indices 2 and 5 are settled
// at once, while two boards that both have 2 go on to their names.
bool TargetArtboardGroups::ordersBefore(const VXArtboard &a, const VXArtboard &b)
{
    const auto &sa = a.sequenceIndex(), &sb = b.sequenceIndex();
    if (sa && sb && *sa != *sb)
        return *sa < *sb;
    // A board with an index comes before one without, so unnumbered boards end up at the back of
    // their group.
    if (sa.has_value() != sb.has_value())
        return sa.has_value();
    const QString na = a.displayName(), nb = b.displayName();
    if (na != nb)
        return TextOrder::localizedStandardCompare(na, nb) < 0;
    const bool baseA = !a.variation(), baseB = !b.variation();
    if (baseA != baseB)
        return baseA;
    return TextOrder::localizedStandardCompare(a.displayTitle(), b.displayTitle()) < 0;
}

std::vector<TargetArtboardGroups::PresetGroup> TargetArtboardGroups::sizeGroups(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> byKey;
    for (const auto &board : artboards)
        byKey[AssetPurpose::groupKey(board->sizePresetID(), board->assetPurpose())].push_back(board);
    std::vector<PresetGroup> groups;
    // Moves one bucket out of the map and appends it as a group. Since the key is erased, what
    // stays in the map at the end is what no earlier call took.
    auto take = [&](const QString &key, const QString &title) {
        auto it = byKey.find(key);
        if (it == byKey.end() || it->second.empty())
            return;
        auto boards = std::move(it->second);
        byKey.erase(it);
        std::stable_sort(
            boards.begin(), boards.end(), [](const auto &a, const auto &b) { return ordersBefore(*a, *b); });
        groups.push_back({ key, title, std::move(boards) });
    };
    for (const ArtboardSizePreset &preset : ArtboardSizePreset::all()) {
        if (preset.id == QLatin1String("custom"))
            continue;
        // A preset whose paired group id is its own id stands for the pair and takes the group's
        // title.
        const bool paired = AssetPurpose::pairedGroupID(preset.id, std::nullopt) == preset.id;
        take(preset.id, paired ? AssetPurpose::pairedGroupTitle(preset.id) : preset.label);
    }
    take(QStringLiteral("custom"), QStringLiteral("Custom"));
    // What is left is keyed by something outside the catalog, in plain string order.
    std::vector<QString> rest;
    // Keys are copied first because take erases from byKey, which would invalidate the iterator of
    // a loop over it.
    for (const auto &[key, boards] : byKey) {
        if (!boards.empty())
            rest.push_back(key);
    }
    for (const QString &key : rest)
        take(key, key);
    return groups;
}

std::vector<TargetArtboardGroups::LocalizationGroup> TargetArtboardGroups::languageGroups(
    const LocalizedArtboardsReading *viewModel)
{
    if (!viewModel)
        return {};
    const auto &manager = viewModel->languageManager();
    std::vector<std::shared_ptr<VXArtboard>> base;
    std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> byCode;
    for (const auto &board : viewModel->artboards()) {
        // A variation of another kind than language leaves the board in the base group.
        const auto &variation = board->variation();
        if (variation && variation->kind == VXVariationKind::language)
            byCode[variation->code].push_back(board);
        else
            base.push_back(board);
    }
    // Without a language manager the locale's name stands as it is, an unknown code too.
    auto codeTitle = [&](const QString &code) {
        const QString shown = manager ? LanguageDisplayName::capitalisedLanguageName(code)
                                      : LanguageDisplayName::languageName(code).value_or(code);
        return shown + QStringLiteral(" (") + code + QLatin1Char(')');
    };
    QString baseTitle = QStringLiteral("Base");
    if (manager && manager->baseLanguageCode())
        baseTitle = LanguageDisplayName::capitalisedLanguageName(*manager->baseLanguageCode());
    std::vector<std::pair<QString, QString>> codes;
    for (const auto &[code, boards] : byCode)
        codes.emplace_back(code, codeTitle(code));
    // Sorted by shown title, not by code; equal titles keep the map's code order. The base group
    // is added separately and stays in front.
    std::stable_sort(codes.begin(), codes.end(),
        [](const auto &a, const auto &b) { return TextOrder::localizedStandardCompare(a.second, b.second) < 0; });

    std::vector<LocalizationGroup> groups;
    if (auto presets = sizeGroups(base); !presets.empty())
        groups.push_back({ QStringLiteral("lang:__base__"), baseTitle, std::move(presets) });
    for (const auto &[code, title] : codes) {
        if (auto presets = sizeGroups(byCode[code]); !presets.empty())
            groups.push_back({ QStringLiteral("lang:") + code, title, std::move(presets) });
    }
    return groups;
}

/*
 * Turns a choice of set and sizes into the list of things to create, and maps destinations to and
 * from their titles. A plan made from a set carries that set with fewer items, and a plan made
 * without one carries blank size ids; its size is the sum of both parts.
 */
#include "templates/TemplateCreationPlan.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"

#include <QHash>

namespace {
const QString customPreset = QStringLiteral("custom");

// The first size preset stands for the whole template here, even when a later one is the chosen
// size.
std::optional<AssetPurpose> effectivePurpose(const VXTemplate &templ)
{
    const QStringList presets = templ.sizePresetIDs.value_or(QStringList {});
    return AssetPurpose::effective(
        presets.isEmpty() ? std::nullopt : std::optional(presets.front()), templ.assetPurpose);
}
} // namespace

const QList<TemplateDestination> &allTemplateDestinations()
{
    // This order is also the fallback order in which chosenPresetIDs tries destinations.
    static const QList<TemplateDestination> all { TemplateDestination::ios, TemplateDestination::mac,
        TemplateDestination::vision, TemplateDestination::tv, TemplateDestination::google,
        TemplateDestination::custom };
    return all;
}

// The titles must stay distinct: templateDestination matches against them, and qHash hashes them.
QString rawValue(TemplateDestination destination)
{
    switch (destination) {
    case TemplateDestination::ios:
        return QStringLiteral("iOS App");
    case TemplateDestination::mac:
        return QStringLiteral("Mac App");
    case TemplateDestination::vision:
        return QStringLiteral("Apple Vision Pro");
    case TemplateDestination::tv:
        return QStringLiteral("Apple TV");
    case TemplateDestination::google:
        return QStringLiteral("Google Play");
    case TemplateDestination::custom:
        break;
    }
    return QStringLiteral("Custom");
}

// The comparison is case-sensitive, so "iOS App" gives ios while "ios app" gives nullopt.
std::optional<TemplateDestination> templateDestination(const QString &raw)
{
    for (const TemplateDestination destination : allTemplateDestinations()) {
        if (rawValue(destination) == raw)
            return destination;
    }
    return std::nullopt;
}

TemplateCreationPlan TemplateCreationPlan::make(const std::optional<VXTemplateSet> &templateSet,
    const std::vector<VXTemplate> &templates, const QSet<QString> &presetIDs)
{
    TemplateCreationPlan plan;
    if (!templateSet) {
        // Looping over the catalog fixes the order, which a QSet does not have, and drops unknown
        // ids. Custom follows last.
        for (const auto &preset : ArtboardSizePreset::all()) {
            if (presetIDs.contains(preset.id))
                plan.blankPresetIDs << preset.id;
        }
        if (presetIDs.contains(customPreset))
            plan.blankPresetIDs << customPreset;
        return plan;
    }
    QHash<QString, const VXTemplate *> byID;
    for (const auto &templ : templates)
        byID.insert(templ.id, &templ);
    QSet<AssetPurpose> taken;
    // The copy keeps the set's other data; only the items are rebuilt, in their original order.
    VXTemplateSet narrowed = *templateSet;
    narrowed.items.clear();
    for (const VXSetItem &item : templateSet->items) {
        const VXTemplate *templ = byID.value(item.presetRef);
        if (!templ)
            continue;
        // A template made for no size preset is made for a custom size.
        QStringList sizes = templ->sizePresetIDs.value_or(QStringList {});
        if (sizes.isEmpty())
            sizes << customPreset;
        // One shared size is enough: a template for {a, b} is kept when b is chosen.
        if (std::none_of(sizes.begin(), sizes.end(), [&](const QString &id) { return presetIDs.contains(id); }))
            continue;
        const auto purpose = effectivePurpose(*templ);
        // Screenshots, and templates without a purpose, are not limited. Three fitting screenshots
        // and two headers leave four items.
        if (purpose && *purpose != AssetPurpose::screenshot) {
            // One artboard per artwork purpose: the first fitting template wins.
            if (taken.contains(*purpose))
                continue;
            // Marked only after the size check, so a header of the wrong size does not block a
            // later one that fits.
            taken.insert(*purpose);
        }
        narrowed.items.push_back(item);
    }
    // The set is stored even with no items left; size() is then 0 and createsSomething() answers
    // false.
    plan.templateSet = std::move(narrowed);
    return plan;
}

qsizetype TemplateCreationPlan::size() const
{
    return (templateSet ? qsizetype(templateSet->items.size()) : 0) + blankPresetIDs.size();
}

/*
 * Decides which templates and sets the library shows, and in what order. The filter tables give
 * each source and device its title, symbol and size presets, and the lookups walk those same
 * tables. The derivation first resolves each set's items against the catalog, keeps those passing
 * the selection, device and source tests, and notes which templates the shown sets claim. A second
 * pass collects the unclaimed rest as standalone templates. Results are copies, so they do not
 * depend on the catalog afterwards.
 */
#include "inspector/templates/TemplateFilters.h"

#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/core/VXArtboard.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateCatalog.h"
#include "platform/TextOrder.h"

#include <algorithm>

const QList<TemplateSourceFilter> &TemplateFilters::allSourceFilters()
{
    static const QList<TemplateSourceFilter> all { TemplateSourceFilter::all, TemplateSourceFilter::included,
        TemplateSourceFilter::myTemplates };
    return all;
}

// The titles double as raw values: changing one changes what sourceFilterFromRawValue accepts.
QString TemplateFilters::title(TemplateSourceFilter filter)
{
    switch (filter) {
    case TemplateSourceFilter::all:
        return QStringLiteral("All");
    case TemplateSourceFilter::included:
        return QStringLiteral("Included");
    case TemplateSourceFilter::myTemplates:
        return QStringLiteral("My Templates");
    }
    return {};
}

// The match is exact, case included: "My Templates" is found, "my templates" gives nothing.
std::optional<TemplateSourceFilter> TemplateFilters::sourceFilterFromRawValue(QStringView rawValue)
{
    for (TemplateSourceFilter filter : allSourceFilters()) {
        if (title(filter) == rawValue)
            return filter;
    }
    return std::nullopt;
}

// The order matters beyond display: forSizePresetID answers the first type in this list that holds
// a preset.
const QList<DeviceTypeFilter> &TemplateFilters::allDeviceTypes()
{
    static const QList<DeviceTypeFilter> all { DeviceTypeFilter::all, DeviceTypeFilter::iphone, DeviceTypeFilter::ipad,
        DeviceTypeFilter::mac, DeviceTypeFilter::appleTV, DeviceTypeFilter::android };
    return all;
}

QString TemplateFilters::title(DeviceTypeFilter filter)
{
    switch (filter) {
    case DeviceTypeFilter::all:
        return QStringLiteral("All");
    case DeviceTypeFilter::iphone:
        return QStringLiteral("iPhone");
    case DeviceTypeFilter::ipad:
        return QStringLiteral("iPad");
    case DeviceTypeFilter::mac:
        return QStringLiteral("Mac");
    case DeviceTypeFilter::appleTV:
        return QStringLiteral("Apple TV");
    case DeviceTypeFilter::android:
        return QStringLiteral("Android");
    }
    return {};
}

QString TemplateFilters::symbolName(DeviceTypeFilter filter)
{
    switch (filter) {
    case DeviceTypeFilter::all:
        return QStringLiteral("rectangle.stack");
    case DeviceTypeFilter::iphone:
        return QStringLiteral("iphone");
    case DeviceTypeFilter::ipad:
        return QStringLiteral("ipad");
    case DeviceTypeFilter::mac:
        return QStringLiteral("macbook");
    case DeviceTypeFilter::appleTV:
        return QStringLiteral("appletv");
    case DeviceTypeFilter::android:
        return QStringLiteral("smartphone");
    }
    return {};
}

// The empty set for `all` stands for no restriction, not for no match, so callers must handle
// `all` before testing membership.
QSet<QString> TemplateFilters::sizePresetIDs(DeviceTypeFilter filter)
{
    switch (filter) {
    case DeviceTypeFilter::all:
        return {};
    case DeviceTypeFilter::iphone:
        return ascIPhoneDisplayTypes();
    case DeviceTypeFilter::ipad:
        return { QStringLiteral("app_store_ipad"), QStringLiteral("app_store_ipad_landscape") };
    case DeviceTypeFilter::mac:
        return { QStringLiteral("app_store_mac") };
    case DeviceTypeFilter::appleTV:
        return { QStringLiteral("app_store_apple_tv") };
    case DeviceTypeFilter::android:
        return { QStringLiteral("google_play_store") };
    }
    return {};
}

std::optional<DeviceTypeFilter> TemplateFilters::deviceTypeFromRawValue(QStringView rawValue)
{
    for (DeviceTypeFilter filter : allDeviceTypes()) {
        if (title(filter) == rawValue)
            return filter;
    }
    return std::nullopt;
}

DeviceTypeFilter TemplateFilters::forSizePresetID(const QString &sizePresetID)
{
    for (DeviceTypeFilter filter : allDeviceTypes()) {
        if (filter != DeviceTypeFilter::all && sizePresetIDs(filter).contains(sizePresetID))
            return filter;
    }
    return DeviceTypeFilter::all;
}

bool TemplateFilters::matchesSourceFilter(const VXTemplate &templ, TemplateSourceFilter filter)
{
    switch (filter) {
    case TemplateSourceFilter::all:
        return true;
    case TemplateSourceFilter::included:
        // A template without a source counts as bundled, so it appears under Included and not
        // under My Templates.
        return templ.source.value_or(TemplateSource::bundled) == TemplateSource::bundled;
    case TemplateSourceFilter::myTemplates:
        return templ.source == TemplateSource::user;
    }
    return false;
}

bool TemplateFilters::fitsSelectionAndDevice(
    const VXTemplate &templ, const std::vector<std::shared_ptr<VXArtboard>> &selected, DeviceTypeFilter device)
{
    // An empty selection restricts nothing; otherwise one artboard that does not fit rules the
    // template out.
    for (const auto &artboard : selected) {
        if (!templ.fits(*artboard))
            return false;
    }
    // A template that names no size presets passes for each device.
    if (device == DeviceTypeFilter::all || !templ.sizePresetIDs || templ.sizePresetIDs->isEmpty())
        return true;
    const QSet<QString> accepted = sizePresetIDs(device);
    // One shared preset is enough: a template listing "app_store_mac" and "google_play_store"
    // passes for both Mac and Android.
    return std::ranges::any_of(*templ.sizePresetIDs, [&](const QString &id) { return accepted.contains(id); });
}

// A user template of weight 0 precedes a bundled one of weight 100, since weight counts only
// within the same group. A missing weight is 0 and so comes before a negative one.
bool TemplateFilters::isOrderedBefore(const VXTemplate &a, const VXTemplate &b)
{
    const bool aUser = a.source == TemplateSource::user;
    const bool bUser = b.source == TemplateSource::user;
    if (aUser != bUser)
        return aUser;
    const long long aWeight = a.weight.value_or(0);
    const long long bWeight = b.weight.value_or(0);
    if (aWeight != bWeight)
        return aWeight > bWeight;
    // Strictly less, as sorting requires: templates with equal labels order neither way.
    return TextOrder::localizedCaseInsensitiveCompare(a.label, b.label) < 0;
}

bool TemplateFilters::isSetOrderedBefore(const VXTemplateSet &a, const VXTemplateSet &b)
{
    const long long aWeight = a.weight.value_or(0);
    const long long bWeight = b.weight.value_or(0);
    if (aWeight != bWeight)
        return aWeight > bWeight;
    return TextOrder::localizedCaseInsensitiveCompare(a.label, b.label) < 0;
}

TemplateDerivations TemplateDerivations::derive(const VXTemplateCatalog &catalog,
    const std::vector<std::shared_ptr<VXArtboard>> &selected, DeviceTypeFilter device, TemplateSourceFilter source)
{
    // The pointers refer into the catalog's own list and serve only during this call. Of templates
    // sharing an id, the first is kept.
    QHash<QString, const VXTemplate *> byID;
    for (const VXTemplate &templ : catalog.templates) {
        if (!byID.contains(templ.id))
            byID.insert(templ.id, &templ);
    }
    TemplateDerivations derived;
    QSet<QString> claimed;
    for (const VXTemplateSet &set : catalog.sets) {
        std::vector<VXTemplate> shown;
        QSet<QString> fitting;
        for (const VXSetItem &item : set.items) {
            // An id the catalog does not hold yields null, and the item is skipped.
            const VXTemplate *templ = byID.value(item.presetRef);
            if (!templ || !TemplateFilters::fitsSelectionAndDevice(*templ, selected, device))
                continue;
            // Noted before the source test, so a shown set also claims its fitting templates that
            // the source filter hides.
            fitting.insert(templ->id);
            if (TemplateFilters::matchesSourceFilter(*templ, source))
                shown.push_back(*templ);
        }
        // A set with nothing to show is left out and claims nothing.
        if (shown.empty())
            continue;
        derived.filteredSets.push_back(set);
        derived.templatesBySetID.insert(set.id, std::move(shown));
        claimed.unite(fitting);
    }
    // Templates are keyed by set id, so reordering the sets leaves that lookup intact. The stable
    // sort keeps catalog order between sets that tie on weight and label.
    std::ranges::stable_sort(derived.filteredSets, TemplateFilters::isSetOrderedBefore);
    // Runs after all sets are done, because any of them may claim a template. A template in two
    // shown sets appears in both, but not here.
    for (const VXTemplate &templ : catalog.templates) {
        if (!claimed.contains(templ.id) && TemplateFilters::fitsSelectionAndDevice(templ, selected, device)
            && TemplateFilters::matchesSourceFilter(templ, source))
            derived.standaloneTemplates.push_back(templ);
    }
    std::ranges::stable_sort(derived.standaloneTemplates, TemplateFilters::isOrderedBefore);
    return derived;
}

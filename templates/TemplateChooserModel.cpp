/*
 * Works out, from the loaded catalog, the sidebar entry and the favourites store, which template
 * sets are listed and what a choice would create. Loading, changing the sidebar and toggling a
 * favourite rebuild the cached list m_filtered, and a selected id is looked up in that list, not
 * in the catalog. A plan first settles on one size through chosenPresetIDs, then
 * TemplateCreationPlan::make narrows the set to it. The set and template pointers handed out point
 * into m_filtered and m_catalog, so they last until those are next replaced.
 */
#include "templates/TemplateChooserModel.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "platform/TextOrder.h"

#include <QHash>
#include <algorithm>

namespace {
// Serves as family key, default preset id and size id at once. The plan and creation code spell
// the same literal, so all of them must change together.
const QString customPresetID = QStringLiteral("custom");
} // namespace

QString rawValue(TemplateChooserDeviceCategory category)
{
    // Without a default case, a compiler that checks enum switches can report a category that was
    // forgotten here.
    switch (category) {
    case TemplateChooserDeviceCategory::iphone:
        return QStringLiteral("iPhone");
    case TemplateChooserDeviceCategory::ipad:
        return QStringLiteral("iPad");
    case TemplateChooserDeviceCategory::mac:
        return QStringLiteral("Mac");
    case TemplateChooserDeviceCategory::appleWatch:
        return QStringLiteral("Apple Watch");
    case TemplateChooserDeviceCategory::appleTV:
        return QStringLiteral("Apple TV");
    case TemplateChooserDeviceCategory::visionPro:
        return QStringLiteral("Apple Vision Pro");
    case TemplateChooserDeviceCategory::android:
        break;
    }
    return QStringLiteral("Android Phone");
}

// Every destination needs a row, because the lookup dereferences its result unchecked. The
// returned reference stays valid since the static table never changes.
const TemplateChooserModel::DestinationVocabulary &TemplateChooserModel::vocabulary(TemplateDestination destination)
{
    // The order of the family keys matters: when a set lacks the default size, chosenPresetIDs
    // takes the first id found, so for ios an iphone size comes before an ipad one.
    static const QHash<TemplateDestination, DestinationVocabulary> table {
        { TemplateDestination::ios,
            { QStringLiteral("APP STORE"), QStringLiteral("iphone"),
                { QStringLiteral("iphone"), QStringLiteral("ipad"), QStringLiteral("watch"),
                    QStringLiteral("iphoneDuo"), QStringLiteral("header"), QStringLiteral("searchResults"),
                    QStringLiteral("universal") },
                QStringLiteral("app_store_iphone_medium"), TemplateChooserDeviceCategory::iphone } },
        { TemplateDestination::mac,
            { QStringLiteral("APP STORE"), QStringLiteral("macbook"), { QStringLiteral("mac") },
                QStringLiteral("app_store_mac"), TemplateChooserDeviceCategory::mac } },
        { TemplateDestination::vision,
            { QStringLiteral("APP STORE"), QStringLiteral("visionpro"), { QStringLiteral("vision") },
                QStringLiteral("app_store_visionos"), TemplateChooserDeviceCategory::visionPro } },
        { TemplateDestination::tv,
            { QStringLiteral("APP STORE"), QStringLiteral("appletv"), { QStringLiteral("tv") },
                QStringLiteral("app_store_apple_tv"), TemplateChooserDeviceCategory::appleTV } },
        { TemplateDestination::google,
            { QStringLiteral("OTHER"), QStringLiteral("smartphone"), { QStringLiteral("googlePlay") },
                QStringLiteral("google_play_store"), TemplateChooserDeviceCategory::android } },
        { TemplateDestination::custom,
            { QStringLiteral("OTHER"), QStringLiteral("rectangle.dashed"), { customPresetID }, customPresetID,
                TemplateChooserDeviceCategory::iphone } },
    };
    return *table.constFind(destination);
}

TemplateChooserModel::TemplateChooserModel(FavoriteStore favorites)
    : m_favorites(std::move(favorites))
{
}

void TemplateChooserModel::finishLoading(VXTemplateCatalog catalog)
{
    // The catalog must be in place before the refreshes, which both read it.
    m_catalog = std::move(catalog);
    m_isLoading = false;
    refreshCounts();
    refreshFilteredSets();
    m_selection = Scratch {};
}

// Resolves the items in set order. An item whose presetRef matches no template is dropped, so the
// result can be shorter than the item list or empty.
std::vector<const VXTemplate *> TemplateChooserModel::templatesOf(const VXTemplateSet &set) const
{
    std::vector<const VXTemplate *> found;
    for (const VXSetItem &item : set.items) {
        const auto it = std::find_if(m_catalog.templates.begin(), m_catalog.templates.end(),
            [&](const VXTemplate &templ) { return templ.id == item.presetRef; });
        if (it != m_catalog.templates.end())
            found.push_back(&*it);
    }
    return found;
}

// One user template is enough to make the whole set a user set; a set with no resolved templates
// is not one.
bool TemplateChooserModel::isUserSet(const VXTemplateSet &set) const
{
    const auto templates = templatesOf(set);
    return std::any_of(templates.begin(), templates.end(),
        [](const VXTemplate *templ) { return templ->source == TemplateSource::user; });
}

QSet<QString> TemplateChooserModel::presetCoverage(const VXTemplateSet &set) const
{
    QSet<QString> coverage;
    for (const VXTemplate *templ : templatesOf(set)) {
        const QStringList presets = templ->sizePresetIDs.value_or(QStringList {});
        // A template without size presets counts as custom. Templates with sizes {a, b} and with
        // none give the coverage {a, b, custom}.
        if (presets.isEmpty())
            coverage.insert(customPresetID);
        for (const QString &id : presets)
            coverage.insert(id);
    }
    return coverage;
}

// Without a favorites callback, no set is a favourite.
bool TemplateChooserModel::isFavorite(const QString &setID) const
{
    return m_favorites.favorites && m_favorites.favorites().contains(setID);
}

// A set stays a valid favourite while at least one of its items still resolves to a template. The
// ids come from the whole catalog, not the listed sets, so switching the sidebar drops no
// favourite.
void TemplateChooserModel::keepValidFavorites()
{
    QSet<QString> valid;
    for (const auto &set : m_catalog.sets) {
        if (!templatesOf(set).empty())
            valid.insert(set.id);
    }
    if (m_favorites.keepOnly)
        m_favorites.keepOnly(valid);
}

void TemplateChooserModel::refreshCounts()
{
    // Pruning comes first, because isFavorite below reads the store that it trims.
    keepValidFavorites();
    m_userTemplateCount = int(std::count_if(
        m_catalog.sets.begin(), m_catalog.sets.end(), [&](const VXTemplateSet &set) { return isUserSet(set); }));
    m_favoriteTemplateCount = int(std::count_if(
        m_catalog.sets.begin(), m_catalog.sets.end(), [&](const VXTemplateSet &set) { return isFavorite(set.id); }));
}

void TemplateChooserModel::refreshFilteredSets()
{
    keepValidFavorites();
    std::vector<VXTemplateSet> listed;
    for (const auto &set : m_catalog.sets) {
        bool keep = false;
        if (std::holds_alternative<MyTemplates>(m_sidebar)) {
            keep = isUserSet(set);
        } else if (std::holds_alternative<Favorites>(m_sidebar)) {
            keep = isFavorite(set.id);
        } else if (!isUserSet(set)) {
            // The two other alternatives are ruled out by now, so std::get cannot throw. User sets
            // never reach this branch and are therefore not listed under a destination.
            const auto &keys = vocabulary(std::get<TemplateDestination>(m_sidebar)).familyKeys;
            keep = std::any_of(
                keys.begin(), keys.end(), [&](const QString &key) { return !presetIDs(key, &set).isEmpty(); });
        }
        if (keep)
            listed.push_back(set);
    }
    // The id breaks ties between equal labels, so sets sharing a label keep a fixed order whatever
    // their order in the catalog.
    std::stable_sort(listed.begin(), listed.end(), [](const VXTemplateSet &a, const VXTemplateSet &b) {
        const int byLabel = TextOrder::localizedStandardCompare(a.label, b.label);
        if (byLabel != 0)
            return byLabel < 0;
        return TextOrder::localizedStandardCompare(a.id, b.id) < 0;
    });
    m_filtered = std::move(listed);
}

void TemplateChooserModel::setSidebarSelection(SidebarSelection selection)
{
    // My Templates and Favorites leave m_destination as it was: after Mac and then Favorites it is
    // still mac, which chosenPresetIDs tries first and deviceCategory reports.
    if (const auto *destination = std::get_if<TemplateDestination>(&selection))
        m_destination = *destination;
    m_sidebar = std::move(selection);
    refreshFilteredSets();
    m_selection = Scratch {};
}

void TemplateChooserModel::toggleFavorite(const QString &setID)
{
    if (m_favorites.toggle)
        m_favorites.toggle(setID);
    // Both refreshes must follow the toggle to see the new state. Only the Favorites list itself
    // depends on it.
    refreshCounts();
    refreshFilteredSets();
    // Removing the chosen favourite while Favorites is shown takes its set off the list, and the
    // selection must not keep an id that is no longer there.
    if (const auto *id = std::get_if<QString>(&m_selection)) {
        const bool listed = std::any_of(
            m_filtered.begin(), m_filtered.end(), [&](const VXTemplateSet &set) { return set.id == *id; });
        if (!listed)
            m_selection = Scratch {};
    }
}

QStringList TemplateChooserModel::presetIDs(const QString &familyKey, const VXTemplateSet *set) const
{
    // The custom size is answered here without consulting the preset catalog. With no set it is
    // offered at once; a set must have a template without size presets.
    if (familyKey == customPresetID) {
        if (!set || presetCoverage(*set).contains(customPresetID))
            return { customPresetID };
        return {};
    }
    const QSet<QString> coverage = set ? presetCoverage(*set) : QSet<QString> {};
    QStringList ids;
    // Walking the catalog, not the coverage set, gives the ids a stable order, which
    // chosenPresetIDs relies on when it takes the first.
    for (const auto &preset : AssetPurpose::appStorePresets()) {
        if (AssetPurpose::familyKey(preset.id, AssetPurpose::inferred(preset.id)) != familyKey)
            continue;
        if (set && !coverage.contains(preset.id))
            continue;
        ids << preset.id;
    }
    return ids;
}

// Holds one id, or none when no tried destination offers a size for the set.
QSet<QString> TemplateChooserModel::chosenPresetIDs(const VXTemplateSet *set) const
{
    // Under a destination only that one is tried. With mac remembered under My Templates, the
    // order is mac, ios, vision, tv, google, custom, and the first with a fitting size wins.
    QList<TemplateDestination> tried { m_destination };
    if (!std::holds_alternative<TemplateDestination>(m_sidebar)) {
        for (const TemplateDestination other : allTemplateDestinations()) {
            if (other != m_destination)
                tried << other;
        }
    }
    for (const TemplateDestination destination : tried) {
        const DestinationVocabulary &words = vocabulary(destination);
        QStringList found;
        for (const QString &key : words.familyKeys)
            found << presetIDs(key, set);
        if (found.isEmpty())
            continue;
        return { found.contains(words.defaultPresetID) ? words.defaultPresetID : found.front() };
    }
    return {};
}

// A null set means starting from scratch and yields blank artboards instead of template items.
TemplateCreationPlan TemplateChooserModel::plan(const VXTemplateSet *set) const
{
    return TemplateCreationPlan::make(
        set ? std::optional(*set) : std::nullopt, m_catalog.templates, chosenPresetIDs(set));
}

// Null for the scratch card and also for an id that is not listed, since setSelection stores ids
// unchecked.
const VXTemplateSet *TemplateChooserModel::selectedSet() const
{
    const auto *id = std::get_if<QString>(&m_selection);
    if (!id)
        return nullptr;
    const auto it
        = std::find_if(m_filtered.begin(), m_filtered.end(), [&](const VXTemplateSet &set) { return set.id == *id; });
    return it == m_filtered.end() ? nullptr : &*it;
}

bool TemplateChooserModel::showsEmptyMyTemplates() const
{
    return std::holds_alternative<MyTemplates>(m_sidebar) && m_filtered.empty();
}

bool TemplateChooserModel::canCreate() const
{
    // An empty My Templates list has the scratch card selected, which alone would give a blank
    // plan, so it is excluded first.
    return !showsEmptyMyTemplates() && plan(selectedSet()).createsSomething();
}

QString TemplateChooserModel::selectionStatusText() const
{
    if (showsEmptyMyTemplates())
        return {};
    if (std::holds_alternative<Scratch>(m_selection))
        return QStringLiteral("\u201CStart from scratch\u201D is selected");
    if (const VXTemplateSet *set = selectedSet())
        return QStringLiteral("\u201C") + set->label + QStringLiteral("\u201D is selected");
    return {};
}

// Runs the same plan as creation, so the card holds just the items that fit the chosen size. A set
// with one iPhone and one iPad template shows a single item when the iPhone size is chosen.
VXTemplateSet TemplateChooserModel::cardSet(const VXTemplateSet &set) const
{
    const TemplateCreationPlan made = plan(&set);
    return made.templateSet ? *made.templateSet : set;
}

QString TemplateChooserModel::countText() const
{
    const auto count = m_filtered.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" template") : QStringLiteral(" templates"));
}

std::optional<TemplateCreationPlan> TemplateChooserModel::selectAndCreate(const TemplateSelection &selection)
{
    // The selection is stored before the checks, so it stays changed even when nullopt is
    // returned.
    m_selection = selection;
    const VXTemplateSet *set = nullptr;
    if (const auto *id = std::get_if<QString>(&selection)) {
        const auto it = std::find_if(
            m_filtered.begin(), m_filtered.end(), [&](const VXTemplateSet &candidate) { return candidate.id == *id; });
        // An unlisted id ends here; going on with a null set would plan a blank document instead.
        if (it == m_filtered.end())
            return std::nullopt;
        set = &*it;
    }
    TemplateCreationPlan made = plan(set);
    if (!made.createsSomething())
        return std::nullopt;
    return made;
}

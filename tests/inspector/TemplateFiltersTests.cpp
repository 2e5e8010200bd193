/*
 * Checks which templates and template sets the picker shows, and in what order. Size presets map
 * to device types, and device and source filters then decide on single templates. The derivation
 * combines those filters with the catalog: it fills each set with its visible members, drops sets
 * left empty, and lists the templates that no shown set has claimed. Small builders make the
 * templates and sets, so each test states just the fields it depends on.
 */
#include "inspector/templates/TemplateFilters.h"
#include "model/templates/VXTemplateCatalog.h"
#include "tests/support/NameOrderCases.h"

#include <gtest/gtest.h>

namespace {

// Without a label the id doubles as one. Presets left unset differ from a list: such a template
// fits every device type.
VXTemplate filterTemplate(const char *id, std::optional<QStringList> presets = std::nullopt,
    std::optional<long long> weight = std::nullopt, std::optional<TemplateSource> source = std::nullopt,
    const char *label = nullptr)
{
    VXTemplate templ;
    templ.id = QString::fromLatin1(id);
    templ.label = QString::fromLatin1(label ? label : id);
    templ.sizePresetIDs = std::move(presets);
    templ.weight = weight;
    templ.source = source;
    return templ;
}

VXTemplateSet filterSet(const char *id, QStringList items, std::optional<long long> weight = std::nullopt)
{
    VXTemplateSet set;
    set.id = QString::fromLatin1(id);
    set.label = set.id;
    set.weight = weight;
    for (const QString &item : items)
        set.items.push_back({ item });
    return set;
}

// Order and repeated ids are kept, so comparing the result checks sorting and duplicates together.
QStringList templateIDs(const std::vector<VXTemplate> &templates)
{
    QStringList ids;
    for (const auto &t : templates)
        ids << t.id;
    return ids;
}

} // namespace

// The foldable preset yields the all filter and not iPhone, so a template made for it alone
// disappears when iPhone is picked.
TEST(TemplateFiltersTest, ASizePresetMapsToTheFirstDeviceTypeHoldingIt)
{
    const struct {
        const char *preset;
        DeviceTypeFilter device;
    } cases[] = {
        { "app_store_iphone_duo", DeviceTypeFilter::all },
        { "app_store_ipad_landscape", DeviceTypeFilter::ipad },
        { "app_store_iphone_6_5_landscape", DeviceTypeFilter::iphone },
        { "app_store_iphone_medium", DeviceTypeFilter::iphone },
        { "google_play_store", DeviceTypeFilter::android },
        { "app_store_header", DeviceTypeFilter::all },
        { "app_store_mac", DeviceTypeFilter::mac },
        { "app_store_apple_tv", DeviceTypeFilter::appleTV },
        { "", DeviceTypeFilter::all },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TemplateFilters::forSizePresetID(QString::fromLatin1(c.preset)), c.device) << c.preset;
    EXPECT_EQ(TemplateFilters::sizePresetIDs(DeviceTypeFilter::iphone).size(), 6);
    EXPECT_EQ(TemplateFilters::deviceTypeFromRawValue(u"Apple TV"), DeviceTypeFilter::appleTV);
    // Raw values must match exactly; a lower-case spelling gives no filter rather than a near
    // match.
    EXPECT_FALSE(TemplateFilters::deviceTypeFromRawValue(u"iphone"));
    EXPECT_EQ(TemplateFilters::sourceFilterFromRawValue(u"My Templates"), TemplateSourceFilter::myTemplates);
    EXPECT_FALSE(TemplateFilters::sourceFilterFromRawValue(u"Mine"));
}

TEST(TemplateFiltersTest, DeviceAndSourceFiltersDecideWhatShows)
{
    const auto duo = filterTemplate("duo", QStringList { "app_store_iphone_duo" });
    const auto anywhere = filterTemplate("any");
    const auto mine = filterTemplate("mine", QStringList { "app_store_iphone" }, 0, TemplateSource::user);
    EXPECT_FALSE(TemplateFilters::fitsSelectionAndDevice(duo, {}, DeviceTypeFilter::iphone));
    EXPECT_TRUE(TemplateFilters::fitsSelectionAndDevice(duo, {}, DeviceTypeFilter::all));
    for (DeviceTypeFilter device : TemplateFilters::allDeviceTypes())
        EXPECT_TRUE(TemplateFilters::fitsSelectionAndDevice(anywhere, {}, device));
    // A template with no source counts as included, so only those marked as the user's fall under
    // My Templates.
    EXPECT_TRUE(TemplateFilters::matchesSourceFilter(anywhere, TemplateSourceFilter::included));
    EXPECT_FALSE(TemplateFilters::matchesSourceFilter(anywhere, TemplateSourceFilter::myTemplates));
    EXPECT_TRUE(TemplateFilters::matchesSourceFilter(mine, TemplateSourceFilter::myTemplates));
    EXPECT_FALSE(TemplateFilters::matchesSourceFilter(mine, TemplateSourceFilter::included));
}

TEST(TemplateFiltersTest, DerivationsGroupBySetOrderAndKeepClaimedTemplatesOutOfTheStandaloneList)
{
    VXTemplateCatalog catalog;
    // Standalone order for iPhone: "mine" leads as a user template, then come weights 100, 99, 0
    // and 0, giving heavy, the duplicate a, the first a, and b. The labels Alpha and alpha tie, so
    // catalog order puts a before b. The foldable template does not fit the device.
    catalog.templates = {
        filterTemplate("a", std::nullopt, 0, std::nullopt, "Alpha"),
        filterTemplate("b", std::nullopt, 0, std::nullopt, "alpha"),
        filterTemplate("heavy", std::nullopt, 100, TemplateSource::bundled),
        filterTemplate("user", std::nullopt, 0, TemplateSource::user),
        filterTemplate("mine", std::nullopt, 0, TemplateSource::user),
        filterTemplate("inSet", std::nullopt, 5),
        filterTemplate("duo", QStringList { "app_store_iphone_duo" }),
        filterTemplate("a", std::nullopt, 99, std::nullopt, "A duplicate"),
    };
    // Sets sort by falling weight, so 9 comes before 1. The set weighing 50 is dropped because its
    // one member does not fit iPhone.
    catalog.sets = {
        filterSet("light", { "inSet", "inSet", "missing" }, 1),
        filterSet("empty", { "duo" }, 50),
        filterSet("heavySet", { "user" }, 9),
    };
    const auto derived = TemplateDerivations::derive(catalog, {}, DeviceTypeFilter::iphone, TemplateSourceFilter::all);
    ASSERT_EQ(derived.filteredSets.size(), 2u);
    EXPECT_EQ(derived.filteredSets[0].id, "heavySet");
    EXPECT_EQ(derived.filteredSets[1].id, "light");
    EXPECT_FALSE(derived.templatesBySetID.contains("empty"));
    // The id missing from the catalog is skipped, while an item listed twice in a set is shown
    // twice.
    EXPECT_EQ(templateIDs(derived.templatesBySetID.value("light")), (QStringList { "inSet", "inSet" }));
    // A user template goes first whatever the weights; equal weights and labels that
    // differ only in case keep catalog order; a duplicate id still lists; the user
    // template its set shows is not standalone.
    EXPECT_EQ(templateIDs(derived.standaloneTemplates), (QStringList { "mine", "heavy", "a", "a", "b" }));

    // Only included templates: the user's set shows nothing and claims nothing.
    const auto included
        = TemplateDerivations::derive(catalog, {}, DeviceTypeFilter::iphone, TemplateSourceFilter::included);
    // Only the light set is left, since its member has no source and so counts as included.
    ASSERT_EQ(included.filteredSets.size(), 1u);
    // No set claims this template any more, yet the source filter must still keep it out of the
    // list.
    EXPECT_FALSE(templateIDs(included.standaloneTemplates).contains("user"));

    // An empty catalog must give exactly the default result, with no leftover entries.
    EXPECT_EQ(
        TemplateDerivations::derive({}, {}, DeviceTypeFilter::all, TemplateSourceFilter::all), TemplateDerivations {});
}

TEST(TemplateFiltersTest, LabelsComeWithoutRegardToCaseInTheUsersLocale)
{
    VXTemplateCatalog catalog;
    // Each name yields a standalone template, a set, and a member for that set. The member is
    // needed because a set with nothing to show is dropped. Being claimed, it stays out of the
    // standalone labels compared below. No weights or sources are given, so the label alone
    // decides the order.
    for (const QString &label : TestSupport::mixedNames) {
        VXTemplate standalone = filterTemplate("standalone");
        standalone.id += label;
        standalone.label = label;
        catalog.templates.push_back(standalone);
        VXTemplate member = filterTemplate("member");
        member.id += label;
        catalog.templates.push_back(member);
        VXTemplateSet set = filterSet("set", { member.id });
        set.label = label;
        catalog.sets.push_back(set);
    }
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // The derivation takes no locale argument and sorts by the default one, so that must be in
        // place before the call. The object is scoped to one pass of the loop, so each row sorts
        // under its own locale.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        const auto derived = TemplateDerivations::derive(catalog, {}, DeviceTypeFilter::all, TemplateSourceFilter::all);
        QStringList setLabels;
        for (const VXTemplateSet &set : derived.filteredSets)
            setLabels << set.label;
        QStringList templateLabels;
        for (const VXTemplate &templ : derived.standaloneTemplates)
            templateLabels << templ.label;
        // Sets and standalone templates must follow the same order, so both are held against one
        // expected list.
        EXPECT_EQ(setLabels, row.caseInsensitiveOrder);
        EXPECT_EQ(templateLabels, row.caseInsensitiveOrder);
    }
}

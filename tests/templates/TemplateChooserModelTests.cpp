/*
 * Drives a template chooser model from loading to the plan for a new document. A catalog goes in
 * through finishLoading, the sidebar selection decides which sets are listed, and a listed set or
 * scratch becomes a plan. The fixture shares one set of favourites with the model, so tests can
 * seed it beforehand and read back what the model changed. Expected lists are compared in order,
 * which makes sorting part of what is tested.
 */
#include "ChooserCatalogFixtures.h"
#include "templates/TemplateChooserModel.h"

#include <gtest/gtest.h>

namespace {

QStringList ids(const std::vector<VXTemplateSet> &sets)
{
    QStringList found;
    for (const auto &s : sets)
        found << s.id;
    return found;
}

// Gives the template ids a plan would use, in order. A scratch plan has no template set and gives
// an empty list.
QStringList items(const TemplateCreationPlan &plan)
{
    QStringList found;
    if (plan.templateSet) {
        for (const auto &item : plan.templateSet->items)
            found << item.presetRef;
    }
    return found;
}

class ChooserModelTest : public ::testing::Test
{
protected:
    // Must stay declared before the model, whose initializer passes it to the favourites store.
    QSet<QString> favorites;
    TemplateChooserModel model { favoriteStore(favorites) };

    // Tests call this themselves, so they can first look at the loading state or seed favourites.
    void load()
    {
        VXTemplateCatalog catalog;
        catalog.templates = { templ("phone-0", QStringList { "app_store_iphone_medium" }),
            templ("phone-1", QStringList { "app_store_iphone_medium" }),
            templ("phone-header", QStringList { "app_store_header" }),
            templ("tablet-0", QStringList { "app_store_ipad" }),
            templ("tablet-1", QStringList { "app_store_ipad_landscape" }), templ("free-0", std::nullopt),
            templ("mine-0", QStringList { "app_store_mac" }, TemplateSource::user),
            templ("ten-0", QStringList { "app_store_iphone_medium" }),
            templ("two-0", QStringList { "app_store_iphone_medium" }) };
        // "Set 10" comes before "Set 2" here so that the model has to sort them, and "empty" names
        // a template that is absent from the catalog.
        catalog.sets = { set("phones", "Phones", { "phone-0", "phone-header", "phone-1" }),
            set("tablets", "Tablets", { "tablet-0", "tablet-1" }), set("free", "Free Size", { "free-0" }),
            set("mine", "Mine", { "mine-0" }), set("set-10", "Set 10", { "ten-0" }), set("set-2", "Set 2", { "two-0" }),
            set("empty", "Empty", { "missing" }) };
        model.finishLoading(catalog);
    }
};

} // namespace

TEST_F(ChooserModelTest, WhileLoadingAndRightAfterItScratchStartsAMediumIPhone)
{
    // Scratch can already be created before any catalog arrives.
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.selectionStatusText(), "\u201CStart from scratch\u201D is selected");
    EXPECT_TRUE(model.canCreate());
    load();
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.sidebarSelection(), TemplateChooserModel::SidebarSelection(TemplateDestination::ios));
    EXPECT_EQ(model.selection(), TemplateChooserModel::TemplateSelection(TemplateChooserModel::Scratch {}));
    // A scratch plan carries blank preset ids in place of a template set.
    const auto plan = model.selectAndCreate(TemplateChooserModel::Scratch {});
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->templateSet);
    EXPECT_EQ(plan->blankPresetIDs, QStringList { "app_store_iphone_medium" });
}

TEST_F(ChooserModelTest, DestinationsListTheirSetsInTheFileManagersOrder)
{
    load();
    // Digits compare as numbers: 2 comes before 10, where comparing characters would put "Set 10"
    // first. Of the seven sets, "free", "mine" and "empty" are left out.
    EXPECT_EQ(ids(model.cachedFilteredSets()), (QStringList { "phones", "set-2", "set-10", "tablets" }));
    EXPECT_EQ(model.countText(), "4 templates");
    model.setSidebarSelection(TemplateDestination::custom);
    EXPECT_EQ(ids(model.cachedFilteredSets()), QStringList { "free" });
    EXPECT_EQ(model.countText(), "1 template");
    // A set made for no size presets serves custom sizes, all of it.
    const auto free = model.selectAndCreate(QStringLiteral("free"));
    ASSERT_TRUE(free);
    EXPECT_EQ(items(*free), QStringList { "free-0" });
    model.setSidebarSelection(TemplateDestination::mac);
    // The set "mine" has a Mac size, yet as a user set it is not listed under the Mac destination,
    // only counted as a user template.
    EXPECT_TRUE(model.cachedFilteredSets().empty());
    EXPECT_EQ(model.countText(), "0 templates");
    EXPECT_EQ(model.userTemplateCount(), 1);
}

TEST_F(ChooserModelTest, ASetIsNarrowedToTheOneSizeTheDocumentStartsIn)
{
    load();
    // The result is dereferenced unchecked, so "tablets" must be listed. The reference points into
    // the model's own list, so keep calls that rebuild that list, such as a sidebar change, out of
    // the lines that use it.
    const VXTemplateSet &tablets = *std::find_if(model.cachedFilteredSets().begin(), model.cachedFilteredSets().end(),
        [](const VXTemplateSet &s) { return s.id == "tablets"; });
    // The set offers an upright and a landscape iPad size; only the upright one is chosen, so the
    // plan and the card each keep one of its two templates.
    EXPECT_EQ(model.chosenPresetIDs(&tablets), QSet<QString> { "app_store_ipad" });
    EXPECT_EQ(items(model.plan(&tablets)), QStringList { "tablet-0" });
    EXPECT_EQ(model.cardSet(tablets).items.size(), 1u);
    const VXTemplateSet &phones = model.cachedFilteredSets().front();
    // The header template waits for a header size: the medium iPhone is chosen.
    EXPECT_EQ(items(model.plan(&phones)), (QStringList { "phone-0", "phone-1" }));
}

TEST_F(ChooserModelTest, UserSetsLiveUnderMyTemplatesAndTryEveryDestination)
{
    load();
    model.setSidebarSelection(TemplateChooserModel::MyTemplates {});
    // My Templates is not a destination itself, so the model still reports iOS, and iPhone as the
    // device category.
    EXPECT_EQ(model.destination(), TemplateDestination::ios);
    EXPECT_EQ(ids(model.cachedFilteredSets()), QStringList { "mine" });
    EXPECT_EQ(model.deviceCategory(), TemplateChooserDeviceCategory::iphone);
    model.setSelection(QStringLiteral("mine"));
    EXPECT_EQ(model.selectionStatusText(), "\u201CMine\u201D is selected");
    // The set has no iOS size, so its Mac size is chosen although the destination is still iOS.
    EXPECT_EQ(model.chosenPresetIDs(model.selectedSet()), QSet<QString> { "app_store_mac" });
    EXPECT_TRUE(model.canCreate());
    const auto plan = model.selectAndCreate(QStringLiteral("mine"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(items(*plan), QStringList { "mine-0" });
    // An id that is not listed creates nothing.
    EXPECT_FALSE(model.selectAndCreate(QStringLiteral("phones")));
    // The selected set is not listed under this destination, so the selection falls back to
    // scratch.
    model.setSidebarSelection(TemplateDestination::tv);
    EXPECT_EQ(model.selection(), TemplateChooserModel::TemplateSelection(TemplateChooserModel::Scratch {}));
}

TEST_F(ChooserModelTest, AnEmptyMyTemplatesCreatesNothingAndSaysNothing)
{
    VXTemplateCatalog catalog;
    // With no user sets, this sidebar entry does not fall back to scratch: creation is refused and
    // the status text is empty.
    model.finishLoading(catalog);
    model.setSidebarSelection(TemplateChooserModel::MyTemplates {});
    EXPECT_TRUE(model.showsEmptyMyTemplates());
    EXPECT_FALSE(model.canCreate());
    EXPECT_EQ(model.selectionStatusText(), "");
}

TEST_F(ChooserModelTest, FavouritesFollowTheCatalog)
{
    // Favourites are seeded before loading because finishLoading prunes them: "gone" is in no
    // catalog set, and the only template of "empty" is missing.
    favorites = { "phones", "gone", "empty" };
    load();
    EXPECT_EQ(favorites, QSet<QString> { "phones" }); // sets that no longer exist or are empty drop out
    EXPECT_EQ(model.favoriteTemplateCount(), 1);
    // A set can become a favourite while the sidebar does not list it: iOS is still selected here.
    model.toggleFavorite("mine");
    EXPECT_EQ(model.favoriteTemplateCount(), 2);
    model.setSidebarSelection(TemplateChooserModel::Favorites {});
    EXPECT_EQ(ids(model.cachedFilteredSets()), (QStringList { "mine", "phones" }));
    model.setSelection(QStringLiteral("phones"));
    // Removing the selected favourite while Favorites is shown updates the list at once and
    // returns the selection to scratch.
    model.toggleFavorite("phones");
    EXPECT_EQ(ids(model.cachedFilteredSets()), QStringList { "mine" });
    EXPECT_EQ(model.selection(), TemplateChooserModel::TemplateSelection(TemplateChooserModel::Scratch {}));
    model.toggleFavorite("mine");
    EXPECT_TRUE(model.cachedFilteredSets().empty());
    EXPECT_EQ(model.favoriteTemplateCount(), 0);
}

TEST_F(ChooserModelTest, SetsOfOneLabelAreOrderedByID)
{
    VXTemplateCatalog catalog;
    catalog.templates = { templ("b-0", QStringList { "app_store_iphone_medium" }),
        templ("a-0", QStringList { "app_store_iphone_medium" }) };
    // The catalog gives "b" first under an equal label, so the expected "a", "b" can't come from
    // keeping the catalog's order.
    catalog.sets = { set("b", "Same", { "b-0" }), set("a", "Same", { "a-0" }) };
    model.finishLoading(catalog);
    EXPECT_EQ(ids(model.cachedFilteredSets()), (QStringList { "a", "b" }));
}

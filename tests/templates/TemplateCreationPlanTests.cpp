/*
 * Checks how a creation plan is made from a template set and the chosen size presets, and what
 * applying it does to a canvas. TemplateCreationPlan::make() filters the set or, without one,
 * lists blank presets; TemplateCreationOperations then turns the plan into artboards on a view
 * model. That view model runs on a fake render engine, a fake thumbnail queue and a scheduler
 * advanced by hand, so delayed work happens when the fixture says so. The last test also fills the
 * shared template loader and has to empty it again.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/CreativeAssetWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "platform/ManualScheduler.h"
#include "templates/TemplateCreationOperations.h"
#include "templates/TemplateCreationPlan.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The presets decide where a template fits: a list names its sizes, while nullopt means it was
// made for no particular size.
VXTemplate templateCreationPlanTempl(
    const QString &id, std::optional<QStringList> presets, std::optional<QString> purpose = {})
{
    VXTemplate t;
    t.id = id;
    t.label = id;
    t.sizePresetIDs = std::move(presets);
    t.assetPurpose = std::move(purpose);
    return t;
}

// The IDs are not checked against any templates, so a set can name one that does not exist.
VXTemplateSet setOf(const QStringList &ids)
{
    VXTemplateSet set;
    set.id = QStringLiteral("set");
    set.label = QStringLiteral("Set");
    for (const QString &id : ids)
        set.items.push_back({ id });
    return set;
}

// The IDs of the templates a plan kept, in plan order; empty for a blank plan, which has no set.
QStringList templateCreationPlanItems(const TemplateCreationPlan &plan)
{
    QStringList ids;
    if (plan.templateSet) {
        for (const auto &item : plan.templateSet->items)
            ids << item.presetRef;
    }
    return ids;
}

class TemplatePlanApply : public ::testing::Test
{
protected:
    // The view model is built from the scheduler, queue and engine, and members are initialized in
    // the order they are declared, so these three have to come first.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> vm = GlimmetDocument::startViewModel(engine, { scheduler, queue });
    // Each focus request in the order it came, so a test can tell a request from none at all.
    QList<QUuid> focused;

    void SetUp() override
    {
        vm->setFocusCallback([this](const QUuid &id) { focused << id; });
    }
    // Applies the plan with a catalog holding just the given templates, then moves the clock on by
    // a second so that work put off for up to that long is done before the checks.
    void apply(const TemplateCreationPlan &plan, const std::vector<VXTemplate> &templates = {})
    {
        VXTemplateCatalog catalog;
        catalog.templates = templates;
        TemplateCreationOperations(*vm).apply(plan, catalog);
        scheduler->advance(std::chrono::seconds(1));
    }
    // The selected artboard, or null unless exactly one thing is selected. The size is checked
    // first because begin() of an empty selection must not be dereferenced.
    std::shared_ptr<VXArtboard> selected() const
    {
        return vm->selection().size() == 1 ? vm->artboard(vm->selection().begin()->artboardID) : nullptr;
    }
};

} // namespace

// The lookup is by the displayed title, case included: neither a lower-case title nor the name of
// the enum value finds anything.
TEST(TemplateDestinations, AreBuiltFromTheExactTitleOnly)
{
    EXPECT_EQ(templateDestination("Apple Vision Pro"), TemplateDestination::vision);
    EXPECT_EQ(templateDestination("iOS App"), TemplateDestination::ios);
    EXPECT_FALSE(templateDestination("apple vision pro"));
    EXPECT_FALSE(templateDestination("vision"));
    ASSERT_EQ(allTemplateDestinations().size(), 6);
    EXPECT_EQ(rawValue(allTemplateDestinations().back()), "Custom");
}

TEST(TemplateCreationPlanMaking, KeepsFittingTemplatesAndOneOfEachArtworkPurpose)
{
    const QSet<QString> header { QStringLiteral("app_store_header") };
    const std::vector<VXTemplate> templates { templateCreationPlanTempl("h1", QStringList { "app_store_header" }),
        templateCreationPlanTempl("h2", QStringList { "app_store_header" }),
        templateCreationPlanTempl("s1", QStringList { "app_store_iphone_medium" }),
        templateCreationPlanTempl("s2", QStringList { "app_store_iphone_medium" }),
        templateCreationPlanTempl("free", std::nullopt) };
    // Mixes the sizes and includes an ID without a template, which must be left out without
    // disturbing the others.
    const auto set = setOf({ "h1", "missing", "s1", "h2", "s2", "free" });
    // "h1" and "h2" both fit the header, but one header is enough, so the first in the set's order
    // wins. Screenshots, checked next, have no such limit and keep both.
    EXPECT_EQ(templateCreationPlanItems(TemplateCreationPlan::make(set, templates, header)), QStringList { "h1" });
    const auto screenshots = TemplateCreationPlan::make(set, templates, { QStringLiteral("app_store_iphone_medium") });
    EXPECT_EQ(templateCreationPlanItems(screenshots), (QStringList { "s1", "s2" }));
    EXPECT_EQ(screenshots.size(), 2);
    EXPECT_TRUE(screenshots.blankPresetIDs.isEmpty());
    EXPECT_EQ(screenshots.templateSet->label, "Set");
    // A template made for no size serves a custom size.
    EXPECT_EQ(templateCreationPlanItems(TemplateCreationPlan::make(set, templates, { QStringLiteral("custom") })),
        QStringList { "free" });

    // A set with nothing that fits still gives a plan, but an empty one. It does not fall back to
    // blank artboards.
    const auto none = TemplateCreationPlan::make(set, templates, { QStringLiteral("app_store_mac") });
    EXPECT_EQ(none.size(), 0);
    EXPECT_FALSE(none.createsSomething());
    EXPECT_EQ(TemplateCreationPlan::make(set, templates, {}).size(), 0);
}

TEST(TemplateCreationPlanMaking, BlankPlansKeepCatalogPresetsAndCustom)
{
    const auto medium = TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("app_store_iphone_medium") });
    EXPECT_FALSE(medium.templateSet);
    EXPECT_EQ(medium.blankPresetIDs, QStringList { "app_store_iphone_medium" });
    EXPECT_EQ(TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("custom") }).blankPresetIDs,
        QStringList { "custom" });
    // A preset that is not in the catalog is dropped and not passed on as a blank artboard.
    EXPECT_EQ(TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("no_such_size") }).size(), 0);
    // Catalog order, then custom.
    const auto both = TemplateCreationPlan::make(std::nullopt, {},
        { QStringLiteral("custom"), QStringLiteral("app_store_mac"), QStringLiteral("app_store_ipad") });
    EXPECT_EQ(both.blankPresetIDs, (QStringList { "app_store_ipad", "app_store_mac", "custom" }));
}

TEST_F(TemplatePlanApply, ACustomPlanAddsOneFullHDArtboardWithoutAPreset)
{
    apply(TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("custom") }));
    ASSERT_EQ(vm->artboards().size(), 1u);
    const auto &artboard = vm->artboards().front();
    EXPECT_FALSE(artboard->sizePresetID());
    // The size is in canvas units. 2.4 by 1.35 has the 16:9 shape of 1920 by 1080, which makes one
    // unit 800 pixels.
    EXPECT_EQ(artboard->size(), (Float2 { 2.4f, 1.35f }));
    EXPECT_EQ(selected(), artboard);
    EXPECT_EQ(focused, QList { artboard->id() });
    EXPECT_TRUE(vm->recentlyCreatedArtboardIDs().isEmpty());
    // Its first render is awaited, holding the thumbnail queue meanwhile.
    EXPECT_EQ(vm->pendingInitialRenderIDs(), QSet { artboard->id() });
    // A depth of 1 means that one hold on the queue has not been released yet. An empty plan,
    // tested next, must not take one.
    EXPECT_EQ(queue->pauseDepth, 1);
}

TEST_F(TemplatePlanApply, AnEmptyPlanChangesNothing)
{
    apply(TemplateCreationPlan {});
    EXPECT_TRUE(vm->artboards().empty());
    EXPECT_EQ(queue->pauseDepth, 0);
}

TEST_F(TemplatePlanApply, EarlierArtboardsKeepTheirPlaces)
{
    apply(TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("app_store_iphone_medium") }));
    const auto first = vm->artboards().front();
    // Moves the artboard off the place it was given, so that laying out all the artboards again
    // with the second plan would show.
    first->setPosition({ 7, 3, 0 });
    apply(TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("app_store_iphone_medium") }));
    ASSERT_EQ(vm->artboards().size(), 2u);
    EXPECT_EQ(first->position(), (Float3 { 7, 3, 0 }));
    // The newcomer has to find a place of its own, not the one already taken.
    EXPECT_NE(vm->artboards().back()->position(), first->position());
    EXPECT_EQ(selected(), vm->artboards().back());
}

TEST_F(TemplatePlanApply, ArtworkOnlyPlansFocusTheHeaderElseTheFirstNewArtboard)
{
    const std::vector<VXTemplate> templates { templateCreationPlanTempl(
                                                  "search", QStringList { "app_store_search_results" }),
        templateCreationPlanTempl("header", QStringList { "app_store_header" }) };
    // The search artwork comes first in the set, so choosing the header cannot be mistaken for
    // choosing the first artboard.
    const auto set = setOf({ "search", "header" });
    apply(TemplateCreationPlan::make(
              set, templates, { QStringLiteral("app_store_header"), QStringLiteral("app_store_search_results") }),
        templates);
    ASSERT_EQ(vm->artboards().size(), 2u);
    ASSERT_TRUE(selected());
    EXPECT_EQ(selected()->sizePresetID(), "app_store_header");

    // A second, empty document on the same fakes. Its plan has no header, so the selection must go
    // to the first new artboard. The check reads this view model directly, since selected() looks
    // at the fixture's own.
    const auto other = GlimmetDocument::startViewModel(engine, { scheduler, queue });
    TemplateCreationOperations(*other).apply(
        TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("app_store_creative_universal") }), {});
    ASSERT_EQ(other->artboards().size(), 1u);
    EXPECT_EQ(other->selection(), QSet { VXSelection::artboard(other->artboards().front()->id()) });
}

// Asking for a blank header when the document already has one selects that header instead of
// adding another. Nothing is created, so there is no focus request, and neither artboard moves.
TEST_F(TemplatePlanApply, ABlankHeaderPlanReusesTheDocumentsHeader)
{
    apply(TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("app_store_header") }));
    ASSERT_EQ(vm->artboards().size(), 1u);
    apply(TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("app_store_iphone_medium") }));
    const auto header = CreativeAssetWrites(*vm).firstBaseArtboard(AssetPurpose::header);
    ASSERT_TRUE(header);
    // An unusual position for the header, and the recorded one of the screenshot, show whether the
    // last plan rearranged anything.
    header->setPosition({ -5, 9, 0 });
    const auto screenshot = vm->artboards().back();
    const Float3 screenshotAt = screenshot->position();
    // Drops the requests made by the first two plans, so the check below sees those of the third
    // alone.
    focused.clear();
    apply(TemplateCreationPlan::make(std::nullopt, {}, { QStringLiteral("app_store_header") }));
    EXPECT_EQ(vm->artboards().size(), 2u);
    EXPECT_EQ(selected(), header);
    EXPECT_TRUE(focused.isEmpty());
    EXPECT_EQ(header->position(), (Float3 { -5, 9, 0 }));
    EXPECT_EQ(screenshot->position(), screenshotAt);
}

// A template set from a user package whose "Assets" folder is a link would bring a file from
// elsewhere into the new document: the chooser's plan says why and makes none of its
// artboards, while one from a package of its own pictures makes them.
TEST_F(TemplatePlanApply, ASetBringingFilesFromOutsideItsPackageIsRefusedWithAnAlert)
{
    QTemporaryDir root;
    const QString package = root.filePath("Mine.glimmet");
    ASSERT_TRUE(QDir().mkpath(package + "/Assets"));
    // The link leads to the folder around the package, so anything reached through it lies
    // outside.
    ASSERT_TRUE(QFile::link(root.path(), package + "/Linked"));
    const auto board = VXArtboard::make({});
    // The black background serves as a mark, by which the artboard made at the end is known to
    // come from this snapshot.
    board->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::black()));
    GlimmetTemplateLoader &loader = GlimmetTemplateLoader::shared();
    const std::vector<VXTemplate> templates { templateCreationPlanTempl(
        "mine-0", QStringList { "app_store_iphone_medium" }) };
    const auto set = setOf({ "mine-0" });
    // Both halves of the test apply this same plan. What differs is the assets folder in the
    // loader's record, first the link and then the real folder.
    const auto plan = TemplateCreationPlan::make(set, templates, { QStringLiteral("app_store_iphone_medium") });

    loader.setRecords({ { "mine-0", { VXArtboardSnapshot::from(*board), {}, package + "/Linked" } } });
    apply(plan, templates);
    ASSERT_TRUE(vm->criticalAlert());
    EXPECT_EQ(vm->criticalAlert()->title(), "This template can\u2019t be applied");
    EXPECT_EQ(vm->criticalAlert()->message(),
        "Its Assets folder is a link, or holds links or other files that are not its own pictures, so nothing from "
        "outside the template is brought in. Copy the pictures into the template\u2019s Assets folder and apply it "
        "again.");
    // The refusal covers the whole plan: no artboard is left behind without its pictures.
    EXPECT_TRUE(vm->artboards().empty());

    // Clears the first alert, so that finding none below says something about the second attempt.
    vm->setCriticalAlert(std::nullopt);
    loader.setRecords({ { "mine-0", { VXArtboardSnapshot::from(*board), {}, package + "/Assets" } } });
    apply(plan, templates);
    EXPECT_FALSE(vm->criticalAlert());
    ASSERT_EQ(vm->artboards().size(), 1u);
    EXPECT_EQ(vm->artboards().front()->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::black()));
    // The loader is shared by the whole process, so records left in it would reach the tests that
    // run after this one.
    loader.setRecords({});
}

/*
 * Runs the canvas write helpers against a view model and checks the list, selection, alerts and
 * engine traffic after inserting, renaming, deleting, duplicating, selecting and applying
 * templates. A test installs base artboards and language variants, performs an operation and reads
 * what it left behind: the fake engine's calls, the published artboard IDs and the toasts the
 * fixture collects. These records grow during a test, so exact comparisons after a second step
 * need them cleared first. Delayed work such as focusing runs when the scheduler is advanced, not
 * in real time.
 */
#include "EditingSupport.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/TemplateWrites.h"
#include "model/catalogs/DefaultArtboardSize.h"
#include "model/templates/VXTemplate.h"

namespace {

const QString iphone = QStringLiteral("app_store_iphone");
const QString ipad = QStringLiteral("app_store_ipad");
// Unlike the iPhone preset, this one sets the asset purpose "header" when it is applied, and a
// design copy drops it.
const QString header = QStringLiteral("app_store_header");

class ArtboardListTest : public EditingTest
{
protected:
    std::vector<StudioToastRequest> toasts;
    // Keep this after toasts: members are destroyed in reverse order, so the token goes before the
    // vector its callback appends to.
    Cancellable toastToken = StudioToastRequest::observe([this](const auto &toast) { toasts.push_back(toast); });

    QStringList names() const
    {
        QStringList list;
        for (const auto &artboard : vm->artboards())
            list << artboard->name();
        return list;
    }
};

// Without a configure callback the artboard keeps its default content, and insertion by itself
// gives it no sequence index.
TEST_F(ArtboardListTest, InsertionBuildsTheDefaultsAndAnnouncesTheArtboard)
{
    const auto artboard
        = ArtboardWrites(*vm).insertArtboard("New", VXArtboardBackgroundStyle::color(Color::black()), { 4, 0, 0 }, {});
    ASSERT_EQ(vm->artboards().size(), 1u);
    EXPECT_EQ(vm->artboards().front(), artboard);
    EXPECT_EQ(artboard->name(), "New");
    EXPECT_EQ(artboard->position(), (Float3 { 4, 0, 0 }));
    EXPECT_EQ(artboard->size(), defaultArtboardSceneSize());
    EXPECT_FALSE(artboard->sequenceIndex());
    ASSERT_EQ(artboard->textBlocks().size(), 1u);
    EXPECT_EQ(artboard->textBlocks()[0].role, "Text1");
    EXPECT_TRUE((QStringList { "Simple. Effective.", "Take big swings.", "Ship it." })
                    .contains(artboard->textBlocks()[0].string));
    ASSERT_EQ(artboard->models().size(), 1u);
    EXPECT_EQ(artboard->models()[0]->assetName(), "iPhone15ProMax");
    EXPECT_TRUE(artboard->imageBlocks().empty());
    EXPECT_EQ(artboard->cameraProjection(), VXCameraProjection::perspective);
    EXPECT_EQ(artboard->perspectiveFOVDeg(), 35);
    EXPECT_TRUE(vm->recentlyCreatedArtboardIDs().contains(artboard->id()));
    // Comparing the whole list also fixes the order: the board is synced before it is marked
    // dirty.
    EXPECT_EQ(engine->calls,
        (QStringList { "syncBoard " + FakeRenderEngine::key(artboard->id()),
            "markDirty " + FakeRenderEngine::key(artboard->id()) }));
    EXPECT_EQ(published, QList<QUuid> { artboard->id() });
    EXPECT_TRUE(vm->hasPropagationSubscriptions(artboard->id()) || vm->propagationSubscriptionIDs().isEmpty());
}

// The fake engine outlives its removal from the view model, so its empty call list shows that
// nothing was pushed, while the insertion is still published.
TEST_F(ArtboardListTest, AConfiguredVariantIsNotSubscribedAndNothingIsPushedWithoutAnEngine)
{
    vm->setEngine(nullptr);
    auto parent = base({ iphone, 1 });
    install({ parent });
    // The callback sets parent and variation as part of the insertion, which is enough for the
    // artboard to end up without propagation subscriptions.
    const auto artboard
        = ArtboardWrites(*vm).insertArtboard("V", VXArtboardBackgroundStyle::defaultStyle(), {}, [&](VXArtboard &a) {
              a.setParentID(parent->id());
              a.setVariation(VXVariation { VXVariationKind::language, "de" });
          });
    EXPECT_EQ(vm->artboards().size(), 2u);
    EXPECT_FALSE(vm->hasPropagationSubscriptions(artboard->id()));
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_EQ(published, QList<QUuid> { artboard->id() });
}

TEST_F(ArtboardListTest, TheAgentConfigurationPrefersAPresetToACustomSize)
{
    struct Case {
        const char *name;
        std::optional<QString> preset;
        std::optional<qint64> width;
        std::optional<qint64> height;
        std::optional<QString> storedPreset;
        std::optional<QString> purpose;
        Float2 size;
    };
    // Pixels become scene units through division by 800: 1600 x 800 gives 2 x 1, and the header
    // preset's 4320 x 1080 gives 5.4 x 1.35, overriding the 100 x 200 passed with it. A width
    // without a height is not half applied; both sides keep the default.
    const std::vector<Case> cases {
        { "preset and custom size", header, 100, 200, header, "header", { 4320.0f / 800, 1080.0f / 800 } },
        { "custom size", std::nullopt, 1600, 800, std::nullopt, std::nullopt, { 2, 1 } },
        { "one side only", std::nullopt, 1600, std::nullopt, std::nullopt, std::nullopt, defaultArtboardSceneSize() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto artboard = ArtboardWrites(*vm).insertArtboard("A", VXArtboardBackgroundStyle::color(Color::black()),
            {}, [&](VXArtboard &a) { ArtboardWrites::configureAgentArtboard(a, c.preset, c.width, c.height); });
        // The text block and device model that a plain insertion creates are gone after the agent
        // configuration.
        EXPECT_TRUE(artboard->textBlocks().empty());
        EXPECT_TRUE(artboard->models().empty());
        EXPECT_EQ(artboard->sizePresetID(), c.storedPreset);
        EXPECT_EQ(artboard->assetPurpose(), c.purpose);
        EXPECT_FLOAT_EQ(artboard->size().x, c.size.x);
        EXPECT_FLOAT_EQ(artboard->size().y, c.size.y);
        EXPECT_EQ(artboard->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::black()));
    }
}

// A name that is blank after trimming is refused without a publication. A usable one is trimmed
// and written to the base and both variants, hence three publications from one call.
TEST_F(ArtboardListTest, RenameTrimsAndCarriesVariantsAlong)
{
    auto a = base({ iphone, 1, { 1, 2 }, "Old" });
    auto de = variant(a, "de");
    auto fr = variant(a, "fr");
    install({ a, de, fr });
    ArtboardWrites ops(*vm);
    ops.renameArtboard(a->id(), "   ");
    EXPECT_EQ(a->name(), "Old");
    EXPECT_TRUE(published.isEmpty());
    ops.renameArtboard(a->id(), "  Fresh \n");
    EXPECT_EQ(names(), (QStringList { "Fresh", "Fresh", "Fresh" }));
    EXPECT_EQ(published.size(), 3);
}

TEST_F(ArtboardListTest, VariantsRefuseRenameAndSingleDeletionWithAnAlert)
{
    auto a = base({ iphone, 1, { 1, 2 }, "Old" });
    auto de = variant(a, "de");
    install({ a, de });
    const std::vector<std::function<void()>> attempts {
        [&] { ArtboardWrites(*vm).renameArtboard(de->id(), "New"); },
        [&] { ArtboardWrites(*vm).deleteArtboard(de->id(), true); },
    };
    for (const auto &attempt : attempts) {
        // Without this reset, the alert raised by the rename would let the deletion pass without
        // raising its own.
        vm->setCriticalAlert(std::nullopt);
        attempt();
        EXPECT_TRUE(vm->criticalAlert().has_value());
        EXPECT_EQ(vm->artboards().size(), 2u);
        EXPECT_EQ(names(), (QStringList { "Old", "Old" }));
    }
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ArtboardListTest, DeletingSeveralRemovesVariantsRenumbersAndCountsTheRequest)
{
    auto i1 = base({ iphone, 1 });
    auto i2 = base({ iphone, 2 });
    auto i3 = base({ iphone, 3 });
    auto p1 = base({ ipad, 1 });
    auto p2 = base({ ipad, 2 });
    auto de = variant(i2, "de");
    auto fr = variant(i2, "fr");
    install({ i1, i2, i3, p1, p2, de, fr });
    vm->assignSelection(selecting({ i1->id(), i3->id() }));
    ArtboardWrites(*vm).deleteArtboards({ i1->id(), i2->id(), p1->id() });
    EXPECT_EQ(vm->artboards(), (VXCanvasViewModel::ArtboardList { i3, p2 }));
    // Both groups close their gaps: i3 goes from 3 to 1 and p2 from 2 to 1.
    EXPECT_EQ(i3->sequenceIndex(), 1);
    EXPECT_EQ(p2->sequenceIndex(), 1);
    EXPECT_EQ(vm->selection(), selecting({ i3->id() }));
    // Three artboards were named but five boards leave the engine, because de and fr go with i2.
    // The toast counts the three requested.
    EXPECT_EQ(engine->callsNamed("unregisterBoard").size(), 5);
    for (const auto &gone : { i1, i2, p1, de, fr })
        EXPECT_TRUE(published.contains(gone->id()));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Deleted 3 Artboards");
    EXPECT_TRUE(toasts[0].showsUndoHint);
}

// The title counts entries in the request, not artboards removed: the same ID twice gives 2
// although one artboard goes. The repeat must not take b as well.
TEST_F(ArtboardListTest, AnIDListedTwiceCountsTwice)
{
    auto a = base({ iphone, 1 });
    auto b = base({ iphone, 2 });
    install({ a, b });
    ArtboardWrites(*vm).deleteArtboards({ a->id(), a->id() });
    EXPECT_EQ(vm->artboards(), (VXCanvasViewModel::ArtboardList { b }));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Deleted 2 Artboards");
}

// One variant in the request refuses all of it, so even a, which could be deleted without de in
// the list, stays.
TEST_F(ArtboardListTest, ADeletionNamingAVariantDeletesNothingAndWarns)
{
    auto a = base({ iphone, 1 });
    auto de = variant(a);
    install({ a, de });
    ArtboardWrites(*vm).deleteArtboards({ a->id(), de->id() });
    EXPECT_EQ(vm->artboards().size(), 2u);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Can't Delete Localization Variant");
    EXPECT_FALSE(toasts[0].showsUndoHint);
    EXPECT_EQ(toasts[0].symbol, "exclamationmark.triangle");
}

// Here the variants leave with their base but de is not announced, whereas deleteArtboards
// publishes the variants it takes along.
TEST_F(ArtboardListTest, RemovingABaseTakesItsVariantsAndAnnouncesOnlyIt)
{
    auto a = base({ iphone, 1 });
    auto b = base({ iphone, 2 });
    auto de = variant(a, "de");
    auto fr = variant(a, "fr");
    install({ a, b, de, fr });
    vm->assignSelection(selecting({ a->id(), de->id(), fr->id() }));
    ArtboardWrites(*vm).removeArtboard(a->id());
    EXPECT_EQ(vm->artboards(), (VXCanvasViewModel::ArtboardList { b }));
    EXPECT_TRUE(vm->selection().isEmpty());
    EXPECT_EQ(b->sequenceIndex(), 1);
    EXPECT_EQ(engine->callsNamed("unregisterBoard").size(), 3);
    EXPECT_EQ(published.back(), a->id());
    EXPECT_FALSE(published.contains(de->id()));

    // A variant can be removed directly through removeArtboard, although deleteArtboard refuses
    // it. The published list is compared whole, so the first half's entries have to go.
    clearRecords();
    auto c = base({ iphone, 2 });
    auto v = variant(c);
    install({ b, c, v });
    ArtboardWrites(*vm).removeArtboard(v->id());
    EXPECT_EQ(vm->artboards(), (VXCanvasViewModel::ArtboardList { b, c }));
    EXPECT_EQ(published, QList<QUuid> { v->id() });
}

TEST_F(ArtboardListTest, DuplicateBecomesTheLastOfItsGroupSelectedAndFocusedLater)
{
    VXCanvasViewModel::ArtboardList list;
    for (qint64 i = 1; i <= 4; ++i)
        list.push_back(shot(iphone, i, QStringLiteral("Shot %1").arg(i)));
    install(list);
    // The copy's x is compared with these four below, so they need their row positions first.
    ArtboardRowWrites(*vm).layoutArtboardRows();
    QList<QUuid> focused;
    vm->setFocusCallback([&](const QUuid &id) { focused << id; });
    // The second of four is copied, yet the copy goes to the end of the group: index 5, to the
    // right of the others.
    ArtboardWrites(*vm).duplicateArtboard(list[1]->id());
    const auto copy = vm->artboards().back();
    EXPECT_EQ(copy->name(), "Shot 2 Copy");
    EXPECT_EQ(copy->sequenceIndex(), 5);
    EXPECT_EQ(copy->sizePresetID(), iphone);
    for (const auto &other : list)
        EXPECT_LT(other->position().x, copy->position().x);
    EXPECT_EQ(vm->selection(), selecting({ copy->id() }));
    // The selection changes at once, but focusing waits on the scheduler and has happened once 150
    // ms have passed.
    EXPECT_TRUE(focused.isEmpty());
    scheduler->advance(std::chrono::milliseconds(150));
    EXPECT_EQ(focused, QList<QUuid> { copy->id() });

    ArtboardWrites(*vm).duplicateArtboard(copy->id());
    EXPECT_EQ(vm->artboards().back()->name(), "Shot 2 Copy Copy");
}

// Copying a variant does not add another variant to the same base: the copy drops parent and
// variation and takes the next index in the group, 2.
TEST_F(ArtboardListTest, DuplicatingAVariantMakesABaseArtboardInItsGroup)
{
    auto a = shot(iphone, 1);
    auto de = variant(a);
    install({ a, de });
    ArtboardWrites(*vm).duplicateArtboard(de->id());
    // The copy, then the variant it gets in the document's language.
    ASSERT_EQ(vm->artboards().size(), 4u);
    const auto copy = vm->artboards()[2];
    EXPECT_FALSE(copy->variation());
    EXPECT_FALSE(copy->parentID());
    EXPECT_EQ(copy->sizePresetID(), iphone);
    EXPECT_EQ(copy->sequenceIndex(), 2);
    EXPECT_EQ(vm->artboards()[3]->parentID(), copy->id());
    EXPECT_EQ(vm->artboards()[3]->languageCode(), de->languageCode());
}

TEST_F(ArtboardListTest, ADesignCopyRenumbersBlocksClampsImagesAndGivesNewIdentities)
{
    auto source = base({ iphone, 1 });
    std::vector<VXTextBlock> texts;
    // This yields T0, T1 and T2 with indices 3, 1 and 1. The copy orders by index and keeps list
    // order for the tie, giving T1, T2, T0, then numbers them 0, 1, 2.
    for (const qint64 index : { 3, 1, 1 }) {
        auto block = VXTextBlock::makeDefault(QStringLiteral("T%1").arg(texts.size()), index, "x");
        block.index = index;
        texts.push_back(block);
    }
    source->setBaseTextBlocks(texts);
    // The copy clamps these values: 250 becomes 200, scale 0 becomes 0.1 and -30 degrees becomes
    // 0.
    VXImageBlock image;
    image.xPct = 250;
    image.scalePct = 0;
    image.rotationDeg = -30;
    source->setImageBlocks({ image });
    source->setModels({ device() });
    auto copy = base({});
    ArtboardWrites(*vm).copyDesign(*source, *copy);

    ASSERT_EQ(copy->textBlocks().size(), 3u);
    EXPECT_EQ(copy->textBlocks()[0].role, "T1");
    EXPECT_EQ(copy->textBlocks()[1].role, "T2");
    EXPECT_EQ(copy->textBlocks()[2].role, "T0");
    for (qint64 i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->textBlocks()[size_t(i)].index, i);
        EXPECT_NE(copy->textBlocks()[size_t(i)].id, texts[size_t(i)].id);
    }
    ASSERT_EQ(copy->imageBlocks().size(), 1u);
    EXPECT_EQ(copy->imageBlocks()[0].xPct, 200);
    EXPECT_EQ(copy->imageBlocks()[0].scalePct, 0.1);
    EXPECT_EQ(copy->imageBlocks()[0].rotationDeg, 0);
    EXPECT_NE(copy->imageBlocks()[0].id, image.id);
    ASSERT_EQ(copy->models().size(), 1u);
    // The copied model has its own ID and names itself as its source, so it does not refer back to
    // the original's model.
    EXPECT_NE(copy->models()[0]->id(), source->models()[0]->id());
    EXPECT_EQ(copy->models()[0]->sourceModelID(), copy->models()[0]->id());
}

TEST_F(ArtboardListTest, ACopyOfArtworkBecomesACustomSizeAndAnEmptySourceStaysEmpty)
{
    struct Case {
        std::optional<QString> preset;
        std::optional<QString> keptPreset;
    };
    // The header preset and its purpose are dropped while the size is kept, which leaves a custom
    // size; the iPhone preset carries over.
    for (const Case &c : { Case { header, std::nullopt }, Case { iphone, iphone } }) {
        SCOPED_TRACE(c.preset.value_or("none").toStdString());
        auto source = shot(*c.preset, 1);
        source->setAssetPurpose(c.preset == header ? std::optional<QString>("header") : std::nullopt);
        auto copy = base({});
        // The target starts with a model, so an empty result proves that its old content was
        // replaced.
        copy->setModels({ device() });
        ArtboardWrites(*vm).copyDesign(*source, *copy);
        EXPECT_EQ(copy->sizePresetID(), c.keptPreset);
        EXPECT_EQ(copy->assetPurpose(), std::nullopt);
        EXPECT_EQ(copy->size(), source->size());
        EXPECT_TRUE(copy->models().empty());
        EXPECT_TRUE(copy->textBlocks().empty());
    }
}

TEST_F(ArtboardListTest, ClearingASizePresetRenumbersBothGroups)
{
    auto a = base({ iphone, 1 });
    auto b = base({ iphone, 2 });
    auto custom = base({ std::nullopt, 1 });
    install({ a, b, custom });
    ArtboardWrites ops(*vm);
    // There is no preset to clear on this one, so the call publishes nothing.
    ops.clearSizePreset(custom->id());
    EXPECT_TRUE(published.isEmpty());
    // This moves a from the iPhone group to the custom group, so both are renumbered: b goes from
    // 2 to 1, and custom from 1 to 2.
    ops.clearSizePreset(a->id());
    EXPECT_FALSE(a->sizePresetID());
    EXPECT_EQ(b->sequenceIndex(), 1);
    // Equal indices keep list order: the cleared artboard stood first.
    EXPECT_EQ(a->sequenceIndex(), 1);
    EXPECT_EQ(custom->sequenceIndex(), 2);
    EXPECT_EQ(a->assetPurpose(), "screenshot");
}

using SelectArtboardsTest = ArtboardListTest;

TEST_F(SelectArtboardsTest, ShowsEachInTheActiveLanguageAndFocusesTheLastIfStillSelected)
{
    auto a = base({ iphone, 1 });
    auto b = base({ iphone, 2 });
    auto fr = variant(a, "fr");
    install({ a, b, fr });
    auto languages = std::make_shared<LanguageLayerManager>();
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("fr"));
    vm->setLanguageManager(languages);
    QList<QUuid> focused;
    vm->setFocusCallback([&](const QUuid &id) { focused << id; });

    // With French active, a is replaced by its variant fr; b has no French variant and is selected
    // itself.
    SelectionWrites(*vm).selectArtboards({ a->id(), b->id() }, true);
    EXPECT_EQ(vm->selection(), selecting({ fr->id(), b->id() }));
    // Stopping at 349 ms and adding 1 ms pins the focus delay to 350 ms.
    scheduler->advance(std::chrono::milliseconds(349));
    EXPECT_TRUE(focused.isEmpty());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(focused, QList<QUuid> { b->id() });

    focused.clear();
    SelectionWrites(*vm).selectArtboards({ a->id(), b->id() }, true);
    // b leaves the selection while its focus is still waiting. The selection has to be judged when
    // the delay ends, or the camera would jump to an artboard no longer selected.
    vm->assignSelection(selecting({ a->id() }));
    scheduler->advance(std::chrono::milliseconds(350));
    EXPECT_TRUE(focused.isEmpty());
}

TEST_F(SelectArtboardsTest, WithoutFocusTheRequestedIDsKeepTheCamera)
{
    auto a = base({ iphone, 1 });
    auto fr = variant(a, "fr");
    install({ a, fr });
    auto languages = std::make_shared<LanguageLayerManager>();
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("fr"));
    vm->setLanguageManager(languages);
    SelectionWrites(*vm).selectArtboards({ a->id() }, false);
    EXPECT_EQ(vm->selection(), selecting({ fr->id() }));
    // The camera set keeps the ID as requested, while the selection holds the variant it was
    // resolved to.
    EXPECT_EQ(vm->cameraPreservingArtboardIDs(), QSet<QUuid> { a->id() });
}

using TemplateApplicationTest = ArtboardListTest;

TEST_F(TemplateApplicationTest, AppliesInOnePresetBatchAndAnimatesOnlyASingleArtboard)
{
    VXTemplate templ;
    templ.id = QStringLiteral("t");
    templ.sizePresetIDs = QStringList { iphone };
    for (const int count : { 1, 3 }) {
        SCOPED_TRACE(count);
        VXCanvasViewModel::ArtboardList list;
        QSet<VXSelection> selection;
        for (int i = 0; i < count; ++i) {
            list.push_back(base({ iphone, i + 1 }));
            selection.insert(VXSelection::artboard(list.back()->id()));
        }
        install(list);
        vm->assignSelection(selection);
        // Drops whatever the setup recorded, so that the first call examined below comes from
        // applyTemplate.
        clearRecords();
        TemplateWrites(*vm).applyTemplate(templ);
        EXPECT_EQ(engine->calls.front(), "beginPresetBatch");
        EXPECT_EQ(engine->calls.count("endPresetBatch"), 1);
        // The recorded call carries a flag after a space: 0 is expected for a single artboard, 1
        // for several.
        EXPECT_EQ(engine->calls.filter(count > 1 ? " 1" : " 0").filter("markPresetDirty").size(), count);
        EXPECT_EQ(published.size(), count);
    }
}

// The template fits art but not shot. One misfit refuses the whole application before a preset
// batch is opened, so art stays unchanged too.
TEST_F(TemplateApplicationTest, AMismatchAlertsAndChangesNothing)
{
    VXTemplate templ;
    templ.id = QStringLiteral("h");
    templ.sizePresetIDs = QStringList { header };
    auto shot = base({ iphone, 1 });
    auto art = base({ header, 1 });
    install({ shot, art });
    vm->assignSelection(selecting({ art->id(), shot->id() }));
    TemplateWrites(*vm).applyTemplate(templ);
    EXPECT_TRUE(vm->criticalAlert().has_value());
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_TRUE(published.isEmpty());
}

TEST_F(TemplateApplicationTest, ConfiguresTemplateArtboardsFromThePresetTable)
{
    VXTemplate templ;
    ArtboardSizePreset wide;
    wide.id = header;
    wide.width = 4320;
    wide.height = 1080;
    // The table holds just the header preset. The iPhone preset requested later is not found,
    // which leaves that artboard without a preset and at its starting size of 1 x 2.
    const QHash<QString, ArtboardSizePreset> presets { { header, wide } };
    auto artboard = base({});
    TemplateWrites::configureTemplateArtboard(*artboard, header, presets, templ, 4);
    EXPECT_EQ(artboard->sizePresetID(), header);
    EXPECT_EQ(artboard->assetPurpose(), "header");
    EXPECT_EQ(artboard->sequenceIndex(), 4);
    EXPECT_FLOAT_EQ(artboard->size().x, 4320.0f / 800);

    auto untouched = base({});
    TemplateWrites::configureTemplateArtboard(*untouched, iphone, presets, templ, 1);
    EXPECT_FALSE(untouched->sizePresetID());
    EXPECT_EQ(untouched->size(), (Float2 { 1, 2 }));
}

} // namespace

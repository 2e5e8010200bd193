/*
 * Checks what the background section derives from the view model for one 640 by 300 board: the
 * active recipe, the marked tile, the badge, the need to rebake and the builder's model. The tests
 * bake a recipe onto the board through the fixture and then ask a newly built state, so the
 * answers reflect the board as it is at that moment. A recipe counts as active while the board's
 * image is the one baked from it.
 */
#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/DynamicBackgroundSectionState.h"
#include "platform/FileLocations.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SectionStateTest : public UndoTest
{
protected:
    void SetUp() override
    {
        // The rebake cases and the builder's giant size both rest on these 640 by 300 pixels.
        auto solo = board("Solo", 1);
        solo->setPixelSize(640, 300);
        open({ solo });
        // The fatal check keeps front() from being called on an empty list.
        ASSERT_FALSE(library->designs().empty());
        design = library->designs().front();
    }
    // The artboard shows the image baked from the recipe, so the recipe is active.
    void bake(DynamicBackgroundRecipe recipe)
    {
        // The name must equal the file name in the image's URL below, which is how the recipe and
        // the background belong together.
        recipe.bakedAssetName = "dynamic-baked.heic";
        at(0)->setBackgroundStyle(VXArtboardBackgroundStyle::image(
            ImageRef::fromUrl(QUrl::fromLocalFile("/baked/dynamic-baked.heic")), FillMode::fill));
        at(0)->setDynamicBackground(recipe);
    }
    // An empty list stands for the first board here, so a state without a primary artboard has to
    // be constructed directly.
    DynamicBackgroundSectionState state(QList<QUuid> ids = {}) const
    {
        return DynamicBackgroundSectionState(*viewModel, ids.isEmpty() ? QList<QUuid> { at(0)->id() } : ids, library);
    }

    std::shared_ptr<DynamicBackgroundLibrary> library
        = std::make_shared<DynamicBackgroundLibrary>(FileLocations::resources(), scheduler);
    DynamicBackgroundDesign design;
};

} // namespace

TEST_F(SectionStateTest, RebakeComparesWholePixelsOfTheRow)
{
    using Size = DynamicBackgroundRecipe::Size;
    struct Case {
        std::optional<Size> baked;
        bool rebake;
    };
    // Sizes are compared after rounding: 640.4 and 639.6 both give 640 and match the row, while
    // 640.5 gives 641 and 300.5 gives 301. A recipe without a recorded size asks for no rebake.
    const Case cases[] = {
        { Size { 640.4, 300 }, false },
        { Size { 639.6, 300 }, false },
        { Size { 640.5, 300 }, true },
        { Size { 640, 300.5 }, true },
        { Size { 1280, 300 }, true },
        { std::nullopt, false },
    };
    for (const Case &c : cases) {
        auto recipe = defaultRecipe(design);
        recipe.bakedGiant = c.baked;
        bake(recipe);
        EXPECT_EQ(state().needsRebake(), c.rebake) << (c.baked ? c.baked->width : -1);
    }
}

TEST_F(SectionStateTest, ThePrimaryArtboardDecidesSelectionBadgeAndBuilderDraft)
{
    const auto other = library->designs().back();
    // The checks below need two different designs, so the library must hold at least two.
    ASSERT_NE(other.id, design.id);
    EXPECT_FALSE(state().activeRecipe());
    EXPECT_FALSE(state().isTileSelected(design));
    EXPECT_EQ(state().recipeForTile(design), defaultRecipe(design));

    auto custom = defaultRecipe(design);
    // One step away from the default seed is enough to count as customized.
    custom.seed = design.defaultSeed + 1;
    bake(custom);
    const auto s = state();
    EXPECT_TRUE(s.isTileSelected(design));
    EXPECT_FALSE(s.isTileSelected(other));
    EXPECT_TRUE(s.isCustomized());
    EXPECT_EQ(s.badgeText(), "Customized");
    EXPECT_EQ(s.recipeForTile(design).seed, custom.seed) << "the artboard's own settings";
    EXPECT_EQ(s.recipeForTile(design).bakedAssetName, "dynamic-baked.heic");
    EXPECT_EQ(s.recipeForTile(other), defaultRecipe(other));
    const auto model = s.makeBuilderModel(design, s.recipeForTile(design), scheduler);
    ASSERT_TRUE(model);
    // With a single board in the row, the giant image has just that board's pixel size.
    EXPECT_EQ(model->giant(), QSizeF(640, 300));
    EXPECT_TRUE(model->frames().empty());
    EXPECT_EQ(model->draft().seed, custom.seed);

    bake(defaultRecipe(design));
    EXPECT_EQ(state().badgeText(), "Default");

    // Another background after the bake: the recipe is no longer active.
    at(0)->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::white()));
    EXPECT_FALSE(state().isTileSelected(design));

    // Without a primary artboard nothing is marked and no builder opens.
    const DynamicBackgroundSectionState none(*viewModel, {}, library);
    // An empty selection and an id that matches no board both end without a primary artboard.
    EXPECT_FALSE(none.primaryArtboard());
    EXPECT_FALSE(none.makeBuilderModel(design, defaultRecipe(design), scheduler));
    EXPECT_FALSE(state({ QUuid::createUuid() }).primaryArtboard());
}

TEST_F(SectionStateTest, ADesignThatIsNotInstalledKeepsItsImage)
{
    auto recipe = defaultRecipe(design);
    // Changed after the defaults are filled in, so the image still matches its recipe and the
    // recipe stays active. With no installed design to compare against, it does not count as
    // customized.
    recipe.designID = "retired";
    bake(recipe);
    EXPECT_TRUE(state().activeRecipe());
    EXPECT_FALSE(state().currentDesign());
    EXPECT_FALSE(state().isCustomized());
    EXPECT_EQ(DynamicBackgroundSectionState::notInstalledText("retired"),
        "The design \"retired\" is not installed. The baked image stays as it is.");
    EXPECT_EQ(DynamicBackgroundSectionState::tileTip(design),
        "Set up " + design.name + " for this row, then save to bake it.");
}

/*
 * Drives the section widget for one artboard's dynamic background against a baker that answers
 * only on demand. The fixture opens a one-artboard document, and its bake() helper puts a recipe
 * and an image straight on that artboard, after which the tests read the section's texts, buttons
 * and tiles. Bakes that the section itself starts go to the fake baker, where they wait until
 * finish() answers them, so the state during a bake can be seen.
 */
#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/ui/DynamicBackgroundBuilderSheet.h"
#include "backgrounds/ui/DynamicBackgroundSection.h"
#include "backgrounds/ui/DynamicBackgroundTile.h"
#include "platform/FileLocations.h"
#include "tests/backgrounds/ui/FakeBaker.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class SectionTest : public UndoTest
{
protected:
    // The document is opened first because the target needs the id of an artboard that exists. The
    // tests expect the first tile to stand for `design`, the library's first design.
    void SetUp() override
    {
        auto solo = board("Solo", 1);
        solo->setPixelSize(640, 300);
        open({ solo });
        design = library->designs().front();
        section = std::make_unique<DynamicBackgroundSection>(
            DynamicBackgroundApplier::Target { viewModel, { at(0)->id() }, coordinator, baker }, library, scheduler);
        section->show();
    }
    // The widget goes here, while the members it was built from, such as the baker and the view
    // model, still exist.
    void TearDown() override { section.reset(); }
    // The artboard shows the image baked from the recipe; the section hears of it.
    void bake(DynamicBackgroundRecipe recipe, double bakedWidth = 640)
    {
        // The asset name equals the file name of the image set below, so the recipe and the
        // artboard's picture refer to the same bake.
        recipe.bakedAssetName = "dynamic-baked.heic";
        // The height matches the artboard's 300, so only a width other than 640 makes the baked
        // size differ from the row's.
        recipe.bakedGiant = DynamicBackgroundRecipe::Size { bakedWidth, 300 };
        at(0)->setBackgroundStyle(VXArtboardBackgroundStyle::image(
            ImageRef::fromUrl(QUrl::fromLocalFile("/baked/dynamic-baked.heic")), FillMode::fill));
        at(0)->setDynamicBackground(recipe);
        // Sent last, when image and recipe are both in place, so a listener that reads the
        // artboard sees the finished pair.
        viewModel->artboardChangeSubject().send(at(0)->id());
    }
    // Probes fixed captions in a fixed order, so one comparison also shows which buttons are
    // absent. The order says nothing about the layout.
    [[nodiscard]] QStringList buttons() const
    {
        QStringList texts;
        for (const char *text : { "Customize\u2026", "Re-bake", "Reset" })
            if (section->button(text))
                texts << text;
        return texts;
    }

    std::shared_ptr<DynamicBackgroundLibrary> library
        = std::make_shared<DynamicBackgroundLibrary>(FileLocations::resources(), scheduler);
    std::shared_ptr<FakeBaker> baker = std::make_shared<FakeBaker>();
    DynamicBackgroundDesign design;
    std::unique_ptr<DynamicBackgroundSection> section;
};

} // namespace

TEST_F(SectionTest, OffersTheActionsTheArtboardNeeds)
{
    auto customized = defaultRecipe(design);
    customized.seed = design.defaultSeed + 1;
    struct Case {
        const char *name;
        DynamicBackgroundRecipe recipe;
        double bakedWidth;
        QString badge;
        QStringList buttons;
    };
    // Reset comes with a changed seed, and Re-bake with an image baked at 1280 for a row 640 wide.
    // At 639.6 with the default recipe neither is offered.
    const Case cases[] = {
        { "default", defaultRecipe(design), 640, "Default", { "Customize\u2026" } },
        { "customized", customized, 640, "Customized", { "Customize\u2026", "Reset" } },
        { "row changed", customized, 1280, "Customized", { "Customize\u2026", "Re-bake", "Reset" } },
        { "row changed at defaults", defaultRecipe(design), 639.6, "Default", { "Customize\u2026" } },
    };
    // One section goes through the cases in turn, so buttons left over from an earlier case would
    // fail a later one: the fourth must lose both Re-bake and Reset.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bake(c.recipe, c.bakedWidth);
        EXPECT_TRUE(section->currentDesignTexts().contains(c.badge));
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_TRUE(section->tiles().front()->isSelected());
        EXPECT_FALSE(section->tiles().back()->isSelected());
    }

    // With a design id the library lacks, the message is the only text, without a badge, and no
    // tile can be marked as current.
    auto retired = defaultRecipe(design);
    retired.designID = "retired";
    bake(retired);
    EXPECT_EQ(section->currentDesignTexts(),
        QStringList { "The design \"retired\" is not installed. The baked image stays as it is." });
    for (auto *tile : section->tiles())
        EXPECT_FALSE(tile->isSelected());
}

TEST_F(SectionTest, BakesOneAtATimeAndShowsTheLastFailure)
{
    auto customized = defaultRecipe(design);
    customized.seed = design.defaultSeed + 1;
    bake(customized, 1280);
    section->button("Reset")->click();
    EXPECT_TRUE(section->isBaking());
    EXPECT_TRUE(section->headerProgress()->isVisibleTo(section.get()));
    EXPECT_FALSE(section->tiles().front()->isEnabled()) << "no input while baking";
    // Both calls come while the reset is still waiting for its answer and must be dropped, which
    // leaves one request in the baker.
    section->resetToDefaults(design);
    section->bake(design, customized, "Re-bake Background");
    EXPECT_EQ(baker->bakes.size(), 1);
    baker->finish();
    turn();
    EXPECT_FALSE(section->isBaking());
    EXPECT_EQ(manager->undoActionName(), "Reset Dynamic Background");
    EXPECT_EQ(at(0)->dynamicBackground()->seed, design.defaultSeed);
    EXPECT_TRUE(section->currentDesignTexts().contains("Default"));
    EXPECT_TRUE(section->button("Re-bake") == nullptr) << "baked at the row's size now";

    // From here the baker answers with this error, which the section appends to its own sentence.
    baker->failure = "No space left.";
    section->bake(design, customized, "Re-bake Background");
    baker->finish();
    EXPECT_EQ(section->bakeError(), "The background could not be baked. No space left.");
    section->bake(design, customized, "Re-bake Background");
    EXPECT_FALSE(section->bakeError()) << "cleared as the next bake starts";
    // Answers the bake that still waits, so no callback is left in the baker when the section is
    // destroyed.
    baker->finish();
}

TEST_F(SectionTest, TilesOpenTheBuilderOnTheArtboardsSettingsOrTheDefaults)
{
    auto customized = defaultRecipe(design);
    customized.seed = 777;
    bake(customized);
    section->tiles().front()->click();
    ASSERT_TRUE(section->builderSheet());
    EXPECT_EQ(section->builderSheet()->model()->draft().seed, 777u);
    EXPECT_EQ(section->builderSheet()->model()->giant(), QSizeF(640, 300));
    section->builderSheet()->cancelButton()->click();
    EXPECT_FALSE(manager->canUndo()) << "cancel leaves the document alone";

    // The last design is not the one on the artboard, so its tile must start from that design's
    // defaults and not from seed 777. This needs at least two designs in the library.
    const auto other = library->designs().back();
    section->tiles().back()->click();
    ASSERT_TRUE(section->builderSheet());
    EXPECT_EQ(section->builderSheet()->model()->draft(), defaultRecipe(other));
    section->builderSheet()->reject();

    DynamicBackgroundSection unbound({ viewModel, {}, coordinator, baker }, library, scheduler);
    unbound.tiles().front()->click();
    EXPECT_FALSE(unbound.builderSheet()) << "no primary artboard, no builder";
}

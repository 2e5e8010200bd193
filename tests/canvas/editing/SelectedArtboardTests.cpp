/*
 * Checks that SelectedArtboardOperations edits the selected artboards and leaves the style of the
 * others alone. The fixture puts three screenshots of one size into the view model and then clears
 * the records, so a test can count what its own edits published and sent to the engine. The
 * selection has to be set first, because the operations take their targets from vm; the results
 * are read from the shared artboard objects. Size changes are also checked for numbering, which
 * runs separately in each size group.
 */
#include "EditingSupport.h"
#include "canvas/undo/SelectedArtboardOperations.h"

namespace {

const QString iphone67 = QStringLiteral("app_store_iphone_6_7");
const QString selectedArtboardIphone = QStringLiteral("app_store_iphone");

class SelectedArtboardTest : public EditingTest
{
protected:
    std::shared_ptr<VXArtboard> a = shot(iphone67, 1);
    std::shared_ptr<VXArtboard> b = shot(iphone67, 2);
    std::shared_ptr<VXArtboard> c = shot(iphone67, 3);

    void SetUp() override
    {
        install({ a, b, c });
        clearRecords();
    }
};

TEST_F(SelectedArtboardTest, NoSelectionDoesNothing)
{
    SelectedArtboardOperations(*vm).setSelectedBackgroundColor(Color::black());
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(SelectedArtboardTest, ColoursReachEverySelectedArtboardWithoutLayout)
{
    // The third id belongs to no artboard and must be passed over.
    vm->assignSelection(selecting({ a->id(), b->id(), QUuid::createUuid() }));
    SelectedArtboardOperations ops(*vm);
    // Text that is no colour falls back to white and still counts as an edit.
    ops.setSelectedBackgroundColor(QStringLiteral("not a colour"));
    EXPECT_EQ(a->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::white()));
    ops.setSelectedBackgroundColor(Color::black());
    EXPECT_EQ(b->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::black()));
    // Two colour calls on two artboards make four messages and four board syncs.
    EXPECT_EQ(published.size(), 4);
    EXPECT_EQ(engine->callsNamed("syncBoard").size(), 4);
    EXPECT_EQ(c->backgroundStyle(), VXArtboardBackgroundStyle::defaultStyle());
}

TEST_F(SelectedArtboardTest, AWidthAloneDropsThePresetRenumbersBothGroupsAndLaysOut)
{
    vm->assignSelection(selecting({ a->id() }));
    // With no height given, the old 2796 stays. Losing its preset puts a in a group of its own as
    // number 1, so b and c close up from 2 and 3 to 1 and 2.
    SelectedArtboardOperations(*vm).setPixelSize(1320, std::nullopt);
    EXPECT_EQ(pixelsFromSceneUnits(a->size().x), 1320);
    EXPECT_EQ(pixelsFromSceneUnits(a->size().y), 2796);
    EXPECT_FALSE(a->sizePresetID());
    EXPECT_EQ(a->sequenceIndex(), 1);
    EXPECT_EQ(b->sequenceIndex(), 1);
    EXPECT_EQ(c->sequenceIndex(), 2);
    EXPECT_LT(a->position().y, b->position().y);
}

TEST_F(SelectedArtboardTest, ShadowsCameraAndStarterTexts)
{
    vm->assignSelection(selecting({ a->id(), b->id() }));
    VXShadowStyle soft;
    soft.enabled = false;
    soft.opacity = 0.5f;
    b->setShadowStyle(soft);
    SelectedArtboardOperations ops(*vm);
    // Switching off must not create a style on a, which has none. Switching on gives a the
    // default, while b keeps its own opacity of 0.5.
    ops.setShadowEnabled(false);
    EXPECT_FALSE(a->shadowStyle());
    ops.setShadowEnabled(true);
    EXPECT_EQ(a->shadowStyle(), VXShadowStyle::defaultStyle());
    EXPECT_EQ(b->shadowStyle()->opacity, 0.5f);
    EXPECT_TRUE(b->shadowStyle()->enabled);

    // With no style to edit, the update starts from a disabled one with an angle of 20, and the
    // callback changes the distance alone.
    a->setShadowStyle(std::nullopt);
    ops.updateShadowStyle([](VXShadowStyle &style) { style.distance = 0.05f; });
    EXPECT_EQ(a->shadowStyle()->angleDeg, 20);
    EXPECT_EQ(a->shadowStyle()->distance, 0.05f);
    EXPECT_FALSE(a->shadowStyle()->enabled) << "a value edit does not switch the shadow on";

    ops.setCameraProjection(VXCameraProjection::orthographic);
    // Exactly, as the undoable camera change and a loaded document compute it.
    EXPECT_EQ(a->orthoHeight(), 0.18917927f);
    EXPECT_EQ(a->cameraProjection(), VXCameraProjection::orthographic);

    // Starter texts go to a, which has no text; b keeps the block it has.
    a->setTextBlocks({});
    b->setTextBlocks({ VXTextBlock::makeDefault("Mine", 0, "kept") });
    ops.regenerateSelectedTextBlocks();
    ASSERT_EQ(a->textBlocks().size(), 2u);
    EXPECT_EQ(a->textBlocks()[0].string, "Name the feature");
    EXPECT_EQ(b->textBlocks().size(), 1u);
}

TEST_F(SelectedArtboardTest, ArtboardsMovingIntoANewGroupRenumberEachGroupOnce)
{
    vm->assignSelection(selecting({ a->id(), c->id() }));
    // Both selected artboards change group. They keep their order there as 1 and 2, and b, left
    // behind, drops from 2 to 1.
    SelectedArtboardOperations(*vm).updateSelectedArtboards([](VXArtboard &artboard) {
        for (const auto &preset : ArtboardSizePreset::all()) {
            if (preset.id == selectedArtboardIphone)
                artboard.setPixelSize(preset.width, preset.height);
        }
        artboard.setSizePresetID(selectedArtboardIphone);
    });
    EXPECT_EQ(b->sequenceIndex(), 1);
    EXPECT_EQ(a->sequenceIndex(), 1);
    EXPECT_EQ(c->sequenceIndex(), 2);
}

} // namespace

/*
 * Checks that an undo snapshot of one artboard, restored into another, carries over the editable
 * content but leaves the target's name, position and size preset alone.
 */
#include "TemplatesTestSupport.h"
#include "model/templates/ArtboardUndoSnapshot.h"

#include <gtest/gtest.h>

TEST(ArtboardUndoSnapshot, CopiesEditableStateButNotIdentityOrPlace)
{
    auto source = makeTestArtboard(1290, 2796);
    source->setName("Source");
    source->setPosition({ 3, 0, 0 });
    // Set only on the source, so the target's missing preset below shows that it was not copied.
    source->setSizePresetID("app_store_iphone");
    source->setSpanDevicesEnabled(true);
    source->setCameraProjection(VXCameraProjection::orthographic);
    auto device = makeTestDevice("iPhone17ProMax", "Phone");
    source->setModels({ device });
    source->setTextBlocks({ VXTextBlock::makeDefault("Title", 0, "Hi") });

    const ArtboardUndoSnapshot snapshot = makeSnapshot(*source);
    // The stored size turns back into whole pixels: 1290 / 800 = 1.6125, and 1.6125 x 800 = 1290.
    EXPECT_EQ(snapshot.sizePixels, std::make_pair(1290LL, 2796LL));
    ASSERT_EQ(snapshot.models.size(), 1u);
    EXPECT_NE(snapshot.models[0], device); // a private copy
    EXPECT_EQ(snapshot.models[0]->id(), device->id());

    VXArtboard::Init init;
    init.name = "Target";
    init.variation = VXVariation { VXVariationKind::language, "fr" };
    auto target = VXArtboard::make(std::move(init));
    // Turned off first, so the true at the end can only come from the restore.
    target->setLinkImages(false);
    restoreSnapshot(snapshot, *target);

    EXPECT_EQ(target->name(), "Target");
    EXPECT_EQ(target->position(), (Float3 { 0, 0, 0 }));
    EXPECT_FALSE(target->sizePresetID());
    EXPECT_EQ(target->size(), source->size());
    EXPECT_TRUE(target->spanDevicesEnabled());
    EXPECT_EQ(target->cameraProjection(), VXCameraProjection::orthographic);
    ASSERT_EQ(target->models().size(), 1u);
    // Restoring copies the devices again, so later edits of the target do not reach the snapshot.
    EXPECT_NE(target->models()[0], snapshot.models[0]);
    EXPECT_EQ(*target->models()[0], *device);
    EXPECT_EQ(target->textBlocks().size(), 1u); // the variant's own blocks
    EXPECT_TRUE(target->langPayload().linkImages); // absent flags become true
}

/*
 * Checks the materials that applyStyle writes into the rig for each style and cutout flag, and the
 * textures its screens then show. lookOf() reduces the material in a slot to one of four looks,
 * which a table of expected looks is compared with slot by slot. Screen images are answered by
 * hand through a loader, and the style is applied again once they are in.
 */
#include "DuoTestSupport.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <variant>

namespace {

enum class Look { original, clay, hidden, screen };

// Three different channel values, so that swapped channels would not compare equal.
const Color clayColour = Color::rgba(0.2, 0.6, 0.4, 1);

// The comparison with the original comes first, because an original that is itself physically
// based would otherwise be measured as clay. What is neither original nor physically based must be
// unlit, or std::get throws.
Look lookOf(const VXDuoRuntime &runtime, std::size_t slot)
{
    const Scene3DMaterial &material = runtime.rig()->model->materials.at(slot);
    if (material == runtime.originalMaterials().at(slot))
        return Look::original;
    if (const auto *pbr = std::get_if<PhysicallyBasedMaterial>(&material)) {
        EXPECT_EQ(pbr->baseColor, clayColour);
        EXPECT_EQ(pbr->metallic, 0);
        EXPECT_EQ(pbr->roughness, 1);
        EXPECT_EQ(pbr->specular, 0) << "clay has no highlight on any device";
        EXPECT_EQ(pbr->faceCulling, Scene3DFaceCulling::back);
        return Look::clay;
    }
    const auto &unlit = std::get<UnlitMaterial>(material);
    EXPECT_EQ(unlit.faceCulling, Scene3DFaceCulling::back);
    // Both conditions are needed: an unlit material with opacity 0 but another blending counts as
    // a screen.
    if (unlit.blending == Scene3DBlending::transparent && unlit.opacity == 0)
        return Look::hidden;
    return Look::screen;
}

} // namespace

TEST(DuoStyle, EachStyleAndCutoutFlagGivesItsMaterialList)
{
    struct Row {
        VXDeviceStyle style;
        bool showsCutout;
        Look body, fill, camera;
    };
    // The fill and the camera trade places with the flag: in the realistic and clay styles the
    // camera shows while the fill is hidden, or the fill shows the screen while the camera is
    // hidden. In UI only the flag changes nothing.
    const Row rows[] = {
        { VXDeviceStyle::realistic, true, Look::original, Look::hidden, Look::original },
        { VXDeviceStyle::realistic, false, Look::original, Look::screen, Look::hidden },
        { VXDeviceStyle::clay, true, Look::clay, Look::hidden, Look::clay },
        { VXDeviceStyle::clay, false, Look::clay, Look::screen, Look::hidden },
        // Nothing of the device shows in UI only, so neither does its camera.
        { VXDeviceStyle::uiOnly, true, Look::hidden, Look::screen, Look::hidden },
        { VXDeviceStyle::uiOnly, false, Look::hidden, Look::screen, Look::hidden },
    };
    auto runtime = DuoTest::makeRuntime();
    const std::size_t slotCount = runtime->originalMaterials().size();
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << toString(row.style).toStdString() << " cutout " << row.showsCutout);
        // One runtime goes through all rows, so each call must also replace what the last one
        // left; between the first two rows the fill goes from hidden to screen.
        runtime->applyStyle(row.style, clayColour, row.showsCutout);
        ASSERT_EQ(runtime->rig()->model->materials.size(), slotCount);
        for (std::size_t slot = 0; slot < slotCount; ++slot) {
            SCOPED_TRACE(runtime->materialNames()[slot].toStdString());
            Look expected = row.body;
            // The two displays are screens in every row and so have no column of their own.
            if (int(slot) == runtime->innerIndex() || int(slot) == runtime->coverIndex())
                expected = Look::screen;
            else if (int(slot) == runtime->fillIndex())
                expected = row.fill;
            else if (runtime->cameraIndices().count(int(slot)))
                expected = row.camera;
            EXPECT_EQ(lookOf(*runtime, slot), expected);
        }
    }
}

TEST(DuoStyle, ScreensShowTheirTexturesOrLightGrey)
{
    DuoTest::ManualLoader loader;
    auto runtime = DuoTest::makeRuntime();
    runtime->applyStyle(VXDeviceStyle::realistic, clayColour, false);
    // A reference into the rig's live list, so it is read before the next applyStyle rewrites the
    // slot.
    const auto &grey = std::get<UnlitMaterial>(runtime->rig()->model->materials[std::size_t(runtime->innerIndex())]);
    EXPECT_EQ(grey.color, Color::rgba(0.9, 0.9, 0.9, 1));
    EXPECT_FALSE(grey.texture);

    const auto inner = DuoTest::texture(), cover = DuoTest::texture();
    runtime->setScreenImages(QUrl::fromLocalFile("/shots/inner.png"), QUrl::fromLocalFile("/shots/cover.png"));
    loader.answer("/shots/inner.png", inner);
    loader.answer("/shots/cover.png", cover);
    runtime->applyStyle(VXDeviceStyle::realistic, clayColour, false);
    const auto &materials = runtime->rig()->model->materials;
    const auto &innerMaterial = std::get<UnlitMaterial>(materials[std::size_t(runtime->innerIndex())]);
    EXPECT_EQ(innerMaterial.texture, inner);
    EXPECT_EQ(innerMaterial.color, Color::white());
    EXPECT_EQ(innerMaterial.textureTransform, VXDuoRuntime::innerScreenTextureTransform());
    // The fill carries the cover's image here only because the cutout flag is false; with true its
    // slot would be hidden.
    for (int slot : { runtime->coverIndex(), runtime->fillIndex() }) {
        const auto &coverMaterial = std::get<UnlitMaterial>(materials[std::size_t(slot)]);
        EXPECT_EQ(coverMaterial.texture, cover);
        EXPECT_EQ(coverMaterial.textureTransform, Scene3DTextureTransform {});
    }
}

TEST(DuoStyle, InnerTextureTransformFitsTheDisplayRectangle)
{
    const Scene3DTextureTransform t = VXDuoRuntime::innerScreenTextureTransform();
    EXPECT_NEAR(t.offset.x, -0.0035522992f, 1e-7);
    EXPECT_NEAR(t.offset.y, -0.0019043899f, 1e-7);
    // The tolerance follows the digits written down: five decimals here, seven in the line below.
    EXPECT_NEAR(t.scale.x, 1.00534f, 1e-5);
    EXPECT_NEAR(t.scale.y, 1.0133321f, 1e-6);
    EXPECT_EQ(t.rotation, 0);
}

TEST(DuoStyle, ARigWithoutItsModelIsLeftAlone)
{
    auto runtime = DuoTest::makeRuntime();
    // Taken away after construction, since the constructor rejects a rig without a model as
    // missingRig. Styling must then neither fail nor create a model, and the hinge still reports
    // success.
    runtime->rig()->model.reset();
    runtime->applyStyle(VXDeviceStyle::clay, clayColour, true);
    EXPECT_FALSE(runtime->rig()->model);
    EXPECT_TRUE(runtime->applyHingeAngle(30));
}

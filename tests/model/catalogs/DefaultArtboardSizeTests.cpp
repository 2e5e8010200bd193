#include "model/catalogs/DefaultArtboardSize.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/SceneUnits.h"

#include <gtest/gtest.h>

TEST(DefaultArtboardSize, MediumIPhonePresetInSceneUnits)
{
    const Float2 size = defaultArtboardSceneSize();
    EXPECT_FLOAT_EQ(size.x, 1206.0f / 800);
    EXPECT_FLOAT_EQ(size.y, 2622.0f / 800);
    // Back to pixels with the one conversion gives the preset's pixels exactly.
    EXPECT_EQ(pixelsFromSceneUnits(size.x), 1206);
    EXPECT_EQ(pixelsFromSceneUnits(size.y), 2622);
    EXPECT_EQ(pixelsFromSceneUnits(1.5075f), 1206);
    EXPECT_EQ(pixelsFromSceneUnits(3.2775f), 2622);
}

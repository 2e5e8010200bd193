/*
 * Checks that the size presets and device assets offered to agents match the app's own catalogs in
 * number and, for devices, in order and display name.
 */
#include "agent/MCPDesignTools+Catalogs.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/devices/VXModelTransforms.h"

#include <gtest/gtest.h>

namespace {

TEST(Catalogs, SizePresetsCarryTheirInferredPurpose)
{
    const auto list = MCPDesignTools::sizePresetList();
    // The sizes must agree before entries are read by index below.
    ASSERT_EQ(list.size(), size_t(ArtboardSizePreset::all().size()));
    // Only these three presets have a purpose of their own. Every other identifier must come out
    // as "screenshot", so a newly added preset falls under that rule unless it is listed here.
    const std::map<std::string, std::string> creative { { "app_store_header", "header" },
        { "app_store_search_results", "searchResults" }, { "app_store_creative_universal", "universal" } };
    for (const auto &entry : list) {
        const auto id = entry["id"].get<std::string>();
        const auto found = creative.find(id);
        EXPECT_EQ(entry["assetPurpose"], found == creative.end() ? "screenshot" : found->second) << id;
    }
    EXPECT_EQ(list[0]["id"], ArtboardSizePreset::all()[0].id.toStdString());
    EXPECT_EQ(list[0]["width"], ArtboardSizePreset::all()[0].width);
}

TEST(Catalogs, DeviceAssetsInCatalogOrderWithDisplayNames)
{
    const auto list = MCPDesignTools::deviceAssetList();
    const auto names = VXModelTransforms::knownAssetNames();
    ASSERT_EQ(list.size(), size_t(names.size()));
    // Compared position by position, so a changed order fails as well as a wrong name.
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(list[i]["assetName"], names[i].toStdString());
        EXPECT_EQ(list[i]["displayName"], VXModelTransforms::displayName(names[i]).toStdString());
    }
}

} // namespace

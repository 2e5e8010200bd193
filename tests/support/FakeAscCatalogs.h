#pragma once

#include <nlohmann/json.hpp>

// Reference data the fake App Store Connect's asset library answers with.

// One iPhone 6.9" screenshot group on App Store Connect, up to `limit` per display.
inline nlohmann::json iPhoneCatalog(int limit = 10)
{
    const nlohmann::json spec { { "specId", "iphone69" },
        { "dimensions", { { "minWidth", 1320 }, { "maxWidth", 1320 }, { "minHeight", 2868 }, { "maxHeight", 2868 } } },
        { "compatiblePlacementTypes", nlohmann::json::array({ "APP_SCREENSHOT" }) }, { "alphaAllowed", false },
        { "fileExtensions", nlohmann::json::array({ "png" }) }, { "maxFileSize", 1 << 24 } };
    return nlohmann::json { { "attributes",
        { { "imageSpecs", nlohmann::json::array({ spec }) },
            { "placementProfileGroups",
                nlohmann::json::array(
                    { { { "placementProfileGroupId", "IPHONE_69" }, { "platform", "IPHONE_APP_STORE" },
                        { "displayClassId", "IPHONE_DYNAMIC_ISLAND_LARGE_DISPLAY" } } }) },
            { "placementTypes",
                nlohmann::json::array({ { { "placementTypeId", "APP_SCREENSHOT" },
                    { "acceptsAssetCategories", nlohmann::json::array({ "APP_SCREENSHOTS_AND_PREVIEWS" }) },
                    { "specMappings",
                        nlohmann::json::array({ { { "placementGroupId", "IPHONE_69" },
                            { "specs", nlohmann::json::array({ "iphone69" }) } } }) } } }) },
            { "features",
                nlohmann::json::array({ { { "featureId", "APP_STORE_VERSIONS" },
                    { "placementPolicies",
                        nlohmann::json::array({ { { "placementType", "APP_SCREENSHOT" },
                            { "groupLimits",
                                nlohmann::json::array({ { { "groupIds", nlohmann::json::array({ "IPHONE_69" }) },
                                    { "maxCount", limit } } }) } } }) } } }) } } } };
}

#pragma once

#include <nlohmann/json.hpp>
#include <vector>

// Reference data the fake App Store Connect's asset library answers with. The keys are
// App Store Connect's own field names.

// A screenshot group holding one image format of exactly width × height PNG pixels, up
// to `limit` per display.
struct FakeAscScreenshotGroup {
    const char *formatID;
    int width;
    int height;
    const char *groupID;
    const char *platform;
    // Left out of the group when null.
    const char *displayClass = nullptr;
    int limit = 10;
    int maxFileSize = 1 << 24;
};

inline FakeAscScreenshotGroup iPhoneScreenshotGroup(int limit = 10)
{
    return { "iphone69", 1320, 2868, "IPHONE_69", "IPHONE_APP_STORE", "IPHONE_DYNAMIC_ISLAND_LARGE_DISPLAY", limit };
}

inline FakeAscScreenshotGroup watchUltraScreenshotGroup(int maxFileSize = 1 << 22)
{
    return { "watch-ultra", 410, 502, "WATCH_ULTRA", "WATCH_APP_STORE", nullptr, 10, maxFileSize };
}

inline nlohmann::json screenshotCatalog(const std::vector<FakeAscScreenshotGroup> &groups)
{
    using Json = nlohmann::json;
    Json formats = Json::array();
    Json profiles = Json::array();
    Json mappings = Json::array();
    Json limits = Json::array();
    for (const FakeAscScreenshotGroup &group : groups) {
        formats.push_back({ { "specId", group.formatID },
            { "dimensions",
                { { "minWidth", group.width }, { "maxWidth", group.width }, { "minHeight", group.height },
                    { "maxHeight", group.height } } },
            { "compatiblePlacementTypes", Json::array({ "APP_SCREENSHOT" }) }, { "alphaAllowed", false },
            { "fileExtensions", Json::array({ "png" }) }, { "maxFileSize", group.maxFileSize } });
        Json profile { { "placementProfileGroupId", group.groupID }, { "platform", group.platform } };
        if (group.displayClass)
            profile["displayClassId"] = group.displayClass;
        profiles.push_back(std::move(profile));
        mappings.push_back({ { "placementGroupId", group.groupID }, { "specs", Json::array({ group.formatID }) } });
        limits.push_back({ { "groupIds", Json::array({ group.groupID }) }, { "maxCount", group.limit } });
    }
    return Json { { "attributes",
        { { "imageSpecs", formats }, { "placementProfileGroups", profiles },
            { "placementTypes",
                Json::array({ { { "placementTypeId", "APP_SCREENSHOT" },
                    { "acceptsAssetCategories", Json::array({ "APP_SCREENSHOTS_AND_PREVIEWS" }) },
                    { "specMappings", mappings } } }) },
            { "features",
                Json::array({ { { "featureId", "APP_STORE_VERSIONS" },
                    { "placementPolicies",
                        Json::array(
                            { { { "placementType", "APP_SCREENSHOT" }, { "groupLimits", limits } } }) } } }) } } } };
}

// One iPhone 6.9" screenshot group, up to `limit` per display.
inline nlohmann::json iPhoneCatalog(int limit = 10)
{
    return screenshotCatalog({ iPhoneScreenshotGroup(limit) });
}

// One Apple Watch Ultra screenshot group, ten per display.
inline nlohmann::json watchUltraCatalog()
{
    return screenshotCatalog({ watchUltraScreenshotGroup() });
}

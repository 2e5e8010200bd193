/*
 * Runs reference-data JSON through ASCLibraryCatalog::fromRefData and checks what the parsed
 * catalog accepts, resolves and refuses. Single specifications are built by two helpers that wrap
 * them in the smallest envelope the parser takes, so the acceptance table also goes through the
 * real parser. The resolution tests share one complete resource whose groups, placement types,
 * limits and specifications refer to one another by identifier. Tests that need a broken document
 * copy that resource and remove one key, which ties a failure to that key.
 */
#include "LibraryFixture.h"
#include "appstore/ASCLibraryCatalog.h"
#include "appstore/ASCLibraryFailure.h"

namespace {

using Json = nlohmann::json;

// Builds one entry for imageSpecs. The defaults give a PNG screenshot format, and the size limit
// is fixed at 1000 bytes, which the byte cases in the table below count against.
Json catalogSpecJson(const std::string &id, int minW, int maxW, int minH, int maxH, std::optional<std::string> ratio,
    Json types = Json::array({ "APP_SCREENSHOT" }), Json extensions = Json::array({ "png" }))
{
    Json assetSpec { { "specId", id },
        { "dimensions", { { "minWidth", minW }, { "maxWidth", maxW }, { "minHeight", minH }, { "maxHeight", maxH } } },
        { "compatiblePlacementTypes", types }, { "alphaAllowed", false }, { "fileExtensions", extensions },
        { "maxFileSize", 1000 } };
    // Without a ratio the key is left out altogether instead of being written as null.
    if (ratio)
        assetSpec["aspectRatio"] = *ratio;
    return assetSpec;
}

// Parses one specification by way of a whole document. The three other arrays are empty but
// present, because a resource that lacks one of them fails to decode; at(0) throws should the
// parser yield no specification.
ASCLibraryCatalog::Spec catalogSpec(const Json &json)
{
    const Json envelope { { "data",
        Json::array({ { { "attributes",
            { { "imageSpecs", Json::array({ json }) }, { "placementProfileGroups", Json::array() },
                { "placementTypes", Json::array() }, { "features", Json::array() } } } } }) } };
    return ASCLibraryCatalog::fromRefData(QByteArray::fromStdString(envelope.dump())).imageSpecs.at(0);
}

TEST(LibraryCatalog, SpecificationsTestSizeBytesTypeAndAspectRatio)
{
    struct Case {
        Json assetSpec;
        qint64 width, height, bytes;
        bool accepted;
    };
    // A range needs a usable ratio, matched within a narrow tolerance: 2000x1125 is exactly 16:9
    // and 2001x1125, off by 0.05 percent, is refused, while 1290x2796 misses 9:19.5 by about 0.04
    // percent and passes. A range with no ratio, or with "16", "16:0" or "a:b", refuses. A fixed
    // size is compared exactly and ignores its ratio, as the "1:1" row shows. Bytes must lie
    // between 1 and 1000 inclusive. The extensions must include png, where case and a leading dot
    // do not matter.
    const Case cases[] = {
        { catalogSpecJson("r", 1000, 3000, 500, 2000, "16:9"), 2000, 1125, 10, true },
        { catalogSpecJson("r", 1000, 3000, 500, 2000, "16:9"), 2001, 1125, 10, false },
        { catalogSpecJson("r", 1000, 3000, 1000, 3000, "9:19.5"), 1290, 2796, 10, true },
        { catalogSpecJson("r", 1000, 3000, 1000, 3000, "9:19.5"), 1242, 2688, 10, false },
        { catalogSpecJson("f", 1290, 1290, 2796, 2796, std::nullopt), 1290, 2796, 10, true },
        { catalogSpecJson("f", 1290, 1290, 2796, 2796, "1:1"), 1290, 2796, 10, true },
        { catalogSpecJson("f", 1290, 1290, 2796, 2796, std::nullopt), 1290, 2795, 10, false },
        { catalogSpecJson("r", 1000, 3000, 500, 2000, std::nullopt), 2000, 1125, 10, false },
        { catalogSpecJson("r", 1000, 3000, 500, 2000, "16"), 2000, 1125, 10, false },
        { catalogSpecJson("r", 1000, 3000, 500, 2000, "16:0"), 2000, 1125, 10, false },
        { catalogSpecJson("r", 1000, 3000, 500, 2000, "a:b"), 2000, 1125, 10, false },
        { catalogSpecJson("f", 10, 10, 10, 10, std::nullopt), 10, 10, 0, false },
        { catalogSpecJson("f", 10, 10, 10, 10, std::nullopt), 10, 10, 1000, true },
        { catalogSpecJson("f", 10, 10, 10, 10, std::nullopt), 10, 10, 1001, false },
        { catalogSpecJson("f", 10, 10, 10, 10, std::nullopt, Json::array({ "X" }), Json::array({ ".PNG" })), 10, 10, 5,
            true },
        { catalogSpecJson("f", 10, 10, 10, 10, std::nullopt, Json::array({ "X" }), Json::array({ "jpg", "jpeg" })), 10,
            10, 5, false },
        { catalogSpecJson("f", 10, 10, 10, 10, std::nullopt, Json::array({ "X" }), Json::array()), 10, 10, 5, false },
    };
    // Rows share the identifiers "r" and "f", so the message prints the whole specification to
    // tell them apart.
    for (const Case &c : cases)
        EXPECT_EQ(catalogSpec(c.assetSpec).accepts(c.width, c.height, c.bytes), c.accepted)
            << c.assetSpec.dump() << " " << c.width << "x" << c.height << " " << c.bytes;
}

class CatalogResolution : public ::testing::Test
{
protected:
    // Both large specifications accept 1290x2796, and "b-large" is listed first so that list order
    // and identifier order give different answers. IPHONE_ANY has no display class and also maps
    // "b-large", which makes a request without a class ambiguous. WATCH_ULTRA appears in two
    // limits, 0 and then 10.
    Json resource { { "attributes",
        { { "imageSpecs",
              Json::array({ catalogSpecJson("b-large", 1290, 1290, 2796, 2796, std::nullopt),
                  catalogSpecJson("a-large", 1000, 3000, 1000, 3000, "9:19.5"),
                  catalogSpecJson("watch", 410, 410, 502, 502, std::nullopt) }) },
            { "placementProfileGroups",
                Json::array({ { { "placementProfileGroupId", "IPHONE_69" }, { "platform", "IPHONE_APP_STORE" },
                                  { "displayClassId", "IPHONE_DYNAMIC_ISLAND_LARGE_DISPLAY" } },
                    { { "placementProfileGroupId", "IPHONE_ANY" }, { "platform", "IPHONE_APP_STORE" } },
                    { { "placementProfileGroupId", "WATCH_ULTRA" }, { "platform", "ANY" } } }) },
            { "placementTypes",
                Json::array({ { { "placementTypeId", "APP_SCREENSHOT" },
                    { "acceptsAssetCategories", Json::array({ "APP_SCREENSHOTS_AND_PREVIEWS" }) },
                    { "specMappings",
                        Json::array({ { { "placementGroupId", "IPHONE_69" },
                                          { "specs", Json::array({ "b-large", "a-large" }) } },
                            { { "placementGroupId", "IPHONE_ANY" }, { "specs", Json::array({ "b-large" }) } },
                            { { "placementGroupId", "WATCH_ULTRA" },
                                { "specs", Json::array({ "watch" }) } } }) } } }) },
            { "features",
                Json::array({ { { "featureId", "APP_STORE_VERSIONS" },
                    { "placementPolicies",
                        Json::array({ { { "placementType", "APP_SCREENSHOT" },
                            { "groupLimits",
                                Json::array({ { { "groupIds", Json::array({ "IPHONE_69", "IPHONE_ANY" }) },
                                                  { "maxCount", 10 } },
                                    { { "groupIds", Json::array({ "WATCH_ULTRA" }) }, { "maxCount", 0 } },
                                    { { "groupIds", Json::array({ "WATCH_ULTRA" }) },
                                        { "maxCount", 10 } } }) } } }) } } }) } } } };
    // Repeats the same resource in the data array; the copies are identical, so only count and
    // order can differ.
    [[nodiscard]] ASCLibraryCatalog catalog(int copies = 1) const
    {
        Json data = Json::array();
        for (int i = 0; i < copies; ++i)
            data.push_back(resource);
        return ASCLibraryCatalog::fromRefData(QByteArray::fromStdString(Json { { "data", data } }.dump()));
    }
};

TEST_F(CatalogResolution, OneGroupResolvesToTheFirstSpecificationByIdentifier)
{
    // The display class leaves IPHONE_69 as the only matching group, and two of its specifications
    // still fit the size.
    const auto target = catalog().resolveTarget(
        "APP_SCREENSHOT", QString("IPHONE_DYNAMIC_ISLAND_LARGE_DISPLAY"), "IPHONE_APP_STORE", 1290, 2796, 100);
    EXPECT_EQ(target.groupID, "IPHONE_69");
    EXPECT_EQ(target.assetSpec.specId, "a-large");
    EXPECT_EQ(target.category, "APP_SCREENSHOTS_AND_PREVIEWS");
    EXPECT_EQ(target.maxCount, 10);

    const QString ambiguous = "App Store Connect has no unambiguous supported format for 1290 × 2796 in this "
                              "destination. Refresh the catalog or check the selected format.";
    // Without a display class both iPhone groups take it; a limit of 0 named first skips Watch.
    EXPECT_EQ(failureText([&] {
        (void)catalog().resolveTarget("APP_SCREENSHOT", std::nullopt, "IPHONE_APP_STORE", 1290, 2796, 100);
    }),
        ambiguous);
    // 410x502 is exactly the size of the "watch" specification, so the size does not cause the
    // refusal, and the later limit of 10 for the same group does not override the 0.
    EXPECT_EQ(failureText([&] {
        (void)catalog().resolveTarget("APP_SCREENSHOT", std::nullopt, "WATCH_APP_STORE", 410, 502, 100);
    }),
        "App Store Connect has no unambiguous supported format for 410 × 502 in this destination. Refresh the "
        "catalog or check the selected format.");
    // A placement type absent from the catalog ends in the same message as an ambiguous one.
    EXPECT_EQ(failureText([&] {
        (void)catalog().resolveTarget("PRODUCT_PAGE_HEADER_ASSET", std::nullopt, "IPHONE_APP_STORE", 1290, 2796, 100);
    }),
        ambiguous);

    // Two resources concatenate in order.
    const auto twice = catalog(2);
    // Three specifications per resource make six, with duplicates kept, so index 3 is the first
    // one of the second copy.
    EXPECT_EQ(twice.imageSpecs.size(), 6u);
    EXPECT_EQ(twice.imageSpecs[3].specId, "b-large");
}

TEST_F(CatalogResolution, DocumentsOfTheWrongShapeFailWhole)
{
    // An empty data array is well-formed JSON and gets a message of its own, whereas a missing key
    // raises ASCDecodingError.
    EXPECT_EQ(failureText([] { (void)ASCLibraryCatalog::fromRefData(R"({"data":[]})"); }),
        "App Store Connect returned an empty format catalog.");
    Json missing = resource;
    missing["attributes"].erase("features");
    EXPECT_THROW(
        (void)ASCLibraryCatalog::fromRefData(QByteArray::fromStdString(Json { { "data", { missing } } }.dump())),
        ASCDecodingError);
    Json noAlpha = resource;
    // Only the first of three specifications is damaged, yet the two intact ones are not returned:
    // one bad entry fails the document.
    noAlpha["attributes"]["imageSpecs"][0].erase("alphaAllowed");
    EXPECT_THROW(
        (void)ASCLibraryCatalog::fromRefData(QByteArray::fromStdString(Json { { "data", { noAlpha } } }.dump())),
        ASCDecodingError);
    // Arrays that are present but empty do decode. The failure comes only when a target is asked
    // for, and as an ASCLibraryFailure.
    const Json empty { { "attributes",
        { { "imageSpecs", Json::array() }, { "placementProfileGroups", Json::array() },
            { "placementTypes", Json::array() }, { "features", Json::array() } } } };
    const auto nothing
        = ASCLibraryCatalog::fromRefData(QByteArray::fromStdString(Json { { "data", { empty } } }.dump()));
    EXPECT_THROW(
        (void)nothing.resolveTarget("APP_SCREENSHOT", std::nullopt, "IPHONE_APP_STORE", 1, 1, 1), ASCLibraryFailure);
}

} // namespace

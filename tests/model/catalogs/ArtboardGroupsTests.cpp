/*
 * Builds artboards in memory and checks how they fall into groups, how the sizes within one group
 * are described, and what the per-board helpers report about family, screenshot status, label and
 * scale. Most boards take their pixel size from the shipped catalog through onPreset, so the
 * results depend on that catalog. Boards without a preset, or with an id the catalog lacks, are
 * made directly with artboard.
 */
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/VXArtboard+Purpose.h"
#include "model/core/VXArtboard.h"

#include <gtest/gtest.h>

namespace {

using OptString = std::optional<QString>;

// Takes pixels and stores them divided by 800, the unit board sizes are kept in: a width of 1000
// becomes 1.25.
std::shared_ptr<VXArtboard> artboard(OptString preset, OptString purpose, qint64 width, qint64 height)
{
    VXArtboard::Init init;
    init.sizePresetID = std::move(preset);
    init.assetPurpose = std::move(purpose);
    init.size = Float2 { float(width) / 800.0f, float(height) / 800.0f };
    return VXArtboard::make(std::move(init));
}

OptString s(const char *text)
{
    return QString::fromUtf8(text);
}

// An id the catalog lacks yields a default-built preset, held in a static so that the returned
// reference outlives the call.
const ArtboardSizePreset &catalogPreset(const char *id)
{
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.id == QLatin1String(id))
            return preset;
    }
    static const ArtboardSizePreset missing;
    return missing;
}

std::shared_ptr<VXArtboard> onPreset(const char *id, OptString purpose = std::nullopt)
{
    const auto &preset = catalogPreset(id);
    return artboard(s(id), std::move(purpose), preset.width, preset.height);
}

// Gives the index in the catalog's own order, or -1 for an id it lacks.
qsizetype catalogPosition(const char *id)
{
    const auto &all = ArtboardSizePreset::all();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].id == QLatin1String(id))
            return i;
    }
    return -1;
}

} // namespace

TEST(ArtboardGroups, GroupKeysFollowCatalogOrderThenCustomThenSortedPurposeKeys)
{
    EXPECT_TRUE(AssetPurpose::groupArtboards({}).isEmpty());
    // The expected list below is written by hand and holds only while the catalog keeps iPhone
    // before iPad before header, so the test stops here if that order changes.
    ASSERT_LT(catalogPosition("app_store_iphone"), catalogPosition("app_store_ipad"));
    ASSERT_LT(catalogPosition("app_store_ipad"), catalogPosition("app_store_header"));

    const std::vector<std::shared_ptr<VXArtboard>> boards = {
        onPreset("app_store_iphone", s("universal")),
        artboard(std::nullopt, std::nullopt, 1000, 1000),
        onPreset("app_store_header"),
        onPreset("app_store_ipad"),
        onPreset("app_store_iphone_duo_closed"),
        onPreset("app_store_iphone", s("header")),
        onPreset("app_store_iphone"),
        artboard(s("gone_preset"), s("screenshot"), 10, 10),
        onPreset("app_store_ipad"),
        onPreset("app_store_iphone_duo_landscape"),
    };
    // Ten boards give seven keys. The board with no preset and the one on gone_preset share
    // "custom", and the two Duo boards share their paired group. Keys with a purpose prefix come
    // last in text order, so "header::" precedes "universal::" although its board was added later.
    QStringList expected { "app_store_iphone", "app_store_iphone_duo", "app_store_ipad", "app_store_header", "custom",
        "header::app_store_iphone", "universal::app_store_iphone" };
    // The paired group sits at the position of its group id in the catalog.
    if (catalogPosition("app_store_iphone_duo") > catalogPosition("app_store_ipad"))
        expected.swapItemsAt(1, 2);
    EXPECT_EQ(AssetPurpose::groupArtboards(boards), expected);

    // Reversed input must give the same list, so the order can't depend on which board is met
    // first.
    auto reversed = boards;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(AssetPurpose::groupArtboards(reversed), expected);
}

TEST(ArtboardGroups, SizeMixOfAGroup)
{
    using Mix = std::optional<AssetPurpose::GroupSizeMix>;
    EXPECT_EQ(AssetPurpose::groupOrientationMix({}), Mix());
    EXPECT_EQ(AssetPurpose::groupOrientationMix({ onPreset("app_store_iphone") }),
        Mix(AssetPurpose::UniformSize { 1320, 2868 }));
    EXPECT_EQ(AssetPurpose::groupOrientationMix({ onPreset("app_store_iphone"), onPreset("app_store_iphone") }),
        Mix(AssetPurpose::UniformSize { 1320, 2868 }));
    EXPECT_EQ(
        AssetPurpose::groupOrientationMix({ onPreset("app_store_iphone"), onPreset("app_store_iphone_landscape") }),
        Mix(AssetPurpose::PortraitAndLandscape {}));
    // Open and closed is decided first: these two would otherwise be mixed sizes.
    EXPECT_EQ(AssetPurpose::groupOrientationMix(
                  { onPreset("app_store_iphone_duo_landscape"), onPreset("app_store_iphone_duo_closed") }),
        Mix(AssetPurpose::OpenAndClosed {}));
    // Both boards are closed, so open against closed doesn't apply and the pair differs only in
    // orientation.
    EXPECT_EQ(AssetPurpose::groupOrientationMix(
                  { onPreset("app_store_iphone_duo_closed"), onPreset("app_store_iphone_duo_closed_landscape") }),
        Mix(AssetPurpose::PortraitAndLandscape {}));
    EXPECT_EQ(AssetPurpose::groupOrientationMix({ onPreset("app_store_iphone"), onPreset("app_store_ipad") }),
        Mix(AssetPurpose::MixedSizes {}));
    // Pixels round half away from zero: 0.50125 × 800 = 401.
    EXPECT_EQ(AssetPurpose::groupOrientationMix({ artboard(std::nullopt, std::nullopt, 401, 100) }),
        Mix(AssetPurpose::UniformSize { 401, 100 }));

    EXPECT_EQ(pairedGroupSubtitle(std::nullopt), std::nullopt);
    EXPECT_EQ(pairedGroupSubtitle(AssetPurpose::UniformSize { 1, 2 }), std::nullopt);
    EXPECT_EQ(pairedGroupSubtitle(AssetPurpose::OpenAndClosed {}), QStringLiteral("Open and closed sizes"));
    EXPECT_EQ(pairedGroupSubtitle(AssetPurpose::PortraitAndLandscape {}), QStringLiteral("Portrait and landscape"));
    EXPECT_EQ(pairedGroupSubtitle(AssetPurpose::MixedSizes {}), QStringLiteral("Mixed sizes"));
}

TEST(ArtboardPurposeAccessors, FamiliesScreenshotsAndLabels)
{
    // A stated screenshot purpose counts only when the board also names a preset id: gone_preset
    // passes although the catalog lacks it, while a board with no preset doesn't. The label still
    // needs a catalog entry, so both of those read "Custom".
    const struct {
        std::shared_ptr<VXArtboard> board;
        QStringList families;
        bool screenshot;
        QString label;
    } cases[] = {
        { onPreset("app_store_iphone"), { "iphone" }, true, catalogPreset("app_store_iphone").label },
        { onPreset("app_store_iphone", s("header")), { "header" }, false, "Header" },
        { onPreset("app_store_creative_universal"), { "header", "searchResults" }, false,
            "Shared Header & Search Results" },
        { onPreset("app_store_search_results"), { "searchResults" }, false, "Search Results" },
        { onPreset("app_store_header", s("screenshot")), { "custom" }, true, catalogPreset("app_store_header").label },
        { artboard(std::nullopt, s("screenshot"), 100, 100), { "custom" }, false, "Custom" },
        { artboard(s("gone_preset"), s("screenshot"), 100, 100), { "custom" }, true, "Custom" },
        { artboard(std::nullopt, s("header"), 100, 100), { "custom" }, false, "Custom" },
        { onPreset("app_store_iphone_duo_closed"), { "iphoneDuo" }, true,
            catalogPreset("app_store_iphone_duo_closed").label },
    };
    for (const auto &c : cases) {
        const auto &board = *c.board;
        const std::string name = board.sizePresetID().value_or("none").toStdString();
        EXPECT_EQ(familyKeys(board), c.families) << name;
        // A board in two families, as the creative universal one is, has no single key and reports
        // "universal" instead.
        EXPECT_EQ(familyKey(board), c.families.size() == 1 ? c.families.front() : QStringLiteral("universal")) << name;
        EXPECT_EQ(isAppStoreScreenshot(board), c.screenshot) << name;
        EXPECT_EQ(creativePurposeLabel(board), c.label) << name;
    }
}

TEST(ArtboardPurposeAccessors, PairedGroupScaleBringsDuoSizesToOneHeight)
{
    const auto open = onPreset("app_store_iphone_duo");
    const auto closedLandscape = onPreset("app_store_iphone_duo_closed_landscape");
    EXPECT_NEAR(pairedGroupScale(*open).y, pairedGroupScale(*closedLandscape).y, 1e-5);
    // The open size is already the tallest of its group, so its factor is exactly 1 and the size
    // can be compared without a tolerance.
    EXPECT_EQ(pairedGroupScale(*open), open->size());
    // Outside its paired group (stated as another purpose) the size stays as it is.
    const auto asHeader = onPreset("app_store_iphone_duo_closed_landscape", s("header"));
    EXPECT_EQ(pairedGroupScale(*asHeader), asHeader->size());
}

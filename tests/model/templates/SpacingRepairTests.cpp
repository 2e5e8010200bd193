/*
 * Checks a repair that closes up rows of screenshot boards standing at a wider, earlier spacing.
 * The tests build bases and their language variants through two helpers, hand them to
 * repairRowSpacing, and read positions back from the same shared objects, because the repair moves
 * boards in place. Sizes are pixels divided by 800, and the distance between neighbouring left
 * edges is one board width in that unit plus 0.08. Rows that must stay put are compared bit for
 * bit with a copy of their positions taken beforehand. The last test checks the row ordering
 * alone.
 */
#include "model/core/VXArtboard.h"
#include "model/templates/IPhoneScreenshotResize.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Boards = std::vector<std::shared_ptr<VXArtboard>>;

const QString portrait = QStringLiteral("app_store_iphone_medium");
const QString landscape = QStringLiteral("app_store_iphone_medium_landscape");
// 1290 / 800 + 0.08 and 2796 / 800 + 0.08: the gaps of the former, wider sizes.
constexpr float formerPortraitStep = 1.6925f;
constexpr float formerLandscapeStep = 3.575f;

// Inputs for one base board, named so that a test spells out just the fields it varies. The
// defaults give a portrait board of 1206 by 2622 pixels with no sequence index.
struct SpacingBoard {
    QString preset = portrait;
    float x = 0;
    std::optional<qint64> index {};
    float widthPx = 1206;
    float heightPx = 2622;
    float z = -1;
};

// Builds a board without a parent ID, which is what sets it apart from a variant. Dividing by 800
// turns 1206 pixels into a width of 1.5075.
std::shared_ptr<VXArtboard> spacingRepairBase(const SpacingBoard &b)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Board");
    init.sizePresetID = b.preset;
    init.sequenceIndex = b.index;
    init.position = { b.x, 0.25f, b.z };
    init.size = { b.widthPx / 800.0f, b.heightPx / 800.0f };
    return VXArtboard::make(std::move(init));
}

// A German variant of the base, standing where it stands unless told otherwise.
std::shared_ptr<VXArtboard> spacingRepairVariant(
    const std::shared_ptr<VXArtboard> &of, std::optional<float> x = {}, std::optional<float> widthPx = {})
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Board (de)");
    init.parentID = of->id();
    init.variation = VXVariation { VXVariationKind::language, QStringLiteral("de-DE") };
    init.sizePresetID = of->sizePresetID();
    init.sequenceIndex = of->sequenceIndex();
    init.position = of->position();
    if (x)
        init.position.x = *x;
    init.size = of->size();
    if (widthPx)
        init.size.x = *widthPx / 800.0f;
    return VXArtboard::make(std::move(init));
}

std::vector<Float3> positions(const Boards &boards)
{
    std::vector<Float3> result;
    for (const auto &board : boards)
        result.push_back(board->position());
    return result;
}

// Raw bytes are compared because one case holds a NaN, and NaN is unequal to itself: with == an
// untouched row would count as moved. The size test comes first so that memcmp cannot run past the
// shorter vector.
bool sameBits(const std::vector<Float3> &a, const std::vector<Float3> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Float3)) == 0;
}

TEST(SpacingRepair, MovesRowFromFormerSpacingAndVariantsFollow)
{
    // Document order differs from row order: the sequence index decides.
    auto second = spacingRepairBase({ .x = formerPortraitStep, .index = 2 });
    auto first = spacingRepairBase({ .x = 0, .index = 1 });
    auto secondDE = spacingRepairVariant(second);
    auto firstDE = spacingRepairVariant(first);
    const Boards boards { second, first, secondDE, firstDE };

    IPhoneScreenshotResize::repairRowSpacing(boards);

    // 1.5075 + 0.08 = 1.5875, so the second board moves left by 0.105 from 1.6925.
    const float step = 1206 / 800.0f + 0.08f;
    EXPECT_NEAR(first->position().x, 0, 1e-5);
    EXPECT_NEAR(second->position().x, step, 1e-5);
    for (const auto &board : boards) {
        EXPECT_EQ(board->position().y, 0.25f);
        EXPECT_EQ(board->position().z, -1);
    }
    EXPECT_EQ(firstDE->position(), first->position());
    EXPECT_EQ(secondDE->position(), second->position());
}

TEST(SpacingRepair, StartsFromTheFirstBasesLeftEdge)
{
    // The row is anchored at 5, not at zero: boards at 5, 6.6925 and 8.385 end at 5, 6.5875 and
    // 8.175.
    auto a = spacingRepairBase({ .x = 5, .index = 1 });
    auto b = spacingRepairBase({ .x = 5 + formerPortraitStep, .index = 2 });
    auto c = spacingRepairBase({ .x = 5 + 2 * formerPortraitStep, .index = 3 });
    IPhoneScreenshotResize::repairRowSpacing({ a, b, c });

    const float step = 1206 / 800.0f + 0.08f;
    EXPECT_NEAR(a->position().x, 5, 1e-5);
    EXPECT_NEAR(b->position().x, 5 + step, 1e-5);
    EXPECT_NEAR(c->position().x, 5 + 2 * step, 1e-5);
}

// The repair is all or nothing. Each case upsets a row in one respect, and then no board of it may
// move, not even those that would pass alone.
TEST(SpacingRepair, LeavesRowAloneWhenAnyCheckFails)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Cases hold functions rather than boards, so each row is built inside the loop, under its own
    // trace.
    const std::vector<std::pair<const char *, std::function<Boards()>>> cases {
        { "single base", [] { return Boards { spacingRepairBase({ .x = 0, .index = 1 }) }; } },
        { "indexes 1 and 3",
            [] {
                return Boards { spacingRepairBase({ .x = 0, .index = 1 }),
                    spacingRepairBase({ .x = formerPortraitStep, .index = 3 }) };
            } },
        { "missing index",
            [] {
                return Boards { spacingRepairBase({ .x = 0, .index = 1 }),
                    spacingRepairBase({ .x = formerPortraitStep }) };
            } },
        { "variant elsewhere",
            [] {
                auto a = spacingRepairBase({ .x = 0, .index = 1 });
                auto b = spacingRepairBase({ .x = formerPortraitStep, .index = 2 });
                return Boards { a, b, spacingRepairVariant(a), spacingRepairVariant(b, 9.0f) };
            } },
        { "variant at another pixel size",
            [] {
                auto a = spacingRepairBase({ .x = 0, .index = 1 });
                auto b = spacingRepairBase({ .x = formerPortraitStep, .index = 2 });
                return Boards { a, b, spacingRepairVariant(a), spacingRepairVariant(b, {}, 1290.0f) };
            } },
        { "base at another pixel size",
            [] {
                return Boards { spacingRepairBase({ .x = 0, .index = 1 }),
                    spacingRepairBase({ .x = formerPortraitStep, .index = 2, .widthPx = 1290, .heightPx = 2796 }) };
            } },
        { "variant outside the row",
            [] {
                auto a = spacingRepairBase({ .x = 0, .index = 1 });
                auto b = spacingRepairBase({ .x = formerPortraitStep, .index = 2 });
                auto stray = spacingRepairVariant(b);
                // The variant copies its preset from b when built, so the preset is changed
                // afterwards. It still names b as its parent while belonging to another size.
                stray->setSizePresetID(QStringLiteral("app_store_iphone"));
                return Boards { a, b, stray };
            } },
        { "not at the former spacing",
            [] {
                return Boards { spacingRepairBase({ .x = 0, .index = 1 }),
                    spacingRepairBase({ .x = 2.0f, .index = 2 }) };
            } },
        { "position not finite",
            [nan] {
                return Boards { spacingRepairBase({ .x = 0, .index = 1 }),
                    spacingRepairBase({ .x = formerPortraitStep, .index = 2, .z = nan }) };
            } },
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        const Boards boards = make();
        const std::vector<Float3> before = positions(boards);
        IPhoneScreenshotResize::repairRowSpacing(boards);
        EXPECT_TRUE(sameBits(positions(boards), before));
    }
}

TEST(SpacingRepair, HeaderArtboardsAreNotScreenshots)
{
    auto a = spacingRepairBase({ .x = 0, .index = 1 });
    auto b = spacingRepairBase({ .x = formerPortraitStep, .index = 2 });
    // Taking b out of the screenshots leaves a as the one base, too few for a row. The exact
    // comparison below shows that b was not even nudged.
    b->setAssetPurpose(QStringLiteral("header"));
    IPhoneScreenshotResize::repairRowSpacing({ a, b });
    EXPECT_EQ(b->position().x, formerPortraitStep);
}

TEST(SpacingRepair, LandscapeRowIsTriedOnItsOwn)
{
    // The portrait row fails on its indexes; the landscape row is still repaired.
    auto p1 = spacingRepairBase({ .x = 0, .index = 1 });
    auto p3 = spacingRepairBase({ .x = formerPortraitStep, .index = 3 });
    // Width and height trade places for landscape, so the step is taken from 2622 pixels.
    const SpacingBoard l { .preset = landscape, .widthPx = 2622, .heightPx = 1206 };
    SpacingBoard l1 = l, l2 = l;
    l1.x = 20;
    l1.index = 1;
    l2.x = 20 + formerLandscapeStep;
    l2.index = 2;
    auto a = spacingRepairBase(l1);
    auto b = spacingRepairBase(l2);

    IPhoneScreenshotResize::repairRowSpacing({ p1, p3, a, b });

    EXPECT_EQ(p3->position().x, formerPortraitStep);
    EXPECT_NEAR(a->position().x, 20, 1e-5);
    // 3.2775 + 0.08 = 3.3575, which brings b from 23.575 to 23.3575.
    EXPECT_NEAR(b->position().x, 20 + 2622 / 800.0f + 0.08f, 1e-5);
}

TEST(SpacingRepair, RowOrderPutsIndexedFirstThenLeftToRight)
{
    // The positions contradict the indexes on purpose: index 1 stands at 9 and index 2 at 0, and a
    // board without an index stands left of both at -5. Position decides just between the two
    // boards that have no index.
    auto two = spacingRepairBase({ .x = 0, .index = 2 });
    auto one = spacingRepairBase({ .x = 9, .index = 1 });
    auto none = spacingRepairBase({ .x = -5 });
    auto noneRight = spacingRepairBase({ .x = 3 });
    // Pairs are asked both ways round, since a sort needs an ordering in which two boards never
    // precede each other.
    EXPECT_TRUE(IPhoneScreenshotResize::precedesInRow(*one, *two));
    EXPECT_FALSE(IPhoneScreenshotResize::precedesInRow(*two, *one));
    EXPECT_TRUE(IPhoneScreenshotResize::precedesInRow(*two, *none));
    EXPECT_FALSE(IPhoneScreenshotResize::precedesInRow(*none, *two));
    EXPECT_TRUE(IPhoneScreenshotResize::precedesInRow(*none, *noneRight));
    EXPECT_FALSE(IPhoneScreenshotResize::precedesInRow(*noneRight, *none));
}

} // namespace

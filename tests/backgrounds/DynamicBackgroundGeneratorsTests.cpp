/*
 * Pins down the numbers and text behind generated artwork: slot hashes and seeds, the random
 * sequence, the wave paths and the grain amount. The composition tests then check how composeSVG()
 * joins these with the design's own shapes. A slot's hash and the recipe's seed together seed its
 * generator, so the same recipe gives the same picture. Exact values are compared because a small
 * change in any step would redraw existing designs.
 */
#include "backgrounds/DynamicBackgroundDesign.h"
#include "backgrounds/DynamicBackgroundGenerators.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A refused source is recorded as a failure and replaced by an empty design, so the calling test
// continues without an invalid variant access.
DynamicBackgroundDesign dynamicBackgroundGeneratorsLoad(const QString &source)
{
    auto result = DynamicBackgroundDesign::make(source, "test");
    EXPECT_TRUE(std::holds_alternative<DynamicBackgroundDesign>(result));
    return std::holds_alternative<DynamicBackgroundDesign>(result) ? std::get<DynamicBackgroundDesign>(result)
                                                                   : DynamicBackgroundDesign {};
}

DynamicBackgroundDesign::Composition compose(
    const DynamicBackgroundDesign &design, const DynamicBackgroundRecipe &recipe, double w, double h)
{
    auto result = design.composeSVG(recipe, w, h);
    EXPECT_TRUE(std::holds_alternative<DynamicBackgroundDesign::Composition>(result));
    return std::holds_alternative<DynamicBackgroundDesign::Composition>(result)
        ? std::get<DynamicBackgroundDesign::Composition>(result)
        : DynamicBackgroundDesign::Composition {};
}

const QString ns = "http://www.w3.org/2000/svg";

} // namespace

TEST(DynamicBackgroundGenerators, HashesSlotIdsOverUtf16CodeUnits)
{
    // An empty id gives the hash's starting value. The last id is two UTF-16 units but five UTF-8
    // bytes, and its second character does not fit in one byte, so hashing bytes would give
    // another result.
    const struct {
        QString id;
        std::uint32_t hash;
    } cases[] = {
        { "", 0x811C9DC5u },
        { "a", 0xE40C292Cu },
        { "waves", 0x2BF53BE5u },
        { "Waves", 0xB863F885u },
        { QString::fromUtf8("ü€"), 0xA44D0435u },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DynamicBackgroundGenerators::slotHash(c.id), c.hash) << c.id.toStdString();
    // The slot seed is the hash plus the recipe seed.
    EXPECT_EQ(DynamicBackgroundGenerators::slotSeed("", 5), 0x811C9DC5u + 5);
    // Only the low 32 bits of the recipe seed count.
    EXPECT_EQ(DynamicBackgroundGenerators::slotSeed("waves", (quint64(1) << 32) + 5),
        DynamicBackgroundGenerators::slotSeed("waves", 5));
    // The sum wraps at 32 bits, where adding 0xFFFFFFFF is the same as subtracting 1.
    EXPECT_EQ(DynamicBackgroundGenerators::slotSeed("waves", 0xFFFFFFFFu), 0x2BF53BE5u - 1);
}

TEST(DynamicBackgroundGenerators, Mulberry32GivesTheReferenceSequence)
{
    const struct {
        std::uint32_t state;
        double first[3];
    } cases[] = {
        { 0, { 0.26642920868471265, 0.0003297457005828619, 0.2232720274478197 } },
        { 42, { 0.6011037519201636, 0.44829055899754167, 0.8524657934904099 } },
        { 0x9E3779B9u, { 0.3588899802416563, 0.10590326134115458, 0.675290479324758 } },
    };
    for (const auto &c : cases) {
        // One generator per case: the three values are successive draws, so the way the state
        // advances is covered too.
        DynamicBackgroundGenerators::Mulberry32 random(c.state);
        for (const double expected : c.first)
            EXPECT_DOUBLE_EQ(random.next(), expected) << c.state;
    }
}

TEST(DynamicBackgroundGenerators, WavesMatchTheReferenceText)
{
    QFile fixture(TestSupport::testDataPath("fixtures/waves-count2-seed7.svg.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The whole text is compared, so number formatting, element order and the order of random
    // draws are all fixed by the fixture.
    const QString text = DynamicBackgroundGenerators::waves(
        { { "count", 2 }, { "height", 0.5 }, { "softness", 1 } }, 7, "gm-Sea", { "#3366FF", "1", "0.8" }, 96, 50);
    EXPECT_EQ(text, QString::fromUtf8(fixture.readAll()));
}

TEST(DynamicBackgroundGenerators, WavesCountBandsAndBlurAsDocumented)
{
    // The count is rounded and is at least 1: 2.5 gives three bands, 1.4 gives one, and 0 or −4
    // still give one. Blur depends on height as well as softness: softness 1 at height 1000 writes
    // 20.0, while 0.5 at height 50 writes no filter at all.
    const struct {
        std::map<QString, double> parameters;
        double height;
        int bands;
        const char *blur;
    } cases[] = {
        { {}, 100, 1, nullptr },
        { { { "count", 2.5 } }, 100, 3, nullptr },
        { { { "count", 0 } }, 100, 1, nullptr },
        { { { "count", -4 } }, 100, 1, nullptr },
        { { { "count", 1.4 } }, 100, 1, nullptr },
        { { { "softness", 0.5 } }, 50, 1, nullptr },
        { { { "softness", 1 } }, 1000, 1, "20.0" },
    };
    for (const auto &c : cases) {
        const QString text = DynamicBackgroundGenerators::waves(c.parameters, 1, "gm-x", {}, 200, c.height);
        EXPECT_EQ(text.count("<path "), c.bands) << text.left(120).toStdString();
        EXPECT_EQ(text.contains("<filter"), c.blur != nullptr);
        if (c.blur) {
            EXPECT_TRUE(text.contains(QString("stdDeviation=\"%1\"").arg(c.blur)));
        }
        EXPECT_TRUE(text.contains("opacity=\"1.00\"/></g>"));
        // Each band samples 97 points between the corners at the bottom edge.
        EXPECT_EQ(text.count(" L"), c.bands * 98);
    }
    // One band without parameters sits on the line 0.7 × H, give or take its amplitude.
    const QString single = DynamicBackgroundGenerators::waves({}, 3, "gm-x", {}, 200, 1000);
    // The path starts at the bottom left corner; the captured number is the height of the first
    // sample, at x = 0.
    const QRegularExpression start("M0 1000 L0 ([0-9.]+) ");
    const auto match = start.match(single);
    ASSERT_TRUE(match.hasMatch());
    // The tolerance comes to about 134, so the first sample may lie between 566 and 834.
    EXPECT_NEAR(match.captured(1).toDouble(), 700, 1000 * 0.3 * 0.22 * 1.4 * 1.45);
}

TEST(DynamicBackgroundGenerators, SlotParametersTakeOnlyDeclaredRecipeValues)
{
    // The slot declares count alone. The recipe's 5 replaces its 3, while Sea.height is not
    // declared and Other.count belongs to another slot, so both are ignored.
    DynamicBackgroundDesign::Slot slot { "Sea", "waves", { { "count", 3 } }, {} };
    DynamicBackgroundRecipe recipe;
    recipe.props = { { "Sea.count", 5 }, { "Sea.height", 0.9 }, { "Other.count", 7 } };
    EXPECT_EQ(
        DynamicBackgroundGenerators::slotParameters(slot, recipe), (std::map<QString, double> { { "count", 5 } }));

    // The amount is clamped to the range 0 to 1, and a missing one means no grain.
    const struct {
        std::map<QString, double> parameters;
        double amount;
    } grains[]
        = { { { { "amount", 1.7 } }, 1 }, { { { "amount", -0.2 } }, 0 }, { {}, 0 }, { { { "amount", 0.25 } }, 0.25 } };
    for (const auto &g : grains)
        EXPECT_EQ(DynamicBackgroundGenerators::grainAmount(g.parameters), g.amount);
}

TEST(DynamicBackgroundComposition, WrapsArtworkRunsAroundSlotsWithRecipeColours)
{
    // The slots cut the artwork into runs: A, then B with C. The grain slot draws nothing itself,
    // and the unknown sparkle generator leaves no trace.
    const auto design = dynamicBackgroundGeneratorsLoad("<svg xmlns=\"" + ns
        + "\" viewBox=\"0 0 100 50\"><metadata><design name=\"x\"/></metadata><defs><linearGradient id=\"g\">"
          "<stop offset=\"0\" stop-color=\"#FF0000\"/></linearGradient></defs><rect id=\"A\" fill=\"#abc\"/>"
          "<rect id=\"G\" data-gm-generator=\"grain\" data-gm-amount=\"2\"/><rect id=\"B\" fill=\"url(#g)\"/>"
          "<circle id=\"C\" fill=\"#abc\"/><rect id=\"Q\" data-gm-generator=\"sparkle\"/>"
          "<rect id=\"Z\" data-gm-generator=\"waves\"/></svg>");
    DynamicBackgroundRecipe recipe;
    // Design#1 is the #abc shared by A and C; its override is expanded to #112233 and its opacity
    // limited to 1. Design#2 is the gradient stop: red is not hex, so the colour stays, but the
    // opacity is still taken and written with four decimals. The key Nope#1 matches no row and is
    // ignored.
    recipe.colors
        = { { "Design#1", { "#123", 1.7 } }, { "Design#2", { "red", 0.33333 } }, { "Nope#1", { "#000", 1 } } };
    const auto composition = compose(design, recipe, 1000.5, 0.5);
    // Sizes are rounded to whole pixels, 1000.5 to 1001 and 0.5 to 1. Each run gets its own copy
    // of the wrapper, definitions included, so that references such as url(#g) resolve; the
    // metadata is left out.
    const QString wrapper = "<svg xmlns=\"" + ns
        + "\" viewBox=\"0 0 100 50\" preserveAspectRatio=\"xMidYMid slice\" width=\"1001\" height=\"1\">"
          "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#FF0000\" stop-opacity=\"0.3333\"/>"
          "</linearGradient></defs>";
    const QString waves = DynamicBackgroundGenerators::waves(
        {}, DynamicBackgroundGenerators::slotSeed("Z", recipe.seed), "gm-Z", {}, 1001, 1);
    // Runs and waves keep document order, which is also the painting order.
    EXPECT_EQ(composition.svg,
        "<svg xmlns=\"" + ns + "\" width=\"1001\" height=\"1\" viewBox=\"0 0 1001 1\">" + wrapper
            + "<rect id=\"A\" fill=\"#112233\" fill-opacity=\"1\"/></svg>" + wrapper
            + "<rect id=\"B\" fill=\"url(#g)\"/><circle id=\"C\" fill=\"#112233\" fill-opacity=\"1\"/></svg>" + waves
            + "</svg>");
    // The slot asks for 2, which is clamped. Grain is returned as a number beside the SVG.
    EXPECT_EQ(composition.grainAmount, 1);
}

TEST(DynamicBackgroundComposition, AdjacentSlotsMakeNoEmptyWrapperAndSeedsWrapAt32Bits)
{
    const auto design = dynamicBackgroundGeneratorsLoad("<svg xmlns=\"" + ns
        + "\"><rect id=\"W\" data-gm-generator=\"waves\" data-gm-count=\"2\" fill=\"#fff\"/>"
          "<rect id=\"V\" data-gm-generator=\"waves\"/><rect data-gm-generator=\"grain\"/></svg>");
    DynamicBackgroundRecipe low;
    low.seed = 5;
    DynamicBackgroundRecipe high = low;
    // Equal to the low seed in its lower 32 bits, so the composed text has to be identical.
    high.seed = (quint64(1) << 32) + 5;
    const auto a = compose(design, low, 300, 200);
    EXPECT_EQ(a.svg, compose(design, high, 300, 200).svg);
    // This attribute is written on wrappers only, so its absence shows that no run was wrapped.
    EXPECT_FALSE(a.svg.contains("preserveAspectRatio"));
    // Two bands from W and one from V, whose count is not given.
    EXPECT_EQ(a.svg.count("<path "), 3);
    EXPECT_EQ(a.grainAmount, 0);
    // Different slot ids draw different bands from one seed.
    const QString w
        = DynamicBackgroundGenerators::waves({}, DynamicBackgroundGenerators::slotSeed("W", 5), "x", {}, 300, 200);
    const QString v
        = DynamicBackgroundGenerators::waves({}, DynamicBackgroundGenerators::slotSeed("V", 5), "x", {}, 300, 200);
    // Parameters, prefix and size are the same for both, so the difference can come only from the
    // slot's hash.
    EXPECT_NE(w, v);
}

TEST(DynamicBackgroundComposition, HiddenTargetsTakeTheColourButKeepTheirOpacity)
{
    const auto design = dynamicBackgroundGeneratorsLoad("<svg xmlns=\"" + ns
        + "\"><rect id=\"h\" fill=\"#00FF00\" fill-opacity=\"0\"/><rect id=\"v\" fill=\"#00FF00\"/></svg>");
    // The transparent rectangle adds no row of its own, yet it is tied to the visible row with the
    // same colour.
    ASSERT_EQ(design.colorRows.size(), 1u);
    DynamicBackgroundRecipe recipe;
    recipe.colors = { { "Design#1", { "#102030", 0.5 } } };
    const auto composition = compose(design, recipe, 10, 10);
    // An opacity of 0 is kept, otherwise recolouring would make a hidden shape appear. The visible
    // one below takes both colour and opacity.
    EXPECT_TRUE(composition.svg.contains("<rect id=\"h\" fill=\"#102030\" fill-opacity=\"0\"/>"));
    EXPECT_TRUE(composition.svg.contains("<rect id=\"v\" fill=\"#102030\" fill-opacity=\"0.5\"/>"));
}

/*
 * Checks the decisions an export takes before it draws: how boards are split into chunks, which
 * context boards go with a chunk, what scale is used and whether a picture counts as a panorama.
 * The functions under test are static and work on plain values, so no engine or graphics context
 * is set up. Boards are built in memory from pixel sizes, and the planned chunks are turned back
 * into lists of names for comparison. Order matters in those lists, both between chunks and inside
 * one.
 */
#include "model/core/VXArtboard.h"
#include "render/export/VXLiveExportPipeline.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Artboards = VXLiveExportPipeline::Artboards;

// A model size of 1.0 stands for 800 pixels, so 1290 pixels are stored as 1.6125. Passing nullopt
// as the preset gives a board without one; leaving the argument out gives the iPhone preset.
std::shared_ptr<VXArtboard> board(const QString &name, int widthPx, int heightPx,
    std::optional<VXVariation> variation = std::nullopt,
    std::optional<QString> preset = QStringLiteral("app_store_iphone"))
{
    VXArtboard::Init init;
    init.name = name;
    init.size = { float(widthPx) / 800.0f, float(heightPx) / 800.0f };
    init.variation = std::move(variation);
    init.sizePresetID = std::move(preset);
    return VXArtboard::make(std::move(init));
}

QStringList names(const Artboards &boards)
{
    QStringList out;
    for (const auto &b : boards)
        out << b->name();
    return out;
}

const VXVariation de { VXVariationKind::language, QStringLiteral("de") };
const VXVariation fr { VXVariationKind::language, QStringLiteral("fr") };
const VXVariation dark { VXVariationKind::tone, QStringLiteral("dark") };

} // namespace

TEST(ChunkPlanning, ChunksFollowFirstAppearanceOfLanguageAndPixelSize)
{
    const auto a = board(QStringLiteral("A"), 1290, 2796);
    const auto b = board(QStringLiteral("B"), 1290, 2796, de);
    const auto c = board(QStringLiteral("C"), 2064, 2752, std::nullopt, QStringLiteral("app_store_ipad"));
    const auto d = board(QStringLiteral("D"), 1290, 2796, dark);
    const auto e = board(QStringLiteral("E"), 1290, 2796);

    struct Case {
        const char *what;
        Artboards requested;
        QList<QStringList> chunks;
    };
    const Case cases[] = {
        { "base, de, other size", { a, b, c }, { { "A" }, { "B" }, { "C" } } },
        { "tone variants join the base boards of their size", { a, d, b, e }, { { "A", "D", "E" }, { "B" } } },
        { "request order inside a chunk, no sorting", { c, e, b, a }, { { "C" }, { "E", "A" }, { "B" } } },
        { "nothing requested", {}, {} },
    };
    // Inside the loop c is the case and hides the board c, which the table above has already used.
    // Third case traced: C opens a chunk, E opens one for 1290 x 2796 in the base language, B
    // opens the de one, and A joins E, giving C / E, A / B.
    for (const Case &c : cases) {
        // The request doubles as the context because the context boards are not looked at in this
        // test.
        const auto planned = VXLiveExportPipeline::planChunks(c.requested, c.requested);
        QList<QStringList> got;
        for (const auto &chunk : planned)
            got << names(chunk.boards);
        EXPECT_EQ(got, c.chunks) << c.what;
    }
}

TEST(ChunkPlanning, SizesRoundHalfAwayFromZeroToWholePixels)
{
    // 1290.4 and 1289.6 pixels both round to 1290; 1290.6 to 1291.
    VXArtboard::Init one;
    one.name = QStringLiteral("One");
    one.size = { 1290.4f / 800.0f, 2796.0f / 800.0f };
    // A copy of the first Init, so the boards differ in name and width alone and nothing else can
    // split them.
    VXArtboard::Init two = one;
    two.name = QStringLiteral("Two");
    two.size = { 1289.6f / 800.0f, 2796.0f / 800.0f };
    VXArtboard::Init three = one;
    three.name = QStringLiteral("Three");
    three.size = { 1290.6f / 800.0f, 2796.0f / 800.0f };
    const Artboards boards { VXArtboard::make(one), VXArtboard::make(two), VXArtboard::make(three) };
    // One and Two have different stored widths, about 1.6130 and 1.6120, yet share a chunk: the
    // comparison is made on the rounded pixels, not on the stored floats.
    const auto planned = VXLiveExportPipeline::planChunks(boards, boards);
    ASSERT_EQ(planned.size(), 2);
    EXPECT_EQ(names(planned[0].boards), (QStringList { "One", "Two" }));
    EXPECT_EQ(names(planned[1].boards), QStringList { "Three" });
}

TEST(ChunkPlanning, ContextBoardsComeFromTheChunksLanguageAndGroups)
{
    const auto home = board(QStringLiteral("Home"), 1290, 2796);
    const auto list = board(QStringLiteral("List"), 1290, 2796);
    const auto homeDe = board(QStringLiteral("Home de"), 1290, 2796, de);
    const auto homeFr = board(QStringLiteral("Home fr"), 1290, 2796, fr);
    const auto ipad = board(QStringLiteral("iPad"), 2064, 2752, std::nullopt, QStringLiteral("app_store_ipad"));
    // Same pixel size as Home but no preset, which shows that the group does not follow from the
    // size.
    const auto custom = board(QStringLiteral("Custom"), 1290, 2796, std::nullopt, std::nullopt);
    const Artboards context { home, homeDe, list, ipad, homeFr, custom };

    struct Case {
        const char *what;
        Artboards requested;
        QStringList contextOfFirstChunk;
    };
    const Case cases[] = {
        { "base chunk: the base boards of its group, in context order", { list }, { "Home", "List" } },
        { "language chunk: its language, then the base boards of its groups", { homeDe },
            { "Home de", "Home", "List" } },
        { "other groups stay out", { ipad }, { "iPad" } },
        { "a board with no preset is in the custom group alone", { custom }, { "Custom" } },
    };
    for (const Case &c : cases) {
        // For Home de the context gives Home de, Home, List, although Home stands first in the
        // context: the chunk's language goes before the base boards. Home fr is another language,
        // and iPad and Custom are in other groups, so they stay out.
        const auto planned = VXLiveExportPipeline::planChunks(c.requested, context);
        // An assertion, since the next line indexes the first chunk and must not run on an empty
        // plan.
        ASSERT_EQ(planned.size(), 1) << c.what;
        EXPECT_EQ(names(planned[0].contextBoards), c.contextOfFirstChunk) << c.what;
    }

    // A de chunk whose context holds no de boards of its groups takes its own boards,
    // then the base boards of its groups.
    const auto lonelyDe = board(QStringLiteral("List de"), 1290, 2796, de);
    const auto planned = VXLiveExportPipeline::planChunks({ lonelyDe }, { home, list, homeFr });
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(names(planned[0].contextBoards), (QStringList { "List de", "Home", "List" }));
}

TEST(ExportScale, ClampedIntoTheUnitInterval)
{
    // Values of zero or below and NaN give 1, the full size, not the nearest end of the interval:
    // -2 becomes 1, not 0. NaN needs care because every ordered comparison with it is false.
    const std::pair<double, double> cases[] = {
        { 0, 1 },
        { -2, 1 },
        { std::numeric_limits<double>::quiet_NaN(), 1 },
        { 2, 1 },
        { 1, 1 },
        { 0.5, 0.5 },
        { std::numeric_limits<double>::infinity(), 1 },
        { -std::numeric_limits<double>::infinity(), 1 },
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(VXLiveExportPipeline::clampedScale(given), expected) << given;
}

TEST(PanoramaSlices, PictureMustBeNearlyAsWideAsTheRow)
{
    // The picture's width over its height must reach 0.85 of the row's ratio: 0.85 * 3.5 = 2.975
    // lets 3.0 pass, 0.85 * 3.6 = 3.06 does not.
    EXPECT_TRUE(VXLiveExportPipeline::isPanoramaPicture(QSize(3000, 1000), 3.5)) << "3.0 >= 2.975";
    EXPECT_FALSE(VXLiveExportPipeline::isPanoramaPicture(QSize(3000, 1000), 3.6)) << "3.0 < 3.06";
    // A height of zero has to be refused on its own account: a floating-point quotient would be
    // infinite and pass any limit.
    EXPECT_FALSE(VXLiveExportPipeline::isPanoramaPicture(QSize(3000, 0), 0.5));
}

/*
 * Follows the spans between neighbouring boards inside the engine, from stored aspects to the
 * strips that a board borrows. Aspects widen a board's texture on both sides; sources name the
 * boards whose extra columns it shows; the layout then combines its own centre crop with the
 * inbound strips. A change of aspects means the board must be rendered again, while a change of
 * sources affects just the composite. The numbers in the tests come from the same band, gap and
 * padding rules throughout.
 */
#include "BoardsTestSupport.h"
#include "render/board/InboundSpanSource.h"
#include "render/board/SpanCompositeLayout.h"
#include "render/core/BoardRegistry.h"
#include "render/core/BoardSpans.h"

namespace {

// Boards of 1000 × 1000 px whose neighbours have the aspect 0.2: each renders
// 200 + 20 columns beyond both edges, so its texture is 1440 px wide.
class SpanTest : public BoardsTest
{
protected:
    QUuid widenedBoard(const QString &name, bool rendered = true)
    {
        const QUuid id = registerArtboard(1000, 1000, name)->id();
        engine->setSpanNeighborAspects(id, 0.2f, 0.2f);
        // Put in after the aspects and at the size they lead to: 220 + 1000 + 220 columns.
        if (rendered)
            board(id)->readbackTexture = readback(1440, 1000);
        return id;
    }

    // Changes the state directly and so leaves out the picture refresh that engine->setSpanSources
    // may schedule.
    void setSources(const QUuid &id, std::optional<QUuid> left, std::optional<QUuid> right)
    {
        engine->withState([&](RenderEngineState &state) { BoardSpans::applySpanSources(state, id, left, right); });
    }

    SpanCompositeLayout layout(const QUuid &id, int width = 1440, int height = 1000)
    {
        return engine->spanCompositeLayout(*board(id), width, height);
    }
};

// Both ends of a strip lead to the same scale, as the boards in these tests are equal in size. The
// 966 is the visible 960 columns plus 6 of padding.
void expectStrip(
    const LiveCompositor::SpanStrip &strip, int cropX, int cropWidth, double seam, SpanSeamEdge edge, const char *name)
{
    EXPECT_EQ(strip.cropX, cropX) << name;
    EXPECT_EQ(strip.cropWidth, cropWidth) << name;
    EXPECT_EQ(strip.seamSourceX, seam) << name;
    EXPECT_EQ(strip.seamEdge, edge) << name;
    EXPECT_EQ(strip.texture.size(), QSize(1440, 1000)) << name;
    // Ends the helper before the two optionals are read below.
    ASSERT_TRUE(strip.scaleX && strip.scaleY) << name;
    EXPECT_DOUBLE_EQ(*strip.scaleY, 1) << name;
    // The source's own centre crop shows 1000 content columns in 966.
    EXPECT_DOUBLE_EQ(*strip.scaleX, 1000.0 / 966) << name;
}

TEST_F(SpanTest, ExtentsFollowTheNeighbourAspectsAndOnlyAChangeDropsTheTarget)
{
    const QUuid id = registerArtboard(1290, 2796)->id();
    const auto b = board(id);
    b->lowLevelTexture = std::make_shared<int>(1);
    // Registration may have queued the board, so the queue is emptied to let later checks see new
    // entries alone.
    engine->withState([](RenderEngineState &state) { state.dirtyQueue.clear(); });

    // No aspects, extents already 0: nothing happens.
    engine->refreshSpanExtents(*b, id);
    EXPECT_EQ(b->textureGeneration, 0u);
    EXPECT_TRUE(b->lowLevelTexture);
    EXPECT_TRUE(dirtyQueue().isEmpty());

    // One aspect widens both sides: 0.25 × 2796 = 699, plus the band of 20. The old target no
    // longer fits, so it is dropped, the generation goes up and the board is queued.
    engine->setSpanNeighborAspects(id, std::nullopt, 0.25f);
    EXPECT_EQ(b->spanLeftPx, 719);
    EXPECT_EQ(b->spanRightPx, 719);
    EXPECT_EQ(b->textureGeneration, 1u);
    EXPECT_FALSE(b->lowLevelTexture);
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });

    // The same extent from other aspects changes nothing.
    engine->withState([](RenderEngineState &state) { state.dirtyQueue.clear(); });
    // The larger usable aspect is again 0.25, now from the left, so the extents stay at 719 and
    // the target may stay too. The NaN is stored as given and is left out of the calculation.
    engine->setSpanNeighborAspects(id, 0.25f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(b->textureGeneration, 1u);
    EXPECT_TRUE(dirtyQueue().isEmpty());
    EXPECT_TRUE(b->spanRightNeighborAspect.has_value());

    // The render scale of an export widens the extents with the board.
    engine->withState([&](RenderEngineState &state) { BoardRegistry::setRenderScaleOverride(state, 2, { id }); });
    engine->refreshSpanExtents(*b, id);
    EXPECT_EQ(b->spanLeftPx, 1418);
    EXPECT_EQ(b->textureGeneration, 2u);
}

TEST_F(SpanTest, SourcesChangeOnlyWhenEitherSideDiffers)
{
    const QUuid id = registerArtboard(100, 100)->id();
    const QUuid a = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const auto apply = [&](std::optional<QUuid> left, std::optional<QUuid> right) {
        return engine->withState(
            [&](RenderEngineState &state) { return BoardSpans::applySpanSources(state, id, left, right); });
    };
    // The result tells whether anything changed. Clearing one side counts as a change, and an id
    // that is not registered never does.
    EXPECT_FALSE(apply(std::nullopt, std::nullopt));
    EXPECT_TRUE(apply(a, c));
    EXPECT_FALSE(apply(a, c));
    EXPECT_TRUE(apply(a, std::nullopt));
    EXPECT_EQ(board(id)->spanLeftSourceID, a);
    EXPECT_FALSE(board(id)->spanRightSourceID.has_value());
    EXPECT_FALSE(engine->withState(
        [&](RenderEngineState &state) { return BoardSpans::applySpanSources(state, QUuid::createUuid(), a, c); }));

    // Only a change refreshes the picture, and only with an image store to put it in.
    engine->setSpanSources(id, c, c);
    EXPECT_TRUE(scheduled.empty());
    engine->setArtboardImageStore(std::make_shared<ArtboardImageStore>());
    engine->setSpanSources(id, c, c);
    EXPECT_TRUE(scheduled.empty());
    engine->withState([](RenderEngineState &state) { state.dirtyQueue.clear(); });
    engine->setSpanSources(id, a, c);
    EXPECT_EQ(scheduled.size(), 1u);
    // Not rendered again: the sources only change the composite.
    EXPECT_TRUE(dirtyQueue().isEmpty());
}

TEST_F(SpanTest, LinkedBoardsAreTheBoardsAndTheirDirectSources)
{
    const QUuid a = registerArtboard(10, 10, QStringLiteral("A"))->id();
    const QUuid b = registerArtboard(10, 10, QStringLiteral("B"))->id();
    const QUuid c = registerArtboard(10, 10, QStringLiteral("C"))->id();
    const QUuid d = registerArtboard(10, 10, QStringLiteral("D"))->id();
    // A chain of A to B to C to D, so that a lookup which followed sources of sources would show
    // up by returning D.
    setSources(a, b, std::nullopt);
    setSources(b, std::nullopt, c);
    setSources(c, d, std::nullopt);

    engine->withState([&](RenderEngineState &state) {
        // C comes in as the source of B. Its own source D stays out, because C was not asked for.
        EXPECT_EQ(BoardSpans::spanLinkedBoardIDs(state, { a, b }), (QList<QUuid> { a, b, c }));
        EXPECT_EQ(BoardSpans::spanLinkedBoardIDs(state, { a, a, b, a }), (QList<QUuid> { a, b, c }));
        // The unknown id gets no entry, hence two pairs for three ids.
        const auto sources = BoardSpans::spanSources(state, { a, b, QUuid::createUuid() });
        EXPECT_EQ(sources.size(), 2);
        EXPECT_EQ(sources.value(a), (RenderEngineCore::SpanSourcePair { b, std::nullopt }));
        EXPECT_EQ(sources.value(b), (RenderEngineCore::SpanSourcePair { std::nullopt, c }));
        // Gives the board's own id if the last argument is one of its sources, and nothing
        // otherwise: A is not a source of B, although B is one of A.
        EXPECT_EQ(BoardSpans::spanDependentID(a, *state.registered.value(a), b), a);
        EXPECT_EQ(BoardSpans::spanDependentID(b, *state.registered.value(b), c), b);
        EXPECT_FALSE(BoardSpans::spanDependentID(b, *state.registered.value(b), a).has_value());
    });
    // An id that was asked for stays in the answer even when its board is gone; just its sources
    // can no longer be looked up.
    engine->unregisterBoard(a);
    engine->withState([&](RenderEngineState &state) {
        EXPECT_EQ(BoardSpans::spanLinkedBoardIDs(state, { a, b }), (QList<QUuid> { a, b, c }));
    });
}

TEST_F(SpanTest, TwoNeighboursLendEachOtherOneStrip)
{
    const QUuid left = widenedBoard(QStringLiteral("Left"));
    const QUuid right = widenedBoard(QStringLiteral("Right"));
    setSources(left, std::nullopt, right);
    setSources(right, left, std::nullopt);

    const auto ofRight = layout(right);
    EXPECT_EQ(ofRight.contentWidth, 1000);
    ASSERT_TRUE(ofRight.centerCrop);
    // The left extent of 220 plus the band of 20 makes 240, less 3 of padding 237. The width is
    // 1000 − 40 + 6 = 966.
    EXPECT_EQ(*ofRight.centerCrop, (SpanCenterCrop { 237, 966, 1000 }));
    ASSERT_EQ(ofRight.inboundStrips.size(), 1u);
    // The left neighbour lends the columns beyond its right edge, past the blend gap of 8.
    expectStrip(ofRight.inboundStrips[0], 1225, 215, 1228, SpanSeamEdge::leading, "leading");

    const auto ofLeft = layout(left);
    ASSERT_EQ(ofLeft.inboundStrips.size(), 1u);
    // Mirrored for a lender on the right: the seam lies at 220 − 8 = 212. The crop starts at 0,
    // where there is no room for padding in front, and is 212 + 6 = 218 wide.
    expectStrip(ofLeft.inboundStrips[0], 0, 218, 212, SpanSeamEdge::trailing, "trailing");
    EXPECT_EQ(ofLeft.compositorCrop(1440), (LiveCompositor::CenterCrop { 237, 966, 1000, false }));
}

TEST_F(SpanTest, AMiddleBoardTakesBothStripsLeadingFirst)
{
    const QUuid a = widenedBoard(QStringLiteral("A"));
    const QUuid b = widenedBoard(QStringLiteral("B"));
    const QUuid c = widenedBoard(QStringLiteral("C"));
    setSources(a, std::nullopt, b);
    setSources(b, a, c);
    setSources(c, b, std::nullopt);

    const auto middle = layout(b);
    // Leading comes before trailing, and the indices below rely on that order.
    ASSERT_EQ(middle.inboundStrips.size(), 2u);
    expectStrip(middle.inboundStrips[0], 1225, 215, 1228, SpanSeamEdge::leading, "leading");
    expectStrip(middle.inboundStrips[1], 0, 218, 212, SpanSeamEdge::trailing, "trailing");

    // A neighbour that has not rendered yet lends nothing; the other strip stays.
    board(a)->readbackTexture.reset();
    const auto withoutA = layout(b);
    ASSERT_EQ(withoutA.inboundStrips.size(), 1u);
    EXPECT_EQ(withoutA.inboundStrips[0].seamEdge, SpanSeamEdge::trailing);
}

TEST_F(SpanTest, ABoardWithoutExtentsShowsItsWholeTextureButStillTakesStrips)
{
    const QUuid source = widenedBoard(QStringLiteral("Source"));
    const QUuid plain = registerArtboard(1000, 1000, QStringLiteral("Plain"))->id();
    setSources(plain, source, std::nullopt);

    const auto result = layout(plain, 1000, 1000);
    EXPECT_FALSE(result.centerCrop.has_value());
    EXPECT_EQ(result.contentWidth, 1000);
    ASSERT_EQ(result.inboundStrips.size(), 1u);
    EXPECT_EQ(result.inboundStrips[0].seamEdge, SpanSeamEdge::leading);
    // With no crop of its own, the board hands the compositor the full texture, and the last flag
    // is true; for a cropped board it is false.
    EXPECT_EQ(result.compositorCrop(1000), (LiveCompositor::CenterCrop { 0, 1000, 1000, true }));

    // Extents that leave no content: no crop, and no strip from such a source.
    board(plain)->spanLeftPx = 600;
    board(plain)->spanRightPx = 600;
    const auto covered = layout(plain, 1000, 1000);
    EXPECT_FALSE(covered.centerCrop.has_value());
    EXPECT_EQ(covered.contentWidth, 1000);
    // The roles are swapped: the board whose extents cover its whole texture now has a readback
    // and is still refused as a lender.
    setSources(source, plain, std::nullopt);
    board(plain)->readbackTexture = readback(1000, 1000);
    EXPECT_TRUE(layout(source).inboundStrips.empty());
}

TEST_F(SpanTest, BlendGapIsATwentyFifthOfTheExtentUpToTwenty)
{
    struct Case {
        int extent;
        int gap;
    };
    // Whole division, then the limit: 600 / 25 = 24 becomes 20, 24 / 25 becomes 0 and 25 / 25 is
    // the first to give 1.
    for (const Case &c : { Case { 600, 20 }, Case { 300, 12 }, Case { 20, 0 }, Case { 24, 0 }, Case { 25, 1 } }) {
        const QUuid id = registerArtboard(1000, 1000)->id();
        const auto b = board(id);
        b->spanLeftPx = c.extent;
        b->spanRightPx = c.extent;
        b->readbackTexture = readback(1000 + 2 * c.extent, 1000);
        // A receiver with its source on the right uses the source's left extent, so for an extent
        // of 300 the seam is at 300 − 12 = 288. From the left it is the right extent, and the seam
        // is at 1600 − 300 + 12 = 1312.
        const auto fromRight = engine->inboundStripPlacement(id, true, 1000, 1000);
        ASSERT_TRUE(fromRight) << c.extent;
        EXPECT_EQ(fromRight->placement.gapPx, c.gap) << c.extent;
        EXPECT_EQ(fromRight->placement.seamSourceX, c.extent - c.gap) << c.extent;
        EXPECT_EQ(fromRight->placement.cropX, 0) << c.extent;
        EXPECT_EQ(fromRight->placement.receiverWidthPx, 1000);
        EXPECT_EQ(fromRight->source, b);
        const auto fromLeft = engine->inboundStripPlacement(id, false, 1000, 1000);
        ASSERT_TRUE(fromLeft) << c.extent;
        const int width = 1000 + 2 * c.extent;
        EXPECT_EQ(fromLeft->placement.seamSourceX, width - c.extent + c.gap) << c.extent;
        // Padded, yet never past the texture's last column.
        EXPECT_EQ(fromLeft->placement.cropX + fromLeft->placement.cropWidth, width) << c.extent;
    }
}

TEST_F(SpanTest, StripPlacementRefusesDegenerateSources)
{
    const QUuid id = widenedBoard(QStringLiteral("Source"));
    EXPECT_FALSE(engine->inboundStripPlacement(std::nullopt, true, 1000, 1000));
    EXPECT_FALSE(engine->inboundStripPlacement(QUuid::createUuid(), true, 1000, 1000));
    EXPECT_FALSE(engine->inboundStripPlacement(id, true, 0, 1000));
    EXPECT_FALSE(engine->inboundStripPlacement(id, true, 1000, 0));
    // A strip's height is taken as at least one pixel.
    EXPECT_TRUE(engine->inboundSpanStrip(id, true, 1000, 0));

    const auto b = board(id);
    // Takes away just the left extent, which a receiver on the left would use. The other side
    // still lends, so each side is judged by its own extent.
    b->spanLeftPx = 0;
    EXPECT_FALSE(engine->inboundStripPlacement(id, true, 1000, 1000));
    EXPECT_TRUE(engine->inboundStripPlacement(id, false, 1000, 1000));
    // The extents are still good here; it is the texture without height that rules the source out.
    b->readbackTexture = readback(1440, 0);
    EXPECT_FALSE(engine->inboundStripPlacement(id, false, 1000, 1000));
}

TEST_F(SpanTest, ShadowWindowWidensTheStripByTheSourceShadowsReach)
{
    const QUuid source = widenedBoard(QStringLiteral("Source"));
    const auto b = board(source);

    VXShadowStyle wide;
    wide.distance = 0.3f; // limited to 0.15
    wide.softness = 0.2f; // limited to 0.05, three times
    b->shadow = wide;
    auto strip = engine->inboundSpanStrip(source, false, 1000, 1000);
    ASSERT_TRUE(strip);
    // The style travels with the strip as it was set; the limits apply to the margin alone.
    EXPECT_EQ(strip->shadow, wide);
    // margin = ceil(1000 × 0.3) + 2 = 302 around columns 1225 … 1440.
    EXPECT_EQ(strip->shadowCropX, 1225 - 302);
    EXPECT_EQ(strip->shadowCropWidth, 1440 - (1225 - 302));

    VXShadowStyle none;
    // A negative distance counts as none and must not shrink the margin, which stays at its fixed
    // 2.
    none.distance = -1;
    none.softness = 0;
    b->shadow = none;
    strip = engine->inboundSpanStrip(source, true, 1000, 1000);
    ASSERT_TRUE(strip);
    // margin 2 on a strip that starts at column 0: still wider on the far side.
    EXPECT_EQ(strip->shadowCropX, 0);
    // The strip's 218 columns plus a margin of 2 on the right; on the left there is nothing before
    // column 0.
    EXPECT_EQ(strip->shadowCropWidth, 220);

    // The distance and softness are still the large ones, so it is the switch alone that removes
    // the shadow window.
    wide.enabled = false;
    b->shadow = wide;
    strip = engine->inboundSpanStrip(source, true, 1000, 1000);
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->shadowCropX.has_value());
    EXPECT_FALSE(strip->shadowCropWidth.has_value());
    b->shadow.reset();
    strip = engine->inboundSpanStrip(source, true, 1000, 1000);
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->shadowCropX.has_value());
}

} // namespace

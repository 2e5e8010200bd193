/*
 * Checks the two pools of spare textures on a shelf: render targets keyed by size, and readbacks
 * keyed by size and format. The tests fill a fresh shelf through its return calls, take from it
 * again, and read pool sizes and counters out of the text from stats(). Takes, stats and readback
 * returns run here with the shelf's lock held, while render targets are returned with it free.
 */
#include "render/board/TextureShelf.h"

#include <gtest/gtest.h>

namespace {

// Two fresh allocations for each target, so comparing pointers is enough to tell which target came
// back.
RenderTarget makeTarget()
{
    return { std::make_shared<int>(0), std::make_shared<int>(0) };
}

std::shared_ptr<ReadbackTexture> makeReadback(int width, int height, int format = 80)
{
    return std::make_shared<ReadbackTexture>(ReadbackTexture { width, height, format, std::make_shared<int>(0) });
}

} // namespace

TEST(TextureShelf, KeysAreSizeAndFormatText)
{
    EXPECT_EQ(TextureShelf::renderTargetKey(1290, 2796), QStringLiteral("1290x2796"));
    EXPECT_EQ(TextureShelf::readbackKey(1290, 2796, 80), QStringLiteral("1290x2796-80"));
}

TEST(TextureShelf, RenderTargetsAreTakenLastInFirstOutAndCounted)
{
    TextureShelf shelf;
    const RenderTarget first = makeTarget();
    const RenderTarget second = makeTarget();
    shelf.returnRenderTarget(first, 100, 200);
    shelf.returnRenderTarget(second, 100, 200);

    // Taken only after the returns above; the tests in this file never call returnRenderTarget
    // while holding this lock.
    const std::lock_guard guard(shelf.lock());
    EXPECT_FALSE(shelf.takeRenderTarget(200, 100).has_value());
    const auto taken = shelf.takeRenderTarget(100, 200);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->lowLevel, second.lowLevel);
    EXPECT_EQ(taken->resource, second.resource);
    // The swapped size 200x100 found nothing and raised minted to 1, the second take raised hits
    // to 1, and the first target is still pooled.
    EXPECT_EQ(shelf.stats(), QStringLiteral("shelf rt=1 rb=0 hits=1 minted=1"));
}

TEST(TextureShelf, RenderTargetReturnsStopAtFourPerSizeAndFortyEightInAll)
{
    TextureShelf shelf;
    // The fifth target of one size is dropped without an error, so rt stays at 4.
    for (int i = 0; i < 5; ++i)
        shelf.returnRenderTarget(makeTarget(), 10, 10);
    {
        const std::lock_guard guard(shelf.lock());
        EXPECT_EQ(shelf.stats(), QStringLiteral("shelf rt=4 rb=0 hits=0 minted=0"));
    }
    // Eleven sizes of four add 44 to the 4 already pooled, which reaches 48 exactly.
    for (int size = 11; size < 22; ++size) {
        for (int i = 0; i < 4; ++i)
            shelf.returnRenderTarget(makeTarget(), size, size);
    }
    // 48 pooled: a new size is refused although its key is empty.
    shelf.returnRenderTarget(makeTarget(), 500, 500);
    const std::lock_guard guard(shelf.lock());
    EXPECT_EQ(shelf.stats(), QStringLiteral("shelf rt=48 rb=0 hits=0 minted=0"));
    EXPECT_FALSE(shelf.takeRenderTarget(500, 500).has_value());
}

TEST(TextureShelf, ReadbacksAreKeyedByFormatAndMissesAreNotMinted)
{
    TextureShelf shelf;
    const std::lock_guard guard(shelf.lock());
    const auto bgra = makeReadback(64, 32, 80);
    shelf.returnReadbacks({ bgra });

    // Same size but another format is a miss, and unlike a render target miss it leaves minted at
    // 0.
    EXPECT_EQ(shelf.takeReadback(64, 32, 70), nullptr);
    EXPECT_EQ(shelf.takeReadback(64, 32, 80), bgra);
    EXPECT_EQ(shelf.takeReadback(64, 32, 80), nullptr);
    EXPECT_EQ(shelf.stats(), QStringLiteral("shelf rt=0 rb=0 hits=1 minted=0"));
}

TEST(TextureShelf, ReadbackReturnsKeepFourOfOneSize)
{
    TextureShelf shelf;
    const std::lock_guard guard(shelf.lock());
    std::vector<std::shared_ptr<ReadbackTexture>> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(makeReadback(8, 8));
    shelf.returnReadbacks(six);
    EXPECT_EQ(shelf.stats(), QStringLiteral("shelf rt=0 rb=4 hits=0 minted=0"));
    // The first four returned are the ones kept.
    EXPECT_EQ(shelf.takeReadback(8, 8, 80), six[3]);
}

TEST(TextureShelf, ReadbackPoolStopsAtFortyEight)
{
    TextureShelf shelf;
    const std::lock_guard guard(shelf.lock());
    std::vector<std::shared_ptr<ReadbackTexture>> many;
    // 13 sizes of four make 52 readbacks. Sizes 1 to 12 fill the 48 places, so the four of size 13
    // are refused.
    for (int size = 1; size <= 13; ++size) {
        for (int i = 0; i < 4; ++i)
            many.push_back(makeReadback(size, size));
    }
    shelf.returnReadbacks(many);
    EXPECT_EQ(shelf.stats(), QStringLiteral("shelf rt=0 rb=48 hits=0 minted=0"));
    EXPECT_EQ(shelf.takeReadback(13, 13, 80), nullptr);
}

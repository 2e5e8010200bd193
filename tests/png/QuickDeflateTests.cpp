#include "platform/png/DeflateBlockWalker.h"
#include "platform/png/QuickDeflate.h"
#include "tests/png/DeflateTestBytes.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t noLimit = std::numeric_limits<size_t>::max();

// Filtered rows as a board of text gives them: mostly zeros, short strokes that repeat
// a row or a glyph further on.
std::vector<unsigned char> strokeBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size, 0);
    const std::vector<unsigned char> glyph = randomBytes(40, seed + 1);
    for (size_t at = 0; at + glyph.size() < size; at += 64 + random() % 700)
        std::copy(glyph.begin(), glyph.begin() + long(4 + random() % 36), bytes.begin() + long(at));
    for (size_t at = 0; at < size; at += 1 + random() % 97)
        bytes[at] = static_cast<unsigned char>(random() % 5);
    return bytes;
}

} // namespace

// Every stream is standard raw deflate that zlib inflates to the very bytes, whatever
// the input holds: nothing, less than the eight bytes a copy is compared by, runs longer
// than the longest copy, noise that codes no smaller than it is (stored instead), copies
// from the far end of the window and just beyond it, many blocks of codes, and a block
// whose literals are all one byte. Where the coder says the stream's final block and its
// end are, a walk of the stream finds them.
TEST(QuickDeflate, StreamsInflateToTheSameBytes)
{
    struct Case {
        std::string what;
        std::vector<unsigned char> input;
    };
    std::vector<unsigned char> far = randomBytes(40000, 7);
    std::copy(far.begin(), far.begin() + 5000, far.begin() + 32768);
    std::vector<unsigned char> beyond = randomBytes(40000, 8);
    std::copy(beyond.begin(), beyond.begin() + 3000, beyond.begin() + 32769);
    std::vector<unsigned char> oneLiteral(5000, 'a');
    for (size_t i = 0; i < oneLiteral.size(); i += 3)
        oneLiteral[i] = 'b';
    const std::vector<Case> cases = {
        { "nothing", {} },
        { "one byte", { 42 } },
        { "seven bytes", { 1, 2, 3, 1, 2, 3, 1 } },
        { "a run past the longest copy", std::vector<unsigned char>(100000, 0) },
        { "noise", randomBytes(200000, 1) },
        { "a little noise", randomBytes(300, 2) },
        { "copies at the window's end", far },
        { "copies just beyond the window", beyond },
        { "rows of strokes, many blocks", strokeBytes(1 << 20, 3) },
        { "two literals, one repeated", oneLiteral },
    };
    QuickDeflate coder;
    DeflateBlockWalker walker;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // After a byte already there, which the stream's bits are counted from past.
        std::vector<unsigned char> out = { 0xa5 };
        ASSERT_TRUE(coder.compress(c.input.data(), c.input.size(), out, noLimit));
        const std::vector<unsigned char> stream(out.begin() + 1, out.end());
        const auto back = rawInflated(stream, c.input.size());
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == c.input);
        EXPECT_EQ(walker.walk(stream.data(), stream.size()), coder.lastStreamEnd());
        // No larger than storing the bytes, the worst deflate needs.
        EXPECT_LE(stream.size(), c.input.size() + (c.input.size() / 65535 + 1) * 5);
    }
}

// A stream longer than the limit is given up, whether the blocks passed it or the bytes
// were stored; what the output held before stays as it was, and so do the ends of the
// last stream kept; a limit met exactly is kept.
TEST(QuickDeflate, GivesUpPastItsLimitAndLeavesTheOutputAsItWas)
{
    QuickDeflate coder;
    const std::vector<unsigned char> before = { 9, 8, 7 };
    for (const auto &input : { strokeBytes(1 << 20, 4), randomBytes(50000, 5) }) {
        std::vector<unsigned char> whole;
        ASSERT_TRUE(coder.compress(input.data(), input.size(), whole, noLimit));
        const size_t size = whole.size();
        const DeflateBlockWalker::StreamEnd wholeEnd = coder.lastStreamEnd();
        std::vector<unsigned char> out = before;
        EXPECT_FALSE(coder.compress(input.data(), input.size(), out, size - 1));
        EXPECT_EQ(out, before);
        EXPECT_FALSE(coder.compress(input.data(), input.size(), out, size / 4));
        EXPECT_EQ(out, before);
        EXPECT_EQ(coder.lastStreamEnd(), wholeEnd) << "a stream given up leaves the last one's ends";
        EXPECT_TRUE(coder.compress(input.data(), input.size(), out, size));
        ASSERT_EQ(out.size(), before.size() + size);
        EXPECT_TRUE(std::equal(out.begin() + 3, out.end(), whole.begin()));
    }
}

// Scanlines coded with copies from the pixel before and the line above tried first: a
// pixel repeated once is copied (three bytes, shorter than any copy the chains find),
// the first line and the first pixel have nothing there to copy, and lines longer than
// the window reach above only as far as it does; every stream inflates to the very bytes.
TEST(QuickDeflate, CopiesFromThePixelBeforeAndTheLineAboveInflateExactly)
{
    struct Case {
        std::string what;
        std::vector<unsigned char> input;
        size_t pixelBytes;
        size_t lineBytes;
    };
    // Pixels of random colours, each shown twice side by side.
    std::vector<unsigned char> pairs;
    const std::vector<unsigned char> colours = randomBytes(30000, 9);
    for (size_t at = 0; at + 3 <= colours.size(); at += 3)
        for (int twice = 0; twice < 2; ++twice)
            pairs.insert(pairs.end(), colours.begin() + long(at), colours.begin() + long(at + 3));
    // Lines wider than the window, each the one above with a byte changed.
    constexpr size_t wideLine = 40001;
    std::vector<unsigned char> wide = randomBytes(wideLine, 10);
    for (int line = 1; line < 4; ++line) {
        std::vector<unsigned char> next(wide.end() - long(wideLine), wide.end());
        next[line * 1000] ^= 0x55;
        wide.insert(wide.end(), next.begin(), next.end());
    }
    const std::vector<unsigned char> line = randomBytes(1201, 11);
    std::vector<unsigned char> repeatedLines;
    for (int k = 0; k < 30; ++k)
        repeatedLines.insert(repeatedLines.end(), line.begin(), line.end());
    const std::vector<Case> cases = {
        { "pixels shown twice", pairs, 3, 600 },
        { "lines wider than the window", wide, 4, wideLine },
        { "lines repeating the one above", repeatedLines, 3, line.size() },
        { "fewer bytes than a pixel", { 1, 2 }, 3, 301 },
    };
    QuickDeflate coder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QuickDeflate::Effort effort;
        effort.pixelBytes = c.pixelBytes;
        effort.lineBytes = c.lineBytes;
        std::vector<unsigned char> stream;
        ASSERT_TRUE(coder.compress(c.input.data(), c.input.size(), stream, noLimit, effort));
        const auto back = rawInflated(stream, c.input.size());
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == c.input);
    }
    // The pixels shown twice code a tenth smaller than the chains alone code them.
    QuickDeflate::Effort pictures;
    pictures.pixelBytes = 3;
    pictures.lineBytes = 600;
    std::vector<unsigned char> withPixels;
    std::vector<unsigned char> chainsOnly;
    ASSERT_TRUE(coder.compress(pairs.data(), pairs.size(), withPixels, noLimit, pictures));
    ASSERT_TRUE(coder.compress(pairs.data(), pairs.size(), chainsOnly, noLimit));
    EXPECT_LT(withPixels.size() * 10, chainsOnly.size() * 9);
}

// One coder codes pictures of every effort, keeping its tables from one to the next: what
// it coded before, and at what effort, changes nothing of a stream, which is byte for
// byte what a fresh coder makes of the same input and inflates to it. The quick effort
// keeps no links of its chains, which a later effort must then not follow.
TEST(QuickDeflate, EarlierInputsOfAnyEffortChangeNothingOfAStream)
{
    QuickDeflate::Effort quick;
    quick.chainTries = 1;
    quick.lazyLength = 8;
    quick.hashedCopy = 8;
    quick.pixelBytes = 3;
    quick.lineBytes = 3619;
    QuickDeflate::Effort thorough;
    thorough.pixelBytes = 3;
    thorough.lineBytes = 3619;
    const std::vector<unsigned char> text = strokeBytes(360000, 21);
    const std::vector<unsigned char> more = strokeBytes(360000, 22);
    const std::vector<unsigned char> small = strokeBytes(5000, 23);
    struct Step {
        std::string what;
        const std::vector<unsigned char> *input;
        QuickDeflate::Effort effort;
    };
    const std::vector<Step> steps = {
        { "text, quick", &text, quick },
        { "more text, thorough", &more, thorough },
        { "text, thorough", &text, thorough },
        { "more text, quick", &more, quick },
        { "a small picture, thorough", &small, thorough },
        { "text, quick again", &text, quick },
    };
    QuickDeflate reused;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<unsigned char> stream;
        ASSERT_TRUE(reused.compress(step.input->data(), step.input->size(), stream, noLimit, step.effort));
        QuickDeflate fresh;
        std::vector<unsigned char> fromFresh;
        ASSERT_TRUE(fresh.compress(step.input->data(), step.input->size(), fromFresh, noLimit, step.effort));
        EXPECT_TRUE(stream == fromFresh);
        const auto back = rawInflated(stream, step.input->size());
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == *step.input);
    }
}

// A block of repeats is the very block of the tokens spelled out, whatever the repeats'
// bits leave over a byte and however many there are: none, fewer than are written before
// the bytes are copied, just past that, and thousands; its end bit is where a walk of
// the block ends, and it inflates to the repeats.
TEST(QuickDeflate, RepeatedBlocksAreTheBlocksOfTheTokensSpelledOut)
{
    struct Case {
        std::string what;
        std::vector<uint32_t> head;
        std::vector<uint32_t> unit;
    };
    // A copy is its length << 16 | its distance.
    const auto copy = [](uint32_t length, uint32_t distance) { return length << 16 | distance; };
    // Rows of 601 bytes under Up all zeros, the first copying only itself; a copy from the
    // window's far end; a unit that starts with nothing before it but a literal.
    std::vector<uint32_t> far { 1 };
    far.insert(far.end(), 130, copy(258, 1));
    const std::vector<Case> cases = {
        { "rows of zeros under Up", { 2, 0, copy(258, 1), copy(258, 1), copy(83, 1) },
            { 2, copy(258, 601), copy(258, 1), copy(84, 1) } },
        { "one literal", { 'a', 'b' }, { 'c' } },
        { "literals and far copies", far, { 9, copy(3, 32768), 200, copy(100, 5), copy(258, 1000), 7 } },
        { "no head", {}, { 4, copy(20, 1), 5 } },
    };
    for (const Case &c : cases) {
        for (const size_t repeats : { size_t(0), size_t(1), size_t(7), size_t(16), size_t(32), size_t(33), size_t(35),
                 size_t(1000), size_t(4099) }) {
            SCOPED_TRACE(c.what + ", " + std::to_string(repeats) + " repeats");
            std::vector<uint32_t> all = c.head;
            std::vector<unsigned char> expected;
            size_t bytes = 0;
            for (size_t k = 0; k < repeats; ++k)
                all.insert(all.end(), c.unit.begin(), c.unit.end());
            for (const uint32_t token : all)
                bytes += token < 256 ? 1 : token >> 16;
            QuickDeflate::encodeBlock(all, expected);
            std::vector<unsigned char> repeated { 0xab };
            const size_t endBit = QuickDeflate::encodeRepeatedBlock(c.head, c.unit, repeats, repeated);
            ASSERT_EQ(repeated.front(), 0xab) << "what the output held before is kept";
            repeated.erase(repeated.begin());
            ASSERT_EQ(repeated, expected);
            DeflateBlockWalker walker;
            const auto end = walker.walk(repeated.data(), repeated.size());
            ASSERT_TRUE(end);
            EXPECT_EQ(end->endBit, endBit);
            const auto inflated = rawInflated(repeated, bytes);
            ASSERT_TRUE(inflated);
            EXPECT_EQ(inflated->size(), bytes);
        }
    }
}

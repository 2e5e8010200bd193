/*
 * Compresses generated bytes with libdeflate, lets the walker find where the stream ends and clear
 * the way for a second stream behind it, and has zlib inflate the result as an independent judge.
 * Streams that are damaged or not exactly whole must be refused and left unchanged.
 */
#include "platform/png/DeflateBlockWalker.h"
#include "tests/png/DeflateTestBytes.h"

#include <array>
#include <bit>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <optional>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

std::vector<unsigned char> deflated(const std::vector<unsigned char> &input, int level)
{
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    // Sized to libdeflate's own upper bound, so the compression cannot run out of room; the second
    // resize trims it to the bytes written.
    std::vector<unsigned char> output(libdeflate_deflate_compress_bound(compressor, input.size()));
    output.resize(libdeflate_deflate_compress(compressor, input.data(), input.size(), output.data(), output.size()));
    libdeflate_free_compressor(compressor);
    return output;
}

} // namespace

// Streams compressed apart, the first made to end without a final block, must inflate
// as one to both inputs in turn. Small and skewed inputs make libdeflate choose every
// kind of block, stored, fixed codes and codes of its own, and every bit the last block
// can end on; bytes whose odds halve from one value to the next give codes longer than
// the walker looks up at once.
TEST(DeflateBlockWalker, JoinedStreamsInflateAsOne)
{
    // A fixed seed gives the same inputs on each run, which the counts at the end of the test rely
    // on.
    std::mt19937 random(20240611);
    std::array<int, 4> firstBlockTypes {};
    std::array<int, 8> endBits {};
    DeflateBlockWalker walker;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        const size_t size = 1 + random() % (round % 20 == 0 || round % 10 == 5 ? 200000 : 2000);
        const unsigned alphabet = 1 + random() % 256;
        std::vector<unsigned char> input(size);
        const bool halvingOdds = round % 10 == 5;
        // With halving odds, a byte is the number of trailing zero bits of a random number: 0 half
        // the time, 1 a quarter, and so on. Bit 24 is forced on, which caps the value at 24.
        // Otherwise, of every 13 bytes four are drawn and nine repeat the one before.
        for (size_t i = 0; i < size; ++i) {
            if (halvingOdds)
                input[i] = static_cast<unsigned char>(std::countr_zero(uint32_t(random()) | 1u << 24));
            else
                input[i] = (i % 13 < 4 || i == 0) ? static_cast<unsigned char>(random() % alphabet) : input[i - 1];
        }
        // Levels 0 to 12 are libdeflate's whole range, 0 being stored blocks only.
        const int level = int(random() % 13);
        const std::vector<unsigned char> next = deflated(input, level);
        ASSERT_FALSE(next.empty());
        // Bit 0 of a block's header is the final flag and the next two are its type: 0x05 gives (5
        // >> 1) & 3 = 2, codes of its own.
        ++firstBlockTypes[size_t((next[0] >> 1) & 3)];

        const auto end = walker.walk(next.data(), next.size());
        ASSERT_TRUE(end);
        // Rounds the bit position up to whole bytes: an end at bit 17 takes (17 + 7) / 8 = 3
        // bytes.
        EXPECT_EQ((end->endBit + 7) / 8, next.size());
        ++endBits[end->endBit % 8];

        std::vector<unsigned char> joined = next;
        ASSERT_TRUE(walker.endWithoutFinalBlock(joined));
        // The appended copy keeps its final block, which ends the joined stream.
        joined.insert(joined.end(), next.begin(), next.end());
        std::vector<unsigned char> twice = input;
        twice.insert(twice.end(), input.begin(), input.end());
        EXPECT_EQ(rawInflated(joined, twice.size()), twice);
    }
    for (const int type : { 0, 1, 2 })
        EXPECT_GT(firstBlockTypes[size_t(type)], 0) << "no stream began with a block of type " << type;
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_GT(endBits[size_t(bit)], 0) << "no stream ended on bit " << bit;
}

TEST(DeflateBlockWalker, RefusesWhatIsNotOneWholeStream)
{
    std::vector<unsigned char> input(5000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<unsigned char>(i * i % 251);
    const std::vector<unsigned char> whole = deflated(input, 6);
    std::vector<unsigned char> withTrailingByte = whole;
    withTrailingByte.push_back(0);
    std::vector<unsigned char> reservedBlockType = whole;
    // Sets both type bits, giving type 3, which deflate reserves.
    reservedBlockType[0] |= 6;
    // In the stored block the length is 0x0005, whose complement is 0xfffa, but the next two bytes
    // read 0xfefa.
    const std::vector<std::pair<const char *, std::vector<unsigned char>>> cases = {
        { "empty", {} },
        { "cut short", std::vector<unsigned char>(whole.begin(), whole.end() - 3) },
        { "a byte after the end", withTrailingByte },
        { "reserved block type", reservedBlockType },
        { "stored block whose length and complement disagree", { 0x01, 0x05, 0x00, 0xfa, 0xfe, 1, 2, 3, 4, 5 } },
    };
    DeflateBlockWalker walker;
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::vector<unsigned char> copy = bytes;
        EXPECT_FALSE(walker.endWithoutFinalBlock(copy));
        EXPECT_EQ(copy, bytes);
    }
}

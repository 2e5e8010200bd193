#include "platform/png/SparseDeflate.h"
#include "tests/png/DeflateTestBytes.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t unlimited = std::numeric_limits<size_t>::max();

// Filtered lines of a picture of smooth tones: each line its filter byte, then zeros with
// a step of +1 or -1 wherever a channel's tone moves on, at columns that drift a little
// from line to line, as a gradient at an angle gives them.
std::vector<unsigned char> sparseSteps(size_t lines, size_t pixels, size_t pixelBytes, unsigned seed)
{
    std::mt19937 random(seed);
    const size_t lineBytes = 1 + pixels * pixelBytes;
    std::vector<unsigned char> bytes(lines * lineBytes, 0);
    std::vector<double> columns;
    for (size_t at = 0; at < pixels * pixelBytes; at += 5 + random() % 40)
        columns.push_back(double(at));
    for (size_t line = 0; line < lines; ++line) {
        bytes[line * lineBytes] = 4;
        for (double &column : columns) {
            column += 0.37 * pixelBytes;
            const auto at = size_t(column) % (pixels * pixelBytes);
            bytes[line * lineBytes + 1 + at] = random() % 3 == 0 ? 0xff : 1;
        }
    }
    return bytes;
}

// A gradient at an angle, each channel stepping at its own columns, under the Up filter:
// zeros where a tone stays from one line to the next, and a step of one where it moves on.
std::vector<unsigned char> gradientUnderUp(size_t lines, size_t pixels, size_t pixelBytes)
{
    const size_t lineBytes = 1 + pixels * pixelBytes;
    std::vector<unsigned char> bytes(lines * lineBytes, 0);
    const double across[] = { 0.091, 0.157, 0.043, 0 };
    const double down[] = { 0.113, 0.071, 0.137, 0 };
    const auto tone = [&](size_t line, size_t x, size_t channel) {
        return int(40 + across[channel] * double(x) + down[channel] * double(line));
    };
    for (size_t line = 0; line < lines; ++line) {
        bytes[line * lineBytes] = 2;
        for (size_t x = 0; x < pixels; ++x)
            for (size_t channel = 0; channel < pixelBytes; ++channel)
                bytes[line * lineBytes + 1 + x * pixelBytes + channel]
                    = static_cast<unsigned char>(tone(line, x, channel) - (line > 0 ? tone(line - 1, x, channel) : 0));
    }
    return bytes;
}

size_t zlibFilteredSize(const std::vector<unsigned char> &input)
{
    z_stream z {};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_FILTERED);
    std::vector<unsigned char> out(deflateBound(&z, uLong(input.size())));
    z.next_in = const_cast<unsigned char *>(input.data());
    z.avail_in = uInt(input.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    const size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

} // namespace

// Every stream is standard raw deflate that zlib inflates to the very bytes: nothing,
// fewer bytes than a copy is compared by, zeros past the longest copy, zeros before a
// step longer than the zeros a copy carries back over, steps scattered over zeros, lines
// wider than the window, pictures of one pixel, one line and one column, copies from the
// far end of the window and just beyond it, and noise.
TEST(SparseDeflate, StreamsInflateToTheSameBytes)
{
    struct Case {
        std::string what;
        std::vector<unsigned char> input;
        size_t pixelBytes;
        size_t lineBytes;
    };
    std::vector<unsigned char> longZeros(3000, 0);
    for (size_t at = 400; at < longZeros.size(); at += 400)
        longZeros[at] = static_cast<unsigned char>(at / 400);
    // Lines wider than the window, each the one above with a step moved.
    constexpr size_t wideLine = 40001;
    std::vector<unsigned char> wide(4 * wideLine, 0);
    for (size_t line = 0; line < 4; ++line)
        for (size_t at = 1 + line; at < wideLine; at += 997)
            wide[line * wideLine + at] = 1;
    std::vector<unsigned char> far = sparseSteps(10, 4000, 4, 3);
    const std::vector<unsigned char> farPattern = randomBytes(3000, 4);
    std::copy(farPattern.begin(), farPattern.end(), far.begin() + 1000);
    std::copy(farPattern.begin(), farPattern.end(), far.begin() + 1000 + 32768);
    std::vector<unsigned char> beyond = sparseSteps(10, 4000, 4, 5);
    std::copy(farPattern.begin(), farPattern.end(), beyond.begin() + 1000);
    std::copy(farPattern.begin(), farPattern.end(), beyond.begin() + 1000 + 32769);
    const std::vector<Case> cases = {
        { "nothing", {}, 3, 301 },
        { "one byte", { 1 }, 3, 301 },
        { "eight bytes", { 0, 0, 0, 1, 0, 0, 0, 0 }, 3, 301 },
        { "one pixel", { 4, 0, 1, 255 }, 3, 4 },
        { "one line", { 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1 }, 4, 17 },
        { "one column", sparseSteps(500, 1, 4, 6), 4, 5 },
        { "zeros past the longest copy", std::vector<unsigned char>(100000, 0), 3, 451 },
        { "long zeros before each step", longZeros, 4, 601 },
        { "steps over zeros, three bytes a pixel", sparseSteps(325, 150, 3, 1), 3, 451 },
        { "steps over zeros, four bytes a pixel", sparseSteps(200, 150, 4, 2), 4, 601 },
        { "lines wider than the window", wide, 4, wideLine },
        { "copies at the window's end", far, 4, 16001 },
        { "copies just beyond the window", beyond, 4, 16001 },
        { "noise", randomBytes(50000, 7), 4, 601 },
    };
    SparseDeflate coder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> stream;
        ASSERT_TRUE(coder.compress(c.input.data(), c.input.size(), c.pixelBytes, c.lineBytes, stream, unlimited));
        const auto back = rawInflated(stream, c.input.size());
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == c.input);
    }
}

// A gradient's steps over zeros code no larger than zlib's level 6 codes them, as libpng
// sets it for filtered lines, though no copy is looked for among the zeros.
TEST(SparseDeflate, StepsOverZerosCodeNoLargerThanZlibDoes)
{
    for (const size_t pixelBytes : { 3u, 4u }) {
        SCOPED_TRACE(pixelBytes);
        const std::vector<unsigned char> input = gradientUnderUp(400, 300, pixelBytes);
        SparseDeflate coder;
        std::vector<unsigned char> stream;
        ASSERT_TRUE(coder.compress(input.data(), input.size(), pixelBytes, 1 + 300 * pixelBytes, stream, unlimited));
        EXPECT_LE(stream.size(), zlibFilteredSize(input));
    }
}

// A stream longer than the limit is given up, and so is an input longer than the coder's
// tables hold positions for; what the output held before stays as it was, and a limit
// met exactly is kept.
TEST(SparseDeflate, GivesUpPastItsLimitAndLeavesTheOutputAsItWas)
{
    SparseDeflate coder;
    const std::vector<unsigned char> before = { 9, 8, 7 };
    const std::vector<unsigned char> input = sparseSteps(200, 150, 4, 9);
    std::vector<unsigned char> whole;
    ASSERT_TRUE(coder.compress(input.data(), input.size(), 4, 601, whole, unlimited));
    std::vector<unsigned char> out = before;
    EXPECT_FALSE(coder.compress(input.data(), input.size(), 4, 601, out, whole.size() - 1));
    EXPECT_EQ(out, before);
    EXPECT_TRUE(coder.compress(input.data(), input.size(), 4, 601, out, whole.size()));
    ASSERT_EQ(out.size(), before.size() + whole.size());
    EXPECT_TRUE(std::equal(out.begin() + 3, out.end(), whole.begin()));

    const std::vector<unsigned char> huge(size_t(16) << 20, 0);
    out = before;
    EXPECT_FALSE(coder.compress(huge.data(), huge.size(), 4, 601, out, unlimited));
    EXPECT_EQ(out, before);
}

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A deflate coder for small pictures, where libdeflate's set-up of its tables for every
// call cost more than the coding: copies found along short hash chains with one step of
// lazy matching, from a table sized to the input, and Huffman codes of their own every
// few thousand symbols. Writes standard raw deflate any inflater reads. Not thread-safe:
// one coder a thread, reused to keep its tables.
class QuickDeflate
{
public:
    struct Effort {
        // How far each hash chain is walked for a copy: twelve kept every reference picture
        // no larger than zlib's level 6 makes it after libpng's filters.
        int chainTries = 12;
        // For scanlines: the bytes of a pixel and of a line, whose copies are tried first.
        size_t pixelBytes = 0;
        size_t lineBytes = 0;
        // A copy shorter than this is weighed against one from the next byte.
        size_t lazyLength = 258;
    };

    // Appends one complete raw deflate stream of `size` bytes to `out`; false, with `out`
    // as it was, as soon as the stream is longer than `limit` bytes.
    [[nodiscard]] bool compress(
        const unsigned char *data, size_t size, std::vector<unsigned char> &out, size_t limit, const Effort &effort);
    [[nodiscard]] bool compress(const unsigned char *data, size_t size, std::vector<unsigned char> &out, size_t limit)
    {
        return compress(data, size, out, limit, Effort());
    }
    // How far the bytes at `p` repeat those at `from`, the first `length` known to, up to
    // `limit`: eight bytes at a time, which byte by byte took half a plain board's time.
    [[nodiscard]] static size_t repeatLength(
        const unsigned char *data, size_t p, size_t from, size_t length, size_t limit)
    {
        for (; length + 8 <= limit; length += 8) {
            uint64_t here;
            uint64_t there;
            std::memcpy(&here, data + p + length, sizeof here);
            std::memcpy(&there, data + from + length, sizeof there);
            if (here != there)
                return length + size_t(__builtin_ctzll(here ^ there) >> 3);
        }
        while (length < limit && data[p + length] == data[from + length])
            ++length;
        return length;
    }
    // One final block of dynamic codes for `tokens` (as m_tokens holds them), appended to
    // `out`: a whole raw deflate stream ending on a byte.
    static void encodeBlock(const std::vector<uint32_t> &tokens, std::vector<unsigned char> &out);

private:
    struct Bits;

    // Tokens of the bytes from `p` until about a block's worth; returns where they stop.
    size_t tokenize(const unsigned char *data, size_t size, size_t p);
    [[nodiscard]] size_t longest(const unsigned char *data, size_t size, size_t p, size_t &distance, int tries) const;
    void insert(const unsigned char *data, size_t p);
    static void writeBlock(const std::vector<uint32_t> &tokens, bool last, Bits &bits);

    // A literal below 256, else a copy's length << 16 | distance.
    std::vector<uint32_t> m_tokens;
    // The latest position of each hash, and for each position of the window the one
    // before it with the same hash.
    std::vector<uint32_t> m_heads;
    std::vector<uint32_t> m_previous;
    int m_shift = 17;
    int m_tries = 12;
    std::array<size_t, 2> m_near {};
    size_t m_lazyLength = 258;
};

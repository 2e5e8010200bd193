#pragma once

#include "platform/png/DeflateBlockWalker.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
        // Of a copy longer than this only the last positions are hashed: hashing every
        // position of a long copy (runs of zeros, mostly) took half the time, and copies
        // up to 48 hashed whole kept every reference picture no larger than zlib's level 6
        // makes it after libpng's filters.
        size_t hashedCopy = 48;
    };

    // Appends one complete raw deflate stream of `size` bytes to `out`; false, with `out`
    // as it was, as soon as the stream is longer than `limit` bytes.
    [[nodiscard]] bool compress(
        const unsigned char *data, size_t size, std::vector<unsigned char> &out, size_t limit, const Effort &effort);
    [[nodiscard]] bool compress(const unsigned char *data, size_t size, std::vector<unsigned char> &out, size_t limit)
    {
        return compress(data, size, out, limit, Effort());
    }
    // Where the stream the last successful compress appended has its final block and its
    // end, in bits from its first byte: what joining it to another needs, without walking it.
    [[nodiscard]] const DeflateBlockWalker::StreamEnd &lastStreamEnd() const { return m_end; }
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
    // The same block as encodeBlock codes for `head` followed by `repeats` copies of `unit`,
    // with the repeats not spelled out: their bits repeat every eight of them, so past the
    // first few their bytes are copied. Returns the bit at which the block's codes end.
    static size_t encodeRepeatedBlock(const std::vector<uint32_t> &head, const std::vector<uint32_t> &unit,
        size_t repeats, std::vector<unsigned char> &out);

private:
    struct Bits;
    // A block's codes, each symbol's as the one field its bits are written from.
    struct Codes;
    // How often each literal and length symbol and each distance symbol stands in a block.
    struct Counts {
        std::array<uint32_t, 286> literals {};
        std::array<uint32_t, 30> distances {};
    };

    // Tokens of the bytes from `p` until about a block's worth, counted; returns where they stop.
    // `oneTry` where each chain is tried once, which then keeps none of its links: storing
    // them cost the quick bands of a text board a twentieth of their time.
    template <bool oneTry> size_t tokenize(const unsigned char *data, size_t size, size_t p);
    template <bool oneTry>
    [[nodiscard]] size_t longest(
        const unsigned char *data, size_t size, size_t p, size_t &distance, int tries, uint32_t candidate) const;
    [[nodiscard]] uint32_t hashAt(const unsigned char *data, size_t p) const;
    template <bool oneTry> void insert(uint32_t hash, size_t p);
    static void writeBlock(const uint32_t *tokens, size_t count, const Counts &counts, bool last, Bits &bits);
    // The block's header for `counts`, and the codes its symbols are then written with.
    static void writeHeader(const Counts &counts, bool last, Bits &bits, Codes &codes);
    static void writeTokens(const uint32_t *tokens, size_t count, const Codes &codes, Bits &writer);
    static void writeEnd(const Codes &codes, Bits &writer);
    [[nodiscard]] static size_t tokenBits(const std::vector<uint32_t> &tokens, const Codes &codes);

    // A literal below 256, else a copy's length << 16 | distance; m_tokenCount of them.
    std::unique_ptr<uint32_t[]> m_tokens;
    size_t m_tokenCount = 0;
    Counts m_counts;
    // The blocks as they are coded, before they are known to fit the limit.
    std::unique_ptr<unsigned char[]> m_coded;
    size_t m_codedSize = 0;
    // The latest position of each hash, and for each position of the window the one
    // before it with the same hash. Positions are counted on from picture to picture, by
    // m_base, so that a head left from an earlier input is out of the window and the
    // table need not be cleared.
    std::vector<uint32_t> m_heads;
    std::vector<uint32_t> m_previous;
    uint32_t m_base = 0;
    size_t m_lastSize = 0;
    int m_shift = 17;
    int m_tries = 12;
    std::array<size_t, 2> m_near {};
    size_t m_lazyLength = 258;
    size_t m_hashedCopy = 48;
    DeflateBlockWalker::StreamEnd m_end;
};

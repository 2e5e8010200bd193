#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Walks the blocks of a raw deflate stream without writing out what they decode to: it
// reads each Huffman symbol and its extra bits but copies nothing, so it costs little
// next to compressing. For streams made here, whose bands are compressed apart and
// joined; reads past the end see zero bits and fail the walk. Not thread-safe: one
// walker a thread, reused to keep its tables.
class DeflateBlockWalker
{
public:
    // Where the stream's last block starts and where the stream ends, in bits.
    struct StreamEnd {
        size_t finalHeaderBit = 0;
        size_t endBit = 0;
        friend bool operator==(const StreamEnd &, const StreamEnd &) = default;
    };

    [[nodiscard]] std::optional<StreamEnd> walk(const unsigned char *data, size_t size);

    // A complete stream made ready for another to follow: a decoder stops after a final
    // block, and the next stream must start on a byte. Its last block's final bit is
    // cleared and an empty stored block appended, the same ending zlib's sync flush gives.
    // False, and the bytes unchanged, unless they are one whole stream.
    [[nodiscard]] bool endWithoutFinalBlock(std::vector<unsigned char> &deflated);
    // The same for a stream whose end is known, as of one made here, without walking it.
    static void endWithoutFinalBlock(std::vector<unsigned char> &deflated, const StreamEnd &end);

private:
    // A decoding table for the next `bits` bits: entries are bits to skip << 9 | symbol, 0
    // for none. Longer codes are found from how many codes each length has and the
    // entries in the order of their codes.
    struct Table {
        int bits = 0;
        std::vector<uint16_t> entries;
        std::array<uint16_t, 16> perLength {};
        std::array<uint16_t, 288> byCode {};
    };

    [[nodiscard]] uint32_t peek(int count) const;
    uint32_t take(int count);
    int decode(const Table &table);
    [[nodiscard]] static uint16_t decodeLong(const Table &table, uint32_t bits);
    static bool build(const uint8_t *lengths, int count, Table &table, uint8_t (*extraBits)(int));
    static void joinLiterals(const uint8_t *lengths, Table &table);
    bool skipStored();
    bool readFixedCodes();
    bool readDynamicCodes();
    bool skipCodedBlock();

    const unsigned char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_bit = 0;
    Table m_lengthCodes;
    Table m_literals;
    Table m_distances;
};

#include "platform/png/DeflateBlockWalker.h"

#include "platform/png/DeflateTables.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int maxCodeLength = 15;
// Codes up to this long are looked up in one step; longer ones, rare, are read a bit at a
// time. A table of every length would be built afresh for every block and cost more to
// fill than the walk itself on streams of many short blocks.
constexpr int tableBits = 10;
// The entry of a table index that starts a longer code.
constexpr uint16_t longCode = 0xffff;

// Extra bits after each length symbol from 257 and each distance symbol.
uint8_t literalExtra(int symbol)
{
    return symbol >= 257 && symbol < 257 + 29 ? DeflateTables::lengthExtra[symbol - 257] : 0;
}

uint8_t distanceExtraBits(int symbol)
{
    return symbol < 30 ? DeflateTables::distanceExtra[symbol] : 0;
}

uint8_t noExtra(int)
{
    return 0;
}

} // namespace

std::optional<DeflateBlockWalker::StreamEnd> DeflateBlockWalker::walk(const unsigned char *data, size_t size)
{
    m_data = data;
    m_size = size;
    m_bit = 0;
    const size_t limit = size * 8;
    for (;;) {
        const size_t header = m_bit;
        const bool final = take(1) != 0;
        const uint32_t type = take(2);
        bool ok = false;
        if (type == 0)
            ok = skipStored();
        else if (type == 1)
            ok = readFixedCodes() && skipCodedBlock();
        else if (type == 2)
            ok = readDynamicCodes() && skipCodedBlock();
        if (!ok || m_bit > limit)
            return std::nullopt;
        if (final)
            return StreamEnd { header, m_bit };
    }
}

bool DeflateBlockWalker::endWithoutFinalBlock(std::vector<unsigned char> &deflated)
{
    const auto end = walk(deflated.data(), deflated.size());
    if (!end || (end->endBit + 7) / 8 != deflated.size())
        return false;
    endWithoutFinalBlock(deflated, *end);
    return true;
}

void DeflateBlockWalker::endWithoutFinalBlock(std::vector<unsigned char> &deflated, const StreamEnd &end)
{
    deflated[end.finalHeaderBit / 8] &= static_cast<unsigned char>(~(1u << (end.finalHeaderBit % 8)));
    const int unusedBits = int(deflated.size() * 8 - end.endBit);
    // The stored block's three header bits go in the padding of the last byte when they fit.
    deflated.back() = static_cast<unsigned char>(deflated.back() & (0xffu >> unusedBits));
    if (unusedBits < 3)
        deflated.push_back(0);
    for (const unsigned char byte : { 0x00, 0x00, 0xff, 0xff })
        deflated.push_back(byte);
}

uint32_t DeflateBlockWalker::peek(int count) const
{
    const size_t byte = m_bit >> 3;
    uint64_t word = 0;
    if (byte + 8 <= m_size) {
        word = qFromLittleEndian<quint64>(m_data + byte);
    } else {
        for (size_t i = 0; byte + i < m_size && i < 8; ++i)
            word |= uint64_t(m_data[byte + i]) << (8 * i);
    }
    return uint32_t(word >> (m_bit & 7)) & ((1u << count) - 1);
}

uint32_t DeflateBlockWalker::take(int count)
{
    const uint32_t value = peek(count);
    m_bit += size_t(count);
    return value;
}

int DeflateBlockWalker::decode(const Table &table)
{
    uint16_t entry = table.entries[peek(table.bits)];
    if (entry == longCode)
        entry = decodeLong(table, peek(maxCodeLength));
    if (entry == 0)
        return -1;
    m_bit += entry >> 9;
    return entry & 0x1ff;
}

// The entry of a code longer than the table's index, from the next bits as read, bit by
// bit in canonical order.
uint16_t DeflateBlockWalker::decodeLong(const Table &table, uint32_t bits)
{
    int code = 0;
    int first = 0;
    int index = 0;
    for (int length = 1; length <= maxCodeLength; ++length, bits >>= 1) {
        code |= int(bits & 1u);
        const int count = table.perLength[size_t(length)];
        if (code - first < count)
            return table.byCode[size_t(index + code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return 0;
}

// Canonical Huffman codes from their lengths, as deflate defines them. Each entry skips
// the symbol's code and the extra bits that follow it, which are never needed here.
bool DeflateBlockWalker::build(const uint8_t *lengths, int count, Table &table, uint8_t (*extraBits)(int))
{
    std::array<int, maxCodeLength + 1> perLength {};
    for (int i = 0; i < count; ++i)
        ++perLength[lengths[i]];
    perLength[0] = 0;
    int longest = 0;
    int left = 1;
    for (int length = 1; length <= maxCodeLength; ++length) {
        left = left * 2 - perLength[length];
        if (left < 0)
            return false;
        if (perLength[length] > 0)
            longest = length;
    }
    table.bits = std::clamp(longest, 1, tableBits);
    table.entries.assign(size_t(1) << table.bits, 0);
    std::array<uint32_t, maxCodeLength + 1> next {};
    std::array<int, maxCodeLength + 1> position {};
    for (int length = 1; length <= maxCodeLength; ++length) {
        next[length] = (next[length - 1] + uint32_t(perLength[length - 1])) << 1;
        position[length] = position[length - 1] + perLength[length - 1];
        table.perLength[size_t(length)] = uint16_t(perLength[length]);
    }
    for (int symbol = 0; symbol < count; ++symbol) {
        const int length = lengths[symbol];
        if (length == 0)
            continue;
        const auto entry = uint16_t((length + extraBits(symbol)) << 9 | symbol);
        table.byCode[size_t(position[length]++)] = entry;
        const uint32_t code = next[length]++;
        // Codes are sent from their top bit down; the table is indexed by bits as read.
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        if (length > table.bits) {
            table.entries[reversed & ((1u << table.bits) - 1)] = longCode;
            continue;
        }
        for (uint32_t index = reversed; index < table.entries.size(); index += 1u << length)
            table.entries[index] = entry;
    }
    return true;
}

// Entries that start with a literal made to skip the codes after it too, as long as they
// lie whole in the index: literals are most of what a block holds, and one lookup for
// several halves the walk over them.
void DeflateBlockWalker::joinLiterals(const uint8_t *lengths, Table &table)
{
    const std::vector<uint16_t> single = table.entries;
    const uint32_t mask = (1u << table.bits) - 1;
    for (uint32_t index = 0; index <= mask; ++index) {
        uint16_t entry = single[index];
        if (entry == 0 || entry == longCode || (entry & 0x1ff) >= 256)
            continue;
        int left = table.bits - lengths[entry & 0x1ff];
        uint32_t rest = index >> lengths[entry & 0x1ff];
        int skip = entry >> 9;
        for (;;) {
            const uint16_t next = single[rest & mask];
            if (next == 0 || next == longCode)
                break;
            const int symbol = next & 0x1ff;
            const int length = lengths[symbol];
            if (length > left)
                break;
            skip += next >> 9;
            entry = uint16_t(skip << 9 | symbol);
            left -= length;
            rest >>= length;
            if (symbol >= 256)
                break;
        }
        table.entries[index] = entry;
    }
}

bool DeflateBlockWalker::skipStored()
{
    m_bit = (m_bit + 7) & ~size_t(7);
    const uint32_t length = take(16);
    const uint32_t complement = take(16);
    if ((length ^ complement) != 0xffff)
        return false;
    m_bit += size_t(length) * 8;
    return true;
}

bool DeflateBlockWalker::readFixedCodes()
{
    std::array<uint8_t, 288 + 32> lengths {};
    std::fill(lengths.begin(), lengths.begin() + 144, uint8_t(8));
    std::fill(lengths.begin() + 144, lengths.begin() + 256, uint8_t(9));
    std::fill(lengths.begin() + 256, lengths.begin() + 280, uint8_t(7));
    std::fill(lengths.begin() + 280, lengths.begin() + 288, uint8_t(8));
    std::fill(lengths.begin() + 288, lengths.end(), uint8_t(5));
    if (!build(lengths.data(), 288, m_literals, literalExtra)
        || !build(lengths.data() + 288, 32, m_distances, distanceExtraBits))
        return false;
    joinLiterals(lengths.data(), m_literals);
    return true;
}

bool DeflateBlockWalker::readDynamicCodes()
{
    const int literalCount = int(take(5)) + 257;
    const int distanceCount = int(take(5)) + 1;
    const int lengthCodeCount = int(take(4)) + 4;
    static constexpr uint8_t order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    std::array<uint8_t, 19> lengthCodeLengths {};
    for (int i = 0; i < lengthCodeCount; ++i)
        lengthCodeLengths[order[i]] = uint8_t(take(3));
    if (!build(lengthCodeLengths.data(), 19, m_lengthCodes, noExtra))
        return false;
    std::array<uint8_t, 286 + 30> lengths {};
    const int total = literalCount + distanceCount;
    if (literalCount > 286 || distanceCount > 30)
        return false;
    for (int i = 0; i < total;) {
        const int symbol = decode(m_lengthCodes);
        if (symbol < 0 || m_bit > m_size * 8)
            return false;
        if (symbol < 16) {
            lengths[size_t(i++)] = uint8_t(symbol);
            continue;
        }
        uint8_t repeated = 0;
        int times = 0;
        if (symbol == 16) {
            if (i == 0)
                return false;
            repeated = lengths[size_t(i - 1)];
            times = 3 + int(take(2));
        } else {
            times = symbol == 17 ? 3 + int(take(3)) : 11 + int(take(7));
        }
        if (i + times > total)
            return false;
        std::fill_n(lengths.begin() + i, times, repeated);
        i += times;
    }
    if (lengths[256] == 0 || !build(lengths.data(), literalCount, m_literals, literalExtra)
        || !build(lengths.data() + literalCount, distanceCount, m_distances, distanceExtraBits))
        return false;
    joinLiterals(lengths.data(), m_literals);
    return true;
}

bool DeflateBlockWalker::skipCodedBlock()
{
    // One lookup for a run of literals and two for a match, each skipping its extra bits
    // too, from bits held in a register: the walk runs over every band but the last, and
    // each lookup waits on the one before.
    const size_t limit = m_size * 8;
    const uint16_t *literals = m_literals.entries.data();
    const uint16_t *distances = m_distances.entries.data();
    const uint32_t literalMask = (1u << m_literals.bits) - 1;
    const uint32_t distanceMask = (1u << m_distances.bits) - 1;
    size_t next = m_bit >> 3;
    uint64_t buffer = 0;
    int available = 0;
    // At least 56 bits held after each fill, the bits past the end read as zeros.
    const auto fill = [&] {
        if (next + 8 <= m_size) {
            buffer |= qFromLittleEndian<quint64>(m_data + next) << available;
            next += size_t(63 - available) >> 3;
            available |= 56;
        } else {
            for (; available < 56; available += 8, ++next)
                buffer |= uint64_t(next < m_size ? m_data[next] : 0) << available;
        }
    };
    fill();
    buffer >>= m_bit & 7;
    available -= int(m_bit & 7);
    for (;;) {
        fill();
        uint16_t entry = literals[buffer & literalMask];
        if (entry == longCode)
            entry = decodeLong(m_literals, uint32_t(buffer));
        buffer >>= entry >> 9;
        available -= entry >> 9;
        const int symbol = entry & 0x1ff;
        if (entry == 0 || next * 8 - size_t(available) > limit)
            return false;
        if (symbol < 256)
            continue;
        if (symbol == 256) {
            m_bit = next * 8 - size_t(available);
            return true;
        }
        if (symbol > 285)
            return false;
        // A length and its extra bits take at most 15 of the 56, a distance at most 28.
        uint16_t distance = distances[buffer & distanceMask];
        if (distance == longCode)
            distance = decodeLong(m_distances, uint32_t(buffer));
        buffer >>= distance >> 9;
        available -= distance >> 9;
        if (distance == 0 || (distance & 0x1ff) > 29)
            return false;
    }
}

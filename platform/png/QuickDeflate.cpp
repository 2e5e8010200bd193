#include "platform/png/QuickDeflate.h"

#include "platform/png/DeflateTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// Copies this long taken at once kept every reference picture no larger than zlib's level
// 6 makes it after libpng's filters, with chains walked twelve deep. A block every 8192
// symbols follows the changes from band to band of a board.
constexpr size_t niceLength = 258;
// After a copy this long, a fourth of the tries for a longer one from the next byte, as
// zlib does: a ninth less time, sizes within a tenth of a percent.
constexpr size_t goodLength = 16;
constexpr size_t blockTokens = 8192;
constexpr size_t window = 32768;

uint32_t load32(const unsigned char *p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

using DeflateTables::distanceBase;
using DeflateTables::distanceExtra;
using DeflateTables::lengthBase;
using DeflateTables::lengthExtra;

struct SymbolTables {
    std::array<uint8_t, 259> length {};
    // Distances up to 256 by themselves, longer ones by 128s, as zlib looks them up.
    std::array<uint8_t, 512> distance {};

    SymbolTables()
    {
        for (int s = 0; s < 29; ++s)
            for (int l = lengthBase[s]; l < (s < 28 ? lengthBase[s + 1] : 259); ++l)
                length[size_t(l)] = uint8_t(s);
        length[258] = 28;
        for (int s = 0; s < 30; ++s)
            for (int d = distanceBase[s]; d < (s < 29 ? distanceBase[s + 1] : 32769); ++d)
                distance[size_t(d <= 256 ? d - 1 : 256 + ((d - 1) >> 7))] = uint8_t(s);
    }

    [[nodiscard]] unsigned distanceSymbol(unsigned d) const
    {
        return distance[d <= 256 ? d - 1 : 256 + ((d - 1) >> 7)];
    }
};

const SymbolTables &symbolTables()
{
    static const SymbolTables tables;
    return tables;
}

// Huffman code lengths of at most `limit` bits for up to 286 symbols; unused symbols get
// none. A code needs two symbols, so a lone one is given a partner. Over the limit, the
// counts are halved and the code built again.
void codeLengths(const uint32_t *counts, int symbols, int limit, uint8_t *lengths)
{
    std::array<uint32_t, 286> weights {};
    std::copy(counts, counts + symbols, weights.begin());
    int used = 0;
    for (int s = 0; s < symbols; ++s)
        used += weights[size_t(s)] > 0 ? 1 : 0;
    for (int s = 0; used < 2 && s < symbols; ++s)
        if (weights[size_t(s)] == 0) {
            weights[size_t(s)] = 1;
            ++used;
        }
    for (;;) {
        // Leaves in order of weight, then of symbol, sorted as one number each, which
        // sorting symbols by a look-up of their weights took three times as long; the
        // nodes joined from them come out in order too, so two queues build the tree.
        // Leaves are 0 … n − 1, joined nodes n on. These arrays are left uninitialised: each
        // is written before it is read, and clearing them cost the smallest pictures a few
        // percent of their time.
        std::array<uint64_t, 286> keys;
        int n = 0;
        for (int s = 0; s < symbols; ++s)
            if (weights[size_t(s)] > 0)
                keys[size_t(n++)] = uint64_t(weights[size_t(s)]) << 16 | uint64_t(s);
        std::sort(keys.begin(), keys.begin() + n);
        std::array<uint16_t, 286> leaves;
        std::array<uint32_t, 286> leafWeights;
        for (int i = 0; i < n; ++i) {
            leaves[size_t(i)] = uint16_t(keys[size_t(i)] & 0xffff);
            leafWeights[size_t(i)] = uint32_t(keys[size_t(i)] >> 16);
        }
        std::array<uint64_t, 286> joined;
        std::array<int16_t, 2 * 286> parent;
        int leaf = 0;
        int node = 0;
        int made = 0;
        const auto weightOf = [&](int i) { return i < n ? uint64_t(leafWeights[size_t(i)]) : joined[size_t(i - n)]; };
        const auto take = [&] {
            if (leaf < n && (node >= made || leafWeights[size_t(leaf)] <= joined[size_t(node)]))
                return leaf++;
            return n + node++;
        };
        for (int k = 0; k < n - 1; ++k) {
            const int a = take();
            const int b = take();
            joined[size_t(made)] = weightOf(a) + weightOf(b);
            parent[size_t(a)] = int16_t(n + made);
            parent[size_t(b)] = int16_t(n + made);
            ++made;
        }
        // Depths from the root, the last node joined, down: a parent comes after its children.
        std::array<uint8_t, 2 * 286> depth;
        depth[size_t(std::max(0, n + made - 1))] = 0;
        int deepest = 0;
        for (int i = n + made - 2; i >= 0; --i) {
            depth[size_t(i)] = uint8_t(depth[size_t(parent[size_t(i)])] + 1);
            if (i < n)
                deepest = std::max<int>(deepest, depth[size_t(i)]);
        }
        if (deepest <= limit) {
            std::fill(lengths, lengths + symbols, 0);
            for (int i = 0; i < n; ++i)
                lengths[leaves[size_t(i)]] = depth[size_t(i)];
            return;
        }
        for (int s = 0; s < symbols; ++s)
            if (weights[size_t(s)] > 0)
                weights[size_t(s)] = std::max<uint32_t>(1, weights[size_t(s)] >> 1);
    }
}

struct ReversedBytes {
    std::array<uint8_t, 256> bytes {};

    ReversedBytes()
    {
        for (unsigned b = 0; b < 256; ++b) {
            unsigned reversed = 0;
            for (unsigned i = 0; i < 8; ++i)
                reversed |= ((b >> i) & 1u) << (7 - i);
            bytes[b] = uint8_t(reversed);
        }
    }
};

// Canonical codes, bit-reversed as deflate sends them.
void reversedCodes(const uint8_t *lengths, int symbols, uint16_t *codes)
{
    static const ReversedBytes reversedBytes;
    std::array<uint16_t, 16> perLength {};
    for (int s = 0; s < symbols; ++s)
        ++perLength[lengths[s]];
    perLength[0] = 0;
    std::array<uint16_t, 16> next {};
    uint16_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = uint16_t((code + perLength[size_t(bits - 1)]) << 1);
        next[size_t(bits)] = code;
    }
    for (int s = 0; s < symbols; ++s) {
        const int n = lengths[s];
        if (n == 0)
            continue;
        const unsigned c = next[size_t(n)]++;
        const unsigned reversed = unsigned(reversedBytes.bytes[c & 0xff]) << 8 | reversedBytes.bytes[c >> 8];
        codes[s] = uint16_t(reversed >> (16 - n));
    }
}

} // namespace

// Bits into the coded bytes, least significant first. A symbol's bits are put in and its
// whole bytes written after it, eight at a time without a branch: the writer leaves room
// for eight more than it fills.
struct QuickDeflate::Bits {
    unsigned char *next = nullptr;
    uint64_t pending = 0;
    unsigned count = 0;

    // At most 56 bits between two writes.
    void put(uint64_t value, unsigned bits)
    {
        pending |= value << count;
        count += bits;
    }

    void write()
    {
        std::memcpy(next, &pending, sizeof pending);
        next += count >> 3;
        pending >>= count & ~7u;
        count &= 7;
    }

    void finish()
    {
        write();
        if (count > 0)
            *next++ = static_cast<unsigned char>(pending);
        pending = 0;
        count = 0;
    }
};

struct QuickDeflate::Codes {
    std::array<uint32_t, 256> literalFields {};
    std::array<uint32_t, 259> lengthFields {};
    std::array<uint32_t, 30> distanceFields {};
    uint16_t endCode = 0;
    uint8_t endLength = 0;
};

namespace {

// The most a block can come out: its header, and every symbol at its longest, with the
// eight bytes the writer writes past what it keeps.
constexpr size_t blockBound(size_t tokens)
{
    return 640 + tokens * 6 + 8;
}

} // namespace

bool QuickDeflate::compress(
    const unsigned char *data, size_t size, std::vector<unsigned char> &out, size_t limit, const Effort &effort)
{
    m_tries = std::max(1, effort.chainTries);
    m_near = { effort.pixelBytes, effort.lineBytes };
    m_lazyLength = effort.lazyLength;
    m_hashedCopy = effort.hashedCopy;
    // A head for every four bytes or so: a table for every byte cost a small picture a
    // twentieth of its time, for the same sizes.
    int bits = 10;
    while (bits < 15 && (size_t(1) << bits) < size / 4)
        ++bits;
    // Positions go on from the last input's, past the window: its heads and links are
    // then too far back to be followed. Cleared only when the table's size changes or
    // the positions would run out, as clearing it every time cost a small picture a
    // twentieth of its time.
    const uint64_t base = uint64_t(m_base) + m_lastSize + window + 1;
    if (m_heads.size() != size_t(1) << bits || m_base == 0
        || base + size + window >= std::numeric_limits<uint32_t>::max()) {
        m_heads.assign(size_t(1) << bits, 0);
        m_base = window + 1;
    } else {
        m_base = uint32_t(base);
    }
    m_lastSize = size;
    // Read only where written: chains start at positions inserted since the table was cleared.
    m_previous.resize(window);
    m_shift = 32 - bits;
    if (!m_tokens)
        m_tokens = std::make_unique_for_overwrite<uint32_t[]>(blockTokens + 8);
    // Stored blocks where coding does not pay, as for noise.
    const size_t stored = size + (size / 65535 + 1) * 5;
    const size_t most = std::min(limit, stored);
    // The stream is given up as soon as it passes `most`, so it never outgrows that and a block.
    const size_t room = most + blockBound(blockTokens + 8);
    if (room > m_codedSize) {
        m_coded = std::make_unique_for_overwrite<unsigned char[]>(room);
        m_codedSize = room;
    }
    unsigned char *const begin = m_coded.get();
    Bits writer { begin };
    size_t p = 0;
    bool coding = true;
    const auto bitAt = [&] { return size_t(writer.next - begin) * 8 + writer.count; };
    // Kept as the last stream's only once the stream is.
    DeflateBlockWalker::StreamEnd end;
    do {
        p = m_tries == 1 ? tokenize<true>(data, size, p) : tokenize<false>(data, size, p);
        end.finalHeaderBit = bitAt();
        writeBlock(m_tokens.get(), m_tokenCount, m_counts, p >= size, writer);
        // The stream only grows: past the limit, or past storing, it is given up at once.
        coding = size_t(writer.next - begin) <= most;
    } while (coding && p < size);
    bool done = false;
    if (coding) {
        end.endBit = bitAt();
        writer.finish();
        const auto coded = size_t(writer.next - begin);
        if (coded <= most) {
            out.insert(out.end(), begin, begin + coded);
            m_end = end;
            done = true;
        }
    }
    // Kept for the next input up to a small picture's worth.
    constexpr size_t kept = size_t(1) << 20;
    if (m_codedSize > kept) {
        m_coded.reset();
        m_codedSize = 0;
    }
    if (done)
        return true;
    if (stored > limit)
        return false;
    const size_t start = out.size();
    size_t from = 0;
    do {
        const size_t n = std::min<size_t>(65535, size - from);
        const bool last = from + n >= size;
        end.finalHeaderBit = (out.size() - start) * 8;
        const unsigned char header[] = { static_cast<unsigned char>(last ? 1 : 0), static_cast<unsigned char>(n),
            static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(~n), static_cast<unsigned char>(~n >> 8) };
        out.insert(out.end(), std::begin(header), std::end(header));
        out.insert(out.end(), data + from, data + from + n);
        from += n;
    } while (from < size);
    end.endBit = (out.size() - start) * 8;
    m_end = end;
    return true;
}

void QuickDeflate::encodeBlock(const std::vector<uint32_t> &tokens, std::vector<unsigned char> &out)
{
    const SymbolTables &tables = symbolTables();
    Counts counts;
    for (const uint32_t token : tokens) {
        if (token < 256) {
            ++counts.literals[token];
        } else {
            ++counts.literals[257 + tables.length[token >> 16]];
            ++counts.distances[tables.distanceSymbol(token & 0xffff)];
        }
    }
    const size_t start = out.size();
    out.resize(start + blockBound(tokens.size()));
    Bits writer { out.data() + start };
    writeBlock(tokens.data(), tokens.size(), counts, true, writer);
    writer.finish();
    out.resize(size_t(writer.next - out.data()));
}

size_t QuickDeflate::encodeRepeatedBlock(const std::vector<uint32_t> &head, const std::vector<uint32_t> &unit,
    size_t repeats, std::vector<unsigned char> &out)
{
    const SymbolTables &tables = symbolTables();
    std::array<uint64_t, 286> literals {};
    std::array<uint64_t, 30> distances {};
    const auto count = [&](const std::vector<uint32_t> &tokens, uint64_t times) {
        for (const uint32_t token : tokens) {
            if (token < 256) {
                literals[token] += times;
            } else {
                literals[257 + tables.length[token >> 16]] += times;
                distances[tables.distanceSymbol(token & 0xffff)] += times;
            }
        }
    };
    count(head, 1);
    count(unit, repeats);
    // Counts past 32 bits, which no picture reaches, halved together as the code builder does.
    uint64_t most = 0;
    for (const uint64_t n : literals)
        most = std::max(most, n);
    for (const uint64_t n : distances)
        most = std::max(most, n);
    int shift = 0;
    while ((most >> shift) > std::numeric_limits<uint32_t>::max())
        ++shift;
    Counts counts;
    const auto scaled = [&](uint64_t n) { return n == 0 ? 0u : uint32_t(std::max<uint64_t>(1, n >> shift)); };
    std::transform(literals.begin(), literals.end(), counts.literals.begin(), scaled);
    std::transform(distances.begin(), distances.end(), counts.distances.begin(), scaled);

    Codes codes;
    std::array<unsigned char, 640 + 8> header;
    Bits headerBits { header.data() };
    writeHeader(counts, true, headerBits, codes);
    const size_t unitBits = tokenBits(unit, codes);
    const size_t start = out.size();
    out.resize(start + 640 + (tokenBits(head, codes) + repeats * unitBits) / 8 + 16);
    unsigned char *const base = out.data() + start;
    const auto headerBytes = size_t(headerBits.next - header.data());
    std::memcpy(base, header.data(), headerBytes);
    Bits writer { base + headerBytes, headerBits.pending, headerBits.count };
    writeTokens(head.data(), head.size(), codes, writer);
    // Eight repeats take a whole number of bytes, `unitBits` of them; the first sixteen are
    // written, so that every byte after them has one whole repeat's period before it.
    constexpr size_t spelled = 16;
    if (repeats <= 2 * spelled || unitBits == 0) {
        for (size_t k = 0; k < repeats; ++k)
            writeTokens(unit.data(), unit.size(), codes, writer);
    } else {
        for (size_t k = 0; k < spelled; ++k)
            writeTokens(unit.data(), unit.size(), codes, writer);
        const size_t period = unitBits;
        const size_t endBit = size_t(writer.next - base) * 8 + writer.count + (repeats - spelled) * unitBits;
        const size_t end = endBit / 8;
        for (auto at = size_t(writer.next - base); at < end;) {
            const size_t n = std::min(period, end - at);
            std::memcpy(base + at, base + at - period, n);
            at += n;
        }
        writer.next = base + end;
        writer.count = unsigned(endBit % 8);
        writer.pending = base[end - period] & ((1u << writer.count) - 1);
    }
    writeEnd(codes, writer);
    const size_t endBit = size_t(writer.next - base) * 8 + writer.count;
    writer.finish();
    out.resize(size_t(writer.next - out.data()));
    return endBit;
}

uint32_t QuickDeflate::hashAt(const unsigned char *data, size_t p) const
{
    return (load32(data + p) * 0x9E3779B1u) >> m_shift;
}

template <bool oneTry>
size_t QuickDeflate::longest(
    const unsigned char *data, size_t size, size_t p, size_t &distance, int tries, uint32_t head) const
{
    size_t best = 0;
    const uint32_t first = load32(data + p);
    const size_t limit = std::min<size_t>(258, size - p);
    // The pixel to the left and the one above first, from three bytes on: in pictures most
    // copies are one of them, and a lone pixel copied codes shorter than its bytes.
    for (const size_t near : m_near) {
        if (near == 0 || near > p || near > window || ((load32(data + p - near) ^ first) & 0xffffff) != 0)
            continue;
        // One that differs where the best so far ends is no longer: in flat colour the pixel
        // before and the row above both repeat to the end, and were both measured.
        if (best >= limit || (best > 3 && data[p - near + best] != data[p + best]))
            continue;
        const size_t length = load32(data + p - near) == first ? repeatLength(data, p, p - near, 4, limit) : 3;
        if (length > best) {
            best = length;
            distance = near;
        }
    }
    if (best >= limit)
        return best;
    // Heads left from an earlier input come out here far beyond `p`.
    uint32_t candidate = head - m_base;
    // A copy as long as what is left cannot be beaten, and reading past it would leave the input.
    for (; tries > 0 && best < limit; --tries) {
        if (candidate >= p || p - candidate > window)
            break;
        if (load32(data + candidate) == first && data[candidate + best] == data[p + best]) {
            const size_t length = repeatLength(data, p, candidate, 4, limit);
            if (length > best) {
                best = length;
                distance = p - candidate;
                if (length >= niceLength)
                    break;
            }
        }
        if constexpr (oneTry)
            break;
        const uint32_t next = m_previous[candidate & (window - 1)] - m_base;
        if (next >= candidate)
            break;
        candidate = next;
    }
    return best >= 3 ? best : 0;
}

template <bool oneTry> void QuickDeflate::insert(uint32_t hash, size_t p)
{
    uint32_t &head = m_heads[hash];
    if constexpr (!oneTry)
        m_previous[p & (window - 1)] = head;
    head = uint32_t(p) + m_base;
}

template <bool oneTry> size_t QuickDeflate::tokenize(const unsigned char *data, size_t size, size_t p)
{
    const SymbolTables &tables = symbolTables();
    m_counts = {};
    uint32_t *const tokens = m_tokens.get();
    size_t count = 0;
    // Matches are compared eight bytes at a time and need that many after them.
    const size_t safe = size >= 8 ? size - 8 : 0;
    size_t distance = 0;
    size_t length = 0;
    bool found = false;
    while (p < safe && count < blockTokens) {
        const uint32_t hash = hashAt(data, p);
        if (!found)
            length = longest<oneTry>(data, size, p, distance, m_tries, m_heads[hash]);
        insert<oneTry>(hash, p);
        found = false;
        if (length == 0) {
            tokens[count++] = data[p];
            ++m_counts.literals[data[p]];
            ++p;
            continue;
        }
        // One step of lazy matching: a longer copy from the next byte wins over this one,
        // looked for less far after a good one.
        if (length < m_lazyLength && p + 1 < safe) {
            size_t nextDistance = 0;
            const size_t next = longest<oneTry>(data, size, p + 1, nextDistance,
                length >= goodLength ? std::max(1, m_tries / 4) : m_tries, m_heads[hashAt(data, p + 1)]);
            if (next > length) {
                tokens[count++] = data[p];
                ++m_counts.literals[data[p]];
                ++p;
                length = next;
                distance = nextDistance;
                found = true;
                continue;
            }
        }
        tokens[count++] = uint32_t(length) << 16 | uint32_t(distance);
        ++m_counts.literals[257 + tables.length[length]];
        ++m_counts.distances[tables.distanceSymbol(unsigned(distance))];
        const size_t end = p + length;
        // Of a long copy only its last positions: runs of zeros mostly, which later copies
        // find from where they end.
        for (size_t q = length > m_hashedCopy ? end - 4 : p + 1; q < end && q < safe; ++q)
            insert<oneTry>(hashAt(data, q), q);
        p = end;
    }
    if (p >= safe)
        for (; p < size; ++p) {
            tokens[count++] = data[p];
            ++m_counts.literals[data[p]];
        }
    m_tokenCount = count;
    return p;
}

void QuickDeflate::writeBlock(const uint32_t *tokens, size_t count, const Counts &counts, bool last, Bits &writer)
{
    Codes codes;
    writeHeader(counts, last, writer, codes);
    writeTokens(tokens, count, codes, writer);
    writeEnd(codes, writer);
}

void QuickDeflate::writeHeader(const Counts &counts, bool last, Bits &bits, Codes &codes)
{
    const SymbolTables &tables = symbolTables();
    std::array<uint32_t, 286> literalCounts = counts.literals;
    literalCounts[256] = 1;
    std::array<uint8_t, 286> literalLengths {};
    std::array<uint8_t, 30> distanceLengths {};
    codeLengths(literalCounts.data(), 286, 15, literalLengths.data());
    codeLengths(counts.distances.data(), 30, 15, distanceLengths.data());
    std::array<uint16_t, 286> literalCodes {};
    std::array<uint16_t, 30> distanceCodes {};
    reversedCodes(literalLengths.data(), 286, literalCodes.data());
    reversedCodes(distanceLengths.data(), 30, distanceCodes.data());
    int literalCount = 286;
    while (literalCount > 257 && literalLengths[size_t(literalCount - 1)] == 0)
        --literalCount;
    int distanceCount = 30;
    while (distanceCount > 1 && distanceLengths[size_t(distanceCount - 1)] == 0)
        --distanceCount;

    // The code lengths, with runs coded as repeats, under a code of their own. Each run
    // entry is its symbol | its extra bits' value << 8.
    std::array<uint8_t, 316> all {};
    std::copy(literalLengths.begin(), literalLengths.begin() + literalCount, all.begin());
    std::copy(distanceLengths.begin(), distanceLengths.begin() + distanceCount, all.begin() + literalCount);
    const int total = literalCount + distanceCount;
    std::array<uint16_t, 316> runs {};
    int runCount = 0;
    std::array<uint32_t, 19> runCounts {};
    const auto add = [&](uint16_t entry) {
        runs[size_t(runCount++)] = entry;
        ++runCounts[entry & 0xff];
    };
    for (int i = 0; i < total;) {
        const uint8_t value = all[size_t(i)];
        int run = 1;
        while (i + run < total && all[size_t(i + run)] == value)
            ++run;
        if (value == 0 && run >= 3) {
            const int n = std::min(run, 138);
            add(n >= 11 ? uint16_t(18 | (n - 11) << 8) : uint16_t(17 | (n - 3) << 8));
            i += n;
        } else if (value != 0 && run >= 4) {
            const int n = std::min(run - 1, 6);
            add(value);
            add(uint16_t(16 | (n - 3) << 8));
            i += 1 + n;
        } else {
            add(value);
            ++i;
        }
    }
    std::array<uint8_t, 19> runLengths {};
    codeLengths(runCounts.data(), 19, 7, runLengths.data());
    std::array<uint16_t, 19> runCodes {};
    reversedCodes(runLengths.data(), 19, runCodes.data());
    static constexpr uint8_t order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    int orderCount = 19;
    while (orderCount > 4 && runLengths[order[orderCount - 1]] == 0)
        --orderCount;

    bits.put(last ? 1 : 0, 1);
    bits.put(2, 2);
    bits.put(uint32_t(literalCount - 257), 5);
    bits.put(uint32_t(distanceCount - 1), 5);
    bits.put(uint32_t(orderCount - 4), 4);
    bits.write();
    for (int i = 0; i < orderCount; ++i) {
        bits.put(runLengths[order[i]], 3);
        bits.write();
    }
    static constexpr uint8_t runExtra[3] = { 2, 3, 7 };
    for (int i = 0; i < runCount; ++i) {
        const int symbol = runs[size_t(i)] & 0xff;
        bits.put(runCodes[size_t(symbol)], runLengths[size_t(symbol)]);
        if (symbol >= 16)
            bits.put(uint32_t(runs[size_t(i)] >> 8), runExtra[symbol - 16]);
        bits.write();
    }

    // Each literal's and each length's code, with a length's extra bits after it, as one
    // field and its size, and each distance symbol's code, its size and its extra bits':
    // a symbol then costs a look-up or two and one write.
    for (unsigned literal = 0; literal < 256; ++literal)
        codes.literalFields[literal] = uint32_t(literalCodes[literal]) | uint32_t(literalLengths[literal]) << 24;
    for (unsigned length = 3; length <= 258; ++length) {
        const unsigned l = tables.length[length];
        const unsigned codeBits = literalLengths[257 + l];
        codes.lengthFields[length] = (uint32_t(literalCodes[257 + l]) | uint32_t(length - lengthBase[l]) << codeBits)
            | uint32_t(codeBits + lengthExtra[l]) << 24;
    }
    for (unsigned d = 0; d < 30; ++d)
        codes.distanceFields[d] = uint32_t(distanceCodes[d]) | uint32_t(distanceLengths[d]) << 16
            | uint32_t(distanceLengths[d] + distanceExtra[d]) << 24;
    codes.endCode = literalCodes[256];
    codes.endLength = literalLengths[256];
}

void QuickDeflate::writeTokens(const uint32_t *tokens, size_t count, const Codes &codes, Bits &writer)
{
    // A copy of the writer, which the compiler keeps in registers: through the reference it
    // was read and written back around every store of the bytes.
    Bits bits = writer;
    const SymbolTables &tables = symbolTables();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t token = tokens[i];
        if (token < 256) {
            const uint32_t field = codes.literalFields[token];
            bits.put(field & 0xffffff, field >> 24);
        } else {
            const uint32_t lengthField = codes.lengthFields[token >> 16];
            bits.put(lengthField & 0xffffff, lengthField >> 24);
            const unsigned distance = token & 0xffff;
            const unsigned d = tables.distanceSymbol(distance);
            const uint32_t distanceField = codes.distanceFields[d];
            bits.put(uint64_t(distanceField & 0xffff)
                    | uint64_t(distance - distanceBase[d]) << ((distanceField >> 16) & 0xff),
                distanceField >> 24);
        }
        bits.write();
    }
    writer = bits;
}

void QuickDeflate::writeEnd(const Codes &codes, Bits &writer)
{
    writer.put(codes.endCode, codes.endLength);
    writer.write();
}

size_t QuickDeflate::tokenBits(const std::vector<uint32_t> &tokens, const Codes &codes)
{
    const SymbolTables &tables = symbolTables();
    size_t bits = 0;
    for (const uint32_t token : tokens)
        bits += token < 256 ? codes.literalFields[token] >> 24
                            : (codes.lengthFields[token >> 16] >> 24)
                + (codes.distanceFields[tables.distanceSymbol(token & 0xffff)] >> 24);
    return bits;
}

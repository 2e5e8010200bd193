#include "platform/png/SparseDeflate.h"

#include "platform/png/DeflateTables.h"
#include "platform/png/QuickDeflate.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t copyWindow = 32768;
using DeflateTables::longestCopy;
constexpr int hashBits = 14;
// Six bytes from the first that is not zero tell copies apart: eight left the renders of
// materials a percent larger, four walked twice the candidates on the backgrounds.
constexpr uint64_t hashedBytes = (uint64_t(1) << 48) - 1;
// Copies found by hash shorter than this code longer than their literals, as zlib's
// filtered strategy also finds: five and seven came out larger on every render.
constexpr size_t shortestFound = 6;
constexpr size_t positionBits = 24;
constexpr uint32_t positionMask = (uint32_t(1) << positionBits) - 1;

uint64_t load64(const unsigned char *p)
{
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

uint32_t hashOf(uint64_t bytes)
{
    return uint32_t(((bytes & hashedBytes) * 0x9E3779B97F4A7C15ull) >> (64 - hashBits));
}

// The zeros from `p`, up to `limit`.
size_t zerosAt(const unsigned char *data, size_t p, size_t limit)
{
    size_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        const uint64_t word = load64(data + p + n);
        if (word != 0)
            return n + size_t(__builtin_ctzll(word) >> 3);
    }
    while (n < limit && data[p + n] == 0)
        ++n;
    return n;
}

} // namespace

void SparseDeflate::indexUpTo(size_t end)
{
    // Each byte that is not zero, found eight bytes at a time, with eight readable after it.
    const size_t limit = std::min(end, m_size - 8);
    size_t q = m_indexed;
    while (q < limit) {
        const uint64_t word = load64(m_data + q);
        if (word == 0) {
            q += 8;
            continue;
        }
        q += size_t(__builtin_ctzll(word) >> 3);
        if (q >= limit)
            break;
        const size_t zeros = std::min<size_t>(q - m_lastNonZero - 1, 255);
        uint32_t &head = m_heads[hashOf(load64(m_data + q))];
        m_previous[q & (copyWindow - 1)] = head;
        head = uint32_t(zeros) << positionBits | uint32_t(q + 1);
        m_lastNonZero = q;
        ++q;
    }
    m_indexed = std::max(m_indexed, limit);
}

size_t SparseDeflate::longest(size_t p, size_t &distance)
{
    const unsigned char *data = m_data;
    const size_t limit = std::min(longestCopy, m_size - p);
    size_t best = 0;
    size_t zeros = 0;
    const uint64_t first = load64(data + p);
    if (first == 0) {
        zeros = zerosAt(data, p, limit);
        if (p > 0 && data[p - 1] == 0) {
            best = zeros;
            distance = 1;
        }
        if (zeros >= limit)
            return best;
    } else {
        zeros = size_t(__builtin_ctzll(first) >> 3);
        // The pixel before, the line above and the byte before, which hashing reaches only
        // from three bytes on.
        for (const size_t near : { m_pixelBytes, m_lineBytes, size_t(1) }) {
            if (near == 0 || near > p || near > copyWindow)
                continue;
            const uint64_t differ = load64(data + p - near) ^ first;
            size_t length = 0;
            if (differ != 0)
                length = std::min(limit, size_t(__builtin_ctzll(differ) >> 3));
            else
                length = QuickDeflate::repeatLength(data, p, p - near, 8, limit);
            if (length >= 3 && length > best) {
                best = length;
                distance = near;
            }
        }
        if (best >= limit)
            return best;
    }
    // From the first byte that is not zero, carried back over the zeros before it.
    const size_t key = p + zeros;
    if (zeros > 255 || key + 8 > m_size)
        return best;
    indexUpTo(key);
    const uint64_t bytes = load64(data + key);
    uint32_t entry = m_heads[hashOf(bytes)];
    for (int t = 0; t < m_tries && entry != 0; ++t) {
        const size_t q = (entry & positionMask) - 1;
        if (q >= key || key - q > copyWindow)
            break;
        // A copy that differs where the best so far ends is no longer, and can only tie it
        // from nearer.
        const bool shorter = best > zeros && data[q + best - zeros] != data[key + best - zeros] && key - q >= distance;
        if ((entry >> positionBits) >= zeros && !shorter) {
            const uint64_t differ = load64(data + q) ^ bytes;
            size_t length = differ != 0 ? size_t(__builtin_ctzll(differ) >> 3)
                                        : QuickDeflate::repeatLength(data, key, q, 8, limit - zeros);
            length = std::min(length, limit - zeros) + zeros;
            if (length >= shortestFound && (length > best || (length == best && key - q < distance))) {
                best = length;
                distance = key - q;
                if (length >= limit)
                    break;
            }
        }
        entry = m_previous[q & (copyWindow - 1)];
    }
    return best >= 3 ? best : 0;
}

bool SparseDeflate::compress(const unsigned char *data, size_t size, size_t pixelBytes, size_t lineBytes,
    std::vector<unsigned char> &out, size_t limit, int tries)
{
    m_tries = tries;
    if (size >= (size_t(1) << positionBits))
        return false;
    m_data = data;
    m_size = size;
    m_pixelBytes = pixelBytes;
    m_lineBytes = lineBytes;
    m_heads.assign(size_t(1) << hashBits, 0);
    m_previous.resize(copyWindow);
    m_indexed = 0;
    m_lastNonZero = size_t(-1);
    m_tokens.clear();
    // Copies are compared eight bytes at a time and need that many after where they start.
    const size_t safe = size >= 8 ? size - 8 : 0;
    size_t p = 0;
    size_t distance = 0;
    size_t length = 0;
    bool found = false;
    while (p < safe) {
        if (!found)
            length = longest(p, distance);
        found = false;
        if (length == 0) {
            m_tokens.push_back(data[p]);
            ++p;
            continue;
        }
        // One step of lazy matching from bytes that are not zero: from a zero the next byte
        // finds the same copies, one zero shorter.
        if (data[p] != 0 && length < longestCopy && p + 1 < safe) {
            size_t nextDistance = 0;
            const size_t next = longest(p + 1, nextDistance);
            if (next > length) {
                m_tokens.push_back(data[p]);
                ++p;
                length = next;
                distance = nextDistance;
                found = true;
                continue;
            }
        }
        m_tokens.push_back(uint32_t(length) << 16 | uint32_t(distance));
        p += length;
    }
    for (; p < size; ++p)
        m_tokens.push_back(data[p]);
    const size_t start = out.size();
    QuickDeflate::encodeBlock(m_tokens, out);
    // The coder stays with its thread: a large picture's tokens are let go after it.
    constexpr size_t keptTokens = size_t(1) << 18;
    if (m_tokens.capacity() > keptTokens)
        m_tokens = {};
    if (out.size() - start > limit) {
        out.resize(start);
        return false;
    }
    return true;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A deflate coder for filtered scanlines that are mostly zeros with scattered small
// steps, as smooth tones come out of the row filters: copies are looked up from the
// first byte that is not zero, by the bytes from there on, and carried back over the
// zeros before it, so that the countless places where zeros repeat are never walked.
// Writes standard raw deflate any inflater reads. Not thread-safe: one coder a thread,
// reused to keep its tables.
class SparseDeflate
{
public:
    // Appends one complete raw deflate stream of `size` bytes to `out`; false, with `out`
    // as it was, when the stream is longer than `limit` bytes or the input longer than the
    // positions the tables hold. At most `tries` candidates of a hash are tried: sixteen
    // kept the backgrounds and the renders of materials no larger than zlib's level 6 makes
    // them after libpng's filters (twelve left a render 0.1 % under it); each one more
    // costs about a percent of their time.
    [[nodiscard]] bool compress(const unsigned char *data, size_t size, size_t pixelBytes, size_t lineBytes,
        std::vector<unsigned char> &out, size_t limit, int tries = 16);

private:
    [[nodiscard]] size_t longest(size_t p, size_t &distance);
    void indexUpTo(size_t end);

    const unsigned char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_pixelBytes = 0;
    size_t m_lineBytes = 0;
    int m_tries = 0;
    // The latest byte that is not zero of each hash, and for each such byte of the window
    // the one before it with the same hash, each as its position + 1 with the zeros
    // before it (up to 255) in the top byte.
    std::vector<uint32_t> m_heads;
    std::vector<uint32_t> m_previous;
    size_t m_indexed = 0;
    size_t m_lastNonZero = 0;
    // A literal below 256, else a copy's length << 16 | distance.
    std::vector<uint32_t> m_tokens;
};

#include "platform/png/PngRowFilters.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__x86_64__) && defined(__clang__)
#define GLIMMET_PNG_AVX2 1
#include <immintrin.h>
#endif

namespace PngRowFilters {

namespace {

// Branch-free, so that the compiler can run it over many bytes at once.
inline unsigned char paethPredictor(int left, int above, int upperLeft)
{
    const int toLeft = std::abs(above - upperLeft);
    const int toAbove = std::abs(left - upperLeft);
    const int toUpperLeft = std::abs(left + above - 2 * upperLeft);
    const int nearer = toAbove <= toUpperLeft ? above : upperLeft;
    return static_cast<unsigned char>(toLeft <= toAbove && toLeft <= toUpperLeft ? left : nearer);
}

// What libpng's choice minimises: each filtered byte read as signed, its size.
inline unsigned signedSize(unsigned char value)
{
    return value < 128 ? value : 256u - value;
}

// One row filtered; `left` and `upperLeft` are zero for the first pixel's bytes.
template <RowFilter filter>
inline unsigned char filtered(const unsigned char *row, const unsigned char *up, size_t i, size_t pixelBytes)
{
    const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
    const int upperLeft = i >= pixelBytes ? up[i - pixelBytes] : 0;
    switch (filter) {
    case RowFilter::none:
        return row[i];
    case RowFilter::sub:
        return static_cast<unsigned char>(row[i] - left);
    case RowFilter::up:
        return static_cast<unsigned char>(row[i] - up[i]);
    case RowFilter::average:
        return static_cast<unsigned char>(row[i] - (left + up[i]) / 2);
    case RowFilter::paeth:
        return static_cast<unsigned char>(row[i] - paethPredictor(left, up[i], upperLeft));
    }
    return row[i];
}

// The filtered byte at `i`, for bytes after the first pixel's.
template <RowFilter filter>
inline unsigned char filteredAfterFirst(const unsigned char *row, const unsigned char *up, size_t i, size_t pixelBytes)
{
    const auto left = row[i - pixelBytes];
    if constexpr (filter == RowFilter::none)
        return row[i];
    else if constexpr (filter == RowFilter::sub)
        return static_cast<unsigned char>(row[i] - left);
    else if constexpr (filter == RowFilter::up)
        return static_cast<unsigned char>(row[i] - up[i]);
    else if constexpr (filter == RowFilter::average)
        return static_cast<unsigned char>(row[i] - (left + up[i]) / 2);
    else
        return static_cast<unsigned char>(row[i] - paethPredictor(left, up[i], up[i - pixelBytes]));
}

template <RowFilter filter>
uint64_t filteredSize(const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes)
{
    uint64_t sum = 0;
    const size_t head = std::min(pixelBytes, rowBytes);
    for (size_t i = 0; i < head; ++i)
        sum += signedSize(filtered<filter>(row, up, i, pixelBytes));
    // Summed in 32 bits a stretch at a time, which the compiler runs over many bytes at once.
    for (size_t start = head; start < rowBytes; start += 4096) {
        const size_t end = std::min(rowBytes, start + 4096);
        uint32_t part = 0;
        for (size_t i = start; i < end; ++i)
            part += signedSize(filteredAfterFirst<filter>(row, up, i, pixelBytes));
        sum += part;
    }
    return sum;
}

template <RowFilter filter>
void writeFiltered(
    const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes, unsigned char *out)
{
    const size_t head = std::min(pixelBytes, rowBytes);
    for (size_t i = 0; i < head; ++i)
        out[i] = filtered<filter>(row, up, i, pixelBytes);
    for (size_t i = head; i < rowBytes; ++i)
        out[i] = filteredAfterFirst<filter>(row, up, i, pixelBytes);
}

#ifdef GLIMMET_PNG_AVX2
// libpng's five filters 32 bytes at a time, in 16-bit lanes where Paeth needs them: the
// choice among them row by row took most of a small picture's time byte by byte. Most
// machines have AVX2, the build's baseline does not, so it is chosen at run time.
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

inline __attribute__((target("avx2"), always_inline)) __m256i paethHalf(__m256i left, __m256i above, __m256i upperLeft)
{
    const __m256i toLeftSigned = _mm256_sub_epi16(above, upperLeft);
    const __m256i toAboveSigned = _mm256_sub_epi16(left, upperLeft);
    const __m256i toLeft = _mm256_abs_epi16(toLeftSigned);
    const __m256i toAbove = _mm256_abs_epi16(toAboveSigned);
    const __m256i toUpperLeft = _mm256_abs_epi16(_mm256_add_epi16(toLeftSigned, toAboveSigned));
    const __m256i notLeft
        = _mm256_or_si256(_mm256_cmpgt_epi16(toLeft, toAbove), _mm256_cmpgt_epi16(toLeft, toUpperLeft));
    const __m256i notAbove = _mm256_cmpgt_epi16(toAbove, toUpperLeft);
    const __m256i nearer = _mm256_blendv_epi8(above, upperLeft, notAbove);
    return _mm256_blendv_epi8(left, nearer, notLeft);
}

inline __attribute__((target("avx2"), always_inline)) __m256i filteredBy32(
    RowFilter filter, __m256i row, __m256i left, __m256i above, __m256i upperLeft)
{
    switch (filter) {
    case RowFilter::none:
        return row;
    case RowFilter::sub:
        return _mm256_sub_epi8(row, left);
    case RowFilter::up:
        return _mm256_sub_epi8(row, above);
    case RowFilter::average: {
        // The byte average rounds up; the filter's rounds down.
        const __m256i odd = _mm256_and_si256(_mm256_xor_si256(left, above), _mm256_set1_epi8(1));
        return _mm256_sub_epi8(row, _mm256_sub_epi8(_mm256_avg_epu8(left, above), odd));
    }
    case RowFilter::paeth: {
        // Unpacking and packing both work within each 128-bit half, so bytes keep their places.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i low = paethHalf(
            _mm256_unpacklo_epi8(left, zero), _mm256_unpacklo_epi8(above, zero), _mm256_unpacklo_epi8(upperLeft, zero));
        const __m256i high = paethHalf(
            _mm256_unpackhi_epi8(left, zero), _mm256_unpackhi_epi8(above, zero), _mm256_unpackhi_epi8(upperLeft, zero));
        return _mm256_sub_epi8(row, _mm256_packus_epi16(low, high));
    }
    }
    return row;
}

inline __attribute__((target("avx2"), always_inline)) __m256i at(const unsigned char *bytes)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes));
}

// The sizes of the 32 bytes at `i` under each filter, of the lanes in `mask`, added to `sums`.
inline __attribute__((target("avx2"), always_inline)) void addFilteredSizes(
    const unsigned char *row, const unsigned char *up, size_t i, size_t pixelBytes, __m256i mask, __m256i (&sums)[5])
{
    const __m256i x = at(row + i);
    const __m256i a = at(row + i - pixelBytes);
    const __m256i b = at(up + i);
    const __m256i c = at(up + i - pixelBytes);
    // Each filter spelt out rather than looped over, which kept a branch on the filter.
    const __m256i filteredBytes[5] = {
        x,
        filteredBy32(RowFilter::sub, x, a, b, c),
        filteredBy32(RowFilter::up, x, a, b, c),
        filteredBy32(RowFilter::average, x, a, b, c),
        filteredBy32(RowFilter::paeth, x, a, b, c),
    };
    const __m256i zero = _mm256_setzero_si256();
    for (int f = 0; f < 5; ++f)
        sums[f] = _mm256_add_epi64(
            sums[f], _mm256_sad_epu8(_mm256_and_si256(_mm256_abs_epi8(filteredBytes[f]), mask), zero));
}

// libpng's choice for a row and the row under it, with its filter byte, into `line`. The
// bytes after the last whole 32 go in one more step of 32 ending at the row's end, those
// already counted masked off (byte by byte they were half the filtering of a render 240
// pixels wide); the first pixel's, whose neighbours are zeros, one at a time.
__attribute__((target("avx2"))) void filterRowBy32(
    const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes, unsigned char *line)
{
    const bool vectors = rowBytes >= 32 + pixelBytes;
    const size_t whole = vectors ? pixelBytes + (rowBytes - pixelBytes) / 32 * 32 : pixelBytes;
    const size_t last = rowBytes - 32;
    const bool tail = vectors && whole < rowBytes;
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums[5] = { zero, zero, zero, zero, zero };
    const __m256i all = _mm256_set1_epi8(-1);
    for (size_t i = pixelBytes; i < whole; i += 32)
        addFilteredSizes(row, up, i, pixelBytes, all, sums);
    if (tail) {
        // Lanes at `whole` and after, counted from `last`.
        const __m256i lanes = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
            21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
        addFilteredSizes(
            row, up, last, pixelBytes, _mm256_cmpgt_epi8(lanes, _mm256_set1_epi8(char(whole - last - 1))), sums);
    }
    uint64_t sizes[5];
    for (int f = 0; f < 5; ++f) {
        uint64_t quarters[4];
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(quarters), sums[f]);
        sizes[f] = quarters[0] + quarters[1] + quarters[2] + quarters[3];
    }
    const size_t scalarFrom = tail ? rowBytes : whole;
    const auto rest = [&]<RowFilter filter>(uint64_t &sum) {
        for (size_t i = 0; i < pixelBytes && i < rowBytes; ++i)
            sum += signedSize(filtered<filter>(row, up, i, pixelBytes));
        for (size_t i = scalarFrom; i < rowBytes; ++i)
            sum += signedSize(filtered<filter>(row, up, i, pixelBytes));
    };
    rest.operator()<RowFilter::none>(sizes[0]);
    rest.operator()<RowFilter::sub>(sizes[1]);
    rest.operator()<RowFilter::up>(sizes[2]);
    rest.operator()<RowFilter::average>(sizes[3]);
    rest.operator()<RowFilter::paeth>(sizes[4]);
    const auto chosen = RowFilter(std::min_element(std::begin(sizes), std::end(sizes)) - std::begin(sizes));
    line[0] = static_cast<unsigned char>(chosen);
    unsigned char *out = line + 1;
    // The last step writes again some bytes the one before wrote, the same values.
    for (size_t i = pixelBytes; i < whole; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i),
            filteredBy32(chosen, at(row + i), at(row + i - pixelBytes), at(up + i), at(up + i - pixelBytes)));
    if (tail)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + last),
            filteredBy32(
                chosen, at(row + last), at(row + last - pixelBytes), at(up + last), at(up + last - pixelBytes)));
    const auto write = [&]<RowFilter filter>() {
        for (size_t i = 0; i < pixelBytes && i < rowBytes; ++i)
            out[i] = filtered<filter>(row, up, i, pixelBytes);
        for (size_t i = scalarFrom; i < rowBytes; ++i)
            out[i] = filtered<filter>(row, up, i, pixelBytes);
    };
    switch (chosen) {
    case RowFilter::none:
        write.operator()<RowFilter::none>();
        break;
    case RowFilter::sub:
        write.operator()<RowFilter::sub>();
        break;
    case RowFilter::up:
        write.operator()<RowFilter::up>();
        break;
    case RowFilter::average:
        write.operator()<RowFilter::average>();
        break;
    case RowFilter::paeth:
        write.operator()<RowFilter::paeth>();
        break;
    }
}
#endif

} // namespace

void writeLine(RowFilter filter, const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes,
    unsigned char *line)
{
    line[0] = static_cast<unsigned char>(filter);
    switch (filter) {
    case RowFilter::none:
        std::memcpy(line + 1, row, rowBytes);
        break;
    case RowFilter::sub:
        writeFiltered<RowFilter::sub>(row, up, rowBytes, pixelBytes, line + 1);
        break;
    case RowFilter::up:
        writeFiltered<RowFilter::up>(row, up, rowBytes, pixelBytes, line + 1);
        break;
    case RowFilter::average:
        writeFiltered<RowFilter::average>(row, up, rowBytes, pixelBytes, line + 1);
        break;
    case RowFilter::paeth:
        writeFiltered<RowFilter::paeth>(row, up, rowBytes, pixelBytes, line + 1);
        break;
    }
}

RowFilter chosenFilter(const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes)
{
    const uint64_t sizes[] = {
        filteredSize<RowFilter::none>(row, up, rowBytes, pixelBytes),
        filteredSize<RowFilter::sub>(row, up, rowBytes, pixelBytes),
        filteredSize<RowFilter::up>(row, up, rowBytes, pixelBytes),
        filteredSize<RowFilter::average>(row, up, rowBytes, pixelBytes),
        filteredSize<RowFilter::paeth>(row, up, rowBytes, pixelBytes),
    };
    return RowFilter(std::min_element(std::begin(sizes), std::end(sizes)) - std::begin(sizes));
}

void filterRow(
    const unsigned char *row, const unsigned char *up, size_t rowBytes, size_t pixelBytes, unsigned char *line)
{
#ifdef GLIMMET_PNG_AVX2
    if (hasAvx2()) {
        filterRowBy32(row, up, rowBytes, pixelBytes, line);
        return;
    }
#endif
    writeLine(chosenFilter(row, up, rowBytes, pixelBytes), row, up, rowBytes, pixelBytes, line);
}

} // namespace PngRowFilters

#include "platform/png/PngWriter.h"

#include "platform/ParallelParts.h"
#include "platform/png/DeflateBlockWalker.h"
#include "platform/png/DeflateTables.h"
#include "platform/png/PngRowFilters.h"
#include "platform/png/QuickDeflate.h"
#include "platform/png/SparseDeflate.h"

#include <QImage>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <optional>
#include <png.h>
#include <vector>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

QString description(PngWriteError error)
{
    switch (error) {
    case PngWriteError::emptyImage:
        return QStringLiteral("The image is empty.");
    case PngWriteError::tooLarge:
        return QStringLiteral("The image is too large to encode.");
    case PngWriteError::encoderUnavailable:
        return QStringLiteral("Could not create a PNG encoder.");
    case PngWriteError::encodingFailed:
        return QStringLiteral("Could not encode the PNG image.");
    case PngWriteError::fileNotWritable:
        return QStringLiteral("Could not write the PNG file.");
    }
    return {};
}

namespace {

using PngRowFilters::chosenFilter;
using PngRowFilters::filterRow;
using PngRowFilters::RowFilter;
using PngRowFilters::writeLine;

#if defined(__x86_64__) && defined(__clang__)
#define GLIMMET_PNG_SSSE3 1
// Sixteen B, G, R, A pixels to R, G, B with one byte shuffle each four, ANDing their
// words into `opaque`; returns the pixels done. Most machines have the shuffle, the
// build's baseline does not, so it is chosen at run time: it converts in a third of the
// time word by word takes.
__attribute__((target("ssse3"))) int bgraToRgbBySixteen(
    const uchar *in, unsigned char *out, int width, uint32_t &opaque)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    __m128i all = _mm_set1_epi32(-1);
    int x = 0;
    for (; x + 16 <= width; x += 16, in += 64, out += 48) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16));
        const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 32));
        const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 48));
        all = _mm_and_si128(all, _mm_and_si128(_mm_and_si128(p0, p1), _mm_and_si128(p2, p3)));
        const __m128i a = _mm_shuffle_epi8(p0, order);
        const __m128i b = _mm_shuffle_epi8(p1, order);
        const __m128i c = _mm_shuffle_epi8(p2, order);
        const __m128i d = _mm_shuffle_epi8(p3, order);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(out + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(out + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    uint32_t words[4];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(words), all);
    opaque &= words[0] & words[1] & words[2] & words[3];
    return x;
}

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Where a pixel's bytes sit in memory.
enum class Layout {
    // Already the PNG samples: R, G, B(, A).
    samples,
    // 32-bit B, G, R, A or X, as Qt's ARGB32 formats on little-endian machines.
    bgra,
    // 32-bit R, G, B, A or X.
    rgba,
};

// The image as PNG scanlines: 3 or 4 bytes a pixel in R, G, B(, A) order.
struct Scanlines {
    const QImage *source = nullptr;
    int channels = 3;
    Layout layout = Layout::samples;
    // Written as RGB although the source has alpha: each row is checked to be opaque.
    bool checkOpaque = false;

    [[nodiscard]] size_t rowBytes() const { return size_t(source->width()) * size_t(channels); }

    // Writes row y; false when a pixel of a row that must be opaque is not.
    bool row(int y, unsigned char *out) const
    {
        const uchar *in = source->constScanLine(y);
        const int width = source->width();
        unsigned alpha = 0xff;
        if (layout == Layout::bgra && channels == 4) {
            // Red and blue swapped a word at a time, which the compiler runs over many pixels at once.
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                uint32_t p;
                std::memcpy(&p, in, sizeof p);
                p = (p & 0xff00ff00u) | (p >> 16 & 0xffu) | (p & 0xffu) << 16;
                std::memcpy(out, &p, sizeof p);
            }
        } else if (layout == Layout::bgra) {
            int x = 0;
            uint32_t opaque = 0xffffffffu;
#ifdef GLIMMET_PNG_SSSE3
            if (hasSsse3()) {
                x = bgraToRgbBySixteen(in, out, width, opaque);
                in += size_t(x) * 4;
                out += size_t(x) * 3;
            }
#endif
            // Four pixels a step, as whole words: bytes one at a time cost twice as long.
            for (; x + 4 <= width; x += 4, in += 16, out += 12) {
                uint32_t p[4];
                std::memcpy(p, in, sizeof p);
                opaque &= p[0] & p[1] & p[2] & p[3];
                const uint32_t words[3] = {
                    (p[0] >> 16 & 0xff) | (p[0] & 0xff00) | (p[0] & 0xff) << 16 | (p[1] >> 16 & 0xff) << 24,
                    (p[1] >> 8 & 0xff) | (p[1] & 0xff) << 8 | (p[2] >> 16 & 0xff) << 16 | (p[2] >> 8 & 0xff) << 24,
                    (p[2] & 0xff) | (p[3] >> 16 & 0xff) << 8 | (p[3] & 0xff00) << 8 | (p[3] & 0xff) << 24,
                };
                std::memcpy(out, words, sizeof words);
            }
            alpha &= opaque >> 24;
            for (; x < width; ++x, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                alpha &= in[3];
            }
        } else if (layout == Layout::rgba) {
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                alpha &= in[3];
            }
        } else {
            std::memcpy(out, in, rowBytes());
        }
        return !checkOpaque || alpha == 0xff;
    }
};

// Lines deflated by hand where nearly every byte copies the pixel before it or the line
// above (rows like the one above under Up, flat colour, even gradients): libdeflate
// hashes every byte of a long match, about 2.6 ns a byte, which was most of the time on
// boards of plain backgrounds; these lines are coded here at a small part of that and
// about the same size. A line is taken when its copies average 32 bytes or more.
class CopyCoder
{
public:
    struct Token {
        // 0 for a literal.
        uint16_t length = 0;
        // The literal, or the distance of the copy.
        uint16_t value = 0;
    };

    // Tokens for the line at `offset` of `data`, appended; false, with `tokens` as it was,
    // when the line has too few long copies to be worth coding here.
    static bool tokenize(
        const unsigned char *data, size_t offset, size_t lineBytes, size_t pixelBytes, std::vector<Token> &tokens)
    {
        const size_t before = tokens.size();
        const size_t end = offset + lineBytes;
        size_t p = offset;
        while (p < end) {
            size_t best = 0;
            size_t distance = 0;
            for (const size_t d : { pixelBytes, lineBytes }) {
                if (d > p || d > 32768)
                    continue;
                const size_t limit = std::min<size_t>(258, end - p);
                const size_t n = QuickDeflate::repeatLength(data, p, p - d, 0, limit);
                if (n > best) {
                    best = n;
                    distance = d;
                }
            }
            if (best >= 3) {
                tokens.push_back({ uint16_t(best), uint16_t(distance) });
                p += best;
            } else {
                tokens.push_back({ 0, data[p] });
                ++p;
            }
            // Given up as soon as the line falls behind, which on noisy lines is within its
            // first few pixels.
            if (tokens.size() - before > 4 + (p - offset) / 32) {
                tokens.resize(before);
                return false;
            }
        }
        return true;
    }

    // One final block of dynamic codes for `tokens`, a whole stream ending on a byte.
    static void encode(const std::vector<Token> &tokens, std::vector<unsigned char> &out)
    {
        QuickDeflate::encodeBlock(coded(tokens), out);
    }

    // The same for `head` and then `repeats` times `unit`; returns the bit its codes end at.
    static size_t encodeRepeated(
        const std::vector<Token> &head, const std::vector<Token> &unit, size_t repeats, std::vector<unsigned char> &out)
    {
        return QuickDeflate::encodeRepeatedBlock(coded(head), coded(unit), repeats, out);
    }

private:
    static std::vector<uint32_t> coded(const std::vector<Token> &tokens)
    {
        std::vector<uint32_t> coded;
        coded.reserve(tokens.size());
        for (const Token &token : tokens)
            coded.push_back(token.length == 0 ? token.value : uint32_t(token.length) << 16 | token.value);
        return coded;
    }
};

// The image is deflated in bands of rows, each on its own into raw deflate, so bands
// can be compressed on several threads and joined into one zlib stream.
struct Band {
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    std::vector<unsigned char> deflated;
    uint32_t adler = 1;
    size_t length = 0;
    bool ok = false;
    // Every row the same as the one above it in the picture.
    bool repeated = false;
};

struct CompressorDeleter {
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// What one thread reuses from band to band. Left uninitialised: fresh pages cost a
// fault each when first touched, so only those written are touched.
struct BandWork {
    libdeflate_compressor *flatCompressor = nullptr;
    libdeflate_compressor *smoothCompressor = nullptr;
    std::unique_ptr<unsigned char[]> filtered;
    size_t filteredSize = 0;
    std::unique_ptr<unsigned char[]> output;
    size_t outputSize = 0;
    // A band of smooth tones filtered as libpng would and deflated: kept when it comes out smaller.
    std::unique_ptr<unsigned char[]> adaptive;
    size_t adaptiveSize = 0;
    std::unique_ptr<unsigned char[]> adaptiveOutput;
    size_t adaptiveOutputSize = 0;
    // A sample of the band's rows under its one filter, to tell whether libpng's choice is worth trying.
    std::unique_ptr<unsigned char[]> sample;
    size_t sampleSize = 0;
    std::vector<unsigned char> previous;
    DeflateBlockWalker walker;
    // Off for small pictures, which deflate at a deeper level in a few milliseconds and
    // which a run coded apart made a few percent larger than the plain writer does.
    bool copyCoding = true;
    // On for small pictures only: at the plain writer's level their soft gradients came
    // out a few percent larger than it writes them unless filtered row by row. On a
    // full-size board of soft glows that choice saved 1.6 % for half again the time.
    bool sampleSmoothBands = false;
    // On for large pictures: each band whose sample says the sparse coder may win is
    // coded both ways, under its one filter by libdeflate and filtered row by row by the
    // sparse coder (deflateBandBothWays).
    bool bothWays = false;
    // On for large pictures at the default levels: bands of flat artwork and of hard
    // edges go to the quick coder rather than to libdeflate (quickBandEffort).
    bool quickBands = false;
    QuickDeflate quick;
    SparseDeflate sparse;
    std::vector<CopyCoder::Token> tokens;
    std::vector<unsigned char> chunk;
    std::vector<unsigned char> oneFilterStream;
    std::vector<unsigned char> adaptiveStream;
};

// The rows of text and shapes over a board's background, flat or with hard edges: with
// one link of each hash chain and no second look after a copy of 32 or more, the quick
// coder took a seventh to a quarter off full-size boards of texts and shapes that
// libdeflate coded, and coded them a few percent smaller. A second look only after copies
// shorter than 8, and only the last positions of longer ones hashed, took another sixth
// off the rows of a text board's title and subtitle, for 0.2 % more bytes.
QuickDeflate::Effort quickBandEffort(size_t pixelBytes, size_t lineBytes)
{
    QuickDeflate::Effort effort;
    effort.chainTries = 1;
    effort.lazyLength = 8;
    effort.hashedCopy = 8;
    effort.pixelBytes = pixelBytes;
    effort.lineBytes = lineBytes;
    return effort;
}

// A band's filtered lines deflated into `out`, ready for the next band to follow unless
// it is the image's `last`: runs of at least 16 lines the copy coder takes by hand and
// the lines between them libdeflate, or all of them the quick coder where `quick`.
// Copies reach back only within the band.
bool deflateLines(libdeflate_compressor *compressor, bool quick, const unsigned char *data, int rows, size_t lineBytes,
    size_t pixelBytes, bool last, BandWork &work, std::vector<unsigned char> &out)
{
    out.clear();
    // A chunk, a whole stream of its own, joined to what came before.
    const auto join = [&](bool final) {
        if (final)
            return work.walker.walk(work.chunk.data(), work.chunk.size()).has_value();
        return work.walker.endWithoutFinalBlock(work.chunk);
    };
    const auto deflate = [&](int from, int to, bool final) {
        const size_t length = size_t(to - from) * lineBytes;
        const size_t bound = libdeflate_deflate_compress_bound(compressor, length);
        work.chunk.clear();
        if (quick
            && work.quick.compress(
                data + size_t(from) * lineBytes, length, work.chunk, bound, quickBandEffort(pixelBytes, lineBytes))) {
            if (!final)
                DeflateBlockWalker::endWithoutFinalBlock(work.chunk, work.quick.lastStreamEnd());
            out.insert(out.end(), work.chunk.begin(), work.chunk.end());
            return true;
        }
        if (bound > work.outputSize) {
            work.output = std::make_unique_for_overwrite<unsigned char[]>(bound);
            work.outputSize = bound;
        }
        const size_t size = libdeflate_deflate_compress(
            compressor, data + size_t(from) * lineBytes, length, work.output.get(), bound);
        if (size == 0)
            return false;
        work.chunk.assign(work.output.get(), work.output.get() + size);
        if (!join(final))
            return false;
        out.insert(out.end(), work.chunk.begin(), work.chunk.end());
        return true;
    };
    constexpr int runLines = 16;
    // Not ahead of the quick coder, which codes such runs about as cheaply: on the rows of
    // a text board's title and subtitle the copy coder only ever gave up, for a tenth of
    // their time.
    const bool copies = work.copyCoding && lineBytes <= 32768 && !quick;
    int written = 0;
    for (int k = 0; copies && k < rows;) {
        work.tokens.clear();
        int end = k;
        while (end < rows && CopyCoder::tokenize(data, size_t(end) * lineBytes, lineBytes, pixelBytes, work.tokens))
            ++end;
        if (end - k >= runLines) {
            work.chunk.clear();
            {
                CopyCoder::encode(work.tokens, work.chunk);
                std::vector<unsigned char> coded;
                coded.swap(work.chunk);
                if (k > written && !deflate(written, k, false))
                    return false;
                work.chunk.swap(coded);
                if (!join(last && end == rows))
                    return false;
                out.insert(out.end(), work.chunk.begin(), work.chunk.end());
                written = end;
            }
        }
        k = end > k ? end : k + 1;
    }
    return written == rows || deflate(written, rows, last);
}

// A guess at what a band costs deflated with no filter and with the Up filter, from
// every eighth row: every fourth chose nearly the same at twice the cost. A byte deflate
// can copy (the same as the byte one pixel to the left or one row up in what it codes)
// costs nothing; any other costs about 4 bits unfiltered (the few colours of flat artwork
// code short) and about as many bits as its size with Up, where small steps between rows
// code short.
struct FilterCosts {
    uint64_t none = 0;
    uint64_t up = 0;
    // Bytes sampled, and those deflate cannot copy that differ from the byte above by a
    // step of at most 3: gradients and glows, not the hard edges of text and shapes.
    uint64_t sampledBytes = 0;
    uint64_t gentleMisses = 0;
    // Those deflate cannot copy unfiltered.
    uint64_t misses = 0;
    bool sampled = false;

    // `row` with the two rows above it, as samples.
    void add(const unsigned char *row, const unsigned char *above, const unsigned char *twoAbove, size_t bytes,
        size_t pixelBytes)
    {
        // Branch-free and summed in 16 bits a stretch at a time, so that the compiler can
        // run it over many bytes at once.
        constexpr size_t stretch = 4096;
        for (size_t start = pixelBytes; start < bytes; start += stretch) {
            const size_t end = std::min(bytes, start + stretch);
            uint16_t noneMisses = 0;
            uint16_t gentle = 0;
            uint16_t upBits = 0;
            for (size_t i = start; i < end; ++i) {
                const auto step = static_cast<unsigned char>(row[i] - above[i]);
                const auto leftStep = static_cast<unsigned char>(row[i - pixelBytes] - above[i - pixelBytes]);
                const auto stepAbove = static_cast<unsigned char>(above[i] - twoAbove[i]);
                const auto miss = uint16_t((row[i] != row[i - pixelBytes]) & (row[i] != above[i]));
                const auto size = static_cast<unsigned char>((step & 0x80) != 0 ? 0u - step : step);
                noneMisses += miss;
                gentle += uint16_t(miss & (size <= 3));
                const auto bits = static_cast<unsigned char>(
                    1 + (size > 0) + (size > 1) + (size > 3) + (size > 7) + (size > 15) + (size > 31) + (size > 63));
                upBits += uint16_t(((step != leftStep) & (step != stepAbove)) != 0 ? bits : 0);
            }
            none += uint64_t(noneMisses) * 4;
            misses += noneMisses;
            up += upBits;
            gentleMisses += gentle;
        }
        sampledBytes += bytes - std::min(bytes, pixelBytes);
        sampled = true;
    }

    // Flat artwork, whose exact repeats the fastest level finds: gentle steps in more than
    // one byte in 200 are tones a deeper search codes markedly smaller (a fifth on soft
    // glows, against 4 % on text over a plain gradient at a quarter more time).
    [[nodiscard]] bool flat() const { return gentleMisses * 200 < sampledBytes; }

    // Nine in ten of the misses gentle steps: soft tones, as the built-in backgrounds
    // enlarged to a board have them even where they barely change, and no hard edge. The
    // sparse coder, on libpng's choice of filter, coded every such band of their full-size
    // boards smaller than libdeflate under one filter, by 6 % to 85 %; text and shapes
    // (under a quarter gentle) and soft glows under shapes (under seven tenths) coded
    // smaller the other way in some bands.
    [[nodiscard]] bool softSteps() const { return gentleMisses * 10 >= misses * 9; }

    // Under a quarter of the misses gentle steps: the hard edges of text and shapes,
    // whose copies the quick coder finds at one link of its chains.
    [[nodiscard]] bool hardEdges() const { return sampled && gentleMisses * 4 < misses; }

    // Whether the sparse coder, on libpng's choice of filter, may code the band smaller
    // than libdeflate at about its time: where few steps are left to code, under a tenth
    // of a bit a byte by the costs above, as in the built-in backgrounds enlarged to a
    // board (5 % to 85 % smaller); unfiltered only where those steps are soft or rarer
    // still, flat artwork over soft steps having come out larger its way. Not where rows
    // nearly repeat under Up, which the copy coder codes within a tenth of its size in
    // half its time, nor on busier tones (glows, text over a gradient), coded larger as
    // often as smaller: coding those both ways doubled such boards' time for 0 to 4 %.
    [[nodiscard]] bool sparseMayWin(bool upFilter) const
    {
        if (!sampled)
            return true;
        const uint64_t cost = std::min(none, up);
        if (upFilter)
            return up * 512 >= sampledBytes && cost * 10 < sampledBytes;
        return cost * 10 < sampledBytes && (softSteps() || cost * 50 < sampledBytes);
    }
};

// libpng's own choice: of the five filters, the one whose bytes, read as signed, sum to
// the least, chosen on every fourth row and kept for the three after it, which choose
// nearly the same at a fourth of the cost. `rows` are unfiltered scanlines after their
// filter byte, `above` the row before the first; writes whole scanlines with their filter byte.
void filterAdaptively(const unsigned char *rows, const unsigned char *above, int count, size_t rowBytes,
    size_t pixelBytes, unsigned char *out)
{
    const size_t lineBytes = rowBytes + 1;
    RowFilter chosen = RowFilter::none;
    for (int k = 0; k < count; ++k) {
        const unsigned char *row = rows + size_t(k) * lineBytes;
        const unsigned char *up = k > 0 ? row - lineBytes : above;
        if (k % 4 == 0)
            chosen = chosenFilter(row, up, rowBytes, pixelBytes);
        writeLine(chosen, row, up, rowBytes, pixelBytes, out + size_t(k) * lineBytes);
    }
}

// Which filtering of a band codes smaller: its one filter, libpng's row by row choice, or
// too close to tell, in which case both are deflated and the smaller kept. Told from runs
// of four rows out of every 32 deflated both ways at the flat level: runs of eight took a
// sixth more time to save under 1 %. Deflating every band both ways tripled the time, and
// deflating both where the sample was clear about it kept the one it named on the boards
// tried, at up to half again the time.
// `rows` are the band's unfiltered scanlines after their filter byte, `above` the row
// before the first. Bands too short to sample take both.
enum class BandFiltering { oneFilter, rowByRow, both };

BandFiltering sampledFiltering(const unsigned char *rows, const unsigned char *above, int count, size_t rowBytes,
    size_t pixelBytes, bool upFilter, BandWork &work)
{
    constexpr int period = 32;
    constexpr int run = 4;
    if (count <= period)
        return BandFiltering::both;
    const size_t lineBytes = rowBytes + 1;
    const size_t length = size_t(count) * lineBytes;
    if (length > work.sampleSize) {
        work.sample = std::make_unique_for_overwrite<unsigned char[]>(length);
        work.sampleSize = length;
    }
    // The adaptive buffer is filled afresh should the band be filtered that way.
    size_t sampled = 0;
    for (int first = 0; first < count; first += period) {
        const int n = std::min(run, count - first);
        const unsigned char *start = rows + size_t(first) * lineBytes;
        const unsigned char *startAbove = first > 0 ? start - lineBytes : above;
        for (int k = 0; k < n; ++k) {
            const unsigned char *row = start + size_t(k) * lineBytes;
            const unsigned char *rowAbove = k > 0 ? row - lineBytes : startAbove;
            unsigned char *line = work.sample.get() + sampled + size_t(k) * lineBytes;
            writeLine(upFilter ? RowFilter::up : RowFilter::none, row, rowAbove, rowBytes, pixelBytes, line);
        }
        filterAdaptively(start, startAbove, n, rowBytes, pixelBytes, work.adaptive.get() + sampled);
        sampled += size_t(n) * lineBytes;
    }
    libdeflate_compressor *compressor = work.flatCompressor;
    const size_t bound = libdeflate_deflate_compress_bound(compressor, sampled);
    if (bound > work.outputSize) {
        work.output = std::make_unique_for_overwrite<unsigned char[]>(bound);
        work.outputSize = bound;
    }
    const size_t oneFilter
        = libdeflate_deflate_compress(compressor, work.sample.get(), sampled, work.output.get(), bound);
    const size_t adaptive
        = libdeflate_deflate_compress(compressor, work.adaptive.get(), sampled, work.output.get(), bound);
    // Unfiltered rows also copy from rows further up than a run reaches, so there the
    // sample flatters libpng's choice by about a fifth.
    const size_t percent = upFilter ? 100 : 85;
    if (oneFilter == 0 || adaptive == 0)
        return BandFiltering::both;
    if (adaptive * 100 >= oneFilter * percent)
        return BandFiltering::oneFilter;
    // A tenth smaller in the sample held for the whole band on every board tried.
    return adaptive * 100 * 10 < oneFilter * percent * 9 ? BandFiltering::rowByRow : BandFiltering::both;
}

// Unfiltered scanlines with their filter bytes filtered in place with Up, from the last:
// each row is taken from the one above it while that is still unfiltered.
void filterUpInPlace(unsigned char *first, int rows, size_t rowBytes, const unsigned char *above)
{
    const size_t lineBytes = rowBytes + 1;
    for (int k = rows - 1; k >= 0; --k) {
        unsigned char *line = first + size_t(k) * lineBytes;
        const unsigned char *up = k > 0 ? line + 1 - lineBytes : above;
        line[0] = PNG_FILTER_VALUE_UP;
        for (size_t i = 0; i < rowBytes; ++i)
            line[i + 1] = static_cast<unsigned char>(line[i + 1] - up[i]);
    }
}

// A band of a large picture coded two ways, the smaller kept: under its one filter by
// libdeflate, runs by the copy coder, as flat artwork codes smallest; and filtered row by
// row as libpng chooses, by the sparse coder. Soft tones (glows, blurred and enlarged
// pictures, gradients) came out a fifth to a third smaller the second way: libdeflate's
// short copies at its quick levels cost more bits than the small steps they stand for,
// which left full-size boards of the built-in backgrounds a tenth to a third larger than
// Qt's writer makes them. The sparse coder takes about half of libdeflate's time on such
// bands.
// `first` holds the band's unfiltered scanlines with their filter bytes, `up`, `flat` and
// `softSteps` what its sample said.
void deflateBandBothWays(unsigned char *first, int rows, size_t rowBytes, size_t pixelBytes, bool up, bool flat,
    bool softSteps, bool quick, Band &band, BandWork &work)
{
    const size_t lineBytes = rowBytes + 1;
    for (int k = 0; k < rows; ++k) {
        const unsigned char *row = first + size_t(k) * lineBytes + 1;
        filterRow(row, k > 0 ? row - lineBytes : work.previous.data(), rowBytes, pixelBytes,
            work.adaptive.get() + size_t(k) * lineBytes);
    }
    // The sparse coder's stream goes where the other paths keep libdeflate's of these rows.
    work.adaptiveStream.clear();
    // Six candidates a hash: on full-size boards of the built-in backgrounds eight took a
    // fourteenth more time to code them 0.5 % to 1.7 % smaller, and sixteen a fifth more
    // than eight; six leave them all at least 1 % under Qt's writer.
    constexpr int tries = 6;
    const bool sparse = work.sparse.compress(
        work.adaptive.get(), band.length, pixelBytes, lineBytes, work.adaptiveStream, band.length, tries);
    // Made ready for the next band only when it is kept: that walks the whole stream.
    const auto ready = [&] { return band.last || work.walker.endWithoutFinalBlock(work.adaptiveStream); };
    // Smooth steps from the row above that the sparse coder codes to under a sixteenth of
    // their bytes (glows, gradients, enlarged pictures): there it came out a fifth to a
    // third smaller on every band of every board tried, so libdeflate is left out, which
    // halved the time of some full-size boards. Busier tones, as of a blurred photo, are
    // coded both ways: Up and libdeflate coded those a twentieth smaller.
    // The same for unfiltered bands of soft steps (FilterCosts::softSteps).
    const bool sparseAlone = sparse && (up || softSteps) && work.adaptiveStream.size() * 16 < band.length && ready();
    if (up && !sparseAlone)
        filterUpInPlace(first, rows, rowBytes, work.previous.data());
    libdeflate_compressor *compressor = flat ? work.flatCompressor : work.smoothCompressor;
    const size_t size = !sparseAlone
            && deflateLines(
                compressor, quick, first, rows, lineBytes, pixelBytes, band.last, work, work.oneFilterStream)
        ? work.oneFilterStream.size()
        : 0;
    const auto smaller = [&] { return size == 0 || work.adaptiveStream.size() < size; };
    const bool sparseKept = sparseAlone || (sparse && smaller() && ready() && smaller());
    if (sparseKept) {
        band.adler = libdeflate_adler32(1, work.adaptive.get(), band.length);
        band.deflated.swap(work.adaptiveStream);
    } else {
        band.adler = libdeflate_adler32(1, first, band.length);
        band.deflated.swap(work.oneFilterStream);
    }
    band.ok = sparseKept || size > 0;
}

// Fills the band's rows, unfiltered, then filters them in place with Up where that
// should deflate smaller, and deflates them: flat artwork (runs and repeats of exact
// colours) at the flat level, which finds those repeats quickly; gradients and smooth
// tones at the full level, with Up where their small steps between rows code short.
// Stops early once any band has met a pixel that is not opaque in an image written as RGB.
void deflateBand(const Scanlines &lines, Band &band, BandWork &work, std::atomic<bool> &translucent)
{
    const size_t rowBytes = lines.rowBytes();
    const size_t lineBytes = rowBytes + 1;
    const auto pixelBytes = size_t(lines.channels);
    const int rows = band.endRow - band.firstRow;
    band.length = size_t(rows) * lineBytes;
    if (band.length > work.filteredSize) {
        work.filtered = std::make_unique_for_overwrite<unsigned char[]>(band.length);
        work.filteredSize = band.length;
    }
    unsigned char *const first = work.filtered.get();
    // The row above the band, unfiltered: its own band checks its pixels.
    if (band.firstRow > 0)
        lines.row(band.firstRow - 1, work.previous.data());
    else
        std::fill(work.previous.begin(), work.previous.end(), 0);
    FilterCosts costs;
    for (int k = 0; k < rows; ++k) {
        unsigned char *line = first + size_t(k) * lineBytes;
        if (!lines.row(band.firstRow + k, line + 1) || translucent.load(std::memory_order_relaxed)) {
            translucent.store(true, std::memory_order_relaxed);
            return;
        }
        line[0] = PNG_FILTER_VALUE_NONE;
        if (k % 8 == 2)
            costs.add(line + 1, line + 1 - lineBytes, line + 1 - 2 * lineBytes, rowBytes, pixelBytes);
    }
    // Bands too short to sample keep the filter that suits most images. On a tie (rows
    // every byte of which deflate can copy, as gradients behind flat shapes) Up: its rows
    // repeat whole where unfiltered ones switch between copying the left and the row above.
    const bool up = !costs.sampled || costs.up <= costs.none;
    const bool flat = !up && costs.flat();
    if (band.length > work.adaptiveSize) {
        work.adaptive = std::make_unique_for_overwrite<unsigned char[]>(band.length);
        work.adaptiveSize = band.length;
    }
    const bool quick = work.quickBands && (flat || costs.hardEdges());
    if (work.bothWays && costs.sparseMayWin(up)) {
        deflateBandBothWays(first, rows, rowBytes, pixelBytes, up, flat, costs.softSteps(), quick, band, work);
        return;
    }
    // The band is also filtered row by row as libpng chooses, from the rows unfiltered, and
    // the smaller kept, where a sample says that may code smaller: one filter for a whole
    // band coded some boards a tenth larger than the plain writer does.
    // libpng's choice won only on bands of gentle steps (glows, shading), sampled in small
    // pictures only, and on flat bands that code to a few bytes a row, where the fast
    // filters' few hundred bytes count; bands that nearly repeat the row above under Up
    // code alike either way. Sampling every band cost a gradient board a third of its
    // time for nothing.
    const bool sample = !costs.sampled
        || ((flat || work.sampleSmoothBands) && !(up && costs.up * 64 < costs.sampledBytes)
            && (costs.gentleMisses * 300 >= costs.sampledBytes
                || std::min(costs.none, costs.up) * 100 < costs.sampledBytes * 3));
    const BandFiltering filtering = sample
        ? sampledFiltering(first + 1, work.previous.data(), rows, rowBytes, pixelBytes, up, work)
        : BandFiltering::oneFilter;
    const bool tryAdaptive = filtering != BandFiltering::oneFilter;
    const bool tryOneFilter = filtering != BandFiltering::rowByRow;
    if (tryAdaptive)
        filterAdaptively(first + 1, work.previous.data(), rows, rowBytes, pixelBytes, work.adaptive.get());
    if (up && tryOneFilter)
        filterUpInPlace(first, rows, rowBytes, work.previous.data());
    libdeflate_compressor *compressor = flat ? work.flatCompressor : work.smoothCompressor;
    const size_t size = tryOneFilter
            && deflateLines(
                compressor, quick, first, rows, lineBytes, pixelBytes, band.last, work, work.oneFilterStream)
        ? work.oneFilterStream.size()
        : 0;
    const size_t adaptiveSize = tryAdaptive
            && deflateLines(compressor, quick, work.adaptive.get(), rows, lineBytes, pixelBytes, band.last, work,
                work.adaptiveStream)
        ? work.adaptiveStream.size()
        : 0;
    if (adaptiveSize > 0 && (size == 0 || adaptiveSize < size)) {
        band.adler = libdeflate_adler32(1, work.adaptive.get(), band.length);
        band.deflated.swap(work.adaptiveStream);
    } else {
        band.adler = libdeflate_adler32(1, first, band.length);
        band.deflated.swap(work.oneFilterStream);
    }
    band.ok = size > 0 || adaptiveSize > 0;
}

enum class DeflateResult { ok, translucent, failed };

using DeflateTables::longestCopy;

// Whether rows of `rowBytes` can be coded as rows the same as the one above: long enough
// for a copy of the row above to stay within its zeros, short enough to reach it.
bool repeatableRows(size_t rowBytes)
{
    return rowBytes >= 2 * longestCopy && rowBytes + 1 <= 32768;
}

// The Adler-32 of `rows` lines, each the Up filter byte and zeros, as rows the same as the
// one above filter to: A gains the filter byte once a line and B the running A once a
// byte, so both have a closed form where summing the bytes read the whole run.
uint32_t zeroRowsAdler(uint64_t rows, size_t lineBytes)
{
    constexpr uint64_t base = 65521;
    const uint64_t a = (1 + PNG_FILTER_VALUE_UP * rows) % base;
    // Line j's bytes each add the A after its filter byte, 1 + 2 (j + 1).
    const uint64_t b = (uint64_t(lineBytes) % base) * ((rows % base) * ((rows + 2) % base) % base) % base;
    return uint32_t(b << 16 | a);
}

// A row under Up all zeros: its filter byte, then copies of the zeros of the row above
// (`farCopy`), or a zero and copies of the byte before, as a row with none above takes.
std::vector<CopyCoder::Token> zeroRowTokens(size_t rowBytes, bool farCopy)
{
    std::vector<CopyCoder::Token> row { { 0, PNG_FILTER_VALUE_UP } };
    if (farCopy)
        row.push_back({ uint16_t(longestCopy), uint16_t(longestCopy + 1) });
    else
        row.push_back({ 0, 0 });
    size_t left = rowBytes - (farCopy ? longestCopy : 1);
    for (; left >= 3; left -= std::min(left, longestCopy))
        row.push_back({ uint16_t(std::min(left, longestCopy)), 1 });
    for (; left > 0; --left)
        row.push_back({ 0, 0 });
    return row;
}

// `head`, then `rows` rows under Up all zeros below a row of zeros, as one stream in
// `out`: each row its filter byte and copies, about 40 bits a row on a full-size board,
// where coding them among other rows took 47 and Qt's writer 43. Two ways past the filter
// byte, whichever codes smaller: how long the last copy of a row comes out decides which.
// Returns where the stream's one block ends, in bits.
size_t encodeZeroRows(
    const std::vector<CopyCoder::Token> &head, int rows, size_t rowBytes, std::vector<unsigned char> &out)
{
    const auto coded = [&](bool farCopy, std::vector<unsigned char> &into) {
        into.clear();
        return CopyCoder::encodeRepeated(head, zeroRowTokens(rowBytes, farCopy), size_t(std::max(rows, 0)), into);
    };
    std::vector<unsigned char> nearCopies;
    const size_t farEnd = coded(true, out);
    const size_t nearEnd = coded(false, nearCopies);
    if (nearCopies.size() >= out.size())
        return farEnd;
    out.swap(nearCopies);
    return nearEnd;
}

// Whether row y of the picture is the same as the row above it.
bool sameAsAbove(const QImage &source, int y)
{
    const size_t bytes = size_t(source.width()) * size_t(source.depth()) / 8;
    return std::memcmp(source.constScanLine(y), source.constScanLine(y - 1), bytes) == 0;
}

// A picture every row of which is the first, as a board of one colour: its rows after the
// second are all the Up filter's zeros (encodeZeroRows). Nothing when the picture is not one
// such, is not opaque while written without alpha, or its rows are too short or too long.
// `unlike` becomes the first row found unlike the one above it, 1 when none was compared,
// so that the bands need not compare those rows again.
std::optional<Band> deflateRepeatedRows(const Scanlines &lines, uint32_t &adler, int &unlike)
{
    const QImage &source = *lines.source;
    const int height = source.height();
    const size_t rowBytes = lines.rowBytes();
    const size_t lineBytes = rowBytes + 1;
    unlike = 1;
    if (height < 3 || !repeatableRows(rowBytes))
        return std::nullopt;
    while (unlike < height && sameAsAbove(source, unlike))
        ++unlike;
    if (unlike < height)
        return std::nullopt;
    // The first row as it is and the next two under Up, for the tokens of the first two.
    std::vector<unsigned char> data(3 * lineBytes, 0);
    if (!lines.row(0, data.data() + 1))
        return std::nullopt;
    data[lineBytes] = PNG_FILTER_VALUE_UP;
    data[2 * lineBytes] = PNG_FILTER_VALUE_UP;
    const auto pixelBytes = size_t(lines.channels);
    std::vector<CopyCoder::Token> tokens;
    if (!CopyCoder::tokenize(data.data(), 0, lineBytes, pixelBytes, tokens)
        || !CopyCoder::tokenize(data.data(), lineBytes, lineBytes, pixelBytes, tokens))
        return std::nullopt;
    Band band;
    encodeZeroRows(tokens, height - 2, rowBytes, band.deflated);
    adler = uint32_t(adler32_combine(libdeflate_adler32(1, data.data(), lineBytes),
        zeroRowsAdler(uint64_t(height - 1), lineBytes), z_off_t(size_t(height - 1) * lineBytes)));
    band.endRow = height;
    band.last = true;
    band.length = size_t(height) * lineBytes;
    band.ok = true;
    return band;
}

// A band every row of which is the same as the one above it: rows under Up all zeros,
// neither read nor filtered. Its first row copies only itself: the row above was coded
// by another band, under a filter of its own. The row above checks its own pixels.
void deflateRepeatedBand(const Scanlines &lines, Band &band, BandWork &work)
{
    const size_t rowBytes = lines.rowBytes();
    const size_t lineBytes = rowBytes + 1;
    const int rows = band.endRow - band.firstRow;
    const size_t endBit = encodeZeroRows(zeroRowTokens(rowBytes, false), rows - 1, rowBytes, work.chunk);
    // One block of this coder's own, from the stream's first bit: its end is known, where
    // walking its codes to find it took half as long as coding them.
    if (!band.last)
        DeflateBlockWalker::endWithoutFinalBlock(work.chunk, { 0, endBit });
    band.length = size_t(rows) * lineBytes;
    band.adler = zeroRowsAdler(uint64_t(rows), lineBytes);
    band.deflated.assign(work.chunk.begin(), work.chunk.end());
    band.ok = true;
}

// A thread's compressors and buffers, kept from picture to picture: a small picture
// deflates in well under a millisecond, and allocating them afresh, each page faulted in
// on first touch, cost about as long. Bounded by the band size and the levels in use.
BandWork &threadWork()
{
    thread_local BandWork work;
    return work;
}

libdeflate_compressor *threadCompressor(int level)
{
    thread_local std::array<Compressor, 13> compressors;
    Compressor &compressor = compressors[size_t(std::clamp(level, 0, 12))];
    if (!compressor)
        compressor.reset(libdeflate_alloc_compressor(level));
    return compressor.get();
}

// The picture cut into bands of `rowsPerBand` rows, and where `runs`, runs of rows each
// the same as the one above (the plain background around a board's text and shapes) into
// bands of their own: read only to compare, as they code to the same few bits a row.
// Runs shorter than a band are left among the rows around them, whose band set-up and
// lost copies across the cut would cost more than they save.
// Rows 1 up to `unlike` are known to be each the same as the one above.
void planBands(const Scanlines &lines, int rowsPerBand, bool runs, int unlike, std::vector<Band> &bands)
{
    const QImage &source = *lines.source;
    const int height = source.height();
    bands.clear();
    const auto addBands = [&](int from, int to) {
        for (int y = from; y < to; y += rowsPerBand) {
            Band &band = bands.emplace_back();
            band.firstRow = y;
            band.endRow = std::min(to, y + rowsPerBand);
        }
    };
    const int shortestRun = std::max(rowsPerBand, 16);
    int from = 0;
    for (int y = 1; runs && y < height;) {
        int end = y == 1 ? std::clamp(unlike, 1, height) : y;
        while (end < height && sameAsAbove(source, end))
            ++end;
        if (end - y >= shortestRun) {
            addBands(from, y);
            Band &band = bands.emplace_back();
            band.firstRow = y;
            band.endRow = end;
            band.repeated = true;
            from = end;
        }
        y = end + 1;
    }
    addBands(from, height);
    bands.back().last = true;
}

// The image's bands deflated on several threads at once, each taking the next band
// not yet taken, since flat and smooth bands take unequal times.
DeflateResult deflateImage(const Scanlines &lines, int flatLevel, int smoothLevel, bool small, bool defaultLevels,
    int unlike, std::vector<Band> &bands, uint32_t &adler)
{
    const int height = lines.source->height();
    const size_t lineBytes = lines.rowBytes() + 1;
    // Bands of about 256 KiB: on their own they deflate within a percent of one stream,
    // and a thread's buffers stay small enough to be cheap to touch afresh.
    constexpr size_t bandBytes = size_t(256) << 10;
    const int rowsPerBand = int(std::clamp<size_t>(bandBytes / lineBytes, 1, size_t(height)));
    planBands(lines, rowsPerBand, !small && repeatableRows(lines.rowBytes()), unlike, bands);
    const int count = int(bands.size());
    // A thread for every 1 MiB, up to one a core.
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 16);
    const int workers
        = int(std::clamp<size_t>(size_t(height) * lineBytes / (size_t(1) << 20), 1, size_t(std::min(threads, count))));
    std::atomic<bool> translucent = false;
    std::atomic<int> next = 0;
    runParts(workers, [&](int) {
        BandWork &work = threadWork();
        work.flatCompressor = threadCompressor(flatLevel);
        work.smoothCompressor = threadCompressor(smoothLevel);
        if (!work.flatCompressor || !work.smoothCompressor)
            return;
        work.previous.resize(lines.rowBytes());
        work.copyCoding = !small;
        work.sampleSmoothBands = small;
        work.bothWays = !small;
        work.quickBands = !small && defaultLevels;
        for (int i = next.fetch_add(1); i < count && !translucent.load(std::memory_order_relaxed);
             i = next.fetch_add(1)) {
            if (bands[size_t(i)].repeated)
                deflateRepeatedBand(lines, bands[size_t(i)], work);
            else
                deflateBand(lines, bands[size_t(i)], work, translucent);
        }
    });
    if (translucent)
        return DeflateResult::translucent;
    uLong combined = 1;
    for (const Band &band : bands) {
        if (!band.ok)
            return DeflateResult::failed;
        combined = adler32_combine(combined, band.adler, z_off_t(band.length));
    }
    adler = uint32_t(combined);
    return DeflateResult::ok;
}

struct EncodeJob {
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
    const Band *bands;
    size_t bandCount;
    const unsigned char *adler;
};

// The file around the bands, written here: libpng's set-up of its structures for the
// same few chunks took a tenth of a small picture's time. The same chunks it wrote: the
// header, sRGB, one image data chunk a band, the first opening the zlib stream (32 K
// window, deflate, no preset dictionary; the check bits make the header a multiple of
// 31), the last closing it with the checksum, and the end chunk.
QByteArray pngFile(const EncodeJob &job)
{
    QByteArray file;
    size_t compressed = 0;
    for (size_t i = 0; i < job.bandCount; ++i)
        compressed += job.bands[i].deflated.size() + 12;
    file.reserve(qsizetype(compressed) + 64);
    const auto put32 = [&](uint32_t value) {
        const char bytes[] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
        file.append(bytes, 4);
    };
    qsizetype chunkStart = 0;
    const auto begin = [&](const char(&type)[5], size_t length) {
        put32(uint32_t(length));
        chunkStart = file.size();
        file.append(type, 4);
    };
    const auto end = [&] {
        put32(libdeflate_crc32(0, reinterpret_cast<const unsigned char *>(file.constData()) + chunkStart,
            size_t(file.size() - chunkStart)));
    };
    static constexpr char signature[] = { char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1a), '\n' };
    file.append(signature, sizeof signature);
    begin("IHDR", 13);
    put32(job.width);
    put32(job.height);
    const char header[] = { 8, char(job.colorType), 0, 0, 0 };
    file.append(header, sizeof header);
    end();
    begin("sRGB", 1);
    file.append(char(PNG_sRGB_INTENT_PERCEPTUAL));
    end();
    static constexpr char zlibHeader[] = { 0x78, char(0x9c) };
    for (size_t i = 0; i < job.bandCount; ++i) {
        const Band &band = job.bands[i];
        const bool first = i == 0;
        const bool last = i + 1 == job.bandCount;
        begin("IDAT", band.deflated.size() + (first ? 2 : 0) + (last ? 4 : 0));
        if (first)
            file.append(zlibHeader, sizeof zlibHeader);
        file.append(reinterpret_cast<const char *>(band.deflated.data()), qsizetype(band.deflated.size()));
        if (last)
            file.append(reinterpret_cast<const char *>(job.adler), 4);
        end();
    }
    begin("IEND", 0);
    end();
    return file;
}

// The scanlines of an opaque image, read in place where its layout allows. Images with
// alpha are written as RGB on trust; each row is checked while the bands are filtered.
Scanlines rgbScanlines(const QImage &image, QImage &source)
{
    const QImage::Format format = image.format();
    Scanlines lines { &source, 3, Layout::rgba, image.hasAlphaChannel() };
    source = image;
    if (format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888
        || format == QImage::Format_RGBA8888_Premultiplied) {
        lines.layout = Layout::rgba;
    } else if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied)) {
        lines.layout = Layout::bgra;
    } else if (image.hasAlphaChannel()) {
        // Converted once: the same copy serves for RGBA should the image turn out translucent.
        source = image.convertToFormat(QImage::Format_RGBA8888);
        lines.layout = Layout::rgba;
    } else {
        source = image.convertToFormat(QImage::Format_RGB888);
        lines.layout = Layout::samples;
    }
    return lines;
}

Scanlines rgbaScanlines(const QImage &image, QImage &source)
{
    // Straight B, G, R, A needs no more than its bytes reordered: Qt's conversion to
    // R, G, B, A first, a pass over the whole picture, was a sixth of a small render's time.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && image.format() == QImage::Format_ARGB32) {
        source = image;
        return Scanlines { &source, 4, Layout::bgra, false };
    }
    source = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    return Scanlines { &source, 4, Layout::samples, false };
}

// Grown without clearing, as every byte is written before it is read: a translucent
// picture's second pass, in four channels, cleared what it added to the first's buffer,
// a tenth of a small render's time.
class ScratchBytes
{
public:
    void resize(size_t size)
    {
        if (size > m_capacity) {
            m_bytes = std::make_unique_for_overwrite<unsigned char[]>(size);
            m_capacity = size;
        }
        m_size = size;
    }
    [[nodiscard]] unsigned char *data() { return m_bytes.get(); }
    [[nodiscard]] const unsigned char *data() const { return m_bytes.get(); }
    [[nodiscard]] size_t size() const { return m_size; }
    [[nodiscard]] size_t capacity() const { return m_capacity; }

private:
    std::unique_ptr<unsigned char[]> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// What a thread keeps between small pictures: the coder's tables, and buffers up to a
// bound, beyond which a picture's are let go after it.
struct QuickWork {
    QuickDeflate coder;
    ScratchBytes plain;
    ScratchBytes filtered;
    std::vector<unsigned char> rows;
    std::vector<unsigned char> deflated;
};

QuickWork &threadQuickWork()
{
    thread_local QuickWork work;
    return work;
}

SparseDeflate &threadSparseCoder()
{
    thread_local SparseDeflate coder;
    return coder;
}

// Whether a picture, as unfiltered `lines`, is mostly smooth tones: gradients and
// shading, which libpng's filters code a tenth smaller than unfiltered rows and which
// copies from the pixel before or the row above do not reach. Told from every fourth row
// by the bytes that are neither, yet within 3 of the byte above: more than one in 50 on
// renders and gradient backgrounds, and a fourth of those that are neither, where noise
// has one in 40 and every other reference picture under one in 60; or more than one in
// 100 where they are more than half of those that are neither, as on a background whose
// tones step sparsely (one in 74, 0.71 of them), where the pictures of flat artwork
// nearest to that had one in 69 with 0.32 of them and one in 290 with half. Flat artwork
// (text, shapes, screenshots and their soft shadows) codes a tenth to a quarter smaller
// unfiltered, and in a third less time, its copies mostly of exact pixels.
bool mostlySmoothTones(const unsigned char *lines, int height, size_t rowBytes, size_t pixelBytes)
{
    const size_t lineBytes = rowBytes + 1;
    uint64_t sampled = 0;
    uint64_t misses = 0;
    uint64_t gentle = 0;
    for (int y = 1; y < height; y += 4) {
        const unsigned char *row = lines + size_t(y) * lineBytes + 1;
        const unsigned char *above = row - lineBytes;
        size_t first = pixelBytes;
#if defined(__x86_64__) && defined(__SSE2__)
        // Sixteen bytes a step, counted in bytes up to 255 steps at a time: the compiler's
        // own loop took a fifteenth of a flat picture's time.
        const __m128i three = _mm_set1_epi8(3);
        const __m128i six = _mm_set1_epi8(6);
        while (first + 16 <= rowBytes) {
            const size_t steps = std::min<size_t>(255, (rowBytes - first) / 16);
            __m128i missed = _mm_setzero_si128();
            __m128i near = _mm_setzero_si128();
            for (size_t k = 0; k < steps; ++k, first += 16) {
                const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + first));
                const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + first - pixelBytes));
                const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above + first));
                const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(here, left), _mm_cmpeq_epi8(here, up));
                const __m128i step = _mm_add_epi8(_mm_sub_epi8(here, up), three);
                const __m128i small = _mm_cmpeq_epi8(_mm_min_epu8(step, six), step);
                // All ones where missed, so subtracting counts one.
                missed = _mm_sub_epi8(missed, _mm_andnot_si128(hit, _mm_set1_epi8(-1)));
                near = _mm_sub_epi8(near, _mm_andnot_si128(hit, small));
            }
            const __m128i zero = _mm_setzero_si128();
            const __m128i missedSums = _mm_sad_epu8(missed, zero);
            const __m128i nearSums = _mm_sad_epu8(near, zero);
            misses += uint64_t(_mm_cvtsi128_si32(missedSums)) + uint64_t(_mm_extract_epi16(missedSums, 4));
            gentle += uint64_t(_mm_cvtsi128_si32(nearSums)) + uint64_t(_mm_extract_epi16(nearSums, 4));
        }
#endif
        // Summed in 16 bits a stretch at a time, so that the compiler can run it over many bytes at once.
        for (size_t start = first; start < rowBytes; start += 4096) {
            const size_t end = std::min(rowBytes, start + 4096);
            uint16_t missed = 0;
            uint16_t near = 0;
            for (size_t i = start; i < end; ++i) {
                const auto miss = uint16_t((row[i] != row[i - pixelBytes]) & (row[i] != above[i]));
                const auto step = static_cast<unsigned char>(row[i] - above[i] + 3);
                missed += miss;
                near += uint16_t(miss & (step <= 6));
            }
            misses += missed;
            gentle += near;
        }
        sampled += rowBytes - std::min(rowBytes, pixelBytes);
    }
    return (gentle * 50 > sampled && gentle * 4 > misses) || (gentle * 100 > sampled && gentle * 2 > misses);
}

// A small picture unfiltered, or filtered row by row as libpng chooses where it is mostly
// smooth tones, and deflated by the quick coder in one stream, copies from the pixel
// before and the row above tried first: in a tenth of the time libdeflate's levels took
// on them and no larger than the plain writer makes them. Written as RGBA from the first
// row that is not opaque on (`lines` and `source` then hold those scanlines). Not where
// the picture deflates to more than a fifteenth of its bytes: renders of materials and
// dithered backgrounds, whose soft tones a deeper search codes markedly smaller than this
// coder does; those libdeflate deflates at level 7 where they are small, where 6 left a
// background a percent larger than the plain writer makes it, and larger ones go by
// bands. The coder gives up as soon as it passes that share. Small pictures of smooth
// tones are coded by the sparse coder instead.
std::optional<Band> deflateQuickly(Scanlines &lines, QImage &source, bool small, uint32_t &adler)
{
    constexpr int poorlyCodedLevel = 7;
    QuickWork &work = threadQuickWork();
    const int height = source.height();
    for (;;) {
        const size_t lineBytes = lines.rowBytes() + 1;
        work.plain.resize(lineBytes * size_t(height));
        int y = 0;
        for (; y < height; ++y) {
            unsigned char *line = work.plain.data() + size_t(y) * lineBytes;
            line[0] = PNG_FILTER_VALUE_NONE;
            if (!lines.row(y, line + 1))
                break;
        }
        if (y == height)
            break;
        lines = rgbaScanlines(source, source);
        if (source.isNull())
            return std::nullopt;
    }
    const size_t rowBytes = lines.rowBytes();
    const size_t lineBytes = rowBytes + 1;
    const auto pixelBytes = size_t(lines.channels);
    // Small pictures in four channels, which have see-through parts, are renders over
    // nothing (devices, materials): their soft edges and shading coded a tenth to nine
    // tenths smaller filtered on every such picture tried, where unfiltered rows left some
    // larger than the plain writer writes them.
    const bool unfiltered
        = !(small && pixelBytes == 4) && !mostlySmoothTones(work.plain.data(), height, rowBytes, pixelBytes);
    if (!unfiltered) {
        work.filtered.resize(work.plain.size());
        // The row above the first is zeros, as the filters see it.
        work.rows.assign(rowBytes, 0);
        for (int y = 0; y < height; ++y) {
            const unsigned char *row = work.plain.data() + size_t(y) * lineBytes + 1;
            filterRow(row, y > 0 ? row - lineBytes : work.rows.data(), rowBytes, pixelBytes,
                work.filtered.data() + size_t(y) * lineBytes);
        }
    }
    const ScratchBytes &coded = unfiltered ? work.plain : work.filtered;
    work.deflated.clear();
    const size_t filteredBytes = coded.size();
    QuickDeflate::Effort effort;
    effort.pixelBytes = pixelBytes;
    effort.lineBytes = lineBytes;
    // Unfiltered, most copies are of the pixel before or the row above, which are tried
    // first: four links of the chain, and no second look after a copy of 32 or more, kept
    // every reference picture within 0.3 % of what twelve links and a second look after
    // every copy code, in a sixth less time.
    if (unfiltered) {
        effort.chainTries = 4;
        effort.lazyLength = 32;
    }
    // Small pictures of smooth tones go to the coder for sparse rows: the renders of
    // materials and the backgrounds came out within 2 % of level 7's size, below the plain
    // writer's, in a third to a half of its time. Beyond an eighth of their bytes, noise
    // more than tones, they go to level 7.
    const bool done = !unfiltered && small
        ? threadSparseCoder().compress(
            coded.data(), filteredBytes, pixelBytes, lineBytes, work.deflated, filteredBytes / 8)
        : work.coder.compress(coded.data(), filteredBytes, work.deflated, filteredBytes / 15, effort);
    if (!done && small) {
        libdeflate_compressor *compressor = threadCompressor(poorlyCodedLevel);
        const size_t bound = compressor ? libdeflate_deflate_compress_bound(compressor, filteredBytes) : 0;
        work.deflated.resize(bound);
        const size_t size = compressor
            ? libdeflate_deflate_compress(compressor, coded.data(), filteredBytes, work.deflated.data(), bound)
            : 0;
        work.deflated.resize(size);
    }
    std::optional<Band> band;
    if (!work.deflated.empty()) {
        band.emplace();
        band->endRow = height;
        band->last = true;
        band->length = filteredBytes;
        band->deflated.assign(work.deflated.begin(), work.deflated.end());
        band->ok = true;
        adler = libdeflate_adler32(1, coded.data(), filteredBytes);
    }
    constexpr size_t kept = size_t(1) << 20;
    if (work.plain.capacity() > kept) {
        work.plain = {};
        work.filtered = {};
        work.deflated = {};
    }
    return band;
}

uint32_t bigEndian32(const unsigned char *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

bool isChunk(const unsigned char *type, const char (&name)[5])
{
    return std::memcmp(type, name, 4) == 0;
}

// Bit depths PNG allows for a colour type, as a mask of 1 << depth.
unsigned allowedDepths(int colorType)
{
    switch (colorType) {
    case 0:
        return 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16;
    case 3:
        return 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8;
    case 2:
    case 4:
    case 6:
        return 1u << 8 | 1u << 16;
    default:
        return 0;
    }
}

} // namespace

std::variant<QByteArray, PngWriteError> PngWriter::encode(const QImage &image)
{
    return encode(image, Options {});
}

std::variant<QByteArray, PngWriteError> PngWriter::encode(const QImage &image, Options options)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return PngWriteError::emptyImage;
    if (qint64(image.width()) * 4 > std::numeric_limits<png_uint_32>::max() / 2)
        return PngWriteError::tooLarge;
    int smoothLevel = std::clamp(options.compressionLevel, 0, 12);
    int flatLevel = std::clamp(options.flatCompressionLevel, 0, 12);
    // Small pictures (device shots, small boards) deflate at the plain writer's own level,
    // at which they cost a few milliseconds: at the fastest level they came out a few
    // percent larger than it writes them. Once, not a second time after the fast levels.
    constexpr int plainWriterLevel = 6;
    // Sized as first written: an opaque picture in a format with alpha is written as RGB
    // and deflates as the same picture without it does.
    const int rowBytes = image.width() * (options.writeOpaqueAsRgb ? 3 : 4);
    const bool small = qint64(image.height()) * qint64(rowBytes + 1) <= (qint64(4) << 20);
    if (small) {
        smoothLevel = std::max(smoothLevel, plainWriterLevel);
        flatLevel = std::max(flatLevel, plainWriterLevel);
    }

    // RGB first when allowed: the bands find out whether the image is opaque as they go,
    // so an opaque image is read once. A translucent one is written again as RGBA.
    QImage source;
    Scanlines lines = options.writeOpaqueAsRgb ? rgbScanlines(image, source) : rgbaScanlines(image, source);
    if (source.isNull())
        return PngWriteError::encodingFailed;
    std::vector<Band> bands;
    uint32_t adler = 1;
    DeflateResult result = DeflateResult::failed;
    // The quick coder stands for the default levels only: other levels are asked for as
    // libdeflate's.
    const Options defaults;
    const bool defaultLevels = options.compressionLevel == defaults.compressionLevel
        && options.flatCompressionLevel == defaults.flatCompressionLevel;
    const bool quick = qint64(image.height()) * qint64(rowBytes + 1) <= (qint64(8) << 20) && defaultLevels;
    int unlike = 1;
    if (auto repeated = deflateRepeatedRows(lines, adler, unlike)) {
        bands.push_back(std::move(*repeated));
        result = DeflateResult::ok;
    } else if (auto band = quick ? deflateQuickly(lines, source, small, adler) : std::nullopt) {
        bands.push_back(std::move(*band));
        result = DeflateResult::ok;
    } else if (options.writeOpaqueAsRgb && lines.channels == 4) {
        // The quick coder found it translucent already.
        result = DeflateResult::translucent;
    } else {
        result = deflateImage(lines, flatLevel, smoothLevel, small, defaultLevels, unlike, bands, adler);
    }
    if (result == DeflateResult::translucent) {
        lines = rgbaScanlines(source, source);
        if (source.isNull())
            return PngWriteError::encodingFailed;
        // Soft edges over nothing in four channels: a small render of materials came out a
        // few bytes larger than the plain writer writes it at its level, and 7 costs a
        // tenth more time on such pictures only.
        constexpr int smallTranslucentLevel = 7;
        if (small)
            smoothLevel = std::max(smoothLevel, smallTranslucentLevel);
        result = deflateImage(lines, flatLevel, smoothLevel, small, defaultLevels, 1, bands, adler);
    }
    if (result != DeflateResult::ok)
        return PngWriteError::encodingFailed;
    const unsigned char adlerBytes[]
        = { static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
              static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler) };
    const EncodeJob job { png_uint_32(source.width()), png_uint_32(source.height()),
        lines.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, bands.data(), bands.size(), adlerBytes };
    return pngFile(job);
}

std::optional<PngWriteError> PngWriter::write(const QImage &image, const QString &path)
{
    return write(image, path, Options {});
}

std::optional<PngWriteError> PngWriter::write(const QImage &image, const QString &path, Options options)
{
    auto encoded = encode(image, options);
    if (const auto *error = std::get_if<PngWriteError>(&encoded))
        return *error;
    return writeData(std::get<QByteArray>(encoded), path);
}

std::optional<PngWriteError> PngWriter::writeData(const QByteArray &data, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return PngWriteError::fileNotWritable;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return PngWriteError::fileNotWritable;
    }
    if (!file.commit())
        return PngWriteError::fileNotWritable;
    return std::nullopt;
}

std::optional<PngWriter::Header> PngWriter::decodeHeader(const QByteArray &data)
{
    static constexpr unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const auto size = size_t(data.size());
    if (size < sizeof signature || std::memcmp(bytes, signature, sizeof signature) != 0)
        return std::nullopt;

    Header header;
    int colorType = -1;
    bool palette = false;
    bool pixels = false;
    bool transparency = false;
    // Chunk by chunk to the end chunk, reading each one's length and type; only the
    // header chunk is read whole.
    for (size_t offset = sizeof signature;;) {
        constexpr size_t framing = 12;
        if (size - offset < framing)
            return std::nullopt;
        const uint32_t length = bigEndian32(bytes + offset);
        if (length > uint32_t(std::numeric_limits<int32_t>::max()) || length > size - offset - framing)
            return std::nullopt;
        const unsigned char *type = bytes + offset + 4;
        const unsigned char *body = type + 4;
        if (colorType < 0) {
            if (!isChunk(type, "IHDR") || length != 13
                || libdeflate_crc32(0, type, 4 + length) != bigEndian32(body + length))
                return std::nullopt;
            const uint32_t width = bigEndian32(body);
            const uint32_t height = bigEndian32(body + 4);
            const int bitDepth = body[8];
            colorType = body[9];
            if (width == 0 || height == 0 || width > uint32_t(std::numeric_limits<int32_t>::max())
                || height > uint32_t(std::numeric_limits<int32_t>::max()) || bitDepth > 16
                || (allowedDepths(colorType) & (1u << bitDepth)) == 0 || body[10] != 0 || body[11] != 0 || body[12] > 1)
                return std::nullopt;
            header.width = int(width);
            header.height = int(height);
            header.bitDepth = bitDepth;
        } else if (isChunk(type, "IEND")) {
            break;
        } else if (isChunk(type, "IDAT")) {
            if (colorType == 3 && !palette)
                return std::nullopt;
            pixels = true;
        } else if (isChunk(type, "PLTE")) {
            palette = true;
        } else if (isChunk(type, "tRNS")) {
            transparency = true;
        } else if ((type[0] & 0x20) == 0) {
            // An unknown chunk a decoder must understand to show the image.
            return std::nullopt;
        }
        offset += framing + length;
    }
    if (!pixels)
        return std::nullopt;
    header.isColor = (colorType & 2) != 0;
    header.hasAlpha = (colorType & 4) != 0 || transparency;
    return header;
}

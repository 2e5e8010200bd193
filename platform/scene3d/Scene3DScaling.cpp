#include "platform/scene3d/Scene3DScaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Pictures of at least this many pixels drawn are scaled by two threads.
constexpr qint64 splitPixels = 256 * 1024;

inline int mix(int a, int b, int weight)
{
    return (a * (256 - weight) + b * weight + 128) >> 8;
}

// The one tap every sample agrees on for each picture position along an axis: `sources`
// holds each sample's raster line and `scaled` the picture's, four bytes a pixel.
bool learnAxis(const std::vector<std::vector<std::uint8_t>> &sources,
    const std::vector<std::vector<std::uint8_t>> &scaled, std::vector<Scene3DScaleTap> &taps)
{
    const int sourceCount = int(sources.front().size() / 4), count = int(scaled.front().size() / 4);
    taps.assign(std::size_t(count), {});
    for (int x = 0; x < count; ++x) {
        const int near = int(std::floor((x + 0.5) * sourceCount / count - 0.5));
        std::optional<Scene3DScaleTap> found;
        for (int i = near - 1; i <= near + 1; ++i) {
            const int first = std::clamp(i, 0, sourceCount - 1);
            const int second = std::clamp(i + 1, 0, sourceCount - 1);
            for (int weight = 0; weight < (first == second ? 1 : 256); ++weight) {
                bool agrees = true;
                for (std::size_t k = 0; k < sources.size() && agrees; ++k) {
                    const std::uint8_t *a = sources[k].data() + std::size_t(first) * 4;
                    const std::uint8_t *b = sources[k].data() + std::size_t(second) * 4;
                    const std::uint8_t *got = scaled[k].data() + std::size_t(x) * 4;
                    for (int c = 0; c < 4 && agrees; ++c)
                        agrees = mix(a[c], b[c], weight) == got[c];
                }
                if (!agrees)
                    continue;
                // No weight on the second reads the first alone, whichever the second is.
                const Scene3DScaleTap tap { first, weight == 0 ? first : second, weight };
                if (found && !(*found == tap))
                    return false;
                found = tap;
            }
        }
        if (!found)
            return false;
        taps[std::size_t(x)] = *found;
    }
    return true;
}

} // namespace

bool scene3DScalingLearnable(QSize raster, QSize picture)
{
    return raster.width() > 1 && raster.height() > 1 && raster.width() < picture.width()
        && raster.height() < picture.height();
}

std::optional<Scene3DScaling> scene3DLearnScaling(
    QSize raster, QSize picture, const std::vector<Scene3DScaleSample> &samples)
{
    if (!scene3DScalingLearnable(raster, picture) || samples.empty())
        return std::nullopt;
    const int w = raster.width(), h = raster.height();
    const int pw = picture.width(), ph = picture.height();
    for (const Scene3DScaleSample &sample : samples)
        if (sample.raster.size() != std::size_t(w) * h * 4 || sample.bottom.size() != std::size_t(pw) * 4
            || sample.top.size() != std::size_t(pw) * 4 || sample.left.size() != std::size_t(ph) * 4
            || sample.right.size() != std::size_t(ph) * 4)
            return std::nullopt;
    Scene3DScaling scaling;
    scaling.raster = raster;
    scaling.picture = picture;
    // Each sample's raster line along an edge, four bytes a pixel.
    const auto edge = [&](const Scene3DScaleSample &sample, int x, int y, int dx, int dy, int length) {
        std::vector<std::uint8_t> line(std::size_t(length) * 4);
        for (int i = 0; i < length; ++i)
            std::memcpy(line.data() + std::size_t(i) * 4,
                sample.raster.data() + (std::size_t(y + i * dy) * w + std::size_t(x + i * dx)) * 4, 4);
        return line;
    };
    std::vector<std::vector<std::uint8_t>> top, bottom, left, right, scaledTop, scaledBottom, scaledLeft, scaledRight;
    for (const Scene3DScaleSample &sample : samples) {
        top.push_back(edge(sample, 0, h - 1, 1, 0, w));
        bottom.push_back(edge(sample, 0, 0, 1, 0, w));
        left.push_back(edge(sample, 0, 0, 0, 1, h));
        right.push_back(edge(sample, w - 1, 0, 0, 1, h));
        scaledTop.push_back(sample.top);
        scaledBottom.push_back(sample.bottom);
        scaledLeft.push_back(sample.left);
        scaledRight.push_back(sample.right);
    }
    // Smaller both ways, the outer rows and columns of the picture read the raster's own
    // outer rows and columns alone: the top row and the left column lie above the
    // diagonal, the bottom row and the right column below it.
    if (!learnAxis(top, scaledTop, scaling.columns[0]) || !learnAxis(bottom, scaledBottom, scaling.columns[1])
        || !learnAxis(left, scaledLeft, scaling.rows[0]) || !learnAxis(right, scaledRight, scaling.rows[1]))
        return std::nullopt;
    // A column or row an outer line did not see in its triangle holds no pixel of that
    // triangle: the other's taps stand in.
    for (int x = 0; x < pw; ++x) {
        if (scaling.triangleOf(x, ph - 1) != 0)
            scaling.columns[0][std::size_t(x)] = scaling.columns[1][std::size_t(x)];
        if (scaling.triangleOf(x, 0) != 1)
            scaling.columns[1][std::size_t(x)] = scaling.columns[0][std::size_t(x)];
    }
    for (int y = 0; y < ph; ++y) {
        if (scaling.triangleOf(0, y) != 0)
            scaling.rows[0][std::size_t(y)] = scaling.rows[1][std::size_t(y)];
        if (scaling.triangleOf(pw - 1, y) != 1)
            scaling.rows[1][std::size_t(y)] = scaling.rows[0][std::size_t(y)];
    }
    // A pixel centred on the diagonal could belong to either triangle: both must weigh it alike.
    for (int y = 0; y < ph; ++y) {
        const qint64 twice = (2 * qint64(y) + 1) * pw;
        if (twice % ph != 0 || (twice / ph) % 2 == 0)
            continue;
        const int x = int((twice / ph - 1) / 2);
        if (x < pw
            && (!(scaling.columns[0][std::size_t(x)] == scaling.columns[1][std::size_t(x)])
                || !(scaling.rows[0][std::size_t(y)] == scaling.rows[1][std::size_t(y)])))
            return std::nullopt;
    }
    return scaling;
}

bool scene3DScalingReadsWithin(const Scene3DScaling &scaling, QRect drawn, QRect source)
{
    if (drawn.isEmpty() || !QRect(QPoint(0, 0), scaling.picture).contains(drawn))
        return false;
    const auto within
        = [](const Scene3DScaleTap &tap, int low, int high) { return tap.first >= low && tap.second <= high; };
    for (const auto &columns : scaling.columns)
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            if (!within(columns[std::size_t(x)], source.left(), source.right()))
                return false;
    for (const auto &rows : scaling.rows)
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            if (!within(rows[std::size_t(y)], source.top(), source.bottom()))
                return false;
    return true;
}

namespace {

// `count` bytes of two mixed rows blended by a row's weight, as B, G, R, A bytes.
void blendRows(const std::uint8_t *low, const std::uint8_t *high, int weight, std::size_t count, std::uint8_t *to)
{
    std::size_t i = 0;
#if defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowWeight = _mm_set1_epi16(short(256 - weight));
    const __m128i highWeight = _mm_set1_epi16(short(weight));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i greenAlpha = _mm_set1_epi32(int(0xff00ff00u));
    const __m128i byte = _mm_set1_epi32(0xff);
    // Every sum stays below 65,536, so sixteen bits hold it unsigned.
    const auto mixed = [&](__m128i a, __m128i b) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, lowWeight), _mm_mullo_epi16(b, highWeight)), half), 8);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(low + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(high + i));
        const __m128i rgba = _mm_packus_epi16(mixed(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
            mixed(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
        // R, G, B, A bytes to the B, G, R, A of ARGB32 words.
        const __m128i bgra = _mm_or_si128(_mm_and_si128(rgba, greenAlpha),
            _mm_or_si128(_mm_slli_epi32(_mm_and_si128(rgba, byte), 16), _mm_and_si128(_mm_srli_epi32(rgba, 16), byte)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), bgra);
    }
#endif
    for (; i < count; i += 4) {
        const int r = mix(low[i], high[i], weight), g = mix(low[i + 1], high[i + 1], weight);
        const int b = mix(low[i + 2], high[i + 2], weight), a = mix(low[i + 3], high[i + 3], weight);
        to[i] = std::uint8_t(b);
        to[i + 1] = std::uint8_t(g);
        to[i + 2] = std::uint8_t(r);
        to[i + 3] = std::uint8_t(a);
    }
}

} // namespace

void scene3DScaleUp(
    const Scene3DScaling &scaling, const std::uint8_t *source, QRect sourceRect, QRect drawn, QImage &into)
{
    const int width = scaling.picture.width(), height = scaling.picture.height();
    const int from = drawn.left(), span = drawn.width();
    const std::size_t bytes = std::size_t(span) * 4;
    // Each triangle's columns as byte offsets into a raster row and weights.
    struct Column {
        std::uint32_t first, second;
        std::int32_t weight;
    };
    std::array<std::vector<Column>, 2> columns;
    for (std::size_t t = 0; t < 2; ++t) {
        columns[t].reserve(std::size_t(span));
        for (int x = from; x <= drawn.right(); ++x) {
            const Scene3DScaleTap &tap = scaling.columns[t][std::size_t(x)];
            columns[t].push_back({ std::uint32_t(tap.first - sourceRect.left()) * 4,
                std::uint32_t(tap.second - sourceRect.left()) * 4, tap.weight });
        }
    }
#if defined(__x86_64__)
    // Two columns' weights at a time, each for its pixel's four bytes.
    std::array<std::vector<std::array<std::int16_t, 8>>, 2> pairWeights;
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t x = 0; x + 1 < columns[t].size(); x += 2) {
            const auto one = std::int16_t(columns[t][x].weight), two = std::int16_t(columns[t][x + 1].weight);
            pairWeights[t].push_back({ one, one, one, one, two, two, two, two });
        }
#endif
    // The columns where the triangles weigh alike share one mixed row; the few others are mixed again.
    std::vector<int> apart;
    for (int x = 0; x < span; ++x)
        if (columns[0][std::size_t(x)].first != columns[1][std::size_t(x)].first
            || columns[0][std::size_t(x)].second != columns[1][std::size_t(x)].second
            || columns[0][std::size_t(x)].weight != columns[1][std::size_t(x)].weight)
            apart.push_back(x);
    std::uint8_t *const bits = into.bits();
    const qsizetype stride = into.bytesPerLine();
    // Lines from `begin` to `end`, each range with mixed rows of its own.
    const auto scaleLines = [&](int begin, int end) {
        // A raster row mixed along the columns, R, G, B, A bytes; two a triangle, by the row's
        // parity, as a picture row reads two neighbouring rows.
        struct Mixed {
            int row = -1;
            std::vector<std::uint8_t> bytes;
        };
        std::array<std::array<Mixed, 2>, 2> mixed;
        const auto mixOne = [](const std::uint8_t *line, const Column &column, std::uint8_t *to) {
            const std::uint8_t *a = line + column.first;
            const std::uint8_t *b = line + column.second;
            const int weight = column.weight;
            to[0] = std::uint8_t(mix(a[0], b[0], weight));
            to[1] = std::uint8_t(mix(a[1], b[1], weight));
            to[2] = std::uint8_t(mix(a[2], b[2], weight));
            to[3] = std::uint8_t(mix(a[3], b[3], weight));
        };
        const auto mixedRow = [&](int triangle, int row) -> const std::uint8_t * {
            Mixed &slot = mixed[std::size_t(triangle)][std::size_t(row & 1)];
            if (slot.row == row)
                return slot.bytes.data();
            slot.row = row;
            slot.bytes.resize(bytes);
            const std::uint8_t *line
                = source + std::size_t(row - sourceRect.top()) * std::size_t(sourceRect.width()) * 4;
            const std::vector<Column> &mixing = columns[std::size_t(triangle)];
            std::uint8_t *to = slot.bytes.data();
            if (triangle == 1) {
                const Mixed &other = mixed[0][std::size_t(row & 1)];
                if (other.row == row) {
                    std::memcpy(to, other.bytes.data(), bytes);
                    for (const int x : apart)
                        mixOne(line, mixing[std::size_t(x)], to + std::size_t(x) * 4);
                    return to;
                }
            }
            std::size_t x = 0;
#if defined(__x86_64__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i half = _mm_set1_epi16(128);
            const auto pixel = [&](std::uint32_t offset) {
                std::int32_t word;
                std::memcpy(&word, line + offset, 4);
                return _mm_cvtsi32_si128(word);
            };
            const auto &weights = pairWeights[std::size_t(triangle)];
            for (; x + 2 <= mixing.size(); x += 2, to += 8) {
                const Column &one = mixing[x], &two = mixing[x + 1];
                const __m128i a = _mm_unpacklo_epi8(_mm_unpacklo_epi32(pixel(one.first), pixel(two.first)), zero);
                const __m128i b = _mm_unpacklo_epi8(_mm_unpacklo_epi32(pixel(one.second), pixel(two.second)), zero);
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights[x / 2].data()));
                const __m128i low = _mm_sub_epi16(_mm_set1_epi16(256), high);
                const __m128i sum = _mm_srli_epi16(
                    _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, low), _mm_mullo_epi16(b, high)), half), 8);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(sum, sum));
            }
#endif
            for (; x < mixing.size(); ++x, to += 4)
                mixOne(line, mixing[x], to);
            return slot.bytes.data();
        };
        const auto blend = [&](int triangle, int y, int left, int right, std::uint8_t *line) {
            if (left >= right)
                return;
            const Scene3DScaleTap &tap = scaling.rows[std::size_t(triangle)][std::size_t(y)];
            const std::size_t offset = std::size_t(left - from) * 4;
            blendRows(mixedRow(triangle, tap.first) + offset, mixedRow(triangle, tap.second) + offset, tap.weight,
                std::size_t(right - left) * 4, line + std::size_t(left) * 4);
        };
        for (int line = begin; line < end; ++line) {
            auto *to = bits + line * stride;
            const int y = height - 1 - line;
            if (y < drawn.top() || y > drawn.bottom()) {
                std::memset(to, 0, std::size_t(width) * 4);
                continue;
            }
            std::memset(to, 0, std::size_t(from) * 4);
            std::memset(to + std::size_t(from + span) * 4, 0, std::size_t(width - from - span) * 4);
            // Above the diagonal left of `split`, below it from there on.
            const qint64 reach = (2 * qint64(y) + 1) * width - height;
            const int split = reach <= 0 ? 0 : int((reach + 2 * qint64(height) - 1) / (2 * qint64(height)));
            const int middle = std::clamp(split, from, from + span);
            blend(0, y, from, middle, to);
            blend(1, y, middle, from + span, to);
        }
    };
    // Half the lines on a helper of its own: the rasterisers, done with the frame, leave
    // their cores to it while it is read.
    const int firstLine = height - 1 - drawn.bottom(), lastLine = height - 1 - drawn.top();
    const int middleLine = (firstLine + lastLine + 1) / 2;
    std::optional<std::thread> helper;
    if (qint64(span) * drawn.height() >= splitPixels) {
        try {
            helper.emplace([&] { scaleLines(middleLine, height); });
        } catch (const std::system_error &) {
            // No thread to be had: the lines are all scaled here.
        }
    }
    scaleLines(0, helper ? middleLine : height);
    if (helper)
        helper->join();
}

/*
 * Produces the image file behind a generated background and works out where each artboard lies in
 * it. bakeNow() drives the path: render() composes the SVG at the clamped pixel size, rasterizes
 * it and adds grain, encodeHEIC() packs the result, and a save file puts it in place. Each stage
 * returns either its product or a failure, and the first failure ends the bake. The functions
 * share no mutable state, so bake() can run the same work on a pool thread.
 */
#include "backgrounds/DynamicBackgroundBaker.h"

#include "backgrounds/DynamicBackgroundGenerators.h"
#include "backgrounds/SVGRasterizer.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/HeicEncoder.h"
#include "model/core/VXArtboard.h"
#include "platform/FileLocations.h"
#include "render/board/PanoramaMath.h"

#include <QDir>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <cmath>

namespace {

using BakeError = DynamicBackgroundBakeFailure::BakeError;

constexpr int tileSide = 256;

// The W3C soft-light blend of `source` over `backdrop`, both 0...1.
double softLight(double backdrop, double source)
{
    // A source of 0.5 returns the backdrop unchanged; lower values darken it.
    if (source <= 0.5)
        return backdrop - (1 - 2 * source) * backdrop * (1 - backdrop);
    // The two curves meet at a backdrop of 0.25, where both give 0.5, so tones show no step there.
    const double d = backdrop <= 0.25 ? ((16 * backdrop - 12) * backdrop + 4) * backdrop : std::sqrt(backdrop);
    return backdrop + (2 * source - 1) * (d - backdrop);
}

} // namespace

QSize DynamicBackgroundBaker::bakePixelSize(QSizeF requested)
{
    const double w = requested.width();
    const double h = requested.height();
    const double longest = std::max(w, h);
    // The negated test also catches a NaN longest side, which would pass `longest <= 0`.
    if (!(longest > 0))
        return { 1, 1 };
    // A request of 32768 × 1000 gets s = 0.5 and becomes 16384 × 500; one that already fits keeps
    // s = 1.
    const double s = std::min(maximumSide / longest, 1.0);
    const auto side = [](double v) {
        const double rounded = std::round(v);
        // A very thin side can round to 0, and a NaN fails the comparison; both become 1 so the
        // image is never empty.
        return rounded >= 1 ? static_cast<int>(std::min(rounded, double(maximumSide))) : 1;
    };
    return { side(w * s), side(h * s) };
}

std::variant<QImage, DynamicBackgroundBakeFailure> DynamicBackgroundBaker::rasterize(
    const QString &svg, int width, int height)
{
    auto raster = SVGRasterizer::rasterize(svg, width, height);
    if (auto *image = std::get_if<QImage>(&raster))
        return std::move(*image);
    const auto error = std::get<SVGRasterizer::RasterError>(raster);
    return DynamicBackgroundBakeFailure {
        error == SVGRasterizer::RasterError::svgNotLoadable ? BakeError::svgNotLoadable : BakeError::contextUnavailable
    };
}

std::variant<QImage, DynamicBackgroundBakeFailure> DynamicBackgroundBaker::render(
    const DynamicBackgroundRecipe &recipe, const DynamicBackgroundDesign &design, QSizeF size)
{
    const QSize pixels = bakePixelSize(size);
    auto composed = design.composeSVG(recipe, pixels.width(), pixels.height());
    if (auto *error = std::get_if<DynamicBackgroundLoadError>(&composed))
        return DynamicBackgroundBakeFailure { *error };
    const auto &composition = std::get<DynamicBackgroundDesign::Composition>(composed);
    auto raster = rasterize(composition.svg, pixels.width(), pixels.height());
    // A failed raster skips this block and is returned as it is. If the grain cannot be applied,
    // the plain raster is the result.
    if (auto *image = std::get_if<QImage>(&raster); image && composition.grainAmount > grainThreshold) {
        if (auto grained = applyGrain(*image, recipe.seed, composition.grainAmount))
            return std::move(*grained);
    }
    return raster;
}

QFuture<std::optional<DynamicBackgroundBakeFailure>> DynamicBackgroundBaker::bake(const DynamicBackgroundRecipe &recipe,
    const DynamicBackgroundDesign &design, QSizeF rowSize, const QString &path, QThreadPool *pool)
{
    // The lambda holds its own copies of the arguments, so the caller's objects may go before the
    // bake runs.
    return QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(),
        [recipe, design, rowSize, path] { return bakeNow(recipe, design, rowSize, path); });
}

std::optional<DynamicBackgroundBakeFailure> DynamicBackgroundBaker::bakeNow(
    const DynamicBackgroundRecipe &recipe, const DynamicBackgroundDesign &design, QSizeF rowSize, const QString &path)
{
    auto rendered = render(recipe, design, rowSize);
    if (auto *failure = std::get_if<DynamicBackgroundBakeFailure>(&rendered))
        return *failure;
    auto encoded = encodeHEIC(std::get<QImage>(rendered), heicQuality);
    if (auto *failure = std::get_if<DynamicBackgroundBakeFailure>(&encoded))
        return *failure;
    // The target is opened only after rendering and encoding succeeded. The bytes go to a
    // temporary file that replaces the target at commit(), so a return before that leaves an
    // existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DynamicBackgroundBakeFailure { DynamicBackgroundBakeFailure::FileError { file.errorString() } };
    const QByteArray &bytes = std::get<QByteArray>(encoded);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return DynamicBackgroundBakeFailure { DynamicBackgroundBakeFailure::FileError { file.errorString() } };
    return std::nullopt;
}

std::variant<QString, DynamicBackgroundBakeFailure> DynamicBackgroundBaker::importedImagesDirectory()
{
    const QString folder = FileLocations::privateImportedImages();
    // The failed call yields no path to show, so the message takes its path from importedImages().
    if (folder.isEmpty()) {
        return DynamicBackgroundBakeFailure { DynamicBackgroundBakeFailure::FileError {
            QDir::toNativeSeparators(FileLocations::importedImages())
            + QStringLiteral(": the folder could not be created.") } };
    }
    return folder;
}

QByteArray DynamicBackgroundBaker::noiseTile(quint64 seed)
{
    // Only the low half of the seed counts: 1 and 4294967297 give the same tile.
    DynamicBackgroundGenerators::Mulberry32 random(static_cast<std::uint32_t>(seed & 0xFFFFFFFFu) ^ 0x9E3779B9u);
    QByteArray tile(tileSide * tileSide, Qt::Uninitialized);
    // A draw of 0.5 gives 128. The cap stops a product of 256 from wrapping to 0.
    for (char &byte : tile)
        byte = static_cast<char>(std::min(static_cast<int>(random.next() * 256), 255));
    return tile;
}

std::optional<QImage> DynamicBackgroundBaker::applyGrain(const QImage &image, quint64 seed, double amount)
{
    if (image.isNull())
        return std::nullopt;
    // Clamps to 0...1; a NaN fails both comparisons and becomes 0.
    const double a = amount > 1 ? 1 : (amount > 0 ? amount : 0);
    // Centres the noise on 0.5, the neutral source: an amount of 0.2 gives sources from 0.4 to
    // 0.6, and 0 changes nothing.
    const double bias = (1 - a) * 0.5;
    // Every (noise, channel) pair meets once per 65,536 pixels, so the blend is a table.
    std::vector<std::array<uchar, 256>> table(256);
    for (int n = 0; n < 256; ++n) {
        const double source = a * (n / 255.0) + bias;
        for (int c = 0; c < 256; ++c)
            table[n][c] = static_cast<uchar>(std::clamp(std::lround(softLight(c / 255.0, source) * 255), 0L, 255L));
    }
    const QByteArray tile = noiseTile(seed);
    // The cast to QRgb below needs this 32-bit layout. Pixels may still be shared with the input
    // here, but the non-const scanLine() detaches them, so the caller's image stays unchanged.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Pixel (300, 10) reads tile column 44 of row 10, which is byte 2604.
        const auto *noiseRow = reinterpret_cast<const uchar *>(tile.constData()) + (y % tileSide) * tileSide;
        for (int x = 0; x < out.width(); ++x) {
            // One noise byte serves all three colour channels, so the grain is grey; alpha is
            // kept.
            const auto &blend = table[noiseRow[x % tileSide]];
            const QRgb p = row[x];
            row[x] = qRgba(blend[qRed(p)], blend[qGreen(p)], blend[qBlue(p)], qAlpha(p));
        }
    }
    return out;
}

std::variant<QByteArray, DynamicBackgroundBakeFailure> DynamicBackgroundBaker::encodeHEIC(
    const QImage &image, double quality)
{
    if (auto bytes = HeicEncoder::encode(image, quality))
        return std::move(*bytes);
    return DynamicBackgroundBakeFailure { BakeError::encodeFailed };
}

std::vector<QRectF> DynamicBackgroundBaker::rowFrames(
    const VXArtboard &artboard, const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    const auto row = PanoramaMath::panoramaRow(artboard, artboards);
    if (!row || row->members.size() < 2)
        return {};
    std::vector<std::pair<float, float>> extents;
    for (const auto &member : row->members) {
        const float scale = AssetPurpose::pairedGroupScale(member->sizePresetID(), member->assetPurpose());
        const float w = member->size().x * scale;
        const float h = member->size().y * scale;
        // One unusable size empties the whole result, so frame i always belongs to row member i
        // and the divisions below never meet a zero.
        if (!(w > 0) || !(h > 0))
            return {};
        extents.emplace_back(w, h);
    }
    const double gap = PanoramaMath::gapUnits;
    double H = 0;
    double W = gap * static_cast<double>(extents.size() - 1);
    for (const auto &[w, h] : extents) {
        H = std::max(H, double(h));
        W += w;
    }
    std::vector<QRectF> frames;
    double x = 0;
    for (const auto &[w, h] : extents) {
        // Shorter boards are centred vertically. With a gap of 20, boards of 100 × 200 and 100 ×
        // 100 give W = 220 and H = 200, so the second frame starts at 120/220 and 50/200 and
        // measures 100/220 by 0.5.
        frames.emplace_back(x / W, ((H - h) * 0.5) / H, w / W, h / H);
        x += w + gap;
    }
    return frames;
}

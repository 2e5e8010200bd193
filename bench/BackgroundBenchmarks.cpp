/*
 * Times a generated phone background from recipe to HEIC file, then its drawing and its encoding
 * separately, and last a shape drawn from SVG to a PNG file. The three background benchmarks share
 * one design looked up by id and the same pixel size, so their times can be compared. Setup stands
 * before each timing loop and is not measured. A missing design or a failed bake ends the run
 * through SkipWithError instead of reporting a time.
 */
#include "backgrounds/DynamicBackgroundBaker.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/SVGRasterizer.h"
#include "backgrounds/VXShapeRecipe+Bake.h"
#include "platform/FileLocations.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One shipped design with waves, blur and grain: the costly kind.
std::optional<DynamicBackgroundDesign> shippedDesign(const QString &id)
{
    for (auto &design : DynamicBackgroundDesign::loadAll(FileLocations::resources())) {
        if (design.id == id)
            return design;
    }
    // An unknown id gives an empty optional, which the callers must test before they dereference
    // it.
    return std::nullopt;
}

void bakeGeneratedBackgroundPhone(benchmark::State &state)
{
    const auto design = shippedDesign(QStringLiteral("dusk-waves"));
    if (!design) {
        state.SkipWithError("the design dusk-waves is missing");
        return;
    }
    // Outlives the loop, so deleting the folder and its contents is not timed.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bake.heic"));
    const auto recipe = defaultRecipe(*design);
    for (auto _ : state) {
        // A result that tests true means failure here. Every iteration bakes to the same path.
        if (DynamicBackgroundBaker::bakeNow(recipe, *design, { 1290, 2796 }, path)) {
            state.SkipWithError("the bake failed");
            return;
        }
    }
}
// Real time also counts waiting for the disk or for other threads, which the main thread's CPU
// time would miss.
BENCHMARK(bakeGeneratedBackgroundPhone)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The two halves of that bake: drawing (compose, rasterize, grain) and HEIC encoding.
void renderGeneratedBackgroundPhone(benchmark::State &state)
{
    const auto design = shippedDesign(QStringLiteral("dusk-waves"));
    if (!design) {
        state.SkipWithError("the design dusk-waves is missing");
        return;
    }
    const auto recipe = defaultRecipe(*design);
    for (auto _ : state)
        benchmark::DoNotOptimize(DynamicBackgroundBaker::render(recipe, *design, { 1290, 2796 }));
}
BENCHMARK(renderGeneratedBackgroundPhone)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void encodeHeicPhone(benchmark::State &state)
{
    const auto design = shippedDesign(QStringLiteral("dusk-waves"));
    if (!design) {
        state.SkipWithError("the design dusk-waves is missing");
        return;
    }
    // Drawn once before the loop, so that only the encoding is timed.
    const auto rendered = DynamicBackgroundBaker::render(defaultRecipe(*design), *design, { 1290, 2796 });
    for (auto _ : state)
        benchmark::DoNotOptimize(DynamicBackgroundBaker::encodeHEIC(std::get<QImage>(rendered), 0.92));
}
BENCHMARK(encodeHeicPhone)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void bakeShapeSquare(benchmark::State &state)
{
    auto recipe = makeShapeRecipe(VXShapeKind::rectangle, 1);
    recipe.strokeWidthPx = 12;
    recipe.cornerRadiusPx = 80;
    // The work of a shape bake, written into a temporary folder rather than the user's
    // imported images.
    QTemporaryDir folder;
    for (auto _ : state) {
        auto raster = SVGRasterizer::rasterize(shapeSvgDocument(recipe, 1000, 1000, 1), 1000, 1000);
        // A failed raster becomes an error in png, so the one check below covers both steps.
        auto png = std::holds_alternative<QImage>(raster) ? SVGRasterizer::pngData(std::get<QImage>(raster))
                                                          : SVGRasterizer::RasterError::contextUnavailable;
        QSaveFile file(folder.filePath(QStringLiteral("shape.png")));
        // The order matters: std::get is reached only when png holds bytes, and shape.png appears
        // only once commit succeeds.
        if (!std::holds_alternative<QByteArray>(png) || !file.open(QIODevice::WriteOnly)
            || file.write(std::get<QByteArray>(png)) < 0 || !file.commit()) {
            state.SkipWithError("the shape bake failed");
            return;
        }
    }
}
BENCHMARK(bakeShapeSquare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

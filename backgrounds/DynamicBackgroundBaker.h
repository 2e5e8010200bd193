#pragma once

#include "backgrounds/DynamicBackgroundBakeFailure.h"
#include "backgrounds/DynamicBackgroundDesign.h"
#include "model/core/DynamicBackgroundRecipe.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QThreadPool;
class VXArtboard;

// Turns a recipe and its design into one HEIC image of a whole artboard row: composes
// at the bake size, rasterizes, lays seeded film grain over it and writes it atomically.
class DynamicBackgroundBaker
{
public:
    // The longest side a bake may have.
    static constexpr int maximumSide = 16384;
    static constexpr double heicQuality = 0.92;
    // Grain weaker than this is not drawn.
    static constexpr double grainThreshold = 0.001;

    // Bakes into `path` on the pool (the global one when none is given), replacing any
    // file there; nothing is written on failure. The future holds the failure, if any.
    static QFuture<std::optional<DynamicBackgroundBakeFailure>> bake(const DynamicBackgroundRecipe &recipe,
        const DynamicBackgroundDesign &design, QSizeF rowSize, const QString &path, QThreadPool *pool = nullptr);
    // The same bake on the calling thread, for work that is already off the main thread.
    static std::optional<DynamicBackgroundBakeFailure> bakeNow(const DynamicBackgroundRecipe &recipe,
        const DynamicBackgroundDesign &design, QSizeF rowSize, const QString &path);

    // "Glimmet/ImportedImages" in Application Support, created when missing.
    static std::variant<QString, DynamicBackgroundBakeFailure> importedImagesDirectory();

    // The requested size scaled down (never up) to fit the longest side; at least 1 × 1.
    static QSize bakePixelSize(QSizeF requested);
    // The raster of the composed design without grain, for bakes, previews and thumbnails.
    static std::variant<QImage, DynamicBackgroundBakeFailure> rasterize(const QString &svg, int width, int height);
    // The composed, rasterized and grained image at bakePixelSize(size).
    static std::variant<QImage, DynamicBackgroundBakeFailure> render(
        const DynamicBackgroundRecipe &recipe, const DynamicBackgroundDesign &design, QSizeF size);

    // 256 × 256 grey noise bytes, row by row, from the low 32 bits of the seed.
    static QByteArray noiseTile(quint64 seed);
    // The noise tiled from the top-left corner and soft-light blended over the image,
    // at a strength of `amount` (0...1).
    static std::optional<QImage> applyGrain(const QImage &image, quint64 seed, double amount);
    static std::variant<QByteArray, DynamicBackgroundBakeFailure> encodeHEIC(const QImage &image, double quality);

    // Where each artboard of the row holding `artboard` lies in the row image, in unit
    // coordinates; empty when it is in no row of at least two.
    static std::vector<QRectF> rowFrames(
        const VXArtboard &artboard, const std::vector<std::shared_ptr<VXArtboard>> &artboards);

    DynamicBackgroundBaker() = delete;
};

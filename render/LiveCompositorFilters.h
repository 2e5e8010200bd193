#pragma once

#include "platform/Color.h"

#include <QImage>

class QPainter;

// Image filters Qt lacks, shared by the compositor and the overlay code. Every shadow
// and glow here is one colour, so the filters work on coverage (Alpha8) and colour last.

// A picture of `size` in `format` with undefined pixels, its memory reused from pictures
// already let go where there is some: a fresh full-size board faults in tens of
// megabytes. Null when it cannot be allocated.
[[nodiscard]] QImage recycledPicture(QSize size, QImage::Format format);
// The same pixels in a picture like those recycledPicture gives.
[[nodiscard]] QImage pooledCopy(const QImage &from);
// The coverage of an image's alpha channel as Format_Alpha8, its memory reused as
// recycledPicture's.
[[nodiscard]] QImage alphaCoverage(const QImage &image);
// Gaussian blur of coverage in place (three box passes each way); sigma in pixels.
void gaussianBlurCoverage(QImage &coverage, double sigma);
// Premultiplied ARGB32 of `color` (its own alpha ignored) at coverage × opacity.
[[nodiscard]] QImage colorizeCoverage(const QImage &coverage, const Color &color, double opacity);
// The image redrawn smoothly at `size` in `format`, keeping its colour space (sRGB when it
// has none); a null image when the target cannot be allocated.
[[nodiscard]] QImage redrawnAtSize(const QImage &image, QSize size, QImage::Format format);
// Draws `image` at `at` through the painter's transform. Placed on whole device pixels, it
// is drawn with the smooth filter off where that changes no byte (at full opacity, or any
// premultiplied picture): Qt then blends it in one pass rather than in parts handed to its
// pool.
void drawImageOnWholePixels(QPainter &painter, QPointF at, const QImage &image);
// The picture smoothly reduced to `width`, its height kept in proportion: the same
// pixels the canvas scales a board's picture to when it draws it that wide.
[[nodiscard]] QImage reducedPicture(const QImage &image, int width);
// Rows [first, end) of what a smooth scaling of `image` to the size of `into` gives, written
// into the same rows of `into`, to the byte: Qt's area sampling worked out for those rows
// alone, so that a few changed lines of a picture cost a few lines of its reduction. False,
// with nothing written, unless both are premultiplied ARGB32 and `into` is smaller both ways.
bool reducedPictureRows(const QImage &image, QImage &into, int first, int end);

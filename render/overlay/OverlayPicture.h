#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <utility>

// A board's overlay: the part of its canvas the blocks drew on, and where that part sits.
// A title and a subtitle cover a tenth of a full-size board, whose whole transparent
// canvas would cost a fill and a blend of 14 MiB.
struct OverlayPicture {
    QImage image;
    // Where `image` sits in the canvas, in canvas pixels.
    QRect placed;
    QSize canvasSize;

    OverlayPicture() = default;
    // The whole canvas drawn; implicit, as a whole picture is what most callers hold.
    OverlayPicture(QImage whole)
        : image(std::move(whole))
        , placed(image.rect())
        , canvasSize(image.size())
    {
    }
    OverlayPicture(QImage part, QRect placed, QSize canvasSize)
        : image(std::move(part))
        , placed(placed)
        , canvasSize(canvasSize)
    {
    }

    [[nodiscard]] bool isNull() const { return image.isNull(); }
    [[nodiscard]] bool coversCanvas() const { return placed == QRect(QPoint(0, 0), canvasSize); }
    // The whole canvas, transparent where nothing was drawn: the part itself when it covers it.
    [[nodiscard]] QImage wholeCanvas() const;
    // The canvas reduced to `size`, each pixel the mean of the canvas pixels under it: from
    // the part alone, to the part of the reduced canvas it covers, as an edit's title is
    // not worth a fill and a reduction of the whole board. A whole canvas, or a size larger
    // than it, is left to Qt's smooth scaling, whole.
    [[nodiscard]] OverlayPicture reduced(QSize size) const;
};

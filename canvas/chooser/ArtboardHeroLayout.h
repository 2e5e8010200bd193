#pragma once

#include "canvas/chooser/ArtboardChooserFamily.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// Where the chooser's hero puts the device, its screen, the dimension lines and the
// texts, in the hero's top-left coordinates. The drawing itself is laid out upright
// in a box of `frame` and turned a quarter clockwise about its centre when `rotated`.
struct ArtboardHeroLayout {
    static constexpr double heroHeight = 232;

    bool rotated = false;
    double turn = 0; // degrees clockwise: 0 upright, 90 on its side, between while turning
    double scale = 0; // points per pixel
    QRectF body; // drawing coordinates
    QRectF screen; // drawing coordinates
    QSizeF frame;
    double shorterScreenSide = 0;
    QRectF placedFrame; // hero coordinates
    QRectF placedScreen;
    double widthLineY = 0;
    double heightLineX = 0;
    QRectF widthLineBox;
    QRectF heightLineBox;
    QPointF widthLabelCentre;
    QPointF heightLabelCentre; // of an 80-pt box whose text is left-aligned
    QString widthLabel;
    QString heightLabel;
    std::optional<QString> caption;
    QPointF growAnchor; // unit point of the placed frame's centre

    // How a change of inputs reaches the screen: the drawing moves and turns into the new
    // layout, or the old drawing fades out while the new one fades in.
    enum class Change { interpolate, crossFade };
    // Reduced motion swaps the drawing on a change of orientation rather than turning it;
    // a change to another device drawing always swaps (the two foldables share one).
    [[nodiscard]] static Change change(ArtboardHeroDevice fromDevice, bool fromLandscape, ArtboardHeroDevice toDevice,
        bool toLandscape, bool reduceMotion);
    // Every frame, offset and angle at `progress` (0 ... 1) of the way from `from` to `to`;
    // the texts and the flags are those of `to`.
    [[nodiscard]] static ArtboardHeroLayout interpolated(
        const ArtboardHeroLayout &from, const ArtboardHeroLayout &to, double progress);

    [[nodiscard]] static ArtboardHeroLayout compute(ArtboardHeroDevice device, qint64 width, qint64 height,
        const ArtboardChooserDisplay &display, qint64 longestSide, double heroWidth);

    // "Aspect 16:9", "@3x · 430 × 932 pt", or none when a reduced term exceeds 32.
    [[nodiscard]] static std::optional<QString> aspectText(
        qint64 width, qint64 height, const ArtboardChooserDisplay &display);
    // Pixels in points at the scale, truncated, without grouping.
    [[nodiscard]] static QString pointText(qint64 pixels, qint64 scale);
    // "2796 px": never grouped.
    [[nodiscard]] static QString pixelLabel(qint64 pixels);
    // The current locale's integer without grouping separators.
    [[nodiscard]] static QString ungrouped(qint64 value);
};

#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// Pictures the canvas tests hand the canvas and read back from the screen.
namespace CanvasPictures {

// A composited board: its colour, with a darker band where a device would be.
inline QImage board(QColor colour)
{
    QImage image(330, 717, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(QRect(80, 200, 170, 360), colour.darker(160));
    return image;
}

// What the window holds, as the paints since it was exposed left it.
inline QImage onScreen(const QWidget &canvas)
{
    return canvas.screen()->grabWindow(canvas.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether two pixels differ by no more than the rounding of a blended picture.
inline bool isNearColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
        && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

// The window against a whole paint of the canvas now; what it holds.
inline QImage expectShownAsPainted(QWidget &canvas, const std::string &when)
{
    const QImage shown = onScreen(canvas);
    const QImage painted = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(shown.isNull()) << when;
    EXPECT_EQ(shown, painted) << when;
    return shown;
}

} // namespace CanvasPictures

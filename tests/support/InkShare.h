#pragma once

#include "ui/InkButtonStyle.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace TestSupport {

// The share of a control's pixels that the ink fills: high for a chosen segment.
inline double inkShare(QWidget &control)
{
    const QImage image = control.grab().toImage();
    const QColor ink = InkButtonStyle::inkColor(InkButtonStyle::isDark(control.palette()));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            inked += std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue())
                < 24;
        }
    return double(inked) / std::max(1, image.width() * image.height());
}

} // namespace TestSupport

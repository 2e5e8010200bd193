#include "platform/gui/ProcessDefaults.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

int inkedPixels(int pixelSize)
{
    QImage image(1200, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Glimmet"));
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(row[x]) > 0;
    }
    return inked;
}

} // namespace

// Qt's raster engine draws glyphs above 64 pixels as outlines; a process default that
// changed that once drew no headline at all. This program runs with the defaults applied.
TEST(ProcessDefaults, TextOfEveryHeadlineSizeIsDrawn)
{
    applyProcessDefaults();
    int previous = 0;
    for (const int pixels : { 24, 64, 65, 100, 160, 250 }) {
        SCOPED_TRACE(pixels);
        const int inked = inkedPixels(pixels);
        EXPECT_GT(inked, previous) << "larger text inks more";
        previous = inked;
    }
}

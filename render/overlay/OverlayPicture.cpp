#include "render/overlay/OverlayPicture.h"

#include <QPainter>

QImage OverlayPicture::wholeCanvas() const
{
    if (coversCanvas() || image.isNull())
        return image;
    QImage whole(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (whole.isNull())
        return {};
    whole.fill(Qt::transparent);
    whole.setDotsPerMeterX(image.dotsPerMeterX());
    whole.setDotsPerMeterY(image.dotsPerMeterY());
    QPainter painter(&whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(placed.topLeft(), image);
    return whole;
}

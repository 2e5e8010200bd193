#include "render/overlay/OverlayPicture.h"

#include "platform/scene3d/Scene3DPictureBuffers.h"

#include <QPainter>

QImage OverlayPicture::wholeCanvas() const
{
    if (coversCanvas() || image.isNull())
        return image;
    // From the pool: a board's fresh memory costs a page fault per 4 KiB.
    QImage whole = Scene3DPictureBuffers::shared().take(canvasSize);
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

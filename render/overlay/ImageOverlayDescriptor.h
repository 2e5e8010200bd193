#pragma once

#include "render/overlay/ImageSourceSignature.h"

#include <QSizeF>
#include <QUuid>

// One image layer of an artboard as the overlay draws it. Positions and sizes are per
// cent of the canvas; `id`, `canvasSizePx` and `cgScale` identify the request only.
struct ImageOverlayDescriptor {
    QUuid id;
    ImageSourceSignature source;
    // Centre in per cent of the canvas width and height.
    double xPct = 50;
    double yPct = 50;
    // Width in per cent of the canvas width.
    double scalePct = 30;
    // Per cent.
    double opacity = 100;
    // Clockwise degrees.
    double rotationDeg = 0;
    qint64 index = 0;
    QSizeF canvasSizePx;
    double cgScale = 1;
    bool isSelected = false;

    // Every field; sizes and numbers by ordinary floating-point equality.
    friend bool operator==(const ImageOverlayDescriptor &a, const ImageOverlayDescriptor &b);
};

size_t qHash(const ImageOverlayDescriptor &descriptor, size_t seed = 0);

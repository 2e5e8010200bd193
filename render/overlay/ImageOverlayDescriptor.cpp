/*
 * Defines equality and hashing of an image layer's descriptor over the same fields; a field that
 * enters the hash must also be compared.
 */
#include "render/overlay/ImageOverlayDescriptor.h"

#include <QHashFunctions>

bool operator==(const ImageOverlayDescriptor &a, const ImageOverlayDescriptor &b)
{
    // QSizeF's own comparison is fuzzy and could call sizes equal that hash differently.
    return a.id == b.id && a.source == b.source && a.xPct == b.xPct && a.yPct == b.yPct && a.scalePct == b.scalePct
        && a.opacity == b.opacity && a.rotationDeg == b.rotationDeg && a.index == b.index
        && a.canvasSizePx.width() == b.canvasSizePx.width() && a.canvasSizePx.height() == b.canvasSizePx.height()
        && a.cgScale == b.cgScale && a.isSelected == b.isSelected;
}

size_t qHash(const ImageOverlayDescriptor &d, size_t seed)
{
    seed = qHashMulti(seed, d.id, d.source, d.xPct, d.yPct, d.scalePct, d.opacity, d.rotationDeg, d.index);
    return qHashMulti(seed, d.canvasSizePx.width(), d.canvasSizePx.height(), d.cgScale, d.isSelected);
}

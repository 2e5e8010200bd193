/*
 * Picks a dot spacing for the zoom and lays the dots out as rectangles in view points, keeping
 * them while spacing and canvas size stay equal.
 */
#include "canvas/cache/GridPathCache.h"

#include <algorithm>

double GridPathCache::spacingFor(double cameraScale)
{
    double s = cameraScale * 40;
    // Written as a negation to catch NaN too; zero would keep the doubling loop running forever.
    // Scale 0.1 goes 4, 8, 16, 32.
    if (!(s > 0))
        return 40;
    while (s < 18)
        s *= 2;
    while (s > 72)
        s /= 2;
    return s;
}

double GridPathCache::dotRadius(double spacing)
{
    return std::clamp(0.04 * spacing, 0.8, 1.6);
}

bool GridPathCache::update(double s, QSizeF canvasSize)
{
    if (spacing == s && size == canvasSize)
        return false;
    const double r = dotRadius(s);
    QList<QRectF> dotRects;
    for (double x = -2 * s; x <= canvasSize.width() + 2 * s; x += s) {
        for (double y = -2 * s; y <= canvasSize.height() + 2 * s; y += s)
            dotRects.append(QRectF(x - r, y - r, 2 * r, 2 * r));
    }
    spacing = s;
    size = canvasSize;
    dots = dotRects;
    return true;
}

QPainterPath GridPathCache::path() const
{
    QPainterPath dotPath;
    for (const QRectF &dot : dots)
        dotPath.addEllipse(dot);
    return dotPath;
}

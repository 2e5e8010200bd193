/*
 * Paints a pose as flat shaded polygons. The faces come from DevicePoseProxy; their x and y are
 * fitted to the image, while the normals serve only for the shading.
 */
#include "inspector/devices/ui/DevicePoseThumbnail.h"

#include "inspector/devices/DevicePoseProxy.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <limits>

QImage DevicePoseThumbnail::render(const VXDevicePosePreset &preset, float screenAspect, QSize size, bool dark,
    bool increasedContrast, qreal devicePixelRatio)
{
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const auto all = DevicePoseProxy::faces(preset, screenAspect);
    const auto visible = DevicePoseProxy::visibleFaces(all);
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool anyPoint = false;
    // The bounds cover all faces, not just the visible ones, so the picture is scaled and centred
    // on the whole body.
    for (const auto &face : all) {
        for (const Float3 &p : face.points) {
            anyPoint = true;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    // Without a point the bounds still hold their extreme start values, so nothing may be computed
    // from them.
    if (!anyPoint || visible.empty())
        return image;
    const double w = size.width(), h = size.height();
    // Leaves 6 points free at each side and 5 above and below; the 0.01 keeps a pose without
    // extent from dividing by zero. In a 60 by 60 image, points spanning 2 by 4 give min(48 / 2,
    // 50 / 4) = 12.5, a drawing of 25 by 50.
    const double scale
        = std::min((w - 12) / std::max(double(maxX - minX), 0.01), (h - 10) / std::max(double(maxY - minY), 0.01));
    const double cx = (double(minX) + maxX) / 2, cy = (double(minY) + maxY) / 2;
    Float3 light { -0.4f, 0.7f, 1.0f };
    light = light * (1 / light.length());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = dark ? Qt::white : Qt::black;
    for (const auto &face : visible) {
        QPainterPath path;
        for (size_t i = 0; i < face.points.size(); ++i) {
            // The model's y points up and the painter's down, hence the minus.
            const QPointF at(w / 2 + (face.points[i].x - cx) * scale, h / 2 - (face.points[i].y - cy) * scale);
            i == 0 ? path.moveTo(at) : path.lineTo(at);
        }
        path.closeSubpath();
        path.setFillRule(Qt::WindingFill);
        double tone = 0;
        switch (face.surface) {
        case DevicePoseProxy::Surface::body:
            tone = dark ? 0.38 : 0.54;
            break;
        case DevicePoseProxy::Surface::edge:
            tone = dark ? 0.38 : 0.40;
            break;
        case DevicePoseProxy::Surface::screen:
            tone = dark ? 0.63 : 0.78;
            break;
        }
        // A face turned away from the light keeps 78 percent of its tone; with a unit normal the
        // light adds up to 22 percent more. A dark-mode screen therefore ranges from about 0.49 to
        // 0.63.
        const double brightness = (std::max(double(face.normal.dot(light)), 0.0) * 0.22 + 0.78) * tone;
        painter.fillPath(path, QColor::fromRgbF(float(brightness), float(brightness), float(brightness), 1));
        if (face.surface != DevicePoseProxy::Surface::edge) {
            QColor outline = primary;
            outline.setAlphaF(increasedContrast ? 0.65f : 0.28f);
            painter.strokePath(path, QPen(outline, increasedContrast ? 1.0 : 0.65));
        }
    }
    return image;
}

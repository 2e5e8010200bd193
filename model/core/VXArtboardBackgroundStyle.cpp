/*
 * Supplies one shared sample of each background kind, turning SVG colour names into Color values
 * through QColor.
 */
#include "model/core/VXArtboardBackgroundStyle.h"

#include <QColor>

namespace {
Color namedColor(const char *svgName)
{
    const QColor c = QColor::fromString(QLatin1String(svgName));
    return Color::rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}
} // namespace

const std::vector<VXArtboardBackgroundStyle> &VXArtboardBackgroundStyle::allKinds()
{
    // Built once, on the first call; later calls return the same vector by reference.
    static const std::vector<VXArtboardBackgroundStyle> kinds {
        color(Color::white()),
        linearGradient(namedColor("blue"), namedColor("purple")),
        image(ImageRef::fromUrl(ImageRef::placeholderURL()), FillMode::fit),
    };
    return kinds;
}

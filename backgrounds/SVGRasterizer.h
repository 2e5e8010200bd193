#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <variant>

// SVG text to a bitmap of an exact pixel size, and bitmaps to PNG bytes. Drawn by
// librsvg without a base location, so a document can reach nothing outside itself.
class SVGRasterizer
{
public:
    enum class RasterError { svgNotLoadable, contextUnavailable, encodeFailed };

    // The largest side a bitmap may have.
    static constexpr int maximumSide = 32767;

    // A premultiplied ARGB32 bitmap of width × height pixels (each truncated toward
    // zero); the document is stretched to fill it.
    static std::variant<QImage, RasterError> rasterize(const QString &svg, double width, double height);
    static std::variant<QByteArray, RasterError> pngData(const QImage &image);

    SVGRasterizer() = delete;
};

[[nodiscard]] QString description(SVGRasterizer::RasterError error);

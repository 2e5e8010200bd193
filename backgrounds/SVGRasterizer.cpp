#include "backgrounds/SVGRasterizer.h"

#include "platform/gui/PngWriter.h"

#include <QCoreApplication>
#include <cairo.h>
#include <cmath>
#include <memory>

// GLib names a struct member after a Qt keyword macro.
#pragma push_macro("signals")
#undef signals
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")

namespace {

struct GObjectDeleter {
    void operator()(RsvgHandle *handle) const { g_object_unref(handle); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t *context) const { cairo_destroy(context); }
};

} // namespace

QString description(SVGRasterizer::RasterError error)
{
    switch (error) {
    case SVGRasterizer::RasterError::svgNotLoadable:
        return QCoreApplication::translate("SVGRasterizer", "The SVG could not be loaded as an image.");
    case SVGRasterizer::RasterError::contextUnavailable:
        return QCoreApplication::translate(
            "SVGRasterizer", "A bitmap context of the requested size could not be created.");
    case SVGRasterizer::RasterError::encodeFailed:
        break;
    }
    return QCoreApplication::translate("SVGRasterizer", "The image could not be encoded.");
}

std::variant<QImage, SVGRasterizer::RasterError> SVGRasterizer::rasterize(
    const QString &svg, double width, double height)
{
    const QByteArray bytes = svg.toUtf8();
    if (bytes.isEmpty())
        return RasterError::svgNotLoadable;
    GError *error = nullptr;
    // Read from memory with no base URL, librsvg loads nothing a drawing names outside
    // itself (files, file: and web URLs); only data: URLs are drawn. Keep it so.
    std::unique_ptr<RsvgHandle, GObjectDeleter> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8 *>(bytes.constData()), static_cast<gsize>(bytes.size()), &error));
    if (error)
        g_error_free(error);
    if (!handle)
        return RasterError::svgNotLoadable;

    if (!(width >= 1 && height >= 1) || width >= maximumSide + 1 || height >= maximumSide + 1)
        return RasterError::contextUnavailable;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return RasterError::contextUnavailable;
    image.fill(Qt::transparent);
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, w, h, static_cast<int>(image.bytesPerLine())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return RasterError::contextUnavailable;
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return RasterError::contextUnavailable;

    // Stretch the document's own size onto the bitmap, as an image drawn into a rectangle.
    RsvgRectangle viewport { 0, 0, static_cast<double>(w), static_cast<double>(h) };
    gdouble intrinsicWidth = 0;
    gdouble intrinsicHeight = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &intrinsicWidth, &intrinsicHeight) && intrinsicWidth > 0
        && intrinsicHeight > 0) {
        cairo_scale(context.get(), w / intrinsicWidth, h / intrinsicHeight);
        viewport = { 0, 0, intrinsicWidth, intrinsicHeight };
    }
    error = nullptr;
    const gboolean drawn = rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error);
    if (error)
        g_error_free(error);
    cairo_surface_flush(surface.get());
    if (!drawn)
        return RasterError::svgNotLoadable;
    return image;
}

std::variant<QByteArray, SVGRasterizer::RasterError> SVGRasterizer::pngData(const QImage &image)
{
    auto encoded = PngWriter::encode(image);
    if (auto *bytes = std::get_if<QByteArray>(&encoded))
        return std::move(*bytes);
    return RasterError::encodeFailed;
}

/*
 * Draws SVG text into a QImage through librsvg and cairo, and encodes images as PNG. The
 * libraries' functions are reached through one table of pointers, filled on first use, and
 * rasterize gives up early when that table is not complete. Parsing comes first, then the size
 * check, the bitmap, a cairo surface over the bitmap's own memory and a context on that surface.
 * Failures come back as the error alternative of the variant, which description turns into text
 * for the user.
 */
#include "backgrounds/SVGRasterizer.h"

#include "platform/LibraryOnFirstUse.h"
#include "platform/png/PngWriter.h"

#include <QCoreApplication>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <optional>

// GLib names a struct member after a Qt keyword macro.
#pragma push_macro("signals")
#undef signals
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")

namespace {

// librsvg and the cairo, pango and pixbuf libraries below it are opened on the first
// drawing rather than with the program: about twenty libraries that a start-up which
// draws no generated background never needs. Symbols are looked up through librsvg,
// whose own dependencies provide cairo's and GLib's.
struct Librsvg {
    // decltype takes each pointer's type from the library header without using the function
    // itself, so the signatures are checked by the compiler while the program needs no link to the
    // library.
    decltype(&::rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&::rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSize = nullptr;
    decltype(&::rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&::g_object_unref) objectUnref = nullptr;
    decltype(&::g_error_free) errorFree = nullptr;
    decltype(&::cairo_image_surface_create_for_data) surfaceForData = nullptr;
    decltype(&::cairo_surface_status) surfaceStatus = nullptr;
    decltype(&::cairo_surface_flush) surfaceFlush = nullptr;
    decltype(&::cairo_surface_destroy) surfaceDestroy = nullptr;
    decltype(&::cairo_create) create = nullptr;
    decltype(&::cairo_status) status = nullptr;
    decltype(&::cairo_scale) scale = nullptr;
    decltype(&::cairo_destroy) destroy = nullptr;

    // Null when the library or one of its functions is missing.
    static const Librsvg *shared()
    {
        // The static is initialized once, even when several threads draw first at the same time. A
        // failed load is remembered as well, so it is not tried again in this process.
        static const std::optional<Librsvg> loaded = load();
        return loaded ? &*loaded : nullptr;
    }

private:
    static std::optional<Librsvg> load()
    {
        LibraryOnFirstUse library(QStringLiteral("rsvg-2"), 2);
        Librsvg functions;
        const auto find = [&](auto &function, const char *name) { library.find(function, name); };
        find(functions.newFromData, "rsvg_handle_new_from_data");
        find(functions.intrinsicSize, "rsvg_handle_get_intrinsic_size_in_pixels");
        find(functions.renderDocument, "rsvg_handle_render_document");
        find(functions.objectUnref, "g_object_unref");
        find(functions.errorFree, "g_error_free");
        find(functions.surfaceForData, "cairo_image_surface_create_for_data");
        find(functions.surfaceStatus, "cairo_surface_status");
        find(functions.surfaceFlush, "cairo_surface_flush");
        find(functions.surfaceDestroy, "cairo_surface_destroy");
        find(functions.create, "cairo_create");
        find(functions.status, "cairo_status");
        find(functions.scale, "cairo_scale");
        find(functions.destroy, "cairo_destroy");
        // One missing function rejects the whole table, so callers test the table pointer once and
        // not each function.
        if (!library.complete())
            return std::nullopt;
        return functions;
    }
};

// The three deleters use the table without a null check. That holds because an object they own was
// made through the same table, and unique_ptr does not call its deleter for a null pointer.
struct GObjectDeleter {
    void operator()(RsvgHandle *handle) const { Librsvg::shared()->objectUnref(handle); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t *surface) const { Librsvg::shared()->surfaceDestroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t *context) const { Librsvg::shared()->destroy(context); }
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
    // Shares the return after the switch, which also gives the function a result for a value
    // outside the enumeration.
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
    const Librsvg *rsvg = Librsvg::shared();
    if (!rsvg)
        return RasterError::svgNotLoadable;
    GError *error = nullptr;
    // Read from memory with no base URL, librsvg loads nothing a drawing names outside
    // itself (files, file: and web URLs); only data: URLs are drawn. Keep it so.
    std::unique_ptr<RsvgHandle, GObjectDeleter> handle(rsvg->newFromData(
        reinterpret_cast<const guint8 *>(bytes.constData()), static_cast<gsize>(bytes.size()), &error));
    // The error belongs to the caller and is freed here; the handle alone decides whether parsing
    // worked.
    if (error)
        rsvg->errorFree(error);
    if (!handle)
        return RasterError::svgNotLoadable;

    // Written as a negated test so that NaN fails too. The upper bound is tested before
    // truncation: 32767.9 passes and becomes 32767, while 32768 is refused, and the casts to int
    // below stay in range.
    if (!(width >= 1 && height >= 1) || width >= maximumSide + 1 || height >= maximumSide + 1)
        return RasterError::contextUnavailable;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return RasterError::contextUnavailable;
    // A new QImage holds undefined pixels, and the drawing is blended over what is there.
    image.fill(Qt::transparent);
    // The surface borrows the image's pixels, with the image's own line stride; both formats are
    // premultiplied 32-bit ARGB, so nothing is converted. The image must be declared before the
    // surface, and the surface before the context, because they are destroyed in reverse order.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        rsvg->surfaceForData(image.bits(), CAIRO_FORMAT_ARGB32, w, h, static_cast<int>(image.bytesPerLine())));
    if (rsvg->surfaceStatus(surface.get()) != CAIRO_STATUS_SUCCESS)
        return RasterError::contextUnavailable;
    std::unique_ptr<cairo_t, ContextDeleter> context(rsvg->create(surface.get()));
    if (rsvg->status(context.get()) != CAIRO_STATUS_SUCCESS)
        return RasterError::contextUnavailable;

    // Stretch the document's own size onto the bitmap, as an image drawn into a rectangle.
    RsvgRectangle viewport { 0, 0, static_cast<double>(w), static_cast<double>(h) };
    gdouble intrinsicWidth = 0;
    gdouble intrinsicHeight = 0;
    // A 200 × 100 document on a 400 × 400 bitmap is scaled by 2 across and 4 down, and its
    // viewport stays 200 × 100 because it is measured before scaling. Without a usable pixel size
    // the bitmap's own rectangle serves as the viewport, unscaled.
    if (rsvg->intrinsicSize(handle.get(), &intrinsicWidth, &intrinsicHeight) && intrinsicWidth > 0
        && intrinsicHeight > 0) {
        rsvg->scale(context.get(), w / intrinsicWidth, h / intrinsicHeight);
        viewport = { 0, 0, intrinsicWidth, intrinsicHeight };
    }
    // GLib expects the error pointer to be null on entry, and the one from parsing may have been
    // freed above.
    error = nullptr;
    const gboolean drawn = rsvg->renderDocument(handle.get(), context.get(), &viewport, &error);
    if (error)
        rsvg->errorFree(error);
    // Cairo may hold back drawing until a flush, so this must come before the image's pixels are
    // read.
    rsvg->surfaceFlush(surface.get());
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

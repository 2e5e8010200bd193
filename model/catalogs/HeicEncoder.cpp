/*
 * Converts the image to packed RGB, copies it into a libheif image, compresses that into a context
 * and writes the context out to a byte array. The library's functions are called through the table
 * from Libheif::shared, and each object is held with its release function from that table, so an
 * early return frees whatever exists by then.
 */
#include "model/catalogs/HeicEncoder.h"

#include "model/catalogs/Libheif.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The library may deliver the file in several pieces, so each is appended; userdata is the byte
// array handed to heif_context_write.
heif_error appendTo(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    return { heif_error_Ok, heif_suberror_Unspecified, "" };
}

} // namespace

std::optional<QByteArray> HeicEncoder::encode(const QImage &source, double quality)
{
    const Libheif *heif = Libheif::shared();
    if (source.isNull() || !heif)
        return std::nullopt;
    // Three bytes a pixel in red, green, blue order, the layout of the interleaved RGB image
    // created below.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    // Declared before the encoder and the image, so it is destroyed after them.
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(
        heif->heif_context_alloc(), heif->heif_context_free);
    if (!context)
        return std::nullopt;
    heif_encoder *rawEncoder = nullptr;
    if (heif->heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code
        != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(
        rawEncoder, heif->heif_encoder_release);
    // Clamped before scaling: 0.85 becomes 85, and 1.5 becomes 100.
    const int percent = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    heif->heif_encoder_set_lossy_quality(encoder.get(), percent);
    // libheif asks x265 for its "slow" preset, which costs seconds on a phone-sized image;
    // the fastest one is about three times faster than "fast" on a grained background and
    // stays above 50 dB of the drawn pixels, so the difference is invisible.
    heif->heif_encoder_set_parameter_string(encoder.get(), "preset", "ultrafast");

    heif_image *rawImage = nullptr;
    if (heif->heif_image_create(
                image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage)
            .code
        != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> heifImage(rawImage, heif->heif_image_release);
    if (heif->heif_image_add_plane(heifImage.get(), heif_channel_interleaved, image.width(), image.height(), 8).code
        != heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    uint8_t *plane = heif->heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    const size_t rowBytes = static_cast<size_t>(image.width()) * 3;
    // Copied row by row because the two sides may pad rows differently: 1206 pixels take 3618
    // bytes, while QImage aligns the line to 3620.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(plane + static_cast<size_t>(y) * stride, image.constScanLine(y), rowBytes);

    if (heif->heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), nullptr, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    QByteArray out;
    heif_writer writer {};
    writer.writer_api_version = 1;
    writer.write = appendTo;
    if (heif->heif_context_write(context.get(), &writer, &out).code != heif_error_Ok)
        return std::nullopt;
    return out;
}

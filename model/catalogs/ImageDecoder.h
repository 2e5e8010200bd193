#pragma once

#include "model/catalogs/ImageProcessingError.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

class QFile;
class QIODevice;

// The one reader of image files that come from outside: imported, staged, pasted, or
// copied out of a package. Only PNG, JPEG and HEIF are read, told apart by their first
// bytes against that list (a name proves nothing, and Qt would otherwise hand an SVG,
// TIFF, WebP, GIF or ICO to whichever decoder claims it). The declared pixel size is
// checked before any pixel is decoded, and files are opened so that a pipe or a device
// never blocks the reader. Needs no event loop; safe on any thread.
class ImageDecoder
{
public:
    enum class Format { png, jpeg, heif };

    template <typename T> using Result = std::variant<T, ImageProcessingError>;

    struct Header {
        Format format = Format::png;
        // As stored, before any orientation is applied.
        QSize size;
    };

    static constexpr qint64 maxFileSizeBytes = 50 * 1024 * 1024;
    static constexpr int maxPixelSide = 16384;
    static constexpr qint64 maxHeifMegabytes = 256;

    // The accepted format whose signature starts `head`.
    [[nodiscard]] static std::optional<Format> formatOf(const QByteArray &head);

    // Whether the file's own name may be a symbolic link. Only a file the user or an agent
    // named (checked where it leads) is taken through one; the files of documents, templates
    // and the application's folders are read as they lie, so a link put among them never
    // brings in a file from elsewhere.
    enum class Link { refuse, follow };

    // Opens a regular file of at most maxFileSizeBytes for reading; anything else (a
    // missing file, a folder, a pipe, a device, the placeholder of a missing image, a link
    // unless followed) is refused without being read, and a pipe is never waited on.
    [[nodiscard]] static Result<std::unique_ptr<QFile>> openFile(const QString &path, Link link = Link::refuse);

    // The stored size, read from the header only.
    [[nodiscard]] static Result<Header> readHeader(QIODevice &device);
    [[nodiscard]] static Result<Header> readFileHeader(const QString &path);
    // Refused (processingFailed) when a side exceeds maxPixelSide or the picture would
    // take more memory than Qt allows one image.
    [[nodiscard]] static std::optional<ImageProcessingError> checkPixelSize(QSize size);

    // The first image at full size, with or without its stored orientation applied,
    // after the header's size has passed checkPixelSize.
    [[nodiscard]] static Result<QImage> decode(QIODevice &device, bool applyOrientation);
    [[nodiscard]] static Result<QImage> decodeBytes(const QByteArray &bytes, bool applyOrientation);
    [[nodiscard]] static Result<QImage> decodeFile(const QString &path, bool applyOrientation);

    // For pictures that are only drawn: upright, and absent on any refusal.
    [[nodiscard]] static std::optional<QImage> loadImage(const QString &path);
    [[nodiscard]] static std::optional<QSize> storedPixelSize(const QString &path);
};

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

class QImage;

enum class PngWriteError { emptyImage, tooLarge, encoderUnavailable, encodingFailed, fileNotWritable };

[[nodiscard]] QString description(PngWriteError error);

// PNG encoding with settings chosen for speed: one row filter and level a band of rows
// (none at the fastest level for flat artwork, a deeper one for gradients, Up for smooth
// tones, told apart from a sample of rows), bands also filtered row by row as libpng
// chooses, keeping whichever deflates smaller, so that a picture does not come out larger
// than the plain writer makes it: in large pictures every band, coded that way by a coder
// of this writer's own for sparse rows, in small ones where a sample of their rows
// deflates no larger that way; the bands coded on several threads at once into one stream.
// Pictures of up to 8 MiB at the default levels are written unfiltered, or filtered row
// by row as libpng chooses where they are mostly smooth tones, and deflated whole by a
// coder of this writer's own, faster than libdeflate's set-up for each call on them;
// those it codes poorly go to libdeflate, in one call at a deeper level where they are
// small, else by bands. In larger pictures at the default levels that coder takes the
// bands of flat artwork and of hard edges (text, shapes).
// Opaque images are written as RGB without alpha; others as straight (not premultiplied)
// RGBA. Thread-safe: every call works on its own encoder.
class PngWriter
{
public:
    struct Options {
        // libdeflate level 0–12 for bands of gradients and smooth tones. At 4 a board of
        // soft glows comes out 3 % smaller than Qt's writer makes it; 5 and 6 save 3 and
        // 5 % more, at a sixth and a third more time.
        int compressionLevel = 4;
        // The level for bands of flat artwork, whose exact repeats the fastest level
        // already finds: higher ones took longer for a few percent.
        int flatCompressionLevel = 1;
        // Drop the alpha channel when every pixel is opaque.
        bool writeOpaqueAsRgb = true;
    };

    struct Header {
        int width = 0;
        int height = 0;
        int bitDepth = 0;
        // Colour channel present, alpha channel or a transparency chunk present.
        bool isColor = false;
        bool hasAlpha = false;
        friend bool operator==(const Header &, const Header &) = default;
    };

    [[nodiscard]] static std::variant<QByteArray, PngWriteError> encode(const QImage &image);
    [[nodiscard]] static std::variant<QByteArray, PngWriteError> encode(const QImage &image, Options options);
    // Encodes, writes to a temporary file beside `path` and renames it into place.
    [[nodiscard]] static std::optional<PngWriteError> write(const QImage &image, const QString &path);
    [[nodiscard]] static std::optional<PngWriteError> write(const QImage &image, const QString &path, Options options);
    // Writes already encoded bytes the same way: nothing half-written is ever visible under `path`.
    [[nodiscard]] static std::optional<PngWriteError> writeData(const QByteArray &data, const QString &path);

    // The header of PNG bytes, when they are a PNG whose chunks run whole from a valid
    // header chunk to the end chunk. Pixels are not decoded: for checking what an encoder
    // wrote a moment ago, not for telling whether a file from elsewhere will open.
    [[nodiscard]] static std::optional<Header> decodeHeader(const QByteArray &data);
};

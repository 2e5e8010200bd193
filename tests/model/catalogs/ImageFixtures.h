#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Image files made by the tests themselves, in a folder of the test's choosing.
namespace ImageFixtures {

// A picture with a red square in its top-left corner on blue, so turns can be told apart.
QImage markedImage(int width, int height);
// Writes `image` in the given format ("png", "jpeg").
bool write(const QImage &image, const QString &path, const char *format);
// A JPEG whose Exif data asks viewers to turn it (6: a quarter turn clockwise).
bool writeJpegWithOrientation(const QImage &image, const QString &path, int exifOrientation);
// A one-colour GIF written byte by byte (Qt reads GIF but cannot write it).
bool writeGif(const QString &path, int width, int height);
// Encodes a HEIC file with libheif; false when no HEVC encoder is available.
bool writeHeic(const QString &path, int width, int height);
bool writeBytes(const QString &path, const QByteArray &bytes);
// The image encoded in memory in a format Qt writes ("png", "tiff", "webp", "ico").
QByteArray encoded(const QImage &image, const char *format);
// An SVG drawing, over its whole 64 x 64 area, the picture at an absolute path.
QByteArray svgShowing(const QString &absolutePath);
// A PNG whose header declares width x height; its pixel data is one byte long.
QByteArray pngDeclaring(int width, int height);
// A HEIC grid built by hand: `columns` x `rows` references to one grey HEVC tile of
// tileSide pixels, a grid item declaring `canvas` and carrying an 'ispe' of `declared`.
// Empty when no HEVC encoder is available.
QByteArray heicGrid(int tileSide, int columns, int rows, QSize declared, QSize canvas);
// A file of exactly `size` bytes (sparse, so large sizes cost nothing).
bool writeSizedFile(const QString &path, qint64 size);
QByteArray readBytes(const QString &path);

} // namespace ImageFixtures

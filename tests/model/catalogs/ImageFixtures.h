#pragma once

#include <QImage>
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
// A file of exactly `size` bytes (sparse, so large sizes cost nothing).
bool writeSizedFile(const QString &path, qint64 size);
QByteArray readBytes(const QString &path);

} // namespace ImageFixtures

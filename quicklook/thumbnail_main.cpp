// glimmet-quicklook-thumbnail -s SIZE PACKAGE OUTPUT: the thumbnailer a file manager runs.
#include "QuickLookOutput.h"
#include "ThumbnailProvider.h"

#include <QBuffer>
#include <QImageWriter>
#include <QString>
#include <cstdio>
#include <cstring>

// Encodes the whole PNG in memory before OUTPUT is touched, so a failed decode or encode leaves an
// existing file as it was. The exit code is 2 for wrong usage and 1 for every later failure.
int main(int argc, char *argv[])
{
    constexpr const char *program = "glimmet-quicklook-thumbnail";
    bool sizeOK = false;
    // sizeOK stays false when the argument count or "-s" is wrong, and for text such as "128px",
    // so one flag covers them all. A size of 0 passes and gives a side of 1.
    const int size = argc == 5 && std::strcmp(argv[1], "-s") == 0 ? QByteArray(argv[2]).toInt(&sizeOK) : 0;
    if (!sizeOK || size < 0) {
        std::fprintf(stderr, "usage: %s -s SIZE PACKAGE OUTPUT\n", program);
        return 2;
    }
    const auto reply
        = ThumbnailProvider::provideThumbnail(QString::fromLocal8Bit(argv[3]), QSizeF(size, size), QSizeF(0, 0));
    if (!reply) {
        std::fprintf(stderr, "%s: No such file\n", program);
        return 1;
    }
    const auto image = reply->draw();
    if (!image) {
        std::fprintf(stderr, "%s: the stored thumbnail is not a readable PNG\n", program);
        return 1;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(*image)) {
        std::fprintf(stderr, "%s: cannot encode the thumbnail\n", program);
        return 1;
    }
    return QuickLook::writeOutput(QString::fromLocal8Bit(argv[4]), png, program) ? 0 : 1;
}

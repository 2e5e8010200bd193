// glimmet-quicklook-preview PACKAGE [OUTPUT]: the package's stored preview, as it stands.
#include "PreviewProvider.h"
#include "QuickLookOutput.h"

#include <QString>
#include <cstdio>

// The preview's bytes go to the output and its MIME type to standard error, so the two never mix
// when OUTPUT is left out. The exit code is 2 for wrong usage and 1 for a missing preview or a
// failed write.
int main(int argc, char *argv[])
{
    constexpr const char *program = "glimmet-quicklook-preview";
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s PACKAGE [OUTPUT]\n", program);
        return 2;
    }
    const auto reply = PreviewProvider::providePreview(QString::fromLocal8Bit(argv[1]));
    if (!reply) {
        std::fprintf(stderr, "%s: No such file\n", program);
        return 1;
    }
    const QString output = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!QuickLook::writeOutput(output, reply->data, program))
        return 1;
    std::fprintf(stderr, "%s\n", PreviewProvider::mimeType(reply->contentType));
    return 0;
}

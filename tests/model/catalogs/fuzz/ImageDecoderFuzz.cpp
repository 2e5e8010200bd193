// An image file from anywhere, read as an imported one is: a picture within the size
// limits, or a typed refusal.
#include "model/catalogs/ImageDecoder.h"
#include "tests/support/FuzzTarget.h"

GLIMMET_FUZZ_TARGET(ImageDecoder, "tests/model/catalogs/fuzz/ImageDecoder")
{
    // The length's parity picks the orientation flag, so both paths see every format.
    const bool applyOrientation = input.size() % 2 == 0;
    const auto decoded = ImageDecoder::decodeBytes(input, applyOrientation);
    if (const auto *image = std::get_if<QImage>(&decoded)) {
        GLIMMET_FUZZ_CHECK(!image->isNull());
        GLIMMET_FUZZ_CHECK(
            image->width() <= ImageDecoder::maxPixelSide && image->height() <= ImageDecoder::maxPixelSide);
    }
}

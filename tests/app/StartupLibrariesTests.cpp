#include "backgrounds/SVGRasterizer.h"
#include "model/catalogs/HeicEncoder.h"
#include "model/catalogs/ImageDecoder.h"

#include <QColor>
#include <QImage>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool isMapped(const char *library)
{
    void *handle = ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

// This program links what the application links. The suite runs each test in a process
// of its own, so nothing has drawn an SVG or read a HEIF file before this test.
TEST(StartupLibraries, HeifAndSvgLibrariesOpenOnTheirFirstUse)
{
    EXPECT_FALSE(isMapped("libheif.so.1"));
    EXPECT_FALSE(isMapped("librsvg-2.so.2"));

    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    const auto heic = HeicEncoder::encode(image, 0.8);
    ASSERT_TRUE(heic);
    EXPECT_EQ(ImageDecoder::formatOf(heic->left(64)), ImageDecoder::Format::heif);
    const auto decoded = ImageDecoder::decodeBytes(*heic, true);
    ASSERT_TRUE(std::holds_alternative<QImage>(decoded));
    EXPECT_EQ(std::get<QImage>(decoded).size(), QSize(16, 16));
    EXPECT_TRUE(isMapped("libheif.so.1"));

    const auto drawn = SVGRasterizer::rasterize(
        u"<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4' fill='red'/></svg>"_s,
        4, 4);
    ASSERT_TRUE(std::holds_alternative<QImage>(drawn));
    EXPECT_EQ(std::get<QImage>(drawn).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(isMapped("librsvg-2.so.2"));
}

} // namespace

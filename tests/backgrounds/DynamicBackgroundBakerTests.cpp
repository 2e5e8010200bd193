/*
 * Checks the path from a design to a baked background: the size is capped, the design is rendered
 * with its seed, grain is laid over it and the result is written as HEIC. The same recipe must
 * give the same pixels and the same bytes, and a failure must come back as a value that says why.
 * The later tests take the SVG rasterizer alone, with its sizes, errors, nested viewports and
 * blur, and show that it draws a drawing from its own content only. They judge by single pixels,
 * so colours and sample points are chosen to make a wrong result show.
 */
#include "backgrounds/DynamicBackgroundBaker.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/SVGRasterizer.h"
#include "model/catalogs/HeifPrimaryImage.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace {

// A small design with each kind of part the baker deals with: a plain gradient, waves and grain.
// The Sea path has no outline of its own, only the attributes its generator reads.
const QString designSource
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2000 1000\">"
      "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#1E3A66\"/>"
      "<stop offset=\"1\" stop-color=\"#F6CCE3\"/></linearGradient></defs>"
      "<rect width=\"2000\" height=\"1000\" fill=\"url(#sky)\"/>"
      "<path id=\"Sea\" data-gm-generator=\"waves\" data-gm-count=\"3\" data-gm-height=\"0.4\" data-gm-softness=\"0.5\""
      " fill=\"#0B1F3A\"/>"
      "<rect id=\"Grain\" data-gm-generator=\"grain\" data-gm-amount=\"0.3\"/></svg>";

// If the source is refused, std::get throws and the test using it fails at once.
DynamicBackgroundDesign design(const QString &source = designSource)
{
    return std::get<DynamicBackgroundDesign>(DynamicBackgroundDesign::make(source, "test"));
}

// A file that cannot be opened reads the same as an empty one, so a caller comparing two files has
// to check first that there are bytes at all.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DynamicBackgroundBaker, CapsAndRoundsTheBakeSize)
{
    // The longer side is capped at 16384 and the other shrinks with it: 32768 by 3 is halved to
    // 16384 by 1.5, which rounds to 2. A side below 1 is raised to 1 by itself, so -5 by 10 gives
    // 1 by 10. A size that is not a number gives 1 by 1, whatever the other side is.
    const struct {
        QSizeF requested;
        QSize baked;
    } cases[] = {
        { { 20000, 10000 }, { 16384, 8192 } },
        { { 1290, 2796 }, { 1290, 2796 } },
        { { 0, 0 }, { 1, 1 } },
        { { -5, -10 }, { 1, 1 } },
        { { -5, 10 }, { 1, 10 } },
        { { 0.4, 300 }, { 1, 300 } },
        { { 32768, 3 }, { 16384, 2 } },
        { { std::nan(""), 5 }, { 1, 1 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DynamicBackgroundBaker::bakePixelSize(c.requested), c.baked)
            << c.requested.width() << "x" << c.requested.height();
}

TEST(DynamicBackgroundBaker, BakesAHeicOfTheRowSizeTheSameEveryTime)
{
    QTemporaryDir folder;
    const auto d = design();
    auto recipe = defaultRecipe(d);
    // A fixed seed, because the two files below are compared byte for byte.
    recipe.seed = 1234;
    const QString first = folder.filePath("first.heic");
    const QString second = folder.filePath("second.heic");
    // An empty result means success; asking for it waits until the bake is done, so the file can
    // be opened on the next line.
    EXPECT_EQ(DynamicBackgroundBaker::bake(recipe, d, { 1290, 2796 }, first).result(), std::nullopt);
    const auto heif = HeifPrimaryImage::open(first);
    ASSERT_TRUE(heif);
    // The size is read from the HEIC itself through libheif, not taken from what the baker
    // reports.
    EXPECT_EQ(heif_image_handle_get_width(heif->handle()), 1290);
    EXPECT_EQ(heif_image_handle_get_height(heif->handle()), 2796);

    EXPECT_EQ(DynamicBackgroundBaker::bake(recipe, d, { 600, 400 }, first).result(), std::nullopt);
    EXPECT_EQ(DynamicBackgroundBaker::bake(recipe, d, { 600, 400 }, second).result(), std::nullopt);
    const QByteArray bytes = readAll(first);
    // Two files that could not be read would also be equal, so this comes before the comparison.
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, readAll(second));

    // A bake over an existing file replaces it whole.
    EXPECT_EQ(DynamicBackgroundBaker::bake(recipe, d, { 64, 32 }, first).result(), std::nullopt);
    // Opened anew, since the handle above belongs to the first bake.
    const auto small = HeifPrimaryImage::open(first);
    ASSERT_TRUE(small);
    EXPECT_EQ(heif_image_handle_get_width(small->handle()), 64);
}

TEST(DynamicBackgroundBaker, RendersTheSamePixelsForTheSameRecipe)
{
    const auto d = design();
    auto recipe = defaultRecipe(d);
    const auto a = DynamicBackgroundBaker::render(recipe, d, { 400, 300 });
    const auto b = DynamicBackgroundBaker::render(recipe, d, { 400, 300 });
    ASSERT_TRUE(std::holds_alternative<QImage>(a));
    EXPECT_EQ(std::get<QImage>(a), std::get<QImage>(b));
    EXPECT_EQ(std::get<QImage>(a).size(), QSize(400, 300));
    // Only the seed changes. A different picture shows that the equality above does not come from
    // a seed that is ignored.
    recipe.seed = 99;
    EXPECT_NE(std::get<QImage>(DynamicBackgroundBaker::render(recipe, d, { 400, 300 })), std::get<QImage>(a));
}

TEST(DynamicBackgroundBaker, ReportsRefusedDesignsAndWritesNothing)
{
    QTemporaryDir folder;
    DynamicBackgroundDesign refused = design();
    // The text is exchanged after the design was made, so it has passed the check on loading and
    // the refusal has to come from the bake.
    refused.sourceText = "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"/etc/passwd\"/></svg>";
    const QString path = folder.filePath("out.heic");
    const auto failure = DynamicBackgroundBaker::bakeNow(defaultRecipe(refused), refused, { 100, 100 }, path);
    ASSERT_TRUE(failure);
    EXPECT_EQ(
        failure->description(), "The design uses something Glimmet does not allow: external reference /etc/passwd.");
    // A refused design must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(path));

    // The design is fine this time, but the target folder does not exist and the baker does not
    // create it, so the failure has to be the one for files.
    const auto unwritable = DynamicBackgroundBaker::bakeNow(
        defaultRecipe(design()), design(), { 10, 10 }, folder.filePath("missing/folder/out.heic"));
    ASSERT_TRUE(unwritable);
    EXPECT_TRUE(std::holds_alternative<DynamicBackgroundBakeFailure::FileError>(unwritable->reason));
}

TEST(DynamicBackgroundBaker, MakesSeededNoiseFromTheLow32Bits)
{
    const QByteArray tile = DynamicBackgroundBaker::noiseTile(0);
    // One byte for each of 256 by 256 points.
    ASSERT_EQ(tile.size(), 65536);
    // Mulberry32 from 0 ^ 0x9E3779B9: 0.3589, 0.1059, 0.6753, …
    EXPECT_EQ(static_cast<uchar>(tile[0]), 91);
    // A draw is multiplied by 256 and cut to a whole number: 0.1059 gives 27.1 and so 27.
    EXPECT_EQ(static_cast<uchar>(tile[1]), 27);
    // Without the cast, a char that is signed would turn this 172 into a negative number.
    EXPECT_EQ(static_cast<uchar>(tile[2]), 172);
    // 7 shifted by 32 leaves zeros in the low half, so it has to give the tile of seed 0.
    EXPECT_EQ(tile, DynamicBackgroundBaker::noiseTile(quint64(7) << 32));
    EXPECT_NE(tile, DynamicBackgroundBaker::noiseTile(1));
}

TEST(DynamicBackgroundBaker, GrainLeavesMidGreyNoiseNeutralAndCapsTheAmount)
{
    // Larger than 256 both ways, so the noise tile has to wrap in each direction. The ramps give
    // neighbouring pixels different values in each channel.
    QImage image(300, 260, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    // An amount of 0 still goes through the blend, but with noise that is mid grey throughout.
    const auto none = DynamicBackgroundBaker::applyGrain(image, 5, 0);
    ASSERT_TRUE(none);
    // Soft light with mid grey changes a channel by at most rounding.
    int largest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            largest = std::max(largest, std::abs(qRed(none->pixel(x, y)) - qRed(image.pixel(x, y))));
    EXPECT_LE(largest, 1);
    const auto full = DynamicBackgroundBaker::applyGrain(image, 5, 1);
    // Amounts above 1 count as 1, so 3.5 gives the very same image.
    EXPECT_EQ(full, DynamicBackgroundBaker::applyGrain(image, 5, 3.5));
    EXPECT_NE(*full, *none);
    // The tile repeats every 256 pixels.
    const auto grey = [&] {
        // Two tiles wide and of one colour, so differences between pixels can come only from the
        // noise.
        QImage g(512, 2, QImage::Format_ARGB32);
        g.fill(qRgb(128, 128, 128));
        return *DynamicBackgroundBaker::applyGrain(g, 5, 1);
    }();
    // 259 is 3 plus one tile of 256, so both pixels take the same noise value.
    EXPECT_EQ(grey.pixel(3, 0), grey.pixel(259, 0));
}

TEST(SVGRasterizer, DrawsAtTheTruncatedSizeOrReportsWhy)
{
    const QString red = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" "
                        "height=\"10\" fill=\"#FF0000\"/></svg>";
    // The width is cut, not rounded: 1920.7 becomes 1920.
    const auto wide = SVGRasterizer::rasterize(red, 1920.7, 20);
    ASSERT_TRUE(std::holds_alternative<QImage>(wide));
    EXPECT_EQ(std::get<QImage>(wide).size(), QSize(1920, 20));
    // Stretched to fill: the far corner is red too.
    EXPECT_EQ(std::get<QImage>(wide).pixel(1919, 19), qRgb(255, 0, 0));

    using E = SVGRasterizer::RasterError;
    // The size is judged after cutting, so 0.9 becomes 0 and fails like a negative size, and 40000
    // is too wide. With a usable size, the error depends on the text: empty text and text that is
    // no SVG cannot be loaded.
    const struct {
        QString svg;
        double w;
        double h;
        E error;
    } failures[] = {
        { red, 0.9, 10, E::contextUnavailable },
        { red, -3, -3, E::contextUnavailable },
        { red, 40000, 10, E::contextUnavailable },
        { "", 10, 10, E::svgNotLoadable },
        { "plain text", 10, 10, E::svgNotLoadable },
    };
    for (const auto &f : failures) {
        const auto result = SVGRasterizer::rasterize(f.svg, f.w, f.h);
        ASSERT_TRUE(std::holds_alternative<E>(result)) << f.svg.toStdString() << f.w;
        EXPECT_EQ(std::get<E>(result), f.error);
    }
    EXPECT_EQ(description(E::svgNotLoadable), "The SVG could not be loaded as an image.");
    EXPECT_EQ(description(E::contextUnavailable), "A bitmap context of the requested size could not be created.");
    EXPECT_EQ(description(E::encodeFailed), "The image could not be encoded.");

    const auto pixel = SVGRasterizer::rasterize(red, 1, 1);
    // Encodes and decodes a single pixel, so both the size and the exact colour have to survive
    // the PNG.
    const auto png = SVGRasterizer::pngData(std::get<QImage>(pixel));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(png));
    const QImage decoded = QImage::fromData(std::get<QByteArray>(png), "PNG");
    EXPECT_EQ(decoded.size(), QSize(1, 1));
    EXPECT_EQ(decoded.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(SVGRasterizer, DrawsNestedViewportsAndBlur)
{
    // The inner view is 100 by 100 in a frame of 200 by 100. Slice takes the larger scale, 2, and
    // crops what stands out above and below, so the blue half, 0 to 50, covers 0 to 100 in the
    // image.
    const QString svg
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
          "<svg viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMid slice\" width=\"200\" height=\"100\">"
          "<rect width=\"50\" height=\"100\" fill=\"#0000FF\"/><rect x=\"50\" width=\"50\" height=\"100\" "
          "fill=\"#00FF00\"/></svg><filter id=\"f\"><feGaussianBlur stdDeviation=\"4.0\"/></filter>"
          "<rect x=\"90\" y=\"40\" width=\"20\" height=\"20\" fill=\"#FF0000\" filter=\"url(#f)\"/></svg>";
    const auto image = std::get<QImage>(SVGRasterizer::rasterize(svg, 200, 100));
    // Slice scaling doubles the design: its left half fills the left half of the image.
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(195, 95), qRgb(0, 255, 0));
    // The blur softens the red square's edge.
    const QRgb edge = image.pixel(89, 50);
    // The square begins at 90, and the ground at 89 is pure blue. Red can be there only through
    // the blur, and below 255 because it has faded.
    EXPECT_GT(qRed(edge), 0);
    EXPECT_LT(qRed(edge), 255);
}

TEST(SVGRasterizer, ReadsNothingOutsideTheDocument)
{
    QTemporaryDir folder;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = folder.filePath("red.png");
    ASSERT_TRUE(red.save(path));
    const QString svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><image width=\"4\" "
                        "height=\"4\" href=\""
        + QUrl::fromLocalFile(path).toString() + "\"/></svg>";
    const auto image = SVGRasterizer::rasterize(svg, 4, 4);
    // Either nothing is drawn or the document is refused; the file's red never shows.
    const auto *drawn = std::get_if<QImage>(&image);
    // A refused document gives no image. If there is one, this pixel must be fully transparent,
    // because the picture would have covered the whole 4 by 4 area.
    EXPECT_TRUE(!drawn || qAlpha(drawn->pixel(1, 1)) == 0);
}

// Designs that name anything outside themselves are refused when they load; below that,
// the rasterizer itself draws a drawing from itself alone: pictures and drawings it
// names by a file path, a file: URL or a web address are never loaded.
TEST(SVGRasterizer, LoadsNothingFromOutsideTheDrawing)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath("outside.png");
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    const QString drawing = folder.filePath("outside.svg");
    QFile svg(drawing);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"r\" width=\"200\" height=\"100\" "
              "fill=\"#FF0000\"/></svg>");
    // Closing writes out what is still buffered, so that the file is complete before a reference
    // names it.
    svg.close();
    // Stretches the square picture over the whole drawing; a loaded one would then show at each of
    // the points sampled below.
    const QString full = "width=\"200\" height=\"100\" preserveAspectRatio=\"none\"";
    // Covers a file URL, a bare path, a relative name, a web address and a use element that names
    // a shape in another drawing.
    const QString references[] = {
        "<image " + full + " href=\"" + QUrl::fromLocalFile(picture).toString() + "\"/>",
        "<image " + full + " xlink:href=\"" + picture + "\"/>",
        "<image " + full + " href=\"outside.png\"/>",
        "<image " + full + " href=\"http://127.0.0.1:9/outside.png\"/>",
        "<use href=\"" + QUrl::fromLocalFile(drawing).toString() + "#r\"/>",
    };
    for (const QString &reference : references) {
        SCOPED_TRACE(reference.toStdString());
        // The white ground lies under the reference, so a loaded picture would turn it red.
        const QString source = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" height=\"100\">"
                               "<rect width=\"200\" height=\"100\" fill=\"#FFFFFF\"/>"
            + reference + "</svg>";
        const auto rendered = SVGRasterizer::rasterize(source, 200, 100);
        // The drawing itself has to succeed: a reference that is not loaded is left out, and the
        // rest is still drawn.
        ASSERT_TRUE(std::holds_alternative<QImage>(rendered));
        const QImage image = std::get<QImage>(rendered);
        for (const QPoint at : { QPoint(10, 10), QPoint(100, 50), QPoint(190, 90) })
            EXPECT_EQ(image.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
    }

    // The same drawing with the picture inside it as data is drawn.
    const QString inside = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><image " + full
        + " href=\"data:image/png;base64," + QString::fromLatin1(readAll(picture).toBase64()) + "\"/></svg>";
    const auto shown = SVGRasterizer::rasterize(inside, 200, 100);
    ASSERT_TRUE(std::holds_alternative<QImage>(shown));
    EXPECT_EQ(std::get<QImage>(shown).pixelColor(100, 50), QColor(Qt::red));
}

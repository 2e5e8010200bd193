/*
 * Measures exported and canvas pictures for the render tests and produces them through a render
 * engine. The free functions map text frames to pixel boxes and count pixels inside them, so box
 * and picture have to share one pixel size. The fixture creates its engine before each test,
 * exports boards to files it reads back, and releases the engine before parked resources are
 * discarded.
 */
#include "tests/render_reference/ReferencePictureSupport.h"

#include "canvas/GlimmetDocument.h"
#include "canvas/writes/ScreenshotCreationWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "render/engine/RenderEngineService.h"
#include "render/overlay/TextBlockFrame.h"
#include "tests/render_export_run/ExportRunSupport.h"
#include "tests/support/OpenGLProbe.h"

#include <QDir>
#include <QImageReader>
#include <QRegularExpression>

namespace ReferencePictureSupport {

QSize fullSize(const VXArtboard &artboard)
{
    // Rounded because sizes are stored as floats: 560 / 800 is held as slightly less than 0.7, and
    // truncating the product would give 559.
    return { int(std::lround(artboard.size().x * exportPixelsPerMeter)),
        int(std::lround(artboard.size().y * exportPixelsPerMeter)) };
}

int inkInside(const QImage &picture, const QRect &box)
{
    const QRect inside = box.intersected(picture.rect());
    // The corner stands for the whole background, so on a gradient or an image, background pixels
    // that differ enough count as ink too.
    const QRgb ground = picture.pixel(picture.rect().topLeft());
    int inked = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = picture.pixel(x, y);
            // The three channel differences are summed before the comparison: 16 in each gives 48
            // and is not ink, 17 in each gives 51 and is.
            inked += std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground))
                    + std::abs(qBlue(c) - qBlue(ground))
                > 48;
        }
    }
    return inked;
}

// Needs a picture with transparency, as from exportDevices; in an opaque one every pixel has alpha
// 255 and counts.
int devicePixelsInside(const QImage &devices, const QRect &box)
{
    const QRect inside = box.intersected(devices.rect());
    int covered = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            covered += qAlpha(devices.pixel(x, y)) > 128;
    return covered;
}

QRect deviceBounds(const QImage &devices)
{
    QRect bounds;
    for (int y = 0; y < devices.height(); ++y)
        for (int x = 0; x < devices.width(); ++x)
            if (qAlpha(devices.pixel(x, y)) > 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QRect drawnBox(const VXArtboard &artboard, const VXTextBlock &block, QSize pixels)
{
    const auto frame = TextBlockFrame::measure(artboard, block);
    if (!frame || frame->drawn.isNull())
        return {};
    // Width alone sets the scale for both axes, so `pixels` must keep the artboard's proportions.
    const double toPixels = pixels.width() / frame->width;
    const QRectF &r = frame->drawn;
    // Rounds outwards: a left edge of 10.2 and a width of 5.1 give pixels 10 to 15.
    return QRectF(r.left() * toPixels, r.top() * toPixels, r.width() * toPixels, r.height() * toPixels).toAlignedRect();
}

std::shared_ptr<VXArtboard> newScreenshot(GlimmetDocument &document, const ArtboardSizePreset &preset)
{
    return ScreenshotCreationWrites(*document.viewModel())
        .createArtboard(preset, std::nullopt, std::nullopt, false, false);
}

QString slug(QString name)
{
    // Lowering comes first, since the pattern would turn capitals into dashes.
    return name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
}

void expectTextsApartAndOnTheBoard(const VXArtboard &artboard)
{
    const QSize pixels = fullSize(artboard);
    const auto &blocks = artboard.textBlocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const QRect a = drawnBox(artboard, blocks[i], pixels);
        // A block with no drawn frame has a null box, which no rectangle contains, so it fails
        // here as well.
        EXPECT_TRUE(QRect(QPoint(0, 0), pixels).contains(a)) << blocks[i].role.toStdString() << " leaves the board";
        for (size_t j = i + 1; j < blocks.size(); ++j)
            EXPECT_FALSE(a.intersects(drawnBox(artboard, blocks[j], pixels)))
                << blocks[i].role.toStdString() << " and " << blocks[j].role.toStdString();
    }
}

void ReferencePictures::SetUp()
{
    // A skip here still runs TearDown, with `engine` null.
    if (!hasOpenGL())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    engine->setApplicationActivity([] { return true; });
}

void ReferencePictures::TearDown()
{
    engine.reset();
    // Delivers what is still posted once the engine is released, before the parked resources go;
    // the second call delivers what discarding them posts.
    QCoreApplication::sendPostedEvents();
    RenderEngineService::discardParked();
    QCoreApplication::sendPostedEvents();
}

QList<QImage> ReferencePictures::exportBoards(
    const VXLiveExportPipeline::Artboards &boards, VXLiveExportPipeline::ExportOptions options)
{
    options.languageCode = QStringLiteral("en");
    // A new numbered folder for each call keeps a test's later exports from overwriting earlier
    // ones.
    const QString into = folder.filePath(QString::number(++m_runs));
    EXPECT_TRUE(QDir().mkpath(into));
    RunOutcome<QStringList> outcome;
    auto runner = collect(engine->liveExport()->exportArtboards(boards, into, options), outcome);
    EXPECT_TRUE(spinUntil([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.value) << describeError(outcome.error);
    QList<QImage> images;
    // A failed run yields an empty list, and an unreadable file a null image in its place, so
    // callers check the count before indexing.
    for (const QString &file : outcome.value.value_or(QStringList {}))
        images << QImageReader(file).read();
    return images;
}

QList<QImage> ReferencePictures::exportDevices(const VXLiveExportPipeline::Artboards &boards)
{
    VXLiveExportPipeline::ExportOptions options;
    options.includeBackground = false;
    options.includeTextAndImages = false;
    // Boxes measured at full size must be halved before they are used on these pictures.
    options.scale = 0.5;
    QList<QImage> pictures = exportBoards(boards, std::move(options));
    for (QImage &picture : pictures)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    return pictures;
}

QImage ReferencePictures::canvasPicture(
    const std::shared_ptr<VXArtboard> &artboard, QSize pixels, const QRect &titleBox)
{
    const QUuid id = artboard->id();
    engine->registerBoard(artboard, std::nullopt);
    engine->markDirty(id);
    const auto drawn = [&] {
        const QImage image = engine->artboardImageStore().image(id);
        if (image.isNull())
            return false;
        // Scaled to `pixels` so that `titleBox` fits; a title box 100 high needs more than 400
        // inked pixels.
        return inkInside(image.scaled(pixels, Qt::IgnoreAspectRatio), titleBox) > titleBox.height() * 4;
    };
    EXPECT_TRUE(spinUntil(drawn)) << "no canvas picture with its title";
    // Fetched before the board is unregistered, and returned at the store's own size, not scaled
    // to `pixels`. After a timeout it may be null or lack the title.
    QImage image = engine->artboardImageStore().image(id);
    engine->unregisterBoard(id);
    return image;
}

} // namespace ReferencePictureSupport

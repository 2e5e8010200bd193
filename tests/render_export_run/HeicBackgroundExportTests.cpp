/*
 * Encodes a plain green picture as HEIC, puts it behind an artboard, runs a live export and
 * compares pixels of the exported image with that green. The test is skipped where OpenGL is
 * missing or the encoder returns nothing, so a pass needs both. The engine is built by hand here
 * and is torn down by hand at the end.
 */
#include "ExportRunSupport.h"
#include "model/catalogs/HeicEncoder.h"
#include "tests/support/OpenGLProbe.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

// A baked background is a HEIC file; the export shows its picture, not a white board.
TEST(HeicBackgroundExport, AHeicBackgroundIsExportedWithItsColours)
{
    if (!hasOpenGL())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    const QColor green(40, 170, 90);
    QImage picture(320, 400, QImage::Format_RGB32);
    picture.fill(green);
    const auto encoded = HeicEncoder::encode(picture, 0.92);
    if (!encoded)
        GTEST_SKIP() << "no HEVC encoder in this libheif";
    QTemporaryDir folder;
    const QString heic = folder.filePath(QStringLiteral("dynamic-background.heic"));
    QFile file(heic);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*encoded);
    file.close();

    auto engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    engine->setApplicationActivity([] { return true; });
    VXArtboard::Init init;
    init.name = QStringLiteral("Search Result Card");
    init.sizePresetID = QStringLiteral("app_store_apple_watch_series_3");
    init.size = { 312.0f / 800.0f, 390.0f / 800.0f };
    init.sequenceIndex = 1;
    init.backgroundStyle
        = VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(heic)), FillMode::fill);
    const auto artboard = VXArtboard::make(std::move(init));

    QTemporaryDir out;
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    RunOutcome<QStringList> outcome;
    auto runner = collect(engine->liveExport()->exportArtboards({ artboard }, out.path(), options), outcome);
    // The export finishes asynchronously, so value and error are read only once done is set.
    ASSERT_TRUE(spinUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    ASSERT_EQ(outcome.value->size(), 1);
    const QImage exported = QImageReader(outcome.value->front()).read();
    ASSERT_EQ(exported.size(), QSize(312, 390));
    // HEIC at 0.92 is lossy, so each channel may be off by 12: red 40 passes from 28 to 52. A
    // white board, 255 in each channel, would fail all three checks.
    for (const QPoint at : { QPoint(4, 4), QPoint(156, 195), QPoint(300, 380) }) {
        const QColor pixel = exported.pixelColor(at);
        EXPECT_NEAR(pixel.red(), green.red(), 12) << at.x() << "," << at.y();
        EXPECT_NEAR(pixel.green(), green.green(), 12) << at.x() << "," << at.y();
        EXPECT_NEAR(pixel.blue(), green.blue(), 12) << at.x() << "," << at.y();
    }
    // The engine is released first and its posted events delivered; the second flush handles
    // whatever discardParked posts.
    engine.reset();
    QCoreApplication::sendPostedEvents();
    RenderEngineService::discardParked();
    QCoreApplication::sendPostedEvents();
}

} // namespace

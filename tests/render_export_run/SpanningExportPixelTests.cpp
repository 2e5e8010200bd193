#include "ExportRunSupport.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DRenderer.h"
#include "tests/support/OpenGLProbe.h"

#include <QImageReader>

namespace {

const QColor background(20, 200, 60);
const QColor screenColor(250, 0, 250);

// Two neighbouring iPhone screenshots on the real engine and renderer; the left one
// holds a phone over the seam between them.
class SpanningExportPixels : public ::testing::Test
{
protected:
    void TearDown() override
    {
        engine.reset();
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }

    std::shared_ptr<VXArtboard> screenshot(const QString &name, qint64 index, bool spans)
    {
        VXArtboard::Init init;
        init.name = name;
        init.sizePresetID = QStringLiteral("app_store_iphone");
        init.size = { float(boardSize.width()) / 800.0f, float(boardSize.height()) / 800.0f };
        init.sequenceIndex = index;
        init.backgroundStyle
            = VXArtboardBackgroundStyle::color(Color::rgba(background.redF(), background.greenF(), background.blueF()));
        auto board = VXArtboard::make(std::move(init));
        board->setSpanDevicesEnabled(spans);
        return board;
    }

    QUrl screenImage()
    {
        QImage image(64, 128, QImage::Format_RGB32);
        image.fill(screenColor);
        const QString path = folder.filePath(QStringLiteral("screen.png"));
        EXPECT_TRUE(image.save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    }

    // Exports the boards into a folder of their own; the images in the order given.
    QList<QImage> exportBoards(const VXLiveExportPipeline::Artboards &boards, const QString &into)
    {
        VXLiveExportPipeline::ExportOptions options;
        options.languageCode = QStringLiteral("en");
        RunOutcome<QStringList> outcome;
        const QString path = folder.filePath(into);
        EXPECT_TRUE(QDir().mkpath(path));
        auto runner = collect(engine->liveExport()->exportArtboards(boards, path, options), outcome);
        EXPECT_TRUE(spinUntil([&] { return outcome.done; }));
        EXPECT_TRUE(outcome.value) << describeError(outcome.error);
        QList<QImage> images;
        for (const QString &file : outcome.value.value_or(QStringList {}))
            images << QImageReader(file).read();
        return images;
    }

    static bool isScreen(const QColor &c) { return c.red() > 180 && c.green() < 80 && c.blue() > 180; }
    // The first row from the top whose pixel in the column is not background.
    static int firstDeviceRow(const QImage &image, int x)
    {
        for (int y = 0; y < image.height(); ++y) {
            if (!isBackground(image.pixelColor(x, y)))
                return y;
        }
        return -1;
    }
    static bool isBackground(const QColor &c)
    {
        return std::abs(c.red() - background.red()) <= 6 && std::abs(c.green() - background.green()) <= 6
            && std::abs(c.blue() - background.blue()) <= 6;
    }

    QSize boardSize { 200, 400 };
    QTemporaryDir folder;
    std::shared_ptr<RenderEngine> engine;
};

} // namespace

// Spanning on, the right board shows the part of the phone that reaches past the left
// board's edge, at the same height as on the left board; spanning off, the right board
// shows only its background and the left one the phone cut at its edge.
TEST_F(SpanningExportPixels, ADeviceOverTheSeamShowsOnBothExportedBoards)
{
    if (!hasOpenGL())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    engine->setApplicationActivity([] { return true; });

    const QUrl screen = screenImage();
    const int w = boardSize.width();
    const int h = boardSize.height();
    for (const bool spans : { true, false }) {
        SCOPED_TRACE(spans ? "spanning" : "not spanning");
        const auto left = screenshot(QStringLiteral("Left"), 1, spans);
        const auto right = screenshot(QStringLiteral("Right"), 2, false);
        auto phone = std::make_shared<VXModelInstance>(QStringLiteral("iPhone15ProMax"));
        phone->setScreenImageURL(screen);
        // The phone, about 170 pixels wide here, moves right until it reaches some 40
        // pixels past the seam.
        phone->setPositionOffset({ -0.03f, 0, 0 });
        left->setModels({ phone });

        const auto images = exportBoards({ left, right }, spans ? QStringLiteral("on") : QStringLiteral("off"));
        ASSERT_EQ(images.size(), 2);
        const QImage &leftImage = images[0];
        const QImage &rightImage = images[1];
        ASSERT_EQ(leftImage.size(), boardSize);
        ASSERT_EQ(rightImage.size(), boardSize);

        for (const int y : { h / 2 - 60, h / 2, h / 2 + 60 }) {
            EXPECT_TRUE(isScreen(leftImage.pixelColor(w - 4, y))) << "left of the seam, row " << y;
            EXPECT_TRUE(isBackground(leftImage.pixelColor(4, y))) << "far from the seam, row " << y;
            EXPECT_TRUE(isBackground(rightImage.pixelColor(w - 4, y))) << "far from the seam, row " << y;
            EXPECT_EQ(isScreen(rightImage.pixelColor(3, y)), spans) << "right of the seam, row " << y;
            EXPECT_EQ(isBackground(rightImage.pixelColor(3, y)), !spans) << "right of the seam, row " << y;
        }
        if (spans) {
            // The strip is not stretched: the phone's top edge meets itself at the seam.
            const int leftTop = firstDeviceRow(leftImage, w - 4);
            const int rightTop = firstDeviceRow(rightImage, 3);
            EXPECT_GT(leftTop, 0);
            EXPECT_LT(leftTop, h / 4);
            EXPECT_NEAR(rightTop, leftTop, 3);
        }
    }
}

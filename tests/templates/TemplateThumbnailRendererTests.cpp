/*
 * These tests cover how a template's thumbnail size is derived, how one board is rendered among
 * its siblings through an export pipeline, and which asset files a folder yields. FakePipeline
 * stands in for the real pipeline: it notes the ids it receives and hands a plain image back
 * through onItem, after which run unwraps the finished task. Board sizes are stored in units of
 * 800 pixels, so the tests divide by 800 and the fake multiplies by it again.
 */
#include "model/core/VXArtboard.h"
#include "templates/TemplateThumbnailRenderer.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

VXArtboardSnapshot templateThumbnailRendererArtboard(const QString &name, float widthPx, float heightPx)
{
    VXArtboardSnapshot s;
    s.id = QUuid::createUuid();
    s.name = name;
    // A board 1290 px wide is stored as 1290 / 800 = 1.6125 units.
    s.size = { widthPx / 800.0f, heightPx / 800.0f };
    s.sizePresetID = QStringLiteral("app_store_iphone_6_7");
    return s;
}

// Records what the pipeline was asked to render and delivers a plain image of the
// requested scale for every board.
struct FakePipeline {
    QList<QUuid> rendered;
    QList<QUuid> context;
    // Stays empty until a render was requested, so a test can tell "not asked" from "asked with
    // these options".
    std::optional<VXLiveExportPipeline::PreviewOptions> options;

    ExportPipelinePort port()
    {
        ExportPipelinePort port;
        // The callback captures this, so the FakePipeline has to outlive the port made from it.
        port.renderPreviews = [this](VXLiveExportPipeline::Artboards artboards,
                                  VXLiveExportPipeline::PreviewOptions given) -> QCoro::Task<void> {
            for (const auto &a : artboards)
                rendered << a->id();
            if (given.context) {
                for (const auto &a : *given.context)
                    context << a->id();
            }
            for (const auto &a : artboards) {
                // Rounding matters for the expected sizes: 1290 px at scale 400 / 2796 is about
                // 184.5 and becomes 185, not 184.
                QImage image(int(std::round(a->size().x * 800 * given.scale)),
                    int(std::round(a->size().y * 800 * given.scale)), QImage::Format_ARGB32);
                image.fill(Qt::blue);
                given.onItem(a, image);
            }
            // Moved last, because the loops above still read the context, the scale and onItem
            // from it.
            options = std::move(given);
            co_return;
        };
        return port;
    }
};

// The continuation writes to locals of this function, so it has to run before the function
// returns; the check on done makes a task that is still pending fail the test.
std::optional<QImage> run(QCoro::Task<std::optional<QImage>> task)
{
    std::optional<QImage> result;
    bool done = false;
    task.then([&](std::optional<QImage> image) {
        result = std::move(image);
        done = true;
    });
    EXPECT_TRUE(done); // the fake pipeline never suspends
    return result;
}

} // namespace

TEST(TemplateThumbnailSizes, AreNeverEnlarged)
{
    const auto tall = TemplateThumbnailSize::forArtboard({ 1290 / 800.0f, 2796 / 800.0f }, 400);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->pixels, QSize(185, 400));
    EXPECT_DOUBLE_EQ(tall->scale, 400.0 / 2796.0);
    const auto small = TemplateThumbnailSize::forArtboard({ 300 / 800.0f, 200 / 800.0f }, 400);
    // The longer side, 300, is already under the limit of 400, so the scale stops at 1 instead of
    // growing to 4 / 3.
    EXPECT_EQ(small->scale, 1);
    EXPECT_EQ(small->pixels, QSize(300, 200));
    // 1 px scaled by 400 / 3000 would round to 0, which is no usable image width, so each side is
    // held at 1 px or more.
    EXPECT_EQ(TemplateThumbnailSize::forArtboard({ 1 / 800.0f, 3000 / 800.0f }, 400)->pixels, QSize(1, 400));
    EXPECT_FALSE(TemplateThumbnailSize::forArtboard({ 0, 1 }, 400));
}

TEST(TemplateThumbnailRendering, RendersTheTemplatesArtboardAmongItsSiblingsUnderNewIdentities)
{
    const auto first = templateThumbnailRendererArtboard("First", 1290, 2796);
    const auto second = templateThumbnailRendererArtboard("Second", 1290, 2796);
    FakePipeline pipeline;
    // The second board is the template, so a renderer that simply took the first sibling would not
    // match it.
    const auto image = run(renderTemplateThumbnail(second, { first, second }, std::nullopt, pipeline.port(), 400));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(185, 400));
    ASSERT_EQ(pipeline.rendered.size(), 1);
    EXPECT_EQ(pipeline.context.size(), 2);
    EXPECT_TRUE(pipeline.context.contains(pipeline.rendered.front()));
    // Neither original id may reach the pipeline, yet the rendered board must still be found in
    // the context under its new one.
    for (const QUuid &id : pipeline.context)
        EXPECT_TRUE(id != first.id && id != second.id);
    ASSERT_TRUE(pipeline.options);
    EXPECT_TRUE(pipeline.options->paused);
    EXPECT_TRUE(pipeline.options->includeBackground);
    EXPECT_TRUE(pipeline.options->includeTextAndImages);
    EXPECT_EQ(pipeline.options->maxPixelSize, 400);

    // Twice: other identities again.
    FakePipeline again;
    run(renderTemplateThumbnail(second, { first, second }, std::nullopt, again.port(), 400));
    EXPECT_NE(again.rendered.front(), pipeline.rendered.front());
}

TEST(TemplateThumbnailRendering, ATemplateMissingFromItsSiblingsRendersNothing)
{
    FakePipeline pipeline;
    // Each helper call creates a fresh id, so "Lost" is not among the siblings passed with it, and
    // the pipeline is not even asked.
    EXPECT_FALSE(run(renderTemplateThumbnail(templateThumbnailRendererArtboard("Lost", 100, 100),
        { templateThumbnailRendererArtboard("Other", 100, 100) }, std::nullopt, pipeline.port(), 400)));
    EXPECT_TRUE(pipeline.rendered.isEmpty());
    EXPECT_FALSE(run(renderTemplateThumbnail(templateThumbnailRendererArtboard("Empty", 0, 100),
        { templateThumbnailRendererArtboard("Empty", 0, 100) }, std::nullopt, pipeline.port(), 400)));
}

TEST(TemplateThumbnailRendering, AssetFilesAreThoseDirectlyInTheFolder)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("Assets/sub"));
    for (const char *name : { "Assets/a.png", "Assets/sub/b.png" }) {
        QFile file(root.filePath(name));
        file.open(QIODevice::WriteOnly);
    }
    // Links bring nothing from elsewhere into a thumbnail, whether a file's or the folder's.
    ASSERT_TRUE(QFile::link(root.filePath("Assets/sub/b.png"), root.filePath("Assets/linked.png")));
    // From here on there is a link inside the folder and a link to the folder itself; the first
    // must be left out of the listing, the second must yield an empty one.
    ASSERT_TRUE(QFile::link(root.filePath("Assets"), root.filePath("Linked")));
    const auto files = templateAssetFiles(root.filePath("Assets"));
    // Keys are bare file names. The file in sub is left out, as is the link that points to it.
    EXPECT_EQ(files.keys(), QStringList { "a.png" });
    EXPECT_TRUE(templateAssetFiles(std::nullopt).isEmpty());
    EXPECT_TRUE(templateAssetFiles(root.filePath("Missing")).isEmpty());
    EXPECT_TRUE(templateAssetFiles(root.filePath("Linked")).isEmpty());
}

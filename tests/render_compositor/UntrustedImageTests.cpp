#include "../model/catalogs/ImageFixtures.h"
#include "model/catalogs/ImageImportProcessor.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/core/ImageRef.h"
#include "model/templates/VXArtboardSnapshotBackground.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/board/LiveCompositor.h"
#include "render/devices/ScreenTextureLoader.h"
#include "render/devices/VXCalloutRenderer.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage untrustedImageFilled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

bool showsRed(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                return true;
        }
    }
    return false;
}

// Every reader of a picture that came from outside, asked for the picture at a path.
struct Loader {
    const char *name;
    std::function<std::optional<QImage>(const QString &)> load;
};

std::optional<QImage> fromTexture(const std::shared_ptr<const Scene3DTexture> &texture)
{
    return texture ? std::optional(texture->image()) : std::nullopt;
}

const std::vector<Loader> &loaders()
{
    static const std::vector<Loader> all {
        { "import",
            [](const QString &path) -> std::optional<QImage> {
                // The import works on its own copy, as its callers give it.
                const QString copy = path + QStringLiteral(".copy.png");
                QFile::remove(copy);
                if (!QFile::copy(path, copy))
                    return std::nullopt;
                const auto result = ImageImportProcessor::prepareImportNow(QUrl::fromLocalFile(copy), 4096);
                const auto *url = std::get_if<QUrl>(&result);
                return url ? std::optional(QImage(url->toLocalFile())) : std::nullopt;
            } },
        { "background",
            [](const QString &path) {
                return LiveCompositor::decodeBackgroundImage(ImageRef::fromUrl(QUrl::fromLocalFile(path)));
            } },
        { "image layer", [](const QString &path) { return OverlayTextureFactory::loadOverlayImage(path); } },
        { "device screen", [](const QString &path) { return fromTexture(ScreenTextureLoader::read(path)); } },
        { "callout",
            [](const QString &path) {
                return fromTexture(VXCalloutRenderer::loadTexture(QUrl::fromLocalFile(path)));
            } },
    };
    return all;
}

} // namespace

// A picture named ".png" is read as what its first bytes say, and only PNG, JPEG and
// HEIF are read at all: an SVG that draws a readable picture from outside the import
// folders, or a TIFF, WebP or GIF, is refused by every loader.
TEST(UntrustedImages, OnlyAcceptedFormatsAreDecodedWhateverTheName)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside-secret.png");
    ASSERT_TRUE(untrustedImageFilled(64, 64, Qt::red).save(outside));
    const QImage blue = untrustedImageFilled(16, 16, Qt::blue);
    ASSERT_TRUE(ImageFixtures::writeGif(dir.filePath("anim.gif"), 4, 4));
    const struct {
        const char *name;
        QByteArray bytes;
        bool accepted;
    } files[] = {
        { "plain.png", ImageFixtures::encoded(blue, "png"), true },
        { "photo.png", ImageFixtures::encoded(blue, "jpeg"), true },
        { "drawing.png", ImageFixtures::svgShowing(outside), false },
        { "scan.png", ImageFixtures::encoded(blue, "tiff"), false },
        { "web.png", ImageFixtures::encoded(blue, "webp"), false },
        { "anim.png", ImageFixtures::readBytes(dir.filePath("anim.gif")), false },
    };
    for (const auto &file : files) {
        const QString path = dir.filePath(QString::fromUtf8(file.name));
        ASSERT_FALSE(file.bytes.isEmpty()) << file.name;
        ASSERT_TRUE(ImageFixtures::writeBytes(path, file.bytes));
        for (const Loader &loader : loaders()) {
            SCOPED_TRACE(std::string(loader.name) + " of " + file.name);
            OverlayTextureFactory::shared().clearImageCache();
            const auto image = loader.load(path);
            EXPECT_EQ(image.has_value(), file.accepted);
            if (image) {
                EXPECT_FALSE(showsRed(*image));
            }
            // The file itself is never rewritten from what a refused decoder made of it.
            EXPECT_EQ(ImageFixtures::readBytes(path), file.bytes);
        }
    }
}

// The placeholder of a missing image lies in the shared temporary folder, where any
// local user may put a picture or a pipe: it is never opened, and every loader answers
// as for a missing file, at once.
TEST(UntrustedImages, WhateverLiesAtThePlaceholderChangesNothing)
{
    // What a record with a missing image reads as.
    const QUrl placeholderURL = *ImageRefSnapshot::placeholder().url();
    const QString placeholder = placeholderURL.toLocalFile();
    ASSERT_EQ(placeholder, "/tmp/placeholder");
    struct stat existing {
    };
    if (::lstat(QFile::encodeName(placeholder).constData(), &existing) == 0)
        GTEST_SKIP() << "something else already lies at " << placeholder.toStdString();

    LiveCompositor compositor;
    const auto background = VXArtboardBackgroundStyle::image(ImageRef::fromUrl(placeholderURL), FillMode::fill);
    const auto missing = compositor.renderBackground(background, 8, 8);
    ASSERT_TRUE(missing);

    // Gone however the test ends, so no later run finds it.
    const auto removePlaceholder = qScopeGuard([&] { QFile::remove(placeholder); });
    // Each loader answers on a thread of its own, so one that blocks fails the test
    // instead of hanging it.
    const auto answersAtOnce = [&](const std::function<bool()> &loadsSomething) {
        auto pending = std::async(std::launch::async, loadsSomething);
        while (pending.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "blocked on the placeholder";
            // Let the blocked open through, so the test can end.
            const int writer = ::open(QFile::encodeName(placeholder).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        return !pending.get();
    };
    const auto checkAllLoaders = [&](const char *what) {
        for (const Loader &loader : loaders()) {
            if (std::string_view(loader.name) == "import")
                continue;
            SCOPED_TRACE(std::string(loader.name) + " with " + what);
            OverlayTextureFactory::shared().clearImageCache();
            EXPECT_TRUE(answersAtOnce([&] { return loader.load(placeholder).has_value(); }));
        }
        EXPECT_TRUE(answersAtOnce([&] { return imagePixelSize(placeholderURL).has_value(); })) << what;
        compositor.clearCachedBackgrounds();
        const auto drawn = compositor.renderBackground(background, 8, 8);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(*drawn, *missing) << what;
    };

    ASSERT_TRUE(untrustedImageFilled(8, 8, Qt::red).save(placeholder, "PNG"));
    checkAllLoaders("a picture");
    QFile::remove(placeholder);

    ASSERT_EQ(::mkfifo(QFile::encodeName(placeholder).constData(), 0666), 0);
    checkAllLoaders("a pipe");
}

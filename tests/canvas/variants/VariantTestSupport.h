/*
 * Runs canvas variant tests against a view model whose render engine, thumbnail queue and
 * translation queue are the fakes from the viewmodel tests. A test builds artboards with base()
 * and the device helpers, then passes them to open(), which must run before anything uses vm.
 * Screenshots and callout images are real files on disk, so a test can compare pixels or raw bytes
 * after the view model has worked on them. TearDown() ends the view model and then drains the
 * scheduler.
 */
#pragma once

#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/canvas/viewmodel/FakeTranslationQueue.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A view model over fakes with one base artboard, its screenshots written to a
// temporary folder, and helpers for variants, devices and callouts.
class VariantTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> thumbnails = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<FakeTranslationQueue> translations = std::make_shared<FakeTranslationQueue>();
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::shared_ptr<VXCanvasViewModel> vm;
    // Deleted with its contents when the fixture goes, so a URL from screen() is good for one test
    // only.
    QTemporaryDir files;

    // A test that never called open() leaves vm null, and only the scheduler is drained then.
    void TearDown() override
    {
        if (vm)
            vm->tearDown();
        // Cancelled pauses end on a later turn.
        scheduler->runPending();
    }

    // The fixture keeps its own shared pointers to the fakes, so a test can read what they
    // recorded while the view model uses them.
    void open(VXCanvasViewModel::ArtboardList artboards)
    {
        vm = GlimmetDocument::startViewModel(engine, std::move(artboards), false, { scheduler, thumbnails });
        vm->setTranslationQueue(translations);
        vm->setLanguageManager(languages);
    }

    static std::shared_ptr<VXArtboard> base(std::vector<std::shared_ptr<VXModelInstance>> models = {},
        std::vector<VXTextBlock> texts = {}, const QString &name = QStringLiteral("Home"))
    {
        VXArtboard::Init init;
        init.name = name;
        // Height is twice the width, the same shape as the default 1000 x 2000 image from
        // screen().
        init.size = { 1.6f, 3.2f };
        init.models = std::move(models);
        init.textBlocks = std::move(texts);
        return VXArtboard::make(std::move(init));
    }
    static VXTextBlock text(const QString &string, const QString &role = QStringLiteral("Title"))
    {
        VXTextBlock block;
        block.role = role;
        block.string = string;
        return block;
    }

    // A screenshot whose pixels tell where they came from: red = x / 4, green = y / 8.
    QUrl screen(const QString &name, int width = 1000, int height = 2000)
    {
        // At the default size neither channel wraps: x = 999 gives red 249 and y = 1999 gives
        // green 249. From a width above 1024 or a height above 2048 the colours repeat and no
        // longer name one place.
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            // Format_RGB32 stores 32 bits per pixel, which is what lets a scan line be written as
            // QRgb values.
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgb((x / 4) % 256, (y / 8) % 256, 0);
        }
        const QString path = files.filePath(name);
        // PNG is lossless, so the position colours survive saving and loading.
        EXPECT_TRUE(image.save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    }
    // A device showing `screenURL`, with one callout cropped from it.
    static std::shared_ptr<VXModelInstance> deviceWithCallout(
        const QUrl &screenURL, QRectF rect = { 0.1, 0.1, 0.4, 0.2 })
    {
        auto device = std::make_shared<VXModelInstance>(QStringLiteral("Generic"));
        device->setScreenImageURL(screenURL);
        VXCallout callout;
        callout.sourceRect = rect;
        callout.imageURL = VXCallout::makeImageURL();
        EXPECT_TRUE(callout.imageURL);
        // The crop is read from the file behind screenURL, so that file must exist first;
        // otherwise the crop is a null image and saving it fails the expectation.
        EXPECT_TRUE(cropOf(screenURL, rect).save(callout.imageURL->toLocalFile(), "PNG"));
        device->setCallouts({ callout });
        return device;
    }
    // Turns a rectangle in fractions of the image into pixels, rounded outwards to whole ones.
    // With the default rect, a 1000 x 2000 screen gives a 400 x 400 crop from (100, 200), whose
    // first pixel has red 25 and green 25.
    static QImage cropOf(const QUrl &screenURL, const QRectF &rect)
    {
        const QImage image(screenURL.toLocalFile());
        return image.copy(QRectF(rect.x() * image.width(), rect.y() * image.height(), rect.width() * image.width(),
            rect.height() * image.height())
                              .toAlignedRect());
    }
    // Empty for no URL, for a file that can't be opened and for an empty file alike, so check for
    // content before comparing two results.
    static QByteArray bytes(const std::optional<QUrl> &url)
    {
        if (!url)
            return {};
        QFile file(url->toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Both the parent and the language code must match; the first match in the view model's order
    // wins, and null means there is none.
    static std::shared_ptr<VXArtboard> variantOf(
        const VXCanvasViewModel &viewModel, const VXArtboard &of, const QString &code)
    {
        for (const auto &artboard : viewModel.artboards()) {
            if (artboard->parentID() == of.id() && artboard->languageCode() == code)
                return artboard;
        }
        return nullptr;
    }
};

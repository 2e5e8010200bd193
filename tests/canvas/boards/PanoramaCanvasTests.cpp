#include "../camera/CanvasTestBoards.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/view/PanoramaSliceRequest.h"
#include "platform/ManualScheduler.h"
#include "render/board/LiveCompositor.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString panoramaCanvasIphone = QStringLiteral("app_store_iphone");

// Three numbered screenshots sharing one wide picture in fill mode, on a canvas over a
// real engine whose render loop does not run: the slices land in its live compositor.
class PanoramaCanvasTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<RenderEngineCore> core;
    std::shared_ptr<RenderEngine> engine;
    ScopedServices<UiServices> ui { [this](UiServices &s) {
        s.scheduler = scheduler;
        s.reduceMotion = [] { return true; };
    } };
    ScopedServices<CanvasServices> loads { [](CanvasServices &s) {
        s.loadPanoramaSlice = [](const PanoramaSliceRequest &request) {
            return QtFuture::makeReadyFuture(
                PanoramaMath::sliceImage(QUrl::fromLocalFile(request.path), request.plan, request.pixelSize));
        };
    } };
    QTemporaryDir dir;
    std::vector<std::shared_ptr<VXArtboard>> boards;
    std::shared_ptr<VXCanvasViewModel> vm;
    std::unique_ptr<VXCanvasExperimental> canvas;

    void SetUp() override
    {
        RenderEngineCore::Environment environment;
        environment.clock = std::make_shared<ManualClock>();
        environment.startLoop = false;
        core = std::make_shared<RenderEngineCore>(environment);
        core->setMainScheduler([](double, std::function<void()>) {});
        engine = std::make_shared<RenderEngine>(core);

        // Red on the left shading to blue on the right, a little wider than the row, so
        // the row spans nearly all of it.
        QImage picture(180, 100, QImage::Format_RGB32);
        for (int x = 0; x < picture.width(); ++x) {
            const int t = 255 * x / (picture.width() - 1);
            for (int y = 0; y < picture.height(); ++y)
                picture.setPixel(x, y, qRgb(255 - t, 0, t));
        }
        const QString path = dir.filePath("pano.png");
        ASSERT_TRUE(picture.save(path));
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < 3; ++i) {
            auto board = CanvasTestBoards::board(panoramaCanvasIphone, { float(i), 0, 0 }, { 0.3f, 0.6f }, i + 1);
            board->setBackgroundStyle(
                VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(path)), FillMode::fill));
            boards.push_back(board);
            list.push_back(board);
        }
        vm = GlimmetDocument::startViewModel(engine, std::move(list), false, { scheduler, queue });
        canvas = std::make_unique<VXCanvasExperimental>(vm, nullptr, false, nullptr, scheduler);
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
    }
    void TearDown() override
    {
        canvas.reset();
        scheduler->runPending();
        vm.reset();
        engine.reset();
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }

    [[nodiscard]] std::optional<QImage> slice(int board) const
    {
        const std::lock_guard guard(core->liveCompositor().cacheLock());
        const auto &overrides = core->liveCompositor().backgroundOverrides();
        const auto found = overrides.constFind(boards[size_t(board)]->id());
        return found == overrides.constEnd() ? std::nullopt : std::optional<QImage>(*found);
    }
    // Runs the canvas's reactions and tasks until `done` holds; the picture sizes are read
    // on a worker thread, which reports through the event loop.
    template <typename Done> bool settle(Done done)
    {
        const QDeadlineTimer deadline(TestSupport::hangBound);
        while (!done() && !deadline.hasExpired()) {
            scheduler->runPending();
            QApplication::processEvents();
            QThread::yieldCurrentThread();
        }
        return done();
    }
    [[nodiscard]] QRgb compositedCentre(int board) const
    {
        QImage devices(240, 480, QImage::Format_ARGB32_Premultiplied);
        devices.fill(Qt::transparent);
        const auto image = core->liveCompositor().composite(devices, boards[size_t(board)]->id(),
            boards[size_t(board)]->backgroundStyle(), std::nullopt, std::nullopt, {}, {}, true);
        return image ? image->pixel(120, 240) : 0;
    }
};

} // namespace

TEST_F(PanoramaCanvasTest, NeighboursOfTheShownRowCompositeTheirOwnSlices)
{
    ASSERT_EQ(canvas->visibleArtboardIDs().size(), 3);
    ASSERT_TRUE(settle([&] { return slice(0) && slice(1) && slice(2); }));
    EXPECT_EQ(canvas->state().panoramaOverrideKeys.size(), 3);
    EXPECT_EQ(slice(1)->size(), QSize(240, 480));
    // Left to right the row runs from red to blue.
    const QRgb left = compositedCentre(0);
    const QRgb middle = compositedCentre(1);
    const QRgb right = compositedCentre(2);
    EXPECT_GT(qRed(left), qRed(middle) + 40);
    EXPECT_GT(qRed(middle), qRed(right) + 40);
    EXPECT_LT(qBlue(left) + 40, qBlue(middle));
}

TEST_F(PanoramaCanvasTest, ABoardLeavingTheCanvasOrTurningToFitLosesItsSlice)
{
    ASSERT_TRUE(settle([&] { return slice(0) && slice(1) && slice(2); }));

    // Another size family is another screenshot group: the board leaves this canvas.
    boards[2]->setSizePresetID(QStringLiteral("app_store_ipad"));
    canvas->evaluateNow();
    ASSERT_FALSE(canvas->visibleArtboardIDs().contains(boards[2]->id()));
    EXPECT_FALSE(slice(2));
    EXPECT_FALSE(canvas->state().panoramaOverrideKeys.contains(boards[2]->id()));

    boards[0]->setBackgroundStyle(
        VXArtboardBackgroundStyle::image(boards[0]->backgroundStyle().asImage()->ref, FillMode::fit));
    EXPECT_TRUE(settle([&] { return !slice(0); }));
    EXPECT_FALSE(canvas->state().panoramaOverrideKeys.contains(boards[0]->id()));
}

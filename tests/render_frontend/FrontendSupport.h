#pragma once

#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/CompositeRequest.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/core/RenderEngineCore.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

// An engine without a loop thread on a hand-moved clock, drawing through a pass whose
// GPU finishes frames only when told, and whose composites and delayed main-thread
// work wait until the test runs them.
class FrontendTest : public ::testing::Test
{
protected:
    struct PendingComposite {
        CompositeRequest request;
        std::function<void(std::optional<QImage>)> resume;
    };
    struct Scheduled {
        double seconds = 0;
        std::function<void()> work;
    };

    void SetUp() override
    {
        RenderEngineCore::setHighRenderQuality(true);
        RenderEngineCore::Environment environment;
        environment.clock = clock;
        environment.sleep = [this](Clock::Duration d) { clock->advance(d); };
        environment.startLoop = false;
        engine = std::make_shared<RenderEngineCore>(environment);
        engine->setArtboardImageStore(store);
        engine->setCompositeRunner([this](CompositeRequest request, std::function<void(std::optional<QImage>)> resume) {
            composites.push_back({ std::move(request), std::move(resume) });
        });
        engine->setMainScheduler([this](double seconds, std::function<void()> work) {
            scheduled.push_back({ seconds, std::move(work) });
        });
        pass = OffscreenRenderPass::install(*engine);
        OffscreenRenderPass::Gpu gpu;
        gpu.submit = [this](const Scene3DEntity &, const Scene3DEntity &, QSize size) {
            const Scene3DRenderTicket ticket { ++lastTicket };
            submittedSizes[ticket.value] = size;
            return std::variant<Scene3DRenderTicket, Scene3DRenderError>(ticket);
        };
        gpu.poll = [this](Scene3DRenderTicket ticket) {
            return finished.count(ticket.value) ? Scene3DFrameState::complete : Scene3DFrameState::pending;
        };
        // Reads into the readback's own pixels when they fit, else into pixels from the
        // picture pool, as the render thread does.
        gpu.readback = [this](Scene3DRenderTicket ticket, QImage &into) {
            ++readbacks;
            const QSize size = submittedSizes[ticket.value];
            if (into.size() != size || into.format() != QImage::Format_ARGB32_Premultiplied)
                into = Scene3DPictureBuffers::shared().take(size);
            into.fill(qRgba(0, 0, 0, 0));
            into.setText(QStringLiteral("ticket"), QString::number(ticket.value));
            return true;
        };
        gpu.release = [](Scene3DRenderTicket) {};
        pass->setGpu(gpu);
        // The boards here carry no devices to populate.
        pass->setPopulator({});
    }

    void TearDown() override
    {
        // Drop queued notifications and commits that name this engine.
        QCoreApplication::sendPostedEvents();
    }

    // A registered board of the given render pixels.
    std::shared_ptr<RegisteredBoard> addBoard(int widthPx, int heightPx, const QString &name = QStringLiteral("Board"))
    {
        auto board = std::make_shared<RegisteredBoard>();
        board->artboardID = QUuid::createUuid();
        board->name = name;
        board->sizeMeters = { float(widthPx) / 800.0f, float(heightPx) / 800.0f };
        board->basePixelSize = QSizeF(widthPx, heightPx);
        board->textureSize = QSize(widthPx, heightPx);
        board->renderRoot = Scene3DEntity::make();
        // As registration does: the root hangs under the render volume, switched off.
        board->renderRoot->setEnabled(false);
        engine->hangBoardRoot(board->renderRoot);
        engine->withState([&](RenderEngineState &state) { state.registered.insert(board->artboardID, board); });
        return board;
    }

    template <typename F> decltype(auto) locked(F &&f)
    {
        return engine->withState([&](RenderEngineState &state) { return std::forward<F>(f)(state); });
    }

    // One pass of each board as the frame runs it, on this thread: in flight, the pass at
    // the board's render size, then the pass completion.
    bool drawFrame(const QList<QUuid> &ids)
    {
        bool all = true;
        for (const QUuid &id : ids) {
            const auto board = locked([&](RenderEngineState &state) {
                state.dirtyQueue.removeAll(id);
                const auto found = state.registered.value(id);
                found->renderPassInFlight = true;
                return found;
            });
            const QSize size = locked([&](RenderEngineState &) {
                const QSize pixels = RenderEngineCore::pixelSize(board->sizeMeters);
                return QSize(pixels.width() + board->spanLeftPx + board->spanRightPx, pixels.height());
            });
            const bool started = pass->run(board, size);
            locked([&](RenderEngineState &state) {
                if (started)
                    engine->completeRenderPass(state, *board, id);
                else
                    board->renderPassInFlight = false;
            });
            all = all && started;
        }
        return all;
    }

    // Lets the GPU finish a frame and the pass notice it.
    void finishFrame(std::uint64_t ticket)
    {
        finished.insert(ticket);
        pass->pollFrames();
    }

    // Runs the oldest composite with an image (or none) of the request's texture size.
    void resumeComposite(size_t index, bool withImage = true)
    {
        ASSERT_LT(index, composites.size());
        PendingComposite composite = composites.at(index);
        QImage image;
        if (withImage) {
            image = QImage(composite.request.texture.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            image.setText(QStringLiteral("composite"), QString::number(index));
        }
        composite.resume(withImage ? std::optional<QImage>(image) : std::nullopt);
    }

    // Whether the board's readback still holds its pixels (not when it has none).
    bool holdsPixels(const std::shared_ptr<RegisteredBoard> &board)
    {
        return locked([&](RenderEngineState &) {
            return board->readbackTexture && OffscreenRenderPass::holdsPixels(*board->readbackTexture);
        });
    }

    // Composites the board alone from what it drew last.
    void compositeAlone(const std::shared_ptr<RegisteredBoard> &board)
    {
        composites.clear();
        engine->refreshComposite(board->artboardID);
        ASSERT_EQ(composites.size(), 1u);
        resumeComposite(0);
    }

    // Draws the board alone, lets its frame finish and runs its composite.
    void drawAndComposite(const std::shared_ptr<RegisteredBoard> &board)
    {
        composites.clear();
        ASSERT_TRUE(drawFrame({ board->artboardID }));
        finishFrame(lastTicket);
        ASSERT_EQ(composites.size(), 1u);
        resumeComposite(0);
    }

    // Draws the board alone as a document coming to rest draws it, owing nothing more, and
    // runs its composite.
    void drawAndCompositeAtRest(const std::shared_ptr<RegisteredBoard> &board)
    {
        composites.clear();
        ASSERT_TRUE(drawFrame({ board->artboardID }));
        locked([&](RenderEngineState &state) {
            board->settlePassesRemaining = 0;
            board->drawsOnUnasked = false;
            state.dirtyQueue.removeAll(board->artboardID);
        });
        finishFrame(lastTicket);
        ASSERT_EQ(composites.size(), 1u);
        EXPECT_FALSE(composites.front().request.texture.isNull());
        resumeComposite(0);
    }

    // Runs the delayed main-thread work that is due, moving the clock by its delay.
    void runScheduled()
    {
        auto due = std::exchange(scheduled, {});
        for (Scheduled &item : due) {
            clock->advanceSeconds(item.seconds);
            item.work();
        }
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ArtboardImageStore> store = std::make_shared<ArtboardImageStore>();
    std::shared_ptr<RenderEngineCore> engine;
    std::shared_ptr<OffscreenRenderPass> pass;
    std::uint64_t lastTicket = 0;
    std::map<std::uint64_t, QSize> submittedSizes;
    std::set<std::uint64_t> finished;
    int readbacks = 0;
    std::vector<PendingComposite> composites;
    std::vector<Scheduled> scheduled;
};

#pragma once

#include "model/core/VXArtboard.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/LiveExportError.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "render/export/RenderSessionGate.h"
#include "render/export/VXLiveExportPipeline.h"
#include "render/export/VXRenderExporter.h"
#include "render/overlay/OverlayTextureFactory.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <exception>
#include <gtest/gtest.h>
#include <optional>

// How a run ended: its value or what it threw.
template <typename T> struct RunOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T> QCoro::Task<void> collect(QCoro::Task<T> task, RunOutcome<T> &outcome)
{
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
}

inline QCoro::Task<void> collect(QCoro::Task<void> task, RunOutcome<bool> &outcome)
{
    try {
        co_await std::move(task);
        outcome.value = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
}

using TestSupport::spinUntil;

template <typename E> std::optional<E> thrownAs(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// What a run threw, for failure messages.
inline std::string describeError(const std::exception_ptr &error)
{
    if (!error)
        return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const LiveExportError &e) {
        return "LiveExportError: " + e.description().toStdString();
    } catch (const std::exception &e) {
        return std::string("exception: ") + e.what();
    } catch (...) {
    }
    return "an unknown error";
}

// A document's engine front end over a core without a loop thread, on a hand-moved clock.
// Its GPU finishes each frame at the next poll unless stalled, and returns a plain
// transparent readback; the engine's delayed main-thread work runs from the event loop,
// drawing the dirty boards first, as the loop would.
class ExportRunTest : public ::testing::Test
{
protected:
    // The cores the engine plans for; 0 is the machine's.
    int activeProcessors = 0;

    void SetUp() override
    {
        RenderEngineCore::setHighRenderQuality(true);
        RenderEngineCore::Environment environment;
        environment.clock = clock;
        environment.sleep = [this](Clock::Duration d) { clock->advance(d); };
        environment.startLoop = false;
        environment.activeProcessors = activeProcessors;
        environment.drawingProgress
            = [this] { return drawingProgress ? drawingProgress() : RunnableTime::ofThisProcessButCaller(); };
        core = std::make_shared<RenderEngineCore>(environment);
        core->setMainScheduler(
            [this](double seconds, std::function<void()> work) { runOnMain(seconds, std::move(work)); });
        pass = OffscreenRenderPass::install(*core);
        OffscreenRenderPass::Gpu gpu;
        gpu.submit = [this](const Scene3DEntity &, const Scene3DEntity &, QSize size) {
            if (noContext)
                return std::variant<Scene3DRenderTicket, Scene3DRenderError>(Scene3DRenderError::contextUnavailable);
            const Scene3DRenderTicket ticket { ++lastTicket };
            sizes[ticket.value] = size;
            return std::variant<Scene3DRenderTicket, Scene3DRenderError>(ticket);
        };
        gpu.poll = [this](Scene3DRenderTicket ticket) {
            const bool stalled = gpuStalled || (stalledBoard && ticketBoards[ticket.value] == *stalledBoard);
            return stalled ? Scene3DFrameState::pending : Scene3DFrameState::complete;
        };
        gpu.readback = [this](Scene3DRenderTicket ticket, QImage &into) {
            into = QImage(sizes[ticket.value], QImage::Format_ARGB32_Premultiplied);
            into.fill(Qt::transparent);
            return true;
        };
        gpu.release = [](Scene3DRenderTicket) {};
        pass->setGpu(gpu);
        // A pass that rode on a frame in flight took no ticket of its own.
        core->setBoardRenderedHook([this](const QUuid &artboardID) {
            if (lastTicket != 0 && !ticketBoards.contains(lastTicket))
                ticketBoards[lastTicket] = artboardID;
        });
        pass->setPopulator({});
        engine = std::make_shared<RenderEngine>(core);
        engine->setApplicationActivity([] { return true; });
    }

    void TearDown() override
    {
        // A test's tick hook may reach its own locals, which are gone by now.
        onTick = nullptr;
        QCoreApplication::processEvents();
        EXPECT_FALSE(VXRenderExporter::sessionGate().isHeld()) << "every session gives the gate back";
        engine.reset();
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }

    static std::shared_ptr<VXArtboard> artboard(const QString &name, QSize pixels,
        std::optional<QString> preset = std::nullopt, std::optional<VXVariation> variation = std::nullopt,
        std::optional<QUuid> parentID = std::nullopt)
    {
        VXArtboard::Init init;
        init.name = name;
        init.size = { float(pixels.width()) / 800.0f, float(pixels.height()) / 800.0f };
        init.sizePresetID = std::move(preset);
        init.variation = std::move(variation);
        init.parentID = parentID;
        init.sequenceIndex = 1;
        return VXArtboard::make(std::move(init));
    }

    // The engine's loop for `seconds` of the hand-moved clock, every overlay and composite ended.
    void runFor(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.1) {
            clock->advanceSeconds(0.1);
            core->renderFrame();
            pass->pollFrames();
            QCoreApplication::processEvents();
            // Until every answer is handed over, not only until the requests leave the
            // table: on a busy machine the drawing thread may answer well after that.
            OverlayTextureFactory::shared().waitForIdle();
        }
        core->compositeQueue().waitForDone();
        QCoreApplication::processEvents();
    }

    // The hand-moved clock only moves while no background work runs, so a slow thread
    // pool never passes for a board that does not settle.
    void runOnMain(double seconds, std::function<void()> work)
    {
        QTimer::singleShot(0, QCoreApplication::instance(),
            [this, seconds, work = std::move(work), weak = std::weak_ptr<RenderEngineCore>(core)]() mutable {
                if (weak.expired())
                    return;
                if (QThreadPool::globalInstance()->activeThreadCount() > 0
                    || core->compositeQueue().activeThreadCount() > 0
                    || OverlayTextureFactory::shared().inFlightCount() > 0) {
                    QTimer::singleShot(
                        1, QCoreApplication::instance(), [this, seconds, work = std::move(work), weak]() mutable {
                            if (!weak.expired())
                                runOnMain(seconds, std::move(work));
                        });
                    return;
                }
                clock->advanceSeconds(seconds);
                if (onTick)
                    onTick();
                core->renderFrame();
                pass->pollFrames();
                work();
            });
    }

    RunOutcome<QStringList> runExport(const VXLiveExportPipeline::Artboards &artboards,
        VXLiveExportPipeline::ExportOptions options, int limitMs = 20000)
    {
        RunOutcome<QStringList> outcome;
        auto runner
            = collect(engine->liveExport()->exportArtboards(artboards, folder.path(), std::move(options)), outcome);
        EXPECT_TRUE(spinUntil([&] { return outcome.done; }, limitMs)) << "the run ends";
        return outcome;
    }

    [[nodiscard]] bool isRegistered(const QUuid &id)
    {
        return core->withState([&](RenderEngineState &state) { return state.registered.contains(id); });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RenderEngineCore> core;
    std::shared_ptr<OffscreenRenderPass> pass;
    std::shared_ptr<RenderEngine> engine;
    std::uint64_t lastTicket = 0;
    std::map<std::uint64_t, QSize> sizes;
    bool gpuStalled = false;
    // This board's frames never finish.
    std::optional<QUuid> stalledBoard;
    std::map<std::uint64_t, QUuid> ticketBoards;
    // The renderer can make no OpenGL context.
    bool noContext = false;
    // Runs before each delayed main-thread step of the engine.
    std::function<void()> onTick;
    // What the engine's settle waits read as the drawing threads' progress; none: the real threads'.
    std::function<RunnableTime()> drawingProgress;
    [[nodiscard]] double clockSeconds() const { return Clock::seconds(clock->now().time_since_epoch()); }
    QTemporaryDir folder;
};

/*
 * Lets a test run frames and loop iterations on its own thread and see what came of them. A test
 * adds boards, queues them, runs the engine by hand, then reads the recorded passes and sleeps.
 * Engine state is reached through withState, and two hooks let a test act in the middle of a pass
 * or a sleep.
 */
#pragma once

#include "render/board/RegisteredBoard.h"
#include "render/core/FrameDispatcher.h"
#include "render/core/RenderEngineCore.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// An engine without a loop thread, on a hand-moved clock; its sleeps move the clock
// and are recorded, and its render pass records each board it is asked to draw.
class RenderCoreTest : public ::testing::Test
{
protected:
    struct Pass {
        QUuid id;
        QSize size;
    };

    void SetUp() override
    {
        // The quality setting is static and outlives an engine, so it is set before each test; the
        // 800 pixels a scene unit in addBoard hold only while it is high.
        RenderEngineCore::setHighRenderQuality(true);
        RenderEngineCore::Environment environment;
        environment.clock = clock;
        environment.sleep = [this](Clock::Duration d) {
            sleeps.push_back(d);
            clock->advance(d);
            // The clock has already moved, so the hook sees the time at the end of the slice.
            if (onSleep)
                onSleep();
        };
        environment.startLoop = false;
        engine = std::make_unique<RenderEngineCore>(environment);
        engine->setBoardRenderPass([this](const std::shared_ptr<RegisteredBoard> &board, QSize size) {
            // The engine must have set the flag before it calls the pass.
            EXPECT_TRUE(engine->withState([&](RenderEngineState &) { return board->renderPassInFlight; }));
            if (refusedBoards.contains(board->artboardID))
                return false;
            // A refused board has returned by now, so it leaves no record and does not run onPass.
            passes.push_back({ board->artboardID, size });
            if (onPass)
                onPass();
            return true;
        });
    }

    // A registered board of the given render pixels at 800 pixels a scene unit.
    QUuid addBoard(int widthPx, int heightPx)
    {
        auto board = std::make_shared<RegisteredBoard>();
        board->artboardID = QUuid::createUuid();
        // 1000 pixels become 1.25 scene units, which pixelSize turns back into 1000.
        board->sizeMeters = { float(widthPx) / 800.0f, float(heightPx) / 800.0f };
        engine->withState([&](RenderEngineState &state) { state.registered.insert(board->artboardID, board); });
        return board->artboardID;
    }

    std::shared_ptr<RegisteredBoard> board(const QUuid &id)
    {
        // Null for an id that is not registered.
        return engine->withState([&](RenderEngineState &state) { return state.registered.value(id); });
    }

    void queue(const QList<QUuid> &ids)
    {
        engine->withState([&](RenderEngineState &state) {
            for (const QUuid &id : ids)
                FrameDispatcher::enqueueDirty(state, id);
        });
    }

    QList<QUuid> dirtyQueue()
    {
        return engine->withState([](RenderEngineState &state) { return state.dirtyQueue; });
    }

    void setPendingBuffers(int count)
    {
        engine->withState([&](RenderEngineState &state) {
            state.pendingCommandBuffers.clear();
            // The addresses are made up, 1 upwards: distinct, so the set holds exactly count
            // entries, and not to be dereferenced.
            for (int i = 0; i < count; ++i)
                state.pendingCommandBuffers.insert(reinterpret_cast<const void *>(quintptr(i + 1)));
        });
    }

    QList<QUuid> drawnIDs() const
    {
        QList<QUuid> ids;
        for (const Pass &pass : passes)
            ids.append(pass.id);
        return ids;
    }

    double sleptSeconds() const
    {
        Clock::Duration total { 0 };
        for (const auto d : sleeps)
            total += d;
        return Clock::seconds(total);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<RenderEngineCore> engine;
    std::vector<Pass> passes;
    std::vector<Clock::Duration> sleeps;
    QSet<QUuid> refusedBoards;
    std::function<void()> onPass;
    std::function<void()> onSleep;
};

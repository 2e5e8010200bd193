#pragma once

#include "render/core/RenderEngineCore.h"

#include <QSize>
#include <QUuid>

// Decides what one frame of the loop draws: orders the dirty queue, limits the jobs by
// the GPU's backlog and a pixel budget, runs the board render pass for each, and queues
// a board again while it settles or animates. Runs on the loop thread.
class FrameDispatcher
{
public:
    explicit FrameDispatcher(RenderEngineCore &core);

    // Set both before any board is queued: the loop thread reads them without a lock.
    void setBoardRenderPass(RenderEngineCore::BoardRenderPass pass) { m_boardRenderPass = std::move(pass); }
    void setBoardRenderedHook(RenderEngineCore::BoardRenderedHook hook) { m_boardRenderedHook = std::move(hook); }

    // With the state lock held: queue a registered board once, else remember it for
    // its registration.
    static void enqueueDirty(RenderEngineState &state, const QUuid &artboardID);
    // With the state lock held, after each started pass.
    void completeRenderPass(RenderEngineState &state, RegisteredBoard &board, const QUuid &boardID);
    // Draws up to the frame's job limit; reports whether any board was drawn.
    bool renderFrame();
    // With the state lock held; see RenderEngineCore::prioritizeDirtyQueue.
    static int prioritizeDirtyQueue(RenderEngineState &state, double now);

private:
    // With the state lock held: the queued board the frame draws next, or the queue's end.
    // First the boards someone waits for, then those no view shows, then the passes a
    // board draws on only because it is new.
    static QList<QUuid>::iterator nextToDraw(RenderEngineState &state, double now);
    // The board is queued only to draw on through its first second, which nobody asked for.
    [[nodiscard]] static bool drawsOnForNewnessAlone(const RegisteredBoard &board, double now);

    [[nodiscard]] static int jobLimit(const RenderEngineState &state);
    // The board's render-target pixels, with its span extents.
    [[nodiscard]] static qint64 boardPixels(const RegisteredBoard &board, QSize &renderTargetSize);
    // The loop's periodic cleanup hook.
    void proactiveCleanup();
    void runProactiveCleanupIfDue();

    RenderEngineCore &m_core;
    RenderEngineCore::BoardRenderPass m_boardRenderPass;
    RenderEngineCore::BoardRenderedHook m_boardRenderedHook;
    // Loop thread only.
    double m_lastProactiveCleanup = 0;
};

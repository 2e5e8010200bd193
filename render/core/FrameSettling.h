#pragma once

#include "render/core/RenderEngineCore.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EngineLifeline;
struct SettleWait;

// What an export waits for before it reads boards back: every board drawn, read back
// and composited after the wait began, and no command buffer left pending. Main thread.
class FrameSettling
{
public:
    FrameSettling(RenderEngineCore &core, EngineLifeline &lifeline, std::function<RunnableTime()> drawingProgress = {});

    [[nodiscard]] Cancellable waitForSettledFrames(const QList<QUuid> &artboardIDs, double timeout,
        std::function<void(std::optional<LiveExportError>)> completion,
        std::function<void(const QUuid &)> boardSettled = {});
    void drainPendingCommandBuffers(std::function<void()> done);
    // The board's picture was composited, or counted as made: the waits for it look again soon.
    void boardMovedOn(const QUuid &artboardID);

    // With the state lock held.
    [[nodiscard]] static QHash<QUuid, LiveExportBaseline> liveExportBaselines(
        const RenderEngineState &state, const QList<QUuid> &artboardIDs);
    [[nodiscard]] static LiveExportFrameCheck liveExportFrameCheck(const RenderEngineState &state,
        const QList<QUuid> &artboardIDs, const QHash<QUuid, LiveExportBaseline> &baselines);
    // The passes the boards have completed, summed.
    [[nodiscard]] static std::uint64_t completedPasses(const RenderEngineState &state, const QList<QUuid> &artboardIDs);
    // Takes the boards' present sequence numbers as their new baselines.
    static void rebaseline(
        const RenderEngineState &state, const QList<QUuid> &artboardIDs, QHash<QUuid, LiveExportBaseline> &baselines);

private:
    RenderEngineCore &m_core;
    EngineLifeline &m_lifeline;
    std::function<RunnableTime()> m_drawingProgress;
    std::vector<std::weak_ptr<SettleWait>> m_waits;
};

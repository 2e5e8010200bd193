#pragma once

#include "platform/Cancellable.h"
#include "platform/Clock.h"

#include <QImage>
#include <QRectF>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// The picture laid over a tile between the end of a block edit and the engine's next
// image of the artboard, so the block never blinks back to its old state. It stays fully
// visible for a short while after the last show(), then fades out. Main thread only.
class CanvasTextGhost
{
public:
    struct Overlay {
        // Artboard-sized, stretched over `rect` (view points).
        QImage image;
        QRectF rect;
    };

    static constexpr std::chrono::milliseconds holdTime { 300 };
    static constexpr std::chrono::milliseconds fadeTime { 200 };

    // `changed` asks for a repaint: on show, on every fade step and on clear.
    CanvasTextGhost(std::shared_ptr<Scheduler> scheduler, std::function<void()> changed);

    // Replaces a ghost still shown and restarts its hold.
    void show(Overlay overlay);
    void clear();
    [[nodiscard]] const std::optional<Overlay> &overlay() const { return m_overlay; }
    // 1 while held, easing out to 0 over the fade.
    [[nodiscard]] double opacity() const;

private:
    void fadeStep();

    std::shared_ptr<Scheduler> m_scheduler;
    std::function<void()> m_changed;
    std::optional<Overlay> m_overlay;
    std::optional<Clock::TimePoint> m_fadeStart;
    Cancellable m_task;
};

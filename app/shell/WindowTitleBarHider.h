#pragma once

#include "platform/Cancellable.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Scheduler;

// Gives a document window its title-bar treatment. The title-bar settings themselves
// (full-size content, transparent title bar, unified toolbar) belong to the window
// manager on Linux and are left as it draws them; what remains are the adjustments that
// other views register (the studio's title-bar views, the split-view dividers), run at
// once and once more after the window has settled.
class WindowTitleBarHider
{
public:
    using Adjustment = std::function<void(QWidget &window)>;
    static constexpr std::chrono::milliseconds secondPassDelay { 1500 };

    // Every window's adjustments, registered once at start-up.
    [[nodiscard]] static std::vector<Adjustment> &adjustments();

    explicit WindowTitleBarHider(std::shared_ptr<Scheduler> scheduler);

    // Runs the adjustments on `window` and arms one second pass, which does nothing once
    // the window is gone.
    void configure(QWidget &window);

private:
    static void adjust(QWidget &window);

    std::shared_ptr<Scheduler> m_scheduler;
    Cancellable m_secondPass;
};

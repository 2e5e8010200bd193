#pragma once

#include "platform/Cancellable.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// The rules of the inspectors' interaction slider without its widget: snapping (soft
// near grid points, hard grids with Shift or Shift and Option), keyboard steps and the
// throttle that writes the document at most once per 40 ms while the knob follows the
// pointer at full rate. The first change after a quiet spell is written at once, later
// ones in the window are merged into the last, and the end of a drag writes at once.
class InteractionSliderCore
{
public:
    static constexpr double throttleSeconds = 0.04;

    struct Modifiers {
        bool shift = false;
        bool option = false;
    };

    struct Configuration {
        double lower = 0;
        double upper = 1;
        std::optional<double> snapIncrement;
        double snapTolerance = 0;
        std::optional<double> arrowStep;
        std::optional<double> shiftSnapIncrement;
        std::optional<double> shiftOptionSnapIncrement;
    };

    // `read` and `write` are the bound model value; write is called only with a changed value.
    InteractionSliderCore(Configuration configuration, std::function<double()> read, std::function<void(double)> write,
        std::shared_ptr<Scheduler> scheduler);

    [[nodiscard]] double scrubbingValue() const { return m_scrubbing; }
    [[nodiscard]] bool hasPendingCommit() const { return m_pending.has_value(); }

    [[nodiscard]] double snapped(double value, Modifiers held) const;
    [[nodiscard]] double clamped(double value) const;
    [[nodiscard]] double keyStep(Modifiers pressed) const;

    // The slider moved to `value` during a drag.
    void scrub(double value, Modifiers held);
    void beginEditing();
    void endEditing(Modifiers held);
    // Up and Right step by +1, Down and Left by -1; written at once.
    void nudge(int direction, Modifiers pressed);
    // The bound value changed from outside: only the knob moves.
    void boundValueChanged();

    void commit(double value, Modifiers held);
    void commitThrottled(double value, Modifiers held);

private:
    Configuration m_configuration;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
    std::shared_ptr<Scheduler> m_scheduler;
    double m_scrubbing = 0;
    std::optional<Clock::TimePoint> m_lastUpdate;
    std::optional<double> m_pending;
    Cancellable m_timer;
};

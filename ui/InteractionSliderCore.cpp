#include "ui/InteractionSliderCore.h"

#include "platform/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace {
bool usable(const std::optional<double> &increment)
{
    return increment && *increment != 0;
}

double onGrid(double value, double grid)
{
    // std::round rounds halves away from zero.
    return std::round(value / grid) * grid;
}
} // namespace

InteractionSliderCore::InteractionSliderCore(Configuration configuration, std::function<double()> read,
    std::function<void(double)> write, std::shared_ptr<Scheduler> scheduler)
    : m_configuration(configuration)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_scheduler(std::move(scheduler))
    , m_scrubbing(m_read())
{
}

double InteractionSliderCore::snapped(double value, Modifiers held) const
{
    const auto &c = m_configuration;
    if (held.shift) {
        if (held.option && usable(c.shiftOptionSnapIncrement))
            return onGrid(value, *c.shiftOptionSnapIncrement);
        if (usable(c.shiftSnapIncrement))
            return onGrid(value, *c.shiftSnapIncrement);
    }
    if (usable(c.snapIncrement) && c.snapTolerance > 0 && !held.option) {
        const double nearest = onGrid(value, *c.snapIncrement);
        if (std::abs(value - nearest) <= c.snapTolerance)
            return nearest;
    }
    return value;
}

double InteractionSliderCore::clamped(double value) const
{
    return std::min(std::max(value, m_configuration.lower), m_configuration.upper);
}

double InteractionSliderCore::keyStep(Modifiers pressed) const
{
    const auto &c = m_configuration;
    if (pressed.shift) {
        if (pressed.option && usable(c.shiftOptionSnapIncrement))
            return *c.shiftOptionSnapIncrement;
        if (usable(c.shiftSnapIncrement))
            return *c.shiftSnapIncrement;
    }
    const double base = c.arrowStep ? *c.arrowStep
        : usable(c.snapIncrement)   ? *c.snapIncrement
                                    : (c.upper - c.lower) / 200;
    double multiplier = 1;
    if (pressed.shift)
        multiplier *= 10;
    if (pressed.option)
        multiplier *= 0.1;
    return base * multiplier;
}

void InteractionSliderCore::scrub(double value, Modifiers held)
{
    m_scrubbing = clamped(snapped(value, held));
    commitThrottled(m_scrubbing, held);
}

void InteractionSliderCore::beginEditing()
{
    m_scrubbing = m_read();
}

void InteractionSliderCore::endEditing(Modifiers held)
{
    commit(m_scrubbing, held);
}

void InteractionSliderCore::nudge(int direction, Modifiers pressed)
{
    const double value = clamped(snapped(m_scrubbing + direction * keyStep(pressed), pressed));
    m_scrubbing = value;
    commit(value, pressed);
}

void InteractionSliderCore::boundValueChanged()
{
    const double bound = m_read();
    if (bound != m_scrubbing)
        m_scrubbing = bound;
}

void InteractionSliderCore::commit(double value, Modifiers held)
{
    const double c = clamped(snapped(value, held));
    if (m_read() != c)
        m_write(c);
    m_lastUpdate = m_scheduler->now();
    m_timer.cancel();
    m_pending.reset();
}

void InteractionSliderCore::commitThrottled(double value, Modifiers held)
{
    const auto now = m_scheduler->now();
    const auto window = Clock::fromSeconds(throttleSeconds);
    if (!m_lastUpdate || now - *m_lastUpdate >= window) {
        commit(value, held);
        return;
    }
    m_pending = value;
    m_timer.cancel();
    m_timer = m_scheduler->scheduleAt(*m_lastUpdate + window, [this, held] {
        if (const auto pending = std::exchange(m_pending, std::nullopt))
            commit(*pending, held);
    });
}

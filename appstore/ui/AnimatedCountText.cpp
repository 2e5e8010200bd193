/*
 * Each frame works out the shown value afresh from a start value, a target, a start time and the
 * clock, so a late or dropped timer tick costs smoothness but not accuracy. The move ends through
 * setCount, which stops the timer and leaves the exact target.
 */
#include "appstore/ui/AnimatedCountText.h"

#include "platform/Clock.h"
#include "ui/UiServices.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double counterSeconds(const Clock &clock)
{
    return Clock::seconds(clock.now().time_since_epoch());
}

} // namespace

QString AnimatedCountText::countText(double count)
{
    // A value outside what a 64-bit count holds is shown at the nearest end.
    constexpr double largest = 9.2e18;
    // NaN is replaced first because std::clamp would let it through, and converting it to an
    // integer is undefined.
    const double rounded = std::isnan(count) ? 0.0 : std::clamp(std::round(count), 0.0, largest);
    return QLocale().toString(qint64(rounded));
}

AnimatedCountText::AnimatedCountText(std::shared_ptr<Clock> clock, QWidget *parent)
    : QLabel(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedCountText::advance);
    QLabel::setText(countText(0));
}

void AnimatedCountText::display(double count)
{
    m_count = count;
    const QString shown = countText(count);
    if (QLabel::text() != shown)
        QLabel::setText(shown);
}

void AnimatedCountText::setCount(double count)
{
    m_animating = false;
    m_timer.stop();
    display(count);
}

void AnimatedCountText::animateTo(double target, double duration, double delay, QEasingCurve curve)
{
    if (duration <= 0 || UiServices::isMotionReduced()) {
        setCount(target);
        return;
    }
    // m_count holds the unrounded value last shown, so a move started during another goes on from
    // there without a jump.
    m_from = m_count;
    m_target = target;
    m_startsAt = counterSeconds(*m_clock) + std::max(delay, 0.0);
    m_duration = duration;
    m_curve = std::move(curve);
    m_animating = true;
    m_timer.start();
}

void AnimatedCountText::advance()
{
    if (!m_animating)
        return;
    const double progress = (counterSeconds(*m_clock) - m_startsAt) / m_duration;
    // Within a nanosecond of the end counts as the end.
    if (progress >= 1 - 1e-9) {
        setCount(m_target);
        return;
    }
    // During the delay progress is negative and is held at 0. From 3 to 7, a curve value of 0.5
    // shows 5.
    display(m_from + (m_target - m_from) * m_curve.valueForProgress(std::max(progress, 0.0)));
}

#pragma once

#include <QEasingCurve>
#include <QLabel>
#include <QTimer>
#include <memory>

class Clock;

// A whole number that counts smoothly to a new value: each frame shows the value in
// between, rounded, so a move from 3 to 7 steps through 4, 5 and 6. The frames follow the
// injected clock; with reduced motion the number jumps.
class AnimatedCountText : public QLabel
{
    Q_OBJECT
public:
    // Rounded half away from zero, never below 0, grouped as the current locale groups.
    [[nodiscard]] static QString countText(double count);

    explicit AnimatedCountText(std::shared_ptr<Clock> clock, QWidget *parent = nullptr);

    [[nodiscard]] double count() const { return m_count; }
    // At once, ending any move.
    void setCount(double count);
    // From the shown value to `target` over `duration` seconds, starting after `delay`.
    void animateTo(
        double target, double duration, double delay = 0, QEasingCurve curve = QEasingCurve(QEasingCurve::InOutCubic));
    [[nodiscard]] bool isAnimating() const { return m_animating; }
    // Shows the value for the clock's present time; the frame timer calls it.
    void advance();

private:
    void display(double count);

    std::shared_ptr<Clock> m_clock;
    double m_count = 0;
    double m_from = 0;
    double m_target = 0;
    double m_startsAt = 0;
    double m_duration = 0;
    QEasingCurve m_curve;
    bool m_animating = false;
    QTimer m_timer;
};

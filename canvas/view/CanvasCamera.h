#pragma once

#include "platform/Observed.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class Clock;

// Maps the canvas's world plane onto the view: a view point is world × scale + offset,
// y downwards. Keeps the content inside pan limits with a bounded overscroll, rubber-
// bands pans past them, carries trackpad momentum, animates flights and remembers one
// viewport per screenshot group. It owns no timer: the view calls tick() on each frame
// while isAnimating(), so a test moves it with a manual clock. Main thread only.
//
// Tracked keys: "scale", "offset", "flight", "panSpringX", "panSpringY"; each announces
// only a real change.
class CanvasCamera
{
public:
    static constexpr double minimumScale = 0.2;
    static constexpr double maximumScale = 8;
    static constexpr double springDuration = 0.28;

    struct Viewport {
        double scale = 0.5;
        QPointF offset;
        friend bool operator==(const Viewport &, const Viewport &) = default;
    };

    struct Flight {
        enum class Easing { smootherstep, easeOutBack };
        double startScale = 0;
        QPointF startOffset;
        double endScale = 0;
        QPointF endOffset;
        double startTime = 0;
        double duration = 0;
        Easing easing = Easing::smootherstep;
        // Brings an out-of-limits offset back inside: the frames between are not clamped.
        bool isBoundaryRecovery = false;
        friend bool operator==(const Flight &, const Flight &) = default;
    };

    struct PanSpring {
        double start = 0;
        double end = 0;
        double startTime = 0;
        friend bool operator==(const PanSpring &, const PanSpring &) = default;
        // Critically damped: lands on end exactly after springDuration.
        [[nodiscard]] double value(double now) const;
    };

    // The clock whose seconds tick() and the animations are measured in.
    explicit CanvasCamera(std::shared_ptr<Clock> clock);
    CanvasCamera(const CanvasCamera &) = delete;
    CanvasCamera &operator=(const CanvasCamera &) = delete;

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }
    // Seconds of the camera's clock, the time base of tick().
    [[nodiscard]] double now() const;

    [[nodiscard]] double scale() const;
    void setScale(double scale);
    [[nodiscard]] QPointF offset() const;
    void setOffset(QPointF offset);
    [[nodiscard]] const std::optional<Flight> &flight() const;
    [[nodiscard]] const std::optional<PanSpring> &panSpringX() const;
    [[nodiscard]] const std::optional<PanSpring> &panSpringY() const;

    [[nodiscard]] const std::optional<QString> &screenshotGroupID() const { return m_screenshotGroupID; }
    [[nodiscard]] QHash<QString, Viewport> &groupViewports() { return m_groupViewports; }
    [[nodiscard]] const std::optional<QPointF> &unresistedPanOffset() const { return m_unresistedPanOffset; }
    void clearUnresistedPanOffset() { m_unresistedPanOffset.reset(); }
    [[nodiscard]] bool acceptsPanMomentum() const { return m_acceptsPanMomentum; }
    void setAcceptsPanMomentum(bool accepts) { m_acceptsPanMomentum = accepts; }
    [[nodiscard]] bool stoppedMomentumY() const { return m_stoppedMomentumY; }
    // Kept by the first-use pan hint.
    double userPanAccumulation = 0;

    [[nodiscard]] QPointF screenPoint(QPointF world) const;
    [[nodiscard]] QPointF worldPoint(QPointF view) const;
    [[nodiscard]] QPointF clampedOffset(QPointF offset, double scale) const;
    [[nodiscard]] bool isAnimating() const;

    void stopAnimations();
    void tick(double now);
    void fly(double toScale, QPointF offset, double duration);
    void zoom(double to, QPointF anchor);
    void endMagnify(QPointF anchor);
    void pan(QSizeF by, bool resisting);
    void releaseRubberBand(bool animated);
    void springBack(double toX, double y, bool animated);
    void applyMomentum(QSizeF by, bool animated);
    void setContentBounds(const QRectF &bounds, QSizeF viewSize);
    void updateContentBounds(const QRectF &bounds, QSizeF viewSize, bool animated);
    void activateGroup(const std::optional<QString> &groupID, const Viewport &defaultViewport);

    // The shown overshoot of an unresisted overshoot, and back, for a resistance limit.
    [[nodiscard]] static double rubberBand(double overshoot, double limit);
    [[nodiscard]] static double inverseRubberBand(double shown, double limit);
    [[nodiscard]] static double ease(Flight::Easing easing, double progress);

private:
    void setFlight(std::optional<Flight> flight);
    void setPanSpringX(std::optional<PanSpring> spring);
    void setPanSpringY(std::optional<PanSpring> spring);
    void resetGestureState();
    [[nodiscard]] double resistanceLimitX() const;
    [[nodiscard]] double resistanceLimitY() const;

    // QPointF's own == is fuzzy: an offset announces any change at all.
    struct ExactPoint {
        bool operator()(const QPointF &a, const QPointF &b) const { return a.x() == b.x() && a.y() == b.y(); }
    };

    mutable ObservationRegistrar m_registrar;
    std::shared_ptr<Clock> m_clock;
    Observed<double> m_scale { m_registrar, "scale", 0.5 };
    Observed<QPointF, ExactPoint> m_offset { m_registrar, "offset" };
    Observed<std::optional<Flight>> m_flight { m_registrar, "flight" };
    Observed<std::optional<PanSpring>> m_panSpringX { m_registrar, "panSpringX" };
    Observed<std::optional<PanSpring>> m_panSpringY { m_registrar, "panSpringY" };
    std::optional<QString> m_screenshotGroupID;
    QHash<QString, Viewport> m_groupViewports;
    std::optional<QPointF> m_unresistedPanOffset;
    bool m_acceptsPanMomentum = false;
    bool m_stoppedMomentumX = false;
    bool m_stoppedMomentumY = false;
    QRectF m_lastWorldBounds;
    QSizeF m_lastViewSize { 0, 0 };
};

#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class QPainter;

// The animated emblem of a running publish: a breathing glow behind the app's icon, a
// field of drifting sparks around it and, on success, a check-mark badge and a burst.
// Every frame is derived from the clock's time and fixed numbers, so a frame at a given
// time always looks the same. The frame timer runs only while the emblem is visible and
// motion is not reduced; with reduced motion the emblem is drawn still.
class ASCPublishLoader : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { loading, success };
    struct Particle {
        double seed = 0;
        double lifetime = 0;
        double offset = 0;
        double swayFreq = 0;
        double swayPhase = 0;
        double twinkleFreq = 0;
        double twinklePhase = 0;
        friend bool operator==(const Particle &, const Particle &) = default;
    };
    // What one frame is drawn from: the emblem's settings and the times its state changed
    // (seconds since 2001-01-01 UTC).
    struct Scene {
        double size = 80;
        double breathDuration = 2.8;
        QImage icon;
        Mode mode = Mode::loading;
        std::vector<Particle> particles;
        bool dark = false;
        bool reduceMotion = false;
        std::optional<double> entranceStart;
        std::optional<double> successFlipStart;
        // When the mode last changed, for the icon's bounce and the badge; none before.
        std::optional<double> modeChangedAt;
        // When the breathing (re)started.
        double breathStart = 0;
    };
    // What stays the same from frame to frame: the glow tile, blurred once per size,
    // scheme and pixel ratio, the icon tile with its rounded corners and outline, and
    // one spark (halo and core) per colour pair, which each spark scales and fades.
    struct FrameCache {
        QImage glow;
        double glowSize = 0;
        bool glowDark = false;
        qreal glowRatio = 0;
        int glowRenders = 0;
        QImage tile;
        qint64 tileIcon = 0;
        double tileSize = 0;
        bool tileDark = false;
        qreal tileRatio = 0;
        // The tile as it starts its reveal, blurred, with room around it for the blur.
        QImage blurredTile;
        qint64 blurredTileOf = 0;
        QImage warmSpark;
        QImage greenSpark;
        bool sparkDark = false;
    };

    static constexpr int frameInterval = 16;
    // The particle field sits on a square this many emblem sizes wide.
    static constexpr double canvasScale = 2.7;

    [[nodiscard]] static std::vector<Particle> makeParticles(int count);
    // fract(sin(x) × 43758.5453).
    [[nodiscard]] static double hash(double x);
    [[nodiscard]] static double smoothstep(double x);
    // Seconds since 2001-01-01 UTC on `clock`'s wall time.
    [[nodiscard]] static double referenceTime(const Clock &clock);
    // Paints the emblem centred in `bounds` as it is at time `t`.
    static void paintFrame(QPainter &painter, const QRectF &bounds, const Scene &scene, double t, FrameCache &cache);

    ASCPublishLoader(double size, double breathDuration, QImage icon, Mode mode, std::vector<Particle> particles,
        std::shared_ptr<Clock> clock, QWidget *parent = nullptr);

    [[nodiscard]] Mode mode() const { return m_scene.mode; }
    void setMode(Mode mode);
    void setIcon(QImage icon);
    [[nodiscard]] const Scene &scene() const { return m_scene; }
    [[nodiscard]] bool isAnimating() const { return m_timer.isActive(); }
    [[nodiscard]] int glowRenders() const { return m_cache.glowRenders; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] double now() const;
    void syncTimer();

    std::shared_ptr<Clock> m_clock;
    Scene m_scene;
    FrameCache m_cache;
    bool m_appeared = false;
    QTimer m_timer;
};

#pragma once

#include <QColor>
#include <QLabel>
#include <QLinearGradient>
#include <QRectF>

// The shimmering placeholder's sweep: a band 0.3 of the area wide that crosses it from
// left to right, rests a little beyond the edge and starts again.
class ShimmerBand
{
public:
    // One step of the sweep per tick of this interval.
    static constexpr int tickMilliseconds = 40;

    void advance();
    [[nodiscard]] double phase() const { return m_phase; }
    // `edge` before and after the band, `peak` at its middle.
    [[nodiscard]] QLinearGradient gradient(const QRectF &area, const QColor &edge, const QColor &peak) const;

private:
    double m_phase = 0;
};

// A text whose ink is masked by the sweep while it shimmers: the band shows it in full and
// the rest at 0.3. The sweep runs only while the label is shown and motion is wanted.
class ShimmerLabel : public QLabel
{
public:
    explicit ShimmerLabel(QWidget *parent = nullptr);

    void setShimmering(bool shimmering);
    [[nodiscard]] bool isShimmering() const { return m_shimmering; }
    [[nodiscard]] const ShimmerBand &band() const { return m_band; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();

    ShimmerBand m_band;
    bool m_shimmering = false;
    int m_timer = 0;
};

/*
 * Animates a highlight across a label's text. A timer tick advances the band's phase and requests
 * a repaint, which draws the text with a gradient pen placed by that phase. Showing, hiding and
 * switching the shimmer all go through updateTimer(), so the timer runs only when it is needed.
 */
#include "ui/ShimmerBand.h"

#include "ui/UiServices.h"

#include <QPainter>
#include <QStyle>
#include <QTimerEvent>
#include <cmath>

void ShimmerBand::advance()
{
    // Wrapping keeps the remainder: 1.59 goes to 0.02. A full cycle takes about 53 ticks, or 2.1
    // seconds.
    m_phase = std::fmod(m_phase + 0.03, 1.6);
}

QLinearGradient ShimmerBand::gradient(const QRectF &area, const QColor &edge, const QColor &peak) const
{
    const double band = 0.3 * area.width();
    // For an area 200 wide at left 0, the band is 60 wide: phase 0 starts it at -60, just out of
    // view, and phase 1.3 at 200, past the right edge. From there to 1.6 is the rest.
    const double x = area.left() + (m_phase - 0.3) * area.width();
    QLinearGradient shine(QPointF(x, 0), QPointF(x + band, 0));
    shine.setColorAt(0, edge);
    shine.setColorAt(0.5, peak);
    shine.setColorAt(1, edge);
    return shine;
}

ShimmerLabel::ShimmerLabel(QWidget *parent)
    : QLabel(parent)
{
}

void ShimmerLabel::setShimmering(bool shimmering)
{
    if (shimmering == m_shimmering)
        return;
    m_shimmering = shimmering;
    updateTimer();
    update();
}

void ShimmerLabel::updateTimer()
{
    // A zero m_timer means no timer, so repeated calls neither start a second one nor kill one
    // twice.
    const bool run = m_shimmering && isVisible() && !UiServices::isMotionReduced();
    if (run && !m_timer) {
        m_timer = startTimer(ShimmerBand::tickMilliseconds);
    } else if (!run && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void ShimmerLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    updateTimer();
}

void ShimmerLabel::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    updateTimer();
}

void ShimmerLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QLabel::timerEvent(event);
    m_band.advance();
    update();
}

void ShimmerLabel::paintEvent(QPaintEvent *event)
{
    if (!m_shimmering || UiServices::isMotionReduced())
        return QLabel::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    QColor ink = palette().color(foregroundRole());
    QColor dim = ink;
    // Scales the ink's own alpha, so ink at 0.5 dims to 0.15 rather than rising to a fixed value.
    dim.setAlphaF(ink.alphaF() * 0.3);
    painter.setPen(QPen(QBrush(m_band.gradient(area, dim, ink)), 1));
    painter.setFont(font());
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(area, flags, text());
}

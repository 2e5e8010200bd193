/*
 * Turns an arc by letting a looping animation write the angle and request a repaint. The animation
 * starts on show and stops on hide, so a hidden spinner causes no repaints.
 */
#include "ui/SmallSpinner.h"

#include "ui/UiServices.h"

#include <QPainter>

SmallSpinner::SmallSpinner(int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
{
    setObjectName(QStringLiteral("smallSpinner"));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1000);
    // A loop count of -1 repeats until stop() is called.
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

QSize SmallSpinner::sizeHint() const
{
    return { m_side, m_side };
}

void SmallSpinner::paintArc(QPainter &painter, const QRectF &rect, const QColor &color, double angle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width, but at least 1.2: side 16 gives 1.6, side 10 gives 1.2.
    const double width = std::max(1.2, rect.width() / 10.0);
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF ring = rect.adjusted(width, width, -width, -width);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Angle 0
    // therefore starts at the top, angle 90 at the right, and the negative span runs clockwise,
    // leaving a quarter open.
    painter.drawArc(ring, int((90 - angle) * 16), -270 * 16);
    painter.restore();
}

void SmallSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintArc(painter, QRectF(rect()), palette().color(QPalette::PlaceholderText), m_angle);
}

void SmallSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!UiServices::isMotionReduced())
        m_turn.start();
}

void SmallSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn.stop();
}

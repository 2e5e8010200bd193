/*
 * Paints a plus in a circle and turns it by openAngle while the button is open. setOpen() records
 * the starting angle and starts m_turn, whose callback moves m_angle and asks for a repaint;
 * paintEvent() only reads the angle.
 */
#include "app/studio/StudioSidebarAddButton.h"

#include "ui/UiServices.h"

#include <QEasingCurve>
#include <QPainter>

namespace {

// Quick at first, settling gently.
QEasingCurve turnCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.8), QPointF(0.2, 1.0), QPointF(1, 1));
    return curve;
}

} // namespace

StudioSidebarAddButton::StudioSidebarAddButton(QString title, std::shared_ptr<Scheduler> scheduler, QWidget *parent)
    : QToolButton(parent)
    , m_title(std::move(title))
    , m_turn(std::move(scheduler), [this](double fraction) {
        // The target follows m_open and the start is m_fromAngle, so a turn reversed midway goes
        // on from where it was. From 30 degrees back to 0, a curve value of 0.5 gives 15.
        const double target = m_open ? openAngle : 0;
        m_angle = m_fromAngle + (target - m_fromAngle) * turnCurve().valueForProgress(fraction);
        update();
    })
{
    setFixedSize(28, 28);
    setAccessibleName(m_title);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setCursor(Qt::ArrowCursor);
}

void StudioSidebarAddButton::setOpen(bool open)
{
    // Set before the early return, so the name is right even when the state does not change.
    setAccessibleName(open ? tr("Close") : m_title);
    if (open == m_open)
        return;
    m_open = open;
    m_fromAngle = m_angle;
    if (UiServices::isMotionReduced()) {
        // A turn still running would overwrite the final angle at its next step.
        m_turn.stop();
        m_angle = open ? openAngle : 0;
        update();
        return;
    }
    m_turn.start(turnDuration);
}

void StudioSidebarAddButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset keeps the 1 pixel border inside the widget: 0.5 to 27.5 of 28.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor ink = palette().color(QPalette::ButtonText);
    // Glass as a flat colour: a faint fill, a little stronger under the pointer or a press.
    QColor fill = ink;
    // A press is tested first, so it wins over the pointer being there.
    fill.setAlphaF(isDown() ? 0.16 : underMouse() ? 0.1 : 0.06);
    QColor border = ink;
    border.setAlphaF(0.12);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawEllipse(circle);

    // Moves the origin to the centre, so the plus turns about its own middle. The circle has to be
    // drawn before this, in widget coordinates.
    painter.translate(circle.center());
    painter.rotate(m_angle);
    QPen pen(isEnabled() ? ink : palette().color(QPalette::Disabled, QPalette::ButtonText), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    constexpr qreal arm = 5;
    painter.drawLine(QPointF(-arm, 0), QPointF(arm, 0));
    painter.drawLine(QPointF(0, -arm), QPointF(0, arm));
}

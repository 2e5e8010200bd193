/*
 * Lies over a widget as its child and draws a rounded outline whose opacity follows the clock.
 * setActive notes the new state, the present opacity and the time; advance turns these into
 * m_opacity on each timer tick, and paintEvent draws with that value. An event filter on the
 * content keeps the overlay at its size and on top.
 */
#include "appstore/ui/PublishCallToAction.h"

#include "platform/Clock.h"
#include "ui/UiServices.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

double outlineSeconds(const Clock &clock)
{
    return Clock::seconds(clock.now().time_since_epoch());
}

} // namespace

PublishCallToAction::PublishCallToAction(QWidget *content, std::shared_ptr<Clock> clock)
    : QWidget(content)
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_content(content)
{
    setObjectName(QStringLiteral("publishCallToAction"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &PublishCallToAction::advance);
    if (content) {
        content->installEventFilter(this);
        setGeometry(content->rect());
    }
    raise();
    // Qt does not show a child by itself when it is added to a parent that is already visible.
    show();
}

void PublishCallToAction::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (UiServices::isMotionReduced()) {
        m_opacity = active ? 1 : 0;
        m_timer.stop();
        update();
        return;
    }
    // Starting from the present opacity lets a fade be reversed halfway without a jump. From 0.4
    // back to 0 still takes the full 0.2 s.
    m_from = m_opacity;
    m_startsAt = outlineSeconds(*m_clock);
    m_timer.start();
}

void PublishCallToAction::advance()
{
    const double target = m_active ? 1 : 0;
    const double progress = (outlineSeconds(*m_clock) - m_startsAt) / fadeDuration;
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    // Within a nanosecond of the end counts as the end.
    if (progress >= 1 - 1e-9) {
        m_opacity = target;
        m_timer.stop();
    } else {
        m_opacity = m_from + (target - m_from) * curve.valueForProgress(std::max(progress, 0.0));
    }
    update();
}

void PublishCallToAction::paintOutline(QPainter &painter, const QRectF &content, const QColor &accent, double opacity)
{
    if (opacity <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    QPen pen(accent, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen draws centred on its path. Moving the path in by 0.75 puts the 1.5 line wholly inside
    // the content, and a radius of 5.25 there gives the outer edge its radius of 6.
    const double inset = lineWidth / 2;
    const QRectF stroke = content.adjusted(inset, inset, -inset, -inset);
    painter.drawRoundedRect(stroke, cornerRadius - inset, cornerRadius - inset);
    painter.restore();
}

bool PublishCallToAction::eventFilter(QObject *watched, QEvent *event)
{
    // A child added later would be stacked above the outline, so that event raises it again as
    // well.
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(m_content->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void PublishCallToAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintOutline(painter, QRectF(rect()), palette().color(QPalette::Highlight), m_opacity);
}

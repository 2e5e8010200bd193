/*
 * Draws a section header's "+" from two numbers between 0 and 1: the opacity of the whole button
 * and the strength of its highlight. Each has its own animation, which writes the number and asks
 * for a repaint; setShown drives the first, pointer events the second. Under reduced motion both
 * jump to their target instead.
 */
#include "canvas/ui/navigator/NavigatorHeaderAddButton.h"

#include "ui/RichTipModifier.h"
#include "ui/UiServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// The animation is stopped first because start() does nothing on one that is running. Callers pass
// the present value as the start, so a reversal does not jump: hiding at an opacity of 0.4 runs
// from 0.4 to 0, over the full duration.
void startHeaderAddAnimation(QVariantAnimation &animation, double from, double to, int milliseconds)
{
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(milliseconds);
    animation.setEasingCurve(QEasingCurve::InOutQuad);
    animation.start();
}

} // namespace

NavigatorHeaderAddButton::NavigatorHeaderAddButton(const QString &sectionID, QWidget *parent)
    : QAbstractButton(parent)
    , m_sectionID(sectionID)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    m_fade = new QVariantAnimation(this);
    m_highlightAnimation = new QVariantAnimation(this);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_highlight = value.toDouble();
        update();
    });
    RichTipModifier::attach(this, RichTipContent { tr("Add Artboard") }, true);
}

void NavigatorHeaderAddButton::setTitle(const QString &title)
{
    // Sets only the name that assistive tools read; the title "Icons" gives "Add to Icons" where
    // no translation applies.
    setAccessibleName(tr("Add to %1").arg(title));
}

void NavigatorHeaderAddButton::setCanAdd(bool canAdd)
{
    if (canAdd == isEnabled())
        return;
    setEnabled(canAdd);
    if (auto *tip = RichTipModifier::find(this))
        tip->setEnabled(canAdd);
}

void NavigatorHeaderAddButton::setShown(bool shown, bool animated)
{
    // An equal flag alone is not enough to return: the fade must still be running or the opacity
    // must have reached its end. Otherwise the call goes on and completes the change.
    if (shown == m_shown && (m_fade->state() == QAbstractAnimation::Running || m_opacity == (shown ? 1.0 : 0.0)))
        return;
    m_shown = shown;
    const double target = shown ? 1.0 : 0.0;
    if (!animated || UiServices::isMotionReduced()) {
        // A fade left running would overwrite the opacity at its next tick.
        m_fade->stop();
        m_opacity = target;
        update();
        return;
    }
    startHeaderAddAnimation(*m_fade, m_opacity, target, fadeMilliseconds);
}

void NavigatorHeaderAddButton::setAddHovering(bool hovering)
{
    if (hovering == m_isAddHovering)
        return;
    m_isAddHovering = hovering;
    const double target = hovering ? 1.0 : 0.0;
    if (UiServices::isMotionReduced()) {
        m_highlightAnimation->stop();
        m_highlight = target;
        update();
        return;
    }
    startHeaderAddAnimation(*m_highlightAnimation, m_highlight, target, highlightMilliseconds);
}

void NavigatorHeaderAddButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // A button disabled as the pointer arrives never highlights on this visit.
    setAddHovering(isEnabled());
}

void NavigatorHeaderAddButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setAddHovering(false);
}

void NavigatorHeaderAddButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    emit focusChanged();
}

void NavigatorHeaderAddButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    emit focusChanged();
}

void NavigatorHeaderAddButton::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QColor primary = palette().color(QPalette::WindowText);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_highlight > 0) {
        QColor fill = primary;
        // The plate stays faint: its alpha is 0.1 at full highlight and 0.05 halfway, and the
        // painter's opacity scales it further.
        fill.setAlphaF(float(0.1 * m_highlight));
        QPainterPath plate;
        plate.addRoundedRect(box, 5, 5);
        painter.fillPath(plate, fill);
    }
    // Secondary to primary as the highlight comes in; faint while disabled.
    QColor symbol = primary;
    // While enabled the alpha runs from 0.55 at rest through 0.775 at half highlight to 1.0;
    // disabled, it is 0.25 whatever the highlight.
    symbol.setAlphaF(float(isEnabled() ? 0.55 + 0.45 * m_highlight : 0.25));
    painter.setPen(symbol);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("+"));
}

/*
 * Lays slot cards out in one wide child row and slides that row sideways under a rounded mask.
 * Scrolling and bouncing change m_scroll and m_bounce, and place() turns the two into the row's
 * position. Size, corner and scheduler reach a card through its constructor, so setMetrics() makes
 * new cards when the first two change, and setScheduler() must run before the slots are made.
 */
#include "canvas/ui/export/PreviewStrip.h"

#include "canvas/ui/export/PreviewSlotCard.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>
#include <QWheelEvent>

PreviewStrip::PreviewStrip(QWidget *parent)
    : QWidget(parent)
    , m_row(new QWidget(this))
    , m_scrollAnimation(new QVariantAnimation(this))
    , m_bounceAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("previewSheet.strip"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    m_scrollAnimation->setDuration(220);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scroll = value.toDouble();
        place();
    });
    connect(m_bounceAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_bounce = value.toDouble();
        place();
    });
}

void PreviewStrip::setMetrics(QSizeF cardSize, double cardCorner, double spacing, double leadingInset, double corner)
{
    const bool cardsChanged = cardSize != m_cardSize || cardCorner != m_cardCorner;
    m_cardSize = cardSize;
    m_cardCorner = cardCorner;
    m_spacing = spacing;
    m_leadingInset = leadingInset;
    m_corner = corner;
    // Going to zero and back builds new cards, so pointers taken earlier from slot() are no longer
    // valid, and each image has to be shown again.
    if (cardsChanged) {
        const int count = slotCount();
        setSlotCount(0);
        setSlotCount(count);
    }
    // The mask is cut from the current rect(), so resizeEvent() calls this method with unchanged
    // metrics; the cards then survive.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_corner, m_corner);
    setMask(QRegion(clip.toFillPolygon().toPolygon()));
    place();
}

void PreviewStrip::setSlotCount(int count)
{
    while (m_slots.size() > count)
        delete m_slots.takeLast();
    while (m_slots.size() < count) {
        auto *card = new PreviewSlotCard(m_cardSize, m_cardCorner, m_scheduler, m_row);
        card->setObjectName(QStringLiteral("previewSheet.slot%1").arg(m_slots.size()));
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        // PreviewSlotCard::show(card, image) hides the inherited show(), so the base class is
        // named.
        card->QWidget::show();
        m_slots.push_back(card);
    }
    place();
}

double PreviewStrip::contentWidth() const
{
    // Spacing follows the last card too: an inset of 20 and three cards 100 wide with a spacing of
    // 10 give 20 + 3 * 110 = 350.
    double width = m_leadingInset;
    for (const auto *card : m_slots)
        width += card->width() + m_spacing;
    return width;
}

void PreviewStrip::place()
{
    double x = m_leadingInset;
    for (auto *card : m_slots) {
        card->move(int(x), int((height() - card->height()) / 2.0));
        x += card->width() + m_spacing;
    }
    m_row->resize(int(std::max(contentWidth(), double(width()))), height());
    m_row->move(int(-m_scroll + m_bounce), 0);
}

void PreviewStrip::scrollToSlot(int index, bool animated)
{
    if (index < 0 || index >= m_slots.size())
        return;
    const auto *card = m_slots[index];
    const double centre = card->x() + card->width() / 2.0;
    // With that 350 in a strip 250 wide, the range is 0 to 100. Slot 1 has its centre at 180 and
    // gives 180 - 125 = 55; slot 2 would give 165 and stops at 100.
    const double target = std::clamp(centre - width() / 2.0, 0.0, std::max(0.0, contentWidth() - width()));
    m_scrollAnimation->stop();
    if (!animated) {
        m_scroll = target;
        place();
        return;
    }
    m_scrollAnimation->setStartValue(m_scroll);
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void PreviewStrip::setBounceOffset(double offset, double duration)
{
    // Stopped first, or a running animation would overwrite m_bounce on its next tick.
    m_bounceAnimation->stop();
    if (duration <= 0) {
        m_bounce = offset;
        place();
        return;
    }
    // Seconds become milliseconds: 0.5 gives 500.
    m_bounceAnimation->setDuration(int(duration * 1000));
    // The sheet's overshoot curve: control points (0.3, 1.4) and (0.5, 1.0).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.3, 1.4), QPointF(0.5, 1.0), QPointF(1, 1));
    m_bounceAnimation->setEasingCurve(curve);
    m_bounceAnimation->setStartValue(m_bounce);
    m_bounceAnimation->setEndValue(offset);
    m_bounceAnimation->start();
}

void PreviewStrip::keyPressEvent(QKeyEvent *event)
{
    const int direction = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // Held keys do not repeat the step.
    if (direction != 0 && !event->isAutoRepeat() && onArrow && onArrow(direction)) {
        event->accept();
        return;
    }
    // A repeat is swallowed even when onArrow is unset; a first press that onArrow declines goes
    // on to the base class.
    if (direction != 0 && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewStrip::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void PreviewStrip::wheelEvent(QWheelEvent *event)
{
    // A wheel notch of 120 becomes 30 pixels; a pixel delta is used as it is.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    m_scrollAnimation->stop();
    m_scroll = std::clamp(m_scroll - step, 0.0, std::max(0.0, contentWidth() - width()));
    place();
    event->accept();
}

void PreviewStrip::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (onHover)
        onHover(true);
}

void PreviewStrip::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (onHover)
        onHover(false);
}

void PreviewStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setMetrics(m_cardSize, m_cardCorner, m_spacing, m_leadingInset, m_corner);
}

void PreviewStrip::paintEvent(QPaintEvent *) { }

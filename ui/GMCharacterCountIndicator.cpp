/*
 * Draws how much of a character limit is used as a coloured ring that glides to each new value.
 * setCounts stores the counts and either applies the target at once or starts an animation from
 * what the ring shows now. The animation's steps blend from that starting point to the target and
 * ask for a repaint; paintEvent draws just the blended values.
 */
#include "ui/GMCharacterCountIndicator.h"

#include "ui/GMTooltip.h"
#include "ui/StudioChrome.h"
#include "ui/UiServices.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

GMCharacterCountIndicator::GMCharacterCountIndicator(
    const QString &tooltipTitle, const QString &tooltipMessage, QWidget *parent)
    : QWidget(parent)
    , m_shownColor(color(Level::Normal))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("characterCountIndicator"));
    setFixedSize(side, side);
    m_animation->setDuration(animationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        // The target is worked out from the stored counts at each step, so setCounts must store
        // them before it starts the animation.
        const Gauge target = gauge(m_currentCount, m_maxCount);
        // Going from 0.2 to 0.6, an eased t of 0.5 shows 0.2 + 0.4 * 0.5 = 0.4.
        m_shownProgress = m_fromProgress + (target.progress - m_fromProgress) * t;
        m_shownColor = StudioChrome::mixedColor(m_fromColor, color(target.level), t);
        update();
    });
    GMTooltip::attach(this,
        GMTooltip::Config { .title = tooltipTitle,
            .message = tooltipMessage,
            .icon = QStringLiteral("character.cursor.ibeam"),
            .preferredEdge = Qt::TopEdge,
            .hoverDelay = 0.1,
            .maxWidth = 360 });
    setAccessibleName(accessibleText(0, 0));
}

GMCharacterCountIndicator::Gauge GMCharacterCountIndicator::gauge(qint64 currentCount, qint64 maxCount)
{
    if (maxCount <= 0)
        return {};
    const double ratio = double(currentCount) / double(maxCount);
    // The level comes from the ratio before clamping: 170 of 200 is 0.85, a warning, while 120 of
    // 100 is 1.2, critical, and its progress is cut to 1.
    const Level level = ratio >= 0.9 ? Level::Critical : ratio >= 0.8 ? Level::Warning : Level::Normal;
    return { std::clamp(ratio, 0.0, 1.0), level };
}

QColor GMCharacterCountIndicator::color(Level level)
{
    switch (level) {
    case Level::Normal:
        return QColor(0, 122, 255);
    case Level::Warning:
        return QColor(255, 149, 0);
    case Level::Critical:
        return QColor(255, 59, 48);
    }
    return {};
}

QString GMCharacterCountIndicator::accessibleText(qint64 currentCount, qint64 maxCount)
{
    return tr("%1 of %2 characters").arg(currentCount).arg(maxCount);
}

void GMCharacterCountIndicator::setCounts(qint64 currentCount, qint64 maxCount)
{
    if (currentCount == m_currentCount && maxCount == m_maxCount)
        return;
    m_currentCount = currentCount;
    m_maxCount = maxCount;
    setAccessibleName(accessibleText(currentCount, maxCount));
    const Gauge target = gauge(currentCount, maxCount);
    m_animation->stop();
    // Nobody would see the steps of a hidden ring, so it takes the final state directly.
    if (UiServices::isMotionReduced() || !isVisible()) {
        m_shownProgress = target.progress;
        m_shownColor = color(target.level);
        update();
        return;
    }
    // Starting from the shown values, not the previous target, keeps the ring from jumping when
    // typing interrupts an animation.
    m_fromProgress = m_shownProgress;
    m_fromColor = m_shownColor;
    m_animation->start();
}

void GMCharacterCountIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the circle is drawn half a line width inside the frame: 16
    // pixels across for a side of 18, with the stroke reaching the edge.
    const qreal inset = lineWidth / 2;
    const QRectF frame((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QRectF circle = frame.adjusted(inset, inset, -inset, -inset);

    QColor track = palette().color(QPalette::PlaceholderText);
    track.setAlphaF(track.alphaF() * 0.2f);
    painter.setPen(QPen(track, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);

    if (m_shownProgress <= 0)
        return;
    // From the top, clockwise: Qt counts angles anticlockwise from three o'clock.
    painter.setPen(QPen(m_shownColor, lineWidth, Qt::SolidLine, Qt::RoundCap));
    // drawArc takes sixteenths of a degree: a progress of 0.25 gives a span of -1440, a quarter
    // turn clockwise.
    painter.drawArc(circle, 90 * 16, -int(std::lround(m_shownProgress * 360 * 16)));
}

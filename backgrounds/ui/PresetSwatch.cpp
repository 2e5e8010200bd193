#include "backgrounds/ui/PresetSwatch.h"

#include <QPainter>
#include <QPainterPath>

PresetSwatch::PresetSwatch(double cornerRadius, bool isSelected, QWidget *parent)
    : QAbstractButton(parent)
    , m_cornerRadius(cornerRadius)
    , m_selected(isSelected)
{
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setChecked(isSelected);
}

double PresetSwatch::ringOpacity() const
{
    return m_selected ? 1.0 : (m_hovered ? 0.45 : 0.0);
}

QPainterPath PresetSwatch::shape(double inset) const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_cornerRadius, m_cornerRadius);
    return path;
}

void PresetSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(0), fill(QRectF(rect())));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.15f);
    painter.strokePath(shape(0.5), QPen(outline, 1));
    if (const double ring = ringOpacity(); ring > 0) {
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(float(ring));
        painter.strokePath(shape(1), QPen(accent, 2));
    }
}

void PresetSwatch::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void PresetSwatch::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

bool PresetSwatch::hitButton(const QPoint &pos) const
{
    return shape(0).contains(pos);
}

void PresetSwatch::nextCheckState() { }

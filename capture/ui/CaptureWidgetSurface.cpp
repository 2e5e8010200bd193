#include "capture/ui/CaptureWidgetSurface.h"

#include "capture/ui/CaptureWidgetPalette.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath captureSurfaceShape(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, CaptureWidgetSurface::cornerRadius, CaptureWidgetSurface::cornerRadius);
    return path;
}

} // namespace

// Above every child, so content that fills the card does not hide the border.
class CaptureWidgetSurface::Border : public QWidget
{
public:
    explicit Border(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(CaptureWidgetPalette::of(palette()).surfaceBorder(), 1);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inside the edge: half the line width in from the card's outline.
        painter.drawPath(captureSurfaceShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

CaptureWidgetSurface::CaptureWidgetSurface(QWidget *parent)
    : QWidget(parent)
{
    // Made here, not in the initialiser list: its arrival is a child event that reads m_border.
    m_border = new Border(this);
    setObjectName(QStringLiteral("capture.surface"));
}

void CaptureWidgetSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CaptureWidgetPalette::of(palette()).surfaceFill());
    painter.drawPath(captureSurfaceShape(rect()));
}

void CaptureWidgetSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_border->setGeometry(rect());
    m_border->raise();
    // The children are cut to the card's corners too.
    setMask(QRegion(captureSurfaceShape(rect()).toFillPolygon().toPolygon()));
}

void CaptureWidgetSurface::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

void CaptureWidgetSurface::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added() && m_border && event->child() != m_border)
        m_border->raise();
}

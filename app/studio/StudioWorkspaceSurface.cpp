#include "app/studio/StudioWorkspaceSurface.h"

#include "app/studio/StudioColumnLayout.h"
#include "ui/StudioChrome.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

StudioWorkspaceSurface::StudioWorkspaceSurface(bool framed, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_framed(framed)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("studio.workspaceSurface"));
    m_layout->addWidget(content);
    setColumns(true, true);
}

void StudioWorkspaceSurface::setColumns(bool navigatorVisible, bool inspectorVisible)
{
    m_layout->setContentsMargins(
        StudioColumnLayout::workspaceSurfaceInsets(m_framed, navigatorVisible, inspectorVisible));
    update();
}

void StudioWorkspaceSurface::paintEvent(QPaintEvent *)
{
    if (!m_framed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The palette tells the scheme.
    const auto scheme = palette().color(QPalette::Window).lightness() < 128 ? StudioChrome::ColorScheme::dark
                                                                            : StudioChrome::ColorScheme::light;
    painter.fillRect(rect(), StudioChrome::chromeBackgroundFill(scheme, true).value_or(QColor()));
    const QRectF card = QRectF(rect()).marginsRemoved(m_layout->contentsMargins());
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Rounded at the top only: the card runs to the bottom edge.
    path.addRoundedRect(card, 20, 20);
    path.addRect(card.adjusted(0, 20, 0, 0));
    path = path.simplified();
    painter.fillPath(path, StudioChrome::surfaceColor(scheme, true));
    painter.setPen(QPen(StudioChrome::workspaceBorderColor(scheme, false), 1));
    painter.drawPath(path);
}

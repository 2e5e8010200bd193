#include "app/studio/StudioAnchoredPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

StudioAnchoredPanel::StudioAnchoredPanel(const QString &objectName, StudioPanelAnchor &anchor, int width,
    std::function<void()> onClose, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_anchor(anchor)
    , m_width(width)
    , m_onClose(std::move(onClose))
    , m_card(new QWidget(this))
{
    setObjectName(objectName);
    m_card->setObjectName(objectName + QStringLiteral(".card"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("background: palette(window); border-radius: 22px;"));
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(m_card);
    layout->addWidget(content);
    hide();
}

StudioPanelPlacement StudioAnchoredPanel::placement() const
{
    const QPointF origin = mapTo(window(), QPoint(0, 0));
    return StudioPanelPlacement::compute(m_anchor.frame, origin, size(), 0, m_width);
}

void StudioAnchoredPanel::layoutCard()
{
    const auto place = placement();
    const QRectF card = place.cardRect(size(), m_width, m_card->sizeHint().height());
    m_card->setGeometry(card.toRect());
}

void StudioAnchoredPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(rect());
    if (const auto hole = placement().hole)
        path.addRoundedRect(*hole, hole->height() / 2, hole->height() / 2);
    painter.fillPath(path, QColor(0, 0, 0, m_dark ? 77 : 31));
}

void StudioAnchoredPanel::mousePressEvent(QMouseEvent *event)
{
    const auto hole = placement().hole;
    if (m_card->geometry().contains(event->position().toPoint()))
        return;
    if (hole && hole->contains(event->position())) {
        // The control under the hole gets the click; the panel stays out of its way.
        event->ignore();
        return;
    }
    if (m_onClose)
        m_onClose();
}

void StudioAnchoredPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCard();
}

void StudioAnchoredPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    layoutCard();
    raise();
}

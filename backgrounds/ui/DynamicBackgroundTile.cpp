#include "backgrounds/ui/DynamicBackgroundTile.h"

#include "backgrounds/DynamicBackgroundSectionState.h"
#include "backgrounds/ui/PickerStyle.h"

#include <QPainter>

DynamicBackgroundTile::DynamicBackgroundTile(DynamicBackgroundDesign design, QWidget *parent)
    : ImagePickerTile(Look::strip, parent)
    , m_design(std::move(design))
    , m_progress(PickerStyle::smallProgress(this))
{
    m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(m_design.name);
    setTipText(DynamicBackgroundSectionState::tileTip(m_design));
}

void DynamicBackgroundTile::setDesignThumbnail(std::optional<QImage> thumbnail)
{
    m_progress->setVisible(!thumbnail);
    setThumbnail(std::move(thumbnail));
}

void DynamicBackgroundTile::paintPlaceholder(QPainter &, const QRectF &) { }

void DynamicBackgroundTile::paintOverlay(QPainter &painter, const QRectF &tile)
{
    painter.save();
    painter.setFont(PickerStyle::font(this, PickerStyle::TextStyle::caption, true));
    const QRectF text = tile.adjusted(8, 8, -8, -8);
    const int flags = Qt::AlignLeft | Qt::AlignBottom;
    QColor shadow = Qt::black;
    shadow.setAlphaF(0.5f);
    painter.setPen(shadow);
    painter.drawText(text.translated(0, 1), flags, m_design.name);
    painter.setPen(Qt::white);
    painter.drawText(text, flags, m_design.name);
    painter.restore();
}

void DynamicBackgroundTile::resizeEvent(QResizeEvent *event)
{
    ImagePickerTile::resizeEvent(event);
    const QRectF tile = tileRect();
    m_progress->move((tile.center() - QPointF(m_progress->width() / 2.0, m_progress->height() / 2.0)).toPoint());
}

#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "backgrounds/ui/ImagePickerTile.h"

// One installed design in the dynamic background section: a wide card with the design's
// thumbnail (a spinner until the library has drawn it) and its name over the lower left
// corner, ringed when the edited artboard shows it.
class DynamicBackgroundTile : public ImagePickerTile
{
    Q_OBJECT

public:
    DynamicBackgroundTile(DynamicBackgroundDesign design, QWidget *parent = nullptr);

    void setDesignThumbnail(std::optional<QImage> thumbnail);
    [[nodiscard]] const DynamicBackgroundDesign &design() const { return m_design; }
    [[nodiscard]] QWidget *progressIndicator() const { return m_progress; }

protected:
    void paintPlaceholder(QPainter &painter, const QRectF &tile) override;
    void paintOverlay(QPainter &painter, const QRectF &tile) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DynamicBackgroundDesign m_design;
    QWidget *m_progress;
};

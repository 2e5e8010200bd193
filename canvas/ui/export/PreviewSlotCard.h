#pragma once

#include "canvas/export/PreviewSheetState.h"
#include "platform/Cancellable.h"

#include <QImage>
#include <QWidget>
#include <memory>

class Scheduler;

// One slot of the App Store preview strip: the delivered image fading in, a shimmering
// placeholder while it renders, or a card saying it could not be rendered.
class PreviewSlotCard : public QWidget
{
    Q_OBJECT

public:
    // The fade-in of a delivered image runs on `scheduler`.
    PreviewSlotCard(QSizeF size, double cornerRadius, std::shared_ptr<Scheduler> scheduler, QWidget *parent = nullptr);

    void show(PreviewSheetState::Card card, const QImage &image);
    [[nodiscard]] PreviewSheetState::Card card() const { return m_card; }
    [[nodiscard]] double imageOpacity() const { return m_opacity; }
    // The failed card's symbol size for a card of this size.
    [[nodiscard]] static double failedSymbolSize(QSizeF size);
    // The image's width in a slot `height` high: its aspect, at least a tenth.
    [[nodiscard]] static double imageWidth(QSizeF imagePoints, double height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void fadeStep(int elapsedMs);

    std::shared_ptr<Scheduler> m_scheduler;
    Cancellable m_fade;
    QSizeF m_size;
    double m_corner = 0;
    PreviewSheetState::Card m_card = PreviewSheetState::Card::skeleton;
    QImage m_image;
    double m_opacity = 1;
    double m_phase = 0;
    int m_timer = 0;
};

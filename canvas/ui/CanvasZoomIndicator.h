#pragma once

#include "platform/Cancellable.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

class CanvasCamera;
class QLabel;
class QToolButton;

// The zoom control in the canvas's bottom-right corner: zoom out, the zoom in per
// cent, zoom in, and zoom to fit. It follows the camera's scale.
class CanvasZoomIndicator : public QWidget
{
    Q_OBJECT

public:
    CanvasZoomIndicator(
        CanvasCamera &camera, std::function<void(int)> onZoom, std::function<void()> onFit, QWidget *parent = nullptr);

    [[nodiscard]] QString percentText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyInk();

    CanvasCamera &m_camera;
    QLabel *m_percent = nullptr;
    Cancellable m_scaleWatch;
    QPixmap m_capsule;
    QSize m_capsuleSize;
    double m_capsuleScale = 0;
    double m_capsuleDivider = 0;
    QRgb m_capsuleWindow = 0;
    QRgb m_capsuleText = 0;
};

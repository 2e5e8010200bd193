#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

// Where an anchored panel attaches: the frame of the control that opens it (in window
// coordinates; none until reported and after the control goes) and the widget that had
// keyboard focus when the panel opened. Plain: writing it redraws nothing.
struct StudioPanelAnchor {
    std::optional<QRectF> frame;
    QPointer<QWidget> previousResponder;
};

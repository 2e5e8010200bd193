#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>

class VXCanvasViewModel;

// The four camera commands of the View menu, posted as the notifications
// "CanvasZoomInRequested", "CanvasZoomOutRequested", "CanvasZoomResetRequested" and
// "CanvasZoomFitRequested" with the window's view model as sender. A canvas listens only
// for its own view model, so a command reaches the one window it was given in.
struct CanvasZoomRequest {
    enum class Kind { zoomIn, zoomOut, reset, fit };

    [[nodiscard]] static QString notificationName(Kind kind);
    // On the default notification center.
    static void post(Kind kind, const VXCanvasViewModel &viewModel);
    // Delivers the requests sent for that view model until the answer is cancelled.
    [[nodiscard]] static Cancellable observe(const VXCanvasViewModel &viewModel, std::function<void(Kind)> handler);
};

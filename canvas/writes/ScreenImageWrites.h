#pragma once

#include "model/devices/VXScreenRole.h"

#include <QUrl>
#include <QUuid>
#include <optional>

class VXCanvasViewModel;

// The screen-image write below the undo layer, which imports, the linked screenshots
// folder and the undo steps that bring an image back all end in.
class ScreenImageWrites
{
public:
    explicit ScreenImageWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Sets or clears one display's image; drops a pending import of that display. A
    // missing file is reported and clears the display; the display's callout crops are
    // made anew.
    void setScreenImage(
        const std::optional<QUrl> &url, const QUuid &modelID, const QUuid &artboardID, VXScreenRole role);

private:
    VXCanvasViewModel &m_viewModel;
};

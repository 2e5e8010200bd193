#pragma once

#include <QCoreApplication>
#include <QPointF>
#include <QUuid>
#include <functional>
#include <memory>

class CanvasBlockDrags;
class CanvasDeviceInteraction;
class QMenu;
class QWidget;
class VXCanvasViewModel;
struct CanvasViewState;

// A right click on the canvas: what lies under the pointer (a text or image block, an
// artboard or the empty canvas) becomes the selection and gives the menu its actions,
// headed by "Select Device" for the devices under the point. The canvas view owns one.
// Main thread only.
class CanvasRightClick
{
    Q_DECLARE_TR_FUNCTIONS(CanvasRightClick)

public:
    struct Host {
        // The inline and title edits end before the menu is built.
        std::function<void()> commitEdits;
        // Rename edits the title in place.
        std::function<void(const QUuid &artboardID)> beginLabelEdit;
    };

    CanvasRightClick(std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state,
        const CanvasBlockDrags &drags, const CanvasDeviceInteraction &devices, QWidget &view, Host host);

    // None without entries.
    [[nodiscard]] std::unique_ptr<QMenu> menu(QPointF at);

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    const CanvasViewState &m_state;
    const CanvasBlockDrags &m_drags;
    const CanvasDeviceInteraction &m_devices;
    QWidget &m_view;
    Host m_host;
};

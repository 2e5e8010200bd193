#include "canvas/DeviceOperations.h"

#include "canvas/SelectionOperations.h"
#include "canvas/VXCanvasViewModel.h"

bool DeviceOperations::canPerformDeviceCommand() const
{
    return !m_viewModel.canvasDeviceControlsDismissed()
        && m_viewModel.inspectorActiveSection() == VXDetailSection::transform
        && SelectionOperations(m_viewModel).selectedArtboard() && !m_viewModel.activeTextBlockID()
        && !m_viewModel.activeImageBlockID();
}

// Adding devices and fitting them to their screens come with the canvas editing
// operations; until then these do nothing.

void DeviceOperations::addDevice(
    const QString &, const QUuid &, Float3, Float3, std::optional<Float3>, std::optional<float>)
{
}

void DeviceOperations::fixDeviceForScreenImage(const QUuid &, const QUuid &, const QUrl &) { }

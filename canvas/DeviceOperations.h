#pragma once

#include "platform/SimdTypes.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

class VXCanvasViewModel;

// The devices placed on artboards: adding them, their commands and their fit to the
// screen images they show.
class DeviceOperations
{
public:
    explicit DeviceOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The selected artboard's devices take the device commands: the devices tab is open,
    // its controls were not dismissed, and no text or image block is being edited.
    [[nodiscard]] bool canPerformDeviceCommand() const;
    void addDevice(const QString &assetName, const QUuid &artboardID, Float3 rotation = {}, Float3 position = {},
        std::optional<Float3> scale = std::nullopt, std::optional<float> hinge = std::nullopt);
    // Sizes a generic device's screen plane to the aspect of its screen image.
    void fixDeviceForScreenImage(const QUuid &modelID, const QUuid &artboardID, const QUrl &imageURL);

private:
    VXCanvasViewModel &m_viewModel;
};

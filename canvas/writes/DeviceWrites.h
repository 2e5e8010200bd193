#pragma once

#include "platform/SimdTypes.h"
#include "render/devices/DeviceSelection.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;

// The device writes below the undo layer: adding, removing and selecting a device and its
// bezel, and the fit of a generic device to its screen image, which both the device verbs and the undo steps that
// re-apply them call.
class DeviceWrites
{
public:
    explicit DeviceWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // A device and the artboard it sits on; both empty when either is missing.
    struct Found {
        std::shared_ptr<VXArtboard> artboard;
        std::shared_ptr<VXModelInstance> model;
    };
    [[nodiscard]] Found find(const QUuid &modelID, const QUuid &artboardID) const;
    // Syncs the artboard to its render board and announces it, variants included.
    void syncAndPublish(const VXArtboard &artboard);

    void addDevice(const QString &assetName, const QUuid &artboardID, Float3 rotation = {}, Float3 position = {},
        std::optional<Float3> scale = std::nullopt, std::optional<float> hinge = std::nullopt);
    // Selects the artboard alone afterwards; a base artboard's variants lose the device too.
    void removeDevice(const QUuid &modelID, const QUuid &artboardID);
    // The device keeps an explicit screen plane from then on.
    void setBezelSize(float bezelSize, const QUuid &modelID, const QUuid &artboardID);
    void activateDevice(const std::optional<QUuid> &modelID, const QUuid &artboardID);
    // Selects the device's artboard alone, activates it and opens the devices tab.
    void selectDevice(const DeviceSelection &device);
    // Sizes a generic device's screen plane to the aspect of its screen image.
    void fixDeviceForScreenImage(const QUuid &modelID, const QUuid &artboardID, const QUrl &imageURL);

private:
    VXCanvasViewModel &m_viewModel;
};

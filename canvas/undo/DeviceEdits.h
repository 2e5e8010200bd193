#pragma once

#include "model/devices/VXDeviceStyle.h"
#include "platform/Color.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <vector>

class UndoCoordinator;
class VXCanvasViewModel;
class VXModelInstance;

// Undo of which devices artboards hold and of a device's look as a whole: the whole
// device lists of the touched artboards are copied before and after the edit, and the
// step puts one copy or the other back.
class DeviceEdits
{
public:
    // Artboard → copies of its devices, which keep their identifiers.
    struct Capture {
        std::vector<std::pair<QUuid, std::vector<std::shared_ptr<VXModelInstance>>>> artboards;
        friend bool operator==(const Capture &a, const Capture &b);
    };

    explicit DeviceEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    void addDevice(const QUuid &artboardID, const QString &assetName);
    // From a base artboard, the device goes from its variants too, and comes back to all.
    void deleteDevice(const QUuid &modelID, const QUuid &artboardID);
    void setDeviceStyle(const QUuid &artboardID, const QUuid &modelID, VXDeviceStyle style);
    void setClayColor(const QUuid &artboardID, const QUuid &modelID, const Color &color);
    void setBezelSize(const QUuid &artboardID, const QUuid &modelID, float size);
    // Into a base artboard only, under a label unique among its devices.
    void insertDevice(const std::shared_ptr<VXModelInstance> &device, const QUuid &artboardID,
        const QString &actionName, bool selectsDevice);
    // A copy under a new identifier whose callouts have image files of their own; nothing
    // happens when a callout image cannot be copied.
    void duplicateDevice(const VXModelInstance &device, const QUuid &artboardID);
    void copyDeviceToArtboard(const VXModelInstance &device, const QUuid &artboardID);

    [[nodiscard]] Capture captureDevices(const QList<QUuid> &artboardIDs) const;
    void restoreDevices(const Capture &capture);
    // The step: puts `apply` back and registers the one that puts `inverse` back.
    void registerCaptureStep(const Capture &apply, const Capture &inverse, const QString &actionName);
    // Captures the targets around the edit and registers a step when they differ.
    void captureAround(
        const QString &actionName, const QList<QUuid> &targets, const std::function<void(VXCanvasViewModel &)> &edit);

private:
    UndoCoordinator &m_coordinator;
};

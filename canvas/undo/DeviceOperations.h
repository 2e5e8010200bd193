#pragma once

#include "canvas/DeviceCommand.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXDeviceStyle.h"
#include "platform/Color.h"
#include "platform/SimdTypes.h"
#include "render/devices/DeviceSelection.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;

// The devices placed on artboards: their properties, the active device and the device
// commands, and their fit to the screen images they show. Adding, removing and selecting
// a device are writes below the undo layer (DeviceWrites).
class DeviceOperations
{
public:
    explicit DeviceOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // One device's callouts before a document-wide style change, for undo.
    struct CalloutStyleSnapshot {
        QUuid artboardID;
        QUuid modelID;
        std::vector<VXCallout> callouts;
    };

    // The label itself when free, else with " 2", " 3", ... appended.
    [[nodiscard]] static QString uniqueInstanceLabel(const QString &label, const QStringList &among);

    void setDeviceScale(float scale, const QUuid &modelID, const QUuid &artboardID);
    // One component (&Float3::x, y or z) of the rotation (radians) or of the offset.
    void setDeviceRotationAxis(float value, float Float3::*axis, const QUuid &modelID, const QUuid &artboardID);
    void setDeviceOffsetAxis(float value, float Float3::*axis, const QUuid &modelID, const QUuid &artboardID);
    // A device other than the generic one falls back to its asset's screen plane.
    void setDeviceStyle(VXDeviceStyle style, const QUuid &modelID, const QUuid &artboardID);
    void setClayColor(const Color &color, const QUuid &modelID, const QUuid &artboardID);

    // The style goes to every callout of every base artboard; returns what it replaced.
    std::vector<CalloutStyleSnapshot> applyCalloutStyleToAll(const VXCallout::Style &style);
    void setCallouts(const std::vector<CalloutStyleSnapshot> &snapshots);

    // The selected artboard's devices take the device commands: the devices tab is open,
    // its controls were not dismissed, and no text or image block is being edited.
    [[nodiscard]] bool canPerformDeviceCommand() const;
    // The active device when it is on this artboard, else the artboard's first.
    [[nodiscard]] std::optional<QUuid> activeDeviceModelID(const QUuid &artboardID) const;
    // The device that shows controls on the canvas; none on a variant.
    [[nodiscard]] std::optional<DeviceSelection> canvasDeviceSelection() const;
    // False: the command is not for a device (the selected artboard holds none; for a paste,
    // the pasteboard holds none) and the caller acts on artboards instead.
    bool performDeviceCommand(DeviceCommand command, QMimeData &pasteboard);
    // Refused on variants and for non-finite values; an unchanged value announces nothing.
    void setDevicePositionOffset(Float3 offset, const DeviceSelection &device);
    void setDeviceRotationEuler(Float3 rotation, const DeviceSelection &device);

    // No undo step: which device takes the canvas controls is no edit.
    void activateDevice(const std::optional<QUuid> &modelID, const QUuid &artboardID);

    // The pasteboard format of a copied device.
    static const QString &devicePasteboardType();

private:
    void setGuardedVector(Float3 value, const DeviceSelection &device, bool rotation);

    VXCanvasViewModel &m_viewModel;
};

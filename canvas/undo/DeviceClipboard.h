#pragma once

#include <QString>
#include <QUuid>
#include <optional>

class QMimeData;
class UndoCoordinator;
class VXModelInstance;

// Copies one device, with its callouts and the images it shows, to the clipboard under
// "app.glimmet.device.v1" (an artboard payload with one carrier artboard holding it), and
// pastes it into a base artboard as a new device: one "Paste Device" step.
class DeviceClipboard
{
public:
    explicit DeviceClipboard(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // False, with the clipboard untouched, when an image the device shows cannot be read.
    bool copyDevice(const VXModelInstance &device, QMimeData &pasteboard);
    // Why nothing was pasted, none when the device was inserted. Clipboard data from
    // outside that is not a whole device copy changes nothing.
    std::optional<QString> pasteDevice(const QMimeData &pasteboard, const QUuid &artboardID);

private:
    UndoCoordinator &m_coordinator;
};

#pragma once

#include "canvas/context/CanvasContextAction.h"
#include "render/devices/DeviceSelection.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

// Turns the view model's context actions into the canvas's menu. Two kinds of entry are
// run by the canvas instead of by their own closure: Rename edits the title in place,
// and Replace Image asks for a file for the active image block.
class CanvasContextMenu
{
public:
    struct Handlers {
        std::function<void(const QUuid &artboardID)> beginLabelEdit;
        std::function<void(const QUuid &artboardID, const QUuid &imageBlockID)> pickImage;
        // The active image block when the menu is built.
        std::optional<QUuid> activeImageBlockID;
    };
    // One device under the pointer, as its entry of "Select Device" shows it.
    struct DeviceEntry {
        DeviceSelection device;
        QString title;
        bool checked = false;
    };

    // artboardID: the artboard under the pointer; none on the empty canvas.
    [[nodiscard]] static std::unique_ptr<QMenu> make(const std::vector<CanvasContextAction> &actions,
        const std::optional<QUuid> &artboardID, const Handlers &handlers, QWidget *parent);
    // "Select Device" and a divider at the top; the menu is unchanged without devices.
    static void addDeviceSelectionMenu(QMenu &menu, const std::vector<DeviceEntry> &devices,
        const std::function<void(const DeviceSelection &)> &select);
    // "2. iPhone, Screen 1": the device's 1-based place in its artboard, label and artboard name.
    [[nodiscard]] static QString deviceTitle(
        qsizetype index, const QString &instanceLabel, const QString &artboardName);

private:
    static void fill(QMenu &menu, const std::vector<CanvasContextAction> &actions,
        const std::optional<QUuid> &artboardID, const Handlers &handlers);
};

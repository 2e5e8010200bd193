#pragma once

#include "canvas/DeviceCommand.h"

#include <functional>
#include <memory>

class QWidget;
class UndoCoordinator;
class VXCanvasViewModel;

// Cut, Copy, Paste, Select All and Duplicate of the Edit menu. A text control with the
// keyboard focus takes them first; otherwise they act on the canvas of the focused
// document window: first on its active device, then on its selected artboards.
class GlimEditCommands
{
public:
    // What the canvas offers the commands. Device commands go through the view model's
    // device operations, artboard copies through the undo coordinator, both with the
    // system clipboard.
    struct CanvasActions {
        // Whether the view model handled the command (a device is active).
        std::function<bool(VXCanvasViewModel &, DeviceCommand)> performDeviceCommand = performOnClipboard;
        std::function<void(UndoCoordinator &, VXCanvasViewModel &)> copySelectedArtboards = copyArtboardsToClipboard;
        std::function<void(UndoCoordinator &, VXCanvasViewModel &)> pasteArtboards = pasteArtboardsFromClipboard;
    };
    [[nodiscard]] static CanvasActions &canvasActions();
    // The device command on the view model, reading and writing the system clipboard.
    static bool performOnClipboard(VXCanvasViewModel &viewModel, DeviceCommand command);
    // The selected artboards onto the system clipboard, and pasted back from it.
    static void copyArtboardsToClipboard(UndoCoordinator &coordinator, VXCanvasViewModel &viewModel);
    static void pasteArtboardsFromClipboard(UndoCoordinator &coordinator, VXCanvasViewModel &viewModel);

    // `viewModel` is the focused document window's, none without one; `focus` is the
    // widget with the keyboard focus.
    GlimEditCommands(std::shared_ptr<VXCanvasViewModel> viewModel, QWidget *focus);

    void cut();
    void copy();
    void paste();
    void selectAll();
    void duplicate();
    // Off exactly while a focused document window has nothing selected.
    [[nodiscard]] bool isDuplicateEnabled() const;

    // The focused widget when it has the slot `method` ("copy()"), else none.
    [[nodiscard]] static QWidget *textTarget(QWidget *focus, const char *method);

private:
    bool sendToResponder(const char *method);
    bool performOnDevice(DeviceCommand command);
    void perform(const char *method, DeviceCommand command,
        const std::function<void(UndoCoordinator &, VXCanvasViewModel &)> &fallback);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    QWidget *m_focus;
};

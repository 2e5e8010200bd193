#pragma once

#include "app/studio/StudioPresentationActions.h"
#include "canvas/VXShortcutCatalog.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;
class UndoCoordinator;
class VXCanvasViewModel;

// The menu commands that act on the focused studio window: New Artboard and Save
// Images in File, Delete and Deselect Artboard in Edit, Preview and the four zoom
// commands in View. The menu bar knows no document: it reads the focused window's
// published values each time it shows and again when an item runs.
class StudioCommands
{
public:
    enum class Command {
        newArtboard,
        saveImages,
        deleteSelection,
        deselect,
        preview,
        zoomIn,
        zoomOut,
        actualSize,
        zoomToFit
    };
    enum class Menu { file, edit, view };

    // What the focused studio window publishes; all empty when no studio window is focused.
    struct Focus {
        std::shared_ptr<VXCanvasViewModel> viewModel;
        // The coordinator the view model's edits go through; present with the view model.
        std::shared_ptr<UndoCoordinator> undo;
        StudioPresentationActions presentation;
    };

    struct Item {
        Command command;
        Menu menu;
        QString title;
        QString symbol;
        VXShortcutCatalog shortcut;
        QString objectName;
    };

    // In menu order.
    [[nodiscard]] static const std::vector<Item> &items();
    [[nodiscard]] static bool isEnabled(Command command, const Focus &focus);
    // Does nothing when what the command needs is missing. `firstResponder` is the key
    // window's focused widget: Delete in a text field edits the text.
    static void perform(Command command, const Focus &focus, QWidget *firstResponder = nullptr);
    static void performDelete(const Focus &focus, QWidget *firstResponder);
};

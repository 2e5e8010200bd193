#pragma once

#include <QUuid>
#include <optional>
#include <vector>

class VXCanvasViewModel;
struct CanvasContextAction;

// The canvas context menus, built anew for each opening. Their entries hold the view
// model weakly, so an open menu never keeps a closed document alive; their edits go
// through the view model's coordinator.
class ContextMenuOperations
{
public:
    explicit ContextMenuOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Empty for an unknown identifier.
    [[nodiscard]] std::vector<CanvasContextAction> contextMenuActions(const QUuid &artboardID) const;
    // Empty while a language layer is shown.
    [[nodiscard]] std::vector<CanvasContextAction> canvasContextMenuActions() const;
    [[nodiscard]] std::optional<CanvasContextAction> copyStyleMenu(const QUuid &artboardID) const;

private:
    [[nodiscard]] CanvasContextAction addDeviceMenu(const QUuid &artboardID) const;

    VXCanvasViewModel &m_viewModel;
};

#pragma once

#include "canvas/context/CanvasContextAction.h"

#include <optional>
#include <vector>

// One row of a context menu: an action, or a divider when `action` is absent.
struct ContextMenuEntry {
    std::optional<CanvasContextAction> action;

    [[nodiscard]] bool isSeparator() const { return !action; }

    // In order; separator actions become dividers, and a delete action that is not the
    // first entry gets a divider ahead of it.
    [[nodiscard]] static std::vector<ContextMenuEntry> entries(const std::vector<CanvasContextAction> &actions);
};

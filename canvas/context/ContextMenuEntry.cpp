/*
 * Turns menu actions into rows in one pass: rename, delete becomes rename, divider, delete, while
 * a delete that comes first gets no divider.
 */
#include "canvas/context/ContextMenuEntry.h"

std::vector<ContextMenuEntry> ContextMenuEntry::entries(const std::vector<CanvasContextAction> &actions)
{
    std::vector<ContextMenuEntry> entries;
    for (const CanvasContextAction &action : actions) {
        if (action.type == CanvasActionType::separator) {
            entries.push_back({});
            continue;
        }
        if (action.type == CanvasActionType::deleteAction && !entries.empty())
            entries.push_back({});
        entries.push_back({ action });
    }
    return entries;
}

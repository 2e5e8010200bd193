#pragma once

// What kind of entry a context-menu action is. The menu views read it: a separator
// becomes a divider, a delete entry after others gets a divider ahead of it, and a rename
// entry on the canvas starts in-place title editing instead of running the action.
enum class CanvasActionType { generic, rename, deleteAction, addModel, duplicate, replaceImage, separator };

#pragma once

#include "canvas/VXDetailSection.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>

// The one table of keyboard shortcuts for document and canvas commands, so a command
// has the same keys in the menus, the context menu, the toolbar and the settings list.
// Command is Ctrl and Option is Alt (Qt's convention); Delete is Backspace.
enum class VXShortcutCatalog {
    newArtboard,
    newDocument,
    saveDocument,
    settings,
    preview,
    saveImages,
    toggleInspector,
    zoomIn,
    zoomOut,
    actualSize,
    zoomToFit,
    cut,
    copy,
    paste,
    selectAll,
    duplicate,
    deleteSelection,
    deselect,
};

namespace VXShortcuts {
// Every entry, in the table's order.
[[nodiscard]] const QList<VXShortcutCatalog> &allCases();
// The identifier ("newArtboard", "delete", …), which lists use to tell rows apart.
[[nodiscard]] QString rawValue(VXShortcutCatalog shortcut);
// The entry of an identifier; none for any other text (case matters).
[[nodiscard]] std::optional<VXShortcutCatalog> fromRawValue(const QString &rawValue);
// The translatable title ("Save Images…").
[[nodiscard]] QString title(VXShortcutCatalog shortcut);
// Ctrl+1 to Ctrl+9 for the first nine sections the inspector shows, in display order.
[[nodiscard]] std::optional<QKeySequence> inspectorTabShortcut(
    VXDetailSection section, const QList<VXDetailSection> &visibleSections);
} // namespace VXShortcuts

// The key equivalent of a shortcut: a lower-case key with Shift as its own modifier.
[[nodiscard]] QKeySequence keyboardShortcut(VXShortcutCatalog shortcut);

#pragma once

class QSplitter;
class QSplitterHandle;
class QWidget;

// Keeps the dividers between a window's columns invisible in the framed workspace. A
// column splitter qualifies when one of its columns is marked as a sidebar or an
// inspector; rows, and splitters without such a column, keep their dividers. The
// dividers stay draggable: only their drawing goes.
class ColumnDividerFix
{
public:
    enum class ItemBehavior { Default, Sidebar, Inspector };

    // Marks a column of a splitter, as the studio window does for its sidebar and inspector.
    static void setItemBehavior(QWidget *column, ItemBehavior behavior);
    [[nodiscard]] static ItemBehavior itemBehavior(const QWidget *column);

    // Hides the qualifying dividers below `window` now and again whenever one of its
    // splitters is resized. Does nothing without the framed workspace; calling it again
    // for a window is harmless.
    static void install(QWidget *window, bool framedWorkspaceEnabled);
    [[nodiscard]] static bool isInstalled(const QWidget *window);

    static void hideDividers(QSplitter *splitter);
    [[nodiscard]] static bool isDividerHidden(const QSplitterHandle *handle);
};

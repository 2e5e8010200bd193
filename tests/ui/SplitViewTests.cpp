/*
 * Tests which splitter dividers ColumnDividerFix hides, and how FixedSidebarSplitView holds its
 * sidebar's width. Widgets are given a role with setItemBehavior(), install() is then called on a
 * window, and isDividerHidden() is asked for single handles. The last test joins both parts by
 * installing the fix on a FixedSidebarSplitView.
 */
#include "ui/ColumnDividerFix.h"
#include "ui/FixedSidebarSplitView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <gtest/gtest.h>

namespace {

using Behavior = ColumnDividerFix::ItemBehavior;

// A window with three splitters: columns holds a sidebar, the nested rows and an inspector, while
// rows and plain hold widgets without a role. Adding the splitters to the layout makes them
// children of the window, which deletes them.
struct Window {
    QWidget window;
    QSplitter *columns = new QSplitter(Qt::Horizontal);
    QSplitter *rows = new QSplitter(Qt::Vertical);
    QSplitter *plain = new QSplitter(Qt::Horizontal);

    Window()
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(columns);
        layout->addWidget(plain);
        auto *sidebar = new QWidget;
        // The roles are set before install() runs in the tests.
        ColumnDividerFix::setItemBehavior(sidebar, Behavior::Sidebar);
        columns->addWidget(sidebar);
        columns->addWidget(rows); // nested: reached too
        auto *inspector = new QWidget;
        ColumnDividerFix::setItemBehavior(inspector, Behavior::Inspector);
        columns->addWidget(inspector);
        rows->addWidget(new QWidget);
        rows->addWidget(new QWidget);
        plain->addWidget(new QWidget);
        plain->addWidget(new QWidget);
        window.resize(800, 600);
    }
};

TEST(ColumnDividerFix, HidesOnlyColumnDividersNextToASidebarOrInspector)
{
    Window w;
    ColumnDividerFix::install(&w.window, true);
    // QSplitter's handle(i) lies before widget i, so handle 1 separates the sidebar from rows, and
    // handle 2 separates rows from the inspector.
    EXPECT_TRUE(ColumnDividerFix::isDividerHidden(w.columns->handle(1)));
    EXPECT_TRUE(ColumnDividerFix::isDividerHidden(w.columns->handle(2)));
    EXPECT_FALSE(ColumnDividerFix::isDividerHidden(w.rows->handle(1)));
    EXPECT_FALSE(ColumnDividerFix::isDividerHidden(w.plain->handle(1)));
}

TEST(ColumnDividerFix, DoesNothingWithoutTheFramedWorkspace)
{
    Window w;
    ColumnDividerFix::install(&w.window, false);
    EXPECT_FALSE(ColumnDividerFix::isInstalled(&w.window));
    EXPECT_FALSE(ColumnDividerFix::isDividerHidden(w.columns->handle(1)));
}

TEST(ColumnDividerFix, AResizeHidesADividerShownAgainOnlyInInstalledWindows)
{
    Window fixed;
    Window other;
    ColumnDividerFix::install(&fixed.window, true);
    ColumnDividerFix::install(&fixed.window, true); // harmless twice
    // Clearing the graphics effect makes the divider count as shown again, which the next check
    // confirms before the resize.
    fixed.columns->handle(1)->setGraphicsEffect(nullptr);
    EXPECT_FALSE(ColumnDividerFix::isDividerHidden(fixed.columns->handle(1)));

    // Qt holds back resize events for hidden widgets, so both windows are shown before their
    // splitters are resized.
    fixed.window.show();
    other.window.show();
    fixed.columns->resize(500, 300);
    other.columns->resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ColumnDividerFix::isDividerHidden(fixed.columns->handle(1)));
    // The second window gets the same resize without an install, so resizing alone does not hide a
    // divider.
    EXPECT_FALSE(ColumnDividerFix::isDividerHidden(other.columns->handle(1)));
}

TEST(FixedSidebarSplitView, SidebarKeepsItsWidthAndNeitherColumnCollapses)
{
    FixedSidebarSplitView view(new QWidget, new QWidget, 180);
    view.resize(800, 500);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.sidebar()->width(), 180);
    // The extra 300 pixels must all go to the other column.
    view.resize(1100, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.sidebar()->width(), 180);
    EXPECT_EQ(view.handleWidth(), 1);
    EXPECT_FALSE(view.isCollapsible(0));
    EXPECT_FALSE(view.isCollapsible(1));
    // Asks for a sidebar of width 0. As the column is neither collapsible nor resizable, it must
    // stay at 180.
    view.setSizes({ 0, 1100 });
    EXPECT_EQ(view.sidebar()->width(), 180);

    auto *replacement = new QWidget;
    // The fixed width belongs to the view's sidebar place, so a widget put there later has to take
    // it on as well.
    view.setSidebar(replacement);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.sidebar(), replacement);
    EXPECT_EQ(replacement->width(), 180);

    // Not a sidebar in the framed-workspace sense: its divider stays.
    ColumnDividerFix::install(&view, true);
    EXPECT_FALSE(ColumnDividerFix::isDividerHidden(view.handle(1)));
}

} // namespace

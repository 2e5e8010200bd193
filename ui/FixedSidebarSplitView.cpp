/*
 * Keeps the left of two splitter columns at a fixed width and gives spare room to the right one.
 */
#include "ui/FixedSidebarSplitView.h"

FixedSidebarSplitView::FixedSidebarSplitView(QWidget *sidebar, QWidget *detail, int sidebarWidth, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_sidebarWidth(sidebarWidth)
{
    setHandleWidth(1);
    setChildrenCollapsible(false);
    addWidget(sidebar);
    addWidget(detail);
    configure();
}

void FixedSidebarSplitView::configure()
{
    if (QWidget *left = widget(0))
        left->setFixedWidth(m_sidebarWidth);
    // Stretch factors and the fixed width are stored on the child widgets, so a replaced column
    // needs them set again.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setCollapsible(0, false);
    setCollapsible(1, false);
}

void FixedSidebarSplitView::setSidebar(QWidget *sidebar)
{
    // replaceWidget leaves the old widget without a parent, so it has to be deleted here.
    QWidget *old = replaceWidget(0, sidebar);
    delete old;
    configure();
}

void FixedSidebarSplitView::setDetail(QWidget *detail)
{
    QWidget *old = replaceWidget(1, detail);
    delete old;
    configure();
}

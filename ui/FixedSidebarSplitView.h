#pragma once

#include <QSplitter>

// Two columns whose left one keeps a fixed width that the user can neither drag nor
// collapse, with a thin divider (the settings window's sidebar and page).
class FixedSidebarSplitView : public QSplitter
{
    Q_OBJECT
public:
    FixedSidebarSplitView(QWidget *sidebar, QWidget *detail, int sidebarWidth, QWidget *parent = nullptr);

    // Replace a column's content; the sidebar keeps the width it was created with.
    void setSidebar(QWidget *sidebar);
    void setDetail(QWidget *detail);
    [[nodiscard]] QWidget *sidebar() const { return widget(0); }
    [[nodiscard]] QWidget *detail() const { return widget(1); }
    [[nodiscard]] int sidebarWidth() const { return m_sidebarWidth; }

private:
    void configure();

    int m_sidebarWidth;
};

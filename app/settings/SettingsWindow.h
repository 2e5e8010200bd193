#pragma once

#include "ui/SettingsRouter.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class SettingsSidebarRow;
class FixedSidebarSplitView;

// The Settings window: a fixed sidebar of tabs beside the selected tab's page. The router
// holds the selection, so any window can open the settings at a tab; a page is made when
// its tab is chosen and dropped when another is.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(SettingsRouter::Tab)>;

    explicit SettingsWindow(
        PageFactory makePage, SettingsRouter &router = SettingsRouter::shared(), QWidget *parent = nullptr);

    struct Entry {
        SettingsRouter::Tab tab;
        QString title;
        QString symbol;
    };
    [[nodiscard]] static const QList<Entry> &entries();

    [[nodiscard]] const QList<SettingsSidebarRow *> &rows() const { return m_rows; }
    [[nodiscard]] QWidget *page() const { return m_page; }

private:
    void showTab(SettingsRouter::Tab tab, bool animated);

    PageFactory m_makePage;
    SettingsRouter &m_router;
    FixedSidebarSplitView *m_split = nullptr;
    QList<SettingsSidebarRow *> m_rows;
    QPointer<QWidget> m_page;
};

#pragma once

#include "ui/StudioChrome.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QSplitter;
class QToolButton;
class Scheduler;
class StudioSidebarAddButton;

// The studio's sidebar: the localizations strip (a header with "Add Localization" over
// the language list) above the frame navigator with the add-artboard button at its
// foot, in a split whose divider all studio windows share and keep across launches.
class StudioNavigatorColumn : public QWidget
{
    Q_OBJECT

public:
    StudioNavigatorColumn(bool framed, std::shared_ptr<Scheduler> scheduler, std::function<void()> onAddLocalization,
        std::function<void()> onAddArtboard, QWidget *parent);

    // The column's own backdrop, flat: the light chrome, or in the dark the sidebar
    // material; none in the framed workspace, whose chrome lies behind the column.
    [[nodiscard]] static std::optional<QColor> backdropColor(bool framed, StudioChrome::ColorScheme scheme);

    [[nodiscard]] StudioSidebarAddButton *addLocalizationButton() const { return m_addLocalizationButton; }
    [[nodiscard]] QToolButton *addArtboardButton() const { return m_addArtboardButton; }
    [[nodiscard]] QSplitter *sidebarSplit() const { return m_sidebarSplit; }
    // "Update iPhone Screenshots for the App Store…" in the add button's context menu.
    [[nodiscard]] QAction *resizePromptAction() const { return m_resizePromptAction; }
    // Puts the window's frame navigator in the navigator pane, above the add button.
    void setFrameNavigator(QWidget *navigator);
    // Puts the language list in the Localizations section.
    void setLanguageList(QWidget *list);

private:
    StudioSidebarAddButton *m_addLocalizationButton = nullptr;
    QAction *m_resizePromptAction = nullptr;
    QToolButton *m_addArtboardButton = nullptr;
    QSplitter *m_sidebarSplit = nullptr;
    QWidget *m_navigatorSlot = nullptr;
    QWidget *m_languageListSlot = nullptr;
};

#pragma once

#include "app/shell/MainMenuCommands.h"
#include "app/studio/StudioCommands.h"

#include <QMenuBar>
#include <QStringList>
#include <functional>
#include <map>

class QAction;
class MetadataEditorUndoManager;
class UndoManager;
class QMenu;

// The menu bar of one window, built from MainMenuCommands. Enabled states are worked
// out again from the window's state before a menu opens and before a shortcut acts; while
// no menu is open every item is enabled, so that its shortcut reaches it.
class MainMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    struct Handlers {
        std::function<MainMenuCommands::WindowState()> state;
        std::function<void(MenuCommand)> perform;
        // Newest first.
        std::function<QStringList()> recentPaths;
        std::function<void(const QString &)> openRecent;
        std::function<void()> clearRecents;
        // What the window's studio publishes for the document commands; by default the
        // studio view found in the menu bar's window, none without one.
        std::function<StudioCommands::Focus()> studioFocus;
    };

    explicit MainMenuBar(Handlers handlers, QWidget *parent = nullptr);

    [[nodiscard]] QAction *action(MenuCommand command) const
    {
        const auto found = m_actions.find(command);
        return found == m_actions.end() ? nullptr : found->second;
    }
    [[nodiscard]] QAction *action(StudioCommands::Command command) const
    {
        const auto found = m_studioActions.find(command);
        return found == m_studioActions.end() ? nullptr : found->second;
    }
    // Edit's first two items, named after the steps they would perform.
    [[nodiscard]] QAction *undoAction() const { return m_undoAction; }
    [[nodiscard]] QAction *redoAction() const { return m_redoAction; }
    void refreshUndoItems();
    // The history of the App Store text editor that has focus in this window, if any:
    // Undo and Redo answer from it first.
    [[nodiscard]] MetadataEditorUndoManager *focusedFieldHistory() const;
    void refreshEnabledStates();
    void rebuildRecentMenu();

private:
    void enableShortcuts();
    void addStudioCommands(QMenu *file, QMenu *edit, QAction *viewBefore);
    void addUndoCommands(QMenu *edit);
    [[nodiscard]] std::shared_ptr<UndoManager> undoManager() const;
    [[nodiscard]] StudioCommands::Focus studioFocus() const;

    Handlers m_handlers;
    std::map<StudioCommands::Command, QAction *> m_studioActions;
    std::map<MenuCommand, QAction *> m_actions;
    QMenu *m_recentMenu = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
};

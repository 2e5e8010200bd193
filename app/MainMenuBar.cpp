/*
 * Builds the menu bar from the MainMenuCommands table and routes chosen items to the handlers its
 * owner supplies. Enabled states come from the window state those handlers report, read at
 * construction, when a top-level menu is about to open and again when a command fires. The recent
 * documents submenu is rebuilt from the owner's list each time it opens. A handler may be left
 * unset, as each use tests it first.
 */
#include "app/MainMenuBar.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

MainMenuBar::MainMenuBar(Handlers handlers, QWidget *parent)
    : QMenuBar(parent)
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("mainMenuBar"));
    QHash<QString, QMenu *> menus;
    for (const auto &item : MainMenuCommands::items()) {
        // The lookup inserts a null entry for a new title, and assigning through the reference
        // stores the menu in the hash. Items with the same title thus share one menu, and menus
        // stand in the order of their first item.
        QMenu *&menu = menus[item.menu];
        if (!menu) {
            menu = addMenu(item.menu);
            connect(menu, &QMenu::aboutToShow, this, &MainMenuBar::refreshEnabledStates);
        }
        if (item.separatorBefore)
            menu->addSeparator();
        auto *action = menu->addAction(item.title);
        action->setObjectName(item.objectName);
        action->setShortcut(item.shortcut);
        // Shortcuts of one window act only in that window.
        action->setShortcutContext(Qt::WindowShortcut);
        // On macOS this role moves the item into the application menu.
        if (item.command == MenuCommand::quit)
            action->setMenuRole(QAction::QuitRole);
        const MenuCommand command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            // A shortcut can fire while the menu shows an older state.
            if (m_handlers.state && !MainMenuCommands::isEnabled(command, m_handlers.state()))
                return;
            if (m_handlers.perform)
                m_handlers.perform(command);
        });
        m_actions.emplace(command, action);

        // The submenu is made only here, directly below this item. The table must contain
        // openDocument, because rebuildRecentMenu uses m_recentMenu without a test.
        if (item.command == MenuCommand::openDocument) {
            m_recentMenu = menu->addMenu(tr("Open Recent"));
            m_recentMenu->setObjectName(QStringLiteral("menu.openRecent"));
            connect(m_recentMenu, &QMenu::aboutToShow, this, &MainMenuBar::rebuildRecentMenu);
        }
    }
    refreshEnabledStates();
    rebuildRecentMenu();
}

void MainMenuBar::refreshEnabledStates()
{
    // Without a state handler, a default WindowState decides what is enabled. The actions of the
    // whole bar are updated, not just those of the menu being opened.
    const auto state = m_handlers.state ? m_handlers.state() : MainMenuCommands::WindowState {};
    for (const auto &[command, action] : m_actions)
        action->setEnabled(MainMenuCommands::isEnabled(command, state));
}

void MainMenuBar::rebuildRecentMenu()
{
    // Clearing also deletes the old actions, which the menu owns, and their connections go with
    // them.
    m_recentMenu->clear();
    const QStringList paths = m_handlers.recentPaths ? m_handlers.recentPaths() : QStringList();
    for (const QString &path : paths) {
        // The title drops the folder and the last extension: "/work/Shop.v2.glimmet" is shown as
        // "Shop.v2".
        auto *action = m_recentMenu->addAction(QFileInfo(path).completeBaseName());
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] {
            if (m_handlers.openRecent)
                m_handlers.openRecent(path);
        });
    }
    if (!paths.isEmpty())
        m_recentMenu->addSeparator();
    auto *clear = m_recentMenu->addAction(tr("Clear Menu"));
    clear->setObjectName(QStringLiteral("menu.clearRecents"));
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        if (m_handlers.clearRecents)
            m_handlers.clearRecents();
    });
}

/*
 * Builds one window's menus from two tables, MainMenuCommands::items() and
 * StudioCommands::items(), and keeps the resulting actions in maps keyed by command. A triggered
 * command is judged against the window's state at that moment, then passed to the handlers or to
 * StudioCommands::perform(). Opening a menu recomputes the enabled states, and hiding one enables
 * the items again so that their shortcuts keep firing. Undo and Redo stand outside both tables and
 * choose their history when they run: the focused text field's first, then the window's.
 */
#include "app/shell/MainMenuBar.h"

#include "app/shell/DocumentRoot.h"
#include "app/shell/PopoverShortcuts.h"
#include "app/studio/VXStudioView.h"
#include "appstore/metadata/MetadataEditorUndoManager.h"
#include "appstore/ui/VXMetadataTextEditor.h"
#include "platform/UndoManager.h"
#include "ui/SymbolIcon.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

MainMenuBar::MainMenuBar(Handlers handlers, QWidget *parent)
    : QMenuBar(parent)
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("mainMenuBar"));
    QHash<QString, QMenu *> menus;
    for (const auto &item : MainMenuCommands::items()) {
        // The reference is the hash slot itself, null for a title not met before, so assigning
        // through it also stores the new menu. Items with equal titles share one menu, and the
        // menus line up in the order of their first items.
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

        // Added straight after the Open item, so the submenu sits directly below it.
        if (item.command == MenuCommand::openDocument) {
            m_recentMenu = menu->addMenu(tr("Open Recent"));
            m_recentMenu->setObjectName(QStringLiteral("menu.openRecent"));
            connect(m_recentMenu, &QMenu::aboutToShow, this, &MainMenuBar::rebuildRecentMenu);
        }
    }
    // Menu titles are translated text, so each menu is found through the title of an item known to
    // be in it, not through a literal.
    const QString file = MainMenuCommands::item(MenuCommand::newDocument).menu;
    const QString edit = MainMenuCommands::item(MenuCommand::cut).menu;
    const QString community = MainMenuCommands::item(MenuCommand::website).menu;
    // The order of these two calls sets the layout of Edit, since each inserts above whatever is
    // first at that time. Studio items go in above Cut, then Undo and Redo go above them: Undo,
    // Redo, divider, studio items, divider, Cut.
    addStudioCommands(menus.value(file), menus.value(edit), menus.value(community)->menuAction());
    addUndoCommands(menus.value(edit));
    refreshEnabledStates();
    rebuildRecentMenu();
    // Every item's shortcut stays live between menu openings, and an item checks its state
    // again when it runs: a state worked out once would keep a shortcut dead until its menu
    // opens (Save and Save As while the template chooser covered a new window).
    for (QMenu *menu : findChildren<QMenu *>())
        connect(menu, &QMenu::aboutToHide, this, [this] { enableShortcuts(); });
    // The refresh above may have disabled items, and Qt ignores the shortcut of a disabled action,
    // so they are enabled before the first key press.
    enableShortcuts();
    // The menu bar becomes its QObject parent and deletes it.
    new PopoverShortcuts(*this);
}

// Needs addUndoCommands() to have run, because both undo actions are used without a null check.
// The recent entries are left alone, so Clear Menu keeps the state that rebuildRecentMenu() gave
// it.
void MainMenuBar::enableShortcuts()
{
    for (const auto &[command, action] : m_actions)
        action->setEnabled(true);
    for (const auto &[command, action] : m_studioActions)
        action->setEnabled(true);
    m_undoAction->setEnabled(true);
    m_redoAction->setEnabled(true);
}

void MainMenuBar::addUndoCommands(QMenu *edit)
{
    // The three inserts below share this anchor, so they come out in call order. In an empty menu
    // it is null, and Qt then appends.
    QAction *before = edit->actions().value(0);
    m_undoAction = new QAction(tr("Undo"), this);
    m_undoAction->setObjectName(QStringLiteral("menu.undo"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = new QAction(tr("Redo"), this);
    m_redoAction->setObjectName(QStringLiteral("menu.redo"));
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    for (QAction *action : { m_undoAction, m_redoAction }) {
        action->setShortcutContext(Qt::WindowShortcut);
        edit->insertAction(before, action);
    }
    edit->insertSeparator(before);
    // Runs in addition to refreshEnabledStates(), which covers the two maps but not these two
    // actions.
    connect(edit, &QMenu::aboutToShow, this, &MainMenuBar::refreshUndoItems);
    // Checked again when they run: a shortcut fires whatever the menu last showed.
    connect(m_undoAction, &QAction::triggered, this, [this] {
        // A focused field takes the command whole: the window's manager is not asked here, even
        // when the field has nothing to undo.
        if (MetadataEditorUndoManager *field = focusedFieldHistory())
            field->undo();
        else if (const auto manager = undoManager(); manager && manager->canUndo())
            manager->undo();
    });
    connect(m_redoAction, &QAction::triggered, this, [this] {
        if (MetadataEditorUndoManager *field = focusedFieldHistory())
            field->redo();
        else if (const auto manager = undoManager(); manager && manager->canRedo())
            manager->redo();
    });
}

// Looked up through the window on each call. A window that is not a DocumentRoot gives null, which
// the callers treat as nothing to undo or redo.
std::shared_ptr<UndoManager> MainMenuBar::undoManager() const
{
    if (const auto *root = qobject_cast<const DocumentRoot *>(window()))
        return root->undoManager();
    return nullptr;
}

MetadataEditorUndoManager *MainMenuBar::focusedFieldHistory() const
{
    // An App Store text being edited answers first; its history falls through to the window's.
    auto *editor = qobject_cast<VXMetadataTextEditor *>(QApplication::focusWidget());
    // The focus widget is application-wide, so the window comparison keeps this menu from changing
    // text being edited in another window. The pointer is borrowed from the editor; callers use it
    // at once and do not store it.
    return editor && editor->window() == window() ? &editor->history() : nullptr;
}

void MainMenuBar::refreshUndoItems()
{
    // Names and enabled states must come from the same history that the triggered handlers would
    // pick, hence the same field-first order. An action name of "Typing" gives "Undo Typing"; an
    // empty one gives plain "Undo".
    if (MetadataEditorUndoManager *field = focusedFieldHistory()) {
        const QString undoName = field->undoActionName();
        const QString redoName = field->redoActionName();
        m_undoAction->setText(undoName.isEmpty() ? tr("Undo") : tr("Undo %1").arg(undoName));
        m_redoAction->setText(redoName.isEmpty() ? tr("Redo") : tr("Redo %1").arg(redoName));
        m_undoAction->setEnabled(field->canUndo());
        m_redoAction->setEnabled(field->canRedo());
        return;
    }
    const auto manager = undoManager();
    const QString undoName = manager ? manager->undoActionName() : QString();
    const QString redoName = manager ? manager->redoActionName() : QString();
    m_undoAction->setText(undoName.isEmpty() ? tr("Undo") : tr("Undo %1").arg(undoName));
    m_redoAction->setText(redoName.isEmpty() ? tr("Redo") : tr("Redo %1").arg(redoName));
    m_undoAction->setEnabled(manager && manager->canUndo());
    m_redoAction->setEnabled(manager && manager->canRedo());
}

void MainMenuBar::addStudioCommands(QMenu *file, QMenu *edit, QAction *viewBefore)
{
    // Each group goes after the standard items it belongs with: the New items, Undo and
    // Redo (the top of Edit), and in a View menu of its own.
    auto *view = new QMenu(tr("&View"), this);
    // Placed before Community, which puts View right after Edit.
    insertMenu(viewBefore, view);
    connect(view, &QMenu::aboutToShow, this, &MainMenuBar::refreshEnabledStates);
    // Read from m_actions, so the constructor's loop must have filled that map first. Inserting
    // before one fixed anchor keeps the studio items in table order.
    QAction *fileBefore = action(MenuCommand::closeWindow);
    QAction *editBefore = edit->actions().value(0);
    for (const auto &item : StudioCommands::items()) {
        auto *action = new QAction(SymbolIcon::icon(item.symbol), item.title, this);
        action->setObjectName(item.objectName);
        action->setShortcut(keyboardShortcut(item.shortcut));
        action->setShortcutContext(Qt::WindowShortcut);
        switch (item.menu) {
        case StudioCommands::Menu::file:
            file->insertAction(fileBefore, action);
            break;
        case StudioCommands::Menu::edit:
            edit->insertAction(editBefore, action);
            break;
        case StudioCommands::Menu::view:
            view->addAction(action);
            break;
        }
        const auto command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            // Read again when the item runs: the window may have changed since the menu showed.
            const auto focus = studioFocus();
            if (StudioCommands::isEnabled(command, focus))
                StudioCommands::perform(command, focus, QApplication::focusWidget());
        });
        m_studioActions.emplace(command, action);
    }
    edit->insertSeparator(editBefore);
}

// The handler wins when it is set. Otherwise the view is searched for on each call, so one created
// after the menu bar is still found; without any, a default Focus is returned.
StudioCommands::Focus MainMenuBar::studioFocus() const
{
    if (m_handlers.studioFocus)
        return m_handlers.studioFocus();
    if (auto *studio = window()->findChild<VXStudioView *>())
        return studio->focus();
    return {};
}

void MainMenuBar::refreshEnabledStates()
{
    // One snapshot serves the whole pass, so the items agree with each other. Without a state
    // handler the default WindowState applies, which disables Close, Save and Revert but leaves
    // Quit enabled.
    const auto state = m_handlers.state ? m_handlers.state() : MainMenuCommands::WindowState {};
    for (const auto &[command, action] : m_actions)
        action->setEnabled(MainMenuCommands::isEnabled(command, state));
    const auto focus = studioFocus();
    for (const auto &[command, action] : m_studioActions)
        action->setEnabled(StudioCommands::isEnabled(command, focus));
}

void MainMenuBar::rebuildRecentMenu()
{
    // Deletes the old entries along with their connections, since the menu owns the actions it
    // created.
    m_recentMenu->clear();
    const QStringList paths = m_handlers.recentPaths ? m_handlers.recentPaths() : QStringList();
    for (const QString &path : paths) {
        // Drops the folder and the last suffix only: "/home/me/Shop.v2.glimmet" is listed as
        // "Shop.v2".
        auto *action = m_recentMenu->addAction(QFileInfo(path).completeBaseName());
        action->setToolTip(path);
        // The path is captured by value because the list it comes from is gone once this method
        // returns.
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

/*
 * Builds the canvas's menus out of a tree of actions. The make function allocates the menu and
 * hands it to fill, which adds one item per entry and calls itself for submenus, so the artboard
 * and handlers reach every level. The device chooser is separate: addDeviceSelectionMenu puts it
 * in front of whatever the menu holds by then, so it has to run after the menu is filled.
 */
#include "canvas/ui/CanvasContextMenu.h"

#include "canvas/context/ContextMenuEntry.h"
#include "ui/SymbolIcon.h"

#include <QMenu>

std::unique_ptr<QMenu> CanvasContextMenu::make(const std::vector<CanvasContextAction> &actions,
    const std::optional<QUuid> &artboardID, const Handlers &handlers, QWidget *parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    fill(*menu, actions, artboardID, handlers);
    return menu;
}

void CanvasContextMenu::fill(QMenu &menu, const std::vector<CanvasContextAction> &actions,
    const std::optional<QUuid> &artboardID, const Handlers &handlers)
{
    for (const ContextMenuEntry &entry : ContextMenuEntry::entries(actions)) {
        if (entry.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        const CanvasContextAction &action = *entry.action;
        const QIcon icon = SymbolIcon::icon(action.systemImage);
        if (action.submenu) {
            QMenu *sub = menu.addMenu(icon, action.title);
            fill(*sub, *action.submenu, artboardID, handlers);
            continue;
        }
        QAction *item = menu.addAction(icon, action.title);
        if (action.shortcut)
            item->setShortcut(keyboardShortcut(*action.shortcut));
        // The item gets its own copy of the closure, so it still works once the list of actions is
        // gone.
        std::function<void()> perform = action.perform;
        // The canvas takes over only when the artboard, the block and the handler are all there;
        // otherwise the action's own closure stays. The IDs are copied now, so an open menu keeps
        // its target if the active block changes.
        if (action.type == CanvasActionType::replaceImage && artboardID && handlers.activeImageBlockID
            && handlers.pickImage) {
            perform = [pick = handlers.pickImage, artboard = *artboardID, block = *handlers.activeImageBlockID] {
                pick(artboard, block);
            };
        } else if (action.type == CanvasActionType::rename && artboardID && handlers.beginLabelEdit) {
            perform = [edit = handlers.beginLabelEdit, artboard = *artboardID] { edit(artboard); };
        }
        QObject::connect(item, &QAction::triggered, item, [perform = std::move(perform)] {
            if (perform)
                perform();
        });
    }
}

QString CanvasContextMenu::deviceTitle(qsizetype index, const QString &instanceLabel, const QString &artboardName)
{
    // The label and the name go in with one call, so a label that contains "%3" is not taken for a
    // placeholder.
    return QStringLiteral("%1. %2, %3").arg(index + 1).arg(instanceLabel, artboardName);
}

void CanvasContextMenu::addDeviceSelectionMenu(
    QMenu &menu, const std::vector<DeviceEntry> &devices, const std::function<void(const DeviceSelection &)> &select)
{
    if (devices.empty())
        return;
    auto *sub = new QMenu(QObject::tr("Select Device"), &menu);
    sub->setIcon(SymbolIcon::icon(QStringLiteral("cursorarrow.rays")));
    for (const DeviceEntry &entry : devices) {
        QAction *item = sub->addAction(entry.title);
        item->setObjectName(
            QStringLiteral("canvas.selectDevice.") + entry.device.modelID.toString(QUuid::WithoutBraces).toUpper());
        item->setCheckable(true);
        item->setChecked(entry.checked);
        QObject::connect(item, &QAction::triggered, item, [select, device = entry.device] {
            if (select)
                select(device);
        });
    }
    // A null position makes insertSeparator append, which covers an empty menu. With items A and B
    // the result is submenu, separator, A, B.
    QAction *first = menu.actions().isEmpty() ? nullptr : menu.actions().constFirst();
    QAction *separator = menu.insertSeparator(first);
    menu.insertMenu(separator, sub);
}

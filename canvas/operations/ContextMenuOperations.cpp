/*
 * Builds the context menus for an artboard and for the canvas itself as lists of entries with
 * closures. Which entries an artboard gets depends on whether it is a variant, how many artboards
 * are selected and whether it is one of them. Building a menu edits nothing: a chosen entry locks
 * the view model first, then calls the undo coordinator or, for a variant, SelectionOperations.
 * The style submenu comes from ArtboardStyleOperations.
 */
#include "canvas/operations/ContextMenuOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/context/CanvasContextAction.h"
#include "canvas/operations/ArtboardStyleOperations.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelTransforms.h"

// With three artboards selected and one of them clicked, the menu duplicates or deletes all three
// and has no Add Device or Rename. If a fourth, unselected artboard is clicked instead, Duplicate
// is missing too and Delete removes only that fourth one.
std::vector<CanvasContextAction> ContextMenuOperations::contextMenuActions(const QUuid &artboardID) const
{
    const auto clicked = m_viewModel.artboard(artboardID);
    if (!clicked)
        return {};
    // The menu outlives this call; its actions must not keep a closed document alive.
    const auto weak = m_viewModel.weak_from_this();

    // A variant gets this one entry and none of those below.
    if (clicked->variation()) {
        return { CanvasContextAction::entry(CanvasActionType::generic, QStringLiteral("Edit Source"),
            QStringLiteral("arrow.uturn.left"), [weak, artboardID] {
                if (auto self = weak.lock())
                    SelectionOperations(*self).editSource(artboardID);
            }) };
    }

    const QList<QUuid> selected = SelectionReads(m_viewModel).selectedArtboardIDs();
    const qsizetype count = selected.size();
    const bool inSelection = selected.contains(artboardID);
    // While a device command is possible, neither Duplicate nor Delete shows a shortcut here.
    const bool deviceCommands = DeviceOperations(m_viewModel).canPerformDeviceCommand();
    std::vector<CanvasContextAction> actions;

    // Covers an empty selection as well as a single artboard, which need not be the clicked one.
    if (count < 2) {
        actions.push_back(addDeviceMenu(artboardID));
        actions.push_back(CanvasContextAction::entry(
            CanvasActionType::rename, QStringLiteral("Rename"), QStringLiteral("pencil"), [] {}));
    }

    if (count < 2 || inSelection) {
        // Below two selected, the clicked artboard is the target even if a different one is
        // selected. The list is captured by value, so a later change of selection does not alter
        // what is duplicated.
        const QList<QUuid> targets = count < 2 ? QList<QUuid> { artboardID } : selected;
        auto duplicate = CanvasContextAction::entry(
            CanvasActionType::generic, QStringLiteral("Duplicate"), QStringLiteral("doc.on.doc"), [weak, targets] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->undoCoordinator()->duplicateArtboards(targets);
            });
        if (inSelection && !deviceCommands)
            duplicate.shortcut = VXShortcutCatalog::duplicate;
        actions.push_back(std::move(duplicate));
    }

    if (auto copyStyle = copyStyleMenu(artboardID))
        actions.push_back(std::move(*copyStyle));

    // One condition decides both the title and the targets, so the number shown matches what is
    // deleted. With two selected and a third clicked it is false, and only the third goes.
    const bool deletesSelection = count >= 2 && inSelection;
    const QList<QUuid> doomed = deletesSelection ? selected : QList<QUuid> { artboardID };
    auto remove = CanvasContextAction::entry(CanvasActionType::deleteAction,
        deletesSelection ? QStringLiteral("Delete %1 Artboards").arg(count) : QStringLiteral("Delete Artboard"),
        QStringLiteral("trash"), [weak, doomed] {
            auto self = weak.lock();
            if (!self)
                return;
            self->undoCoordinator()->deleteArtboards(doomed, QStringLiteral("Delete Screenshot"));
        });
    remove.role = CanvasContextAction::Role::destructive;
    // Delete asks for more than Duplicate does: an active text or image block also withholds the
    // shortcut.
    if (inSelection && !deviceCommands && !m_viewModel.activeTextBlockID() && !m_viewModel.activeImageBlockID())
        remove.shortcut = VXShortcutCatalog::deleteSelection;
    actions.push_back(std::move(remove));
    return actions;
}

// Makes one entry per known asset name, each with its own copy of the name and the artboard's
// identifier. The parent entry's closure is empty because its submenu does the work.
CanvasContextAction ContextMenuOperations::addDeviceMenu(const QUuid &artboardID) const
{
    const auto weak = m_viewModel.weak_from_this();
    std::vector<CanvasContextAction> devices;
    for (const QString &assetName : VXModelTransforms::knownAssetNames()) {
        devices.push_back(
            CanvasContextAction::entry(CanvasActionType::generic, VXModelTransforms::displayName(assetName),
                VXModelTransforms::symbolName(assetName), [weak, assetName, artboardID] {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->undoCoordinator()->addDevice(assetName, artboardID);
                }));
    }
    auto menu = CanvasContextAction::entry(
        CanvasActionType::generic, QStringLiteral("Add Device"), QStringLiteral("iphone"), [] {});
    menu.submenu = std::move(devices);
    return menu;
}

std::vector<CanvasContextAction> ContextMenuOperations::canvasContextMenuActions() const
{
    // Without a language manager the menu is offered, just as when no language is active.
    if (const auto &languages = m_viewModel.languageManager(); languages && languages->activeLanguage())
        return {};
    const auto weak = m_viewModel.weak_from_this();
    return { CanvasContextAction::entry(
        CanvasActionType::generic, QStringLiteral("Add Artboard"), QStringLiteral("plus.rectangle"), [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->undoCoordinator()->addArtboard(std::nullopt, std::nullopt, std::nullopt);
        }) };
}

// The operations object here is a temporary; the returned entries may outlive it because they hold
// only the weak view model and identifiers.
std::optional<CanvasContextAction> ContextMenuOperations::copyStyleMenu(const QUuid &artboardID) const
{
    return ArtboardStyleOperations(m_viewModel).copyStyleMenu(artboardID);
}

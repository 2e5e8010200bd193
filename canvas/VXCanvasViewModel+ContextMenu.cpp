/*
 * Builds the context menus for a single artboard and for the canvas as plain lists of entries,
 * each carrying a closure to run when it is chosen. The closures hold a weak view model and copies
 * of the IDs they need, so they work on the state found at menu time. When run, the editing
 * closures go through the undo coordinator if there is one and otherwise call the view model's own
 * edit directly. Artboards with a variation get just one entry, which leads back to their parent
 * through editSource.
 */
#include "canvas/VXCanvasViewModel.h"

#include "canvas/CanvasContextAction.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/UndoCoordinating.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelTransforms.h"

namespace {
CanvasContextAction entry(CanvasActionType type, QString title, QString systemImage, std::function<void()> perform)
{
    CanvasContextAction action;
    action.type = type;
    action.title = std::move(title);
    action.systemImage = std::move(systemImage);
    action.perform = std::move(perform);
    return action;
}

// The menu lists outlive the call that built them; their actions must not keep a closed
// document's view model alive.
std::weak_ptr<VXCanvasViewModel> weakViewModel(const VXCanvasViewModel *viewModel)
{
    // The const_cast is needed because the menu builders are const while the actions call
    // non-const edits. If no shared_ptr owns the view model, the result is empty and the actions
    // return without doing anything.
    return const_cast<VXCanvasViewModel *>(viewModel)->weak_from_this();
}
} // namespace

// The entries offered depend on the selection size and on whether the clicked artboard belongs to
// it. With three artboards selected and a click on a fourth, Add Device, Rename and Duplicate are
// left out, and Delete applies to the clicked one alone. An unknown ID gives an empty menu.
std::vector<CanvasContextAction> VXCanvasViewModel::contextMenuActions(const QUuid &artboardID) const
{
    const auto clicked = artboard(artboardID);
    if (!clicked)
        return {};
    const auto weak = weakViewModel(this);

    // Returning here keeps duplicate, delete and device entries away from variants.
    if (clicked->variation()) {
        return {entry(CanvasActionType::generic, QStringLiteral("Edit Source"), QStringLiteral("arrow.uturn.left"),
                      [weak, artboardID] {
                          if (auto self = weak.lock())
                              self->editSource(artboardID);
                      })};
    }

    const QList<QUuid> selected = selectedArtboardIDs();
    const qsizetype count = selected.size();
    const bool inSelection = selected.contains(artboardID);
    const bool deviceCommands = canPerformDeviceCommand();
    std::vector<CanvasContextAction> actions;

    if (count < 2) {
        actions.push_back(addDeviceMenu(artboardID));
        // The closure is empty, so only the rename type sets this entry apart from generic ones.
        actions.push_back(entry(CanvasActionType::rename, QStringLiteral("Rename"), QStringLiteral("pencil"), [] {}));
    }

    if (count < 2 || inSelection) {
        // With fewer than two artboards selected the clicked one is the target, even when the
        // single selected artboard is a different one.
        const QList<QUuid> targets = count < 2 ? QList<QUuid>{artboardID} : selected;
        auto duplicate = entry(CanvasActionType::generic, QStringLiteral("Duplicate"), QStringLiteral("doc.on.doc"),
                               [weak, targets] {
                                   auto self = weak.lock();
                                   if (!self)
                                       return;
                                   // The coordinator receives the whole list in one call, whereas
                                   // the fallback duplicates one artboard at a time.
                                   if (auto undo = self->undoCoordinator()) {
                                       undo->duplicateArtboards(targets);
                                       return;
                                   }
                                   for (const QUuid &id : targets)
                                       self->duplicateArtboard(id);
                               });
        // The shortcut is shown only if the clicked artboard is selected and no device command is
        // possible at the moment.
        if (inSelection && !deviceCommands)
            duplicate.shortcut = VXShortcutCatalog::duplicate;
        actions.push_back(std::move(duplicate));
    }

    if (auto copyStyle = copyStyleMenu(artboardID))
        actions.push_back(std::move(*copyStyle));

    // The title and the targets must follow the same flag. Clicking inside a selection of three
    // gives "Delete 3 Artboards" with three IDs; clicking outside it gives "Delete Artboard" with
    // one.
    const bool deletesSelection = count >= 2 && inSelection;
    const QList<QUuid> doomed = deletesSelection ? selected : QList<QUuid>{artboardID};
    auto remove = entry(CanvasActionType::deleteAction,
                        deletesSelection ? QStringLiteral("Delete %1 Artboards").arg(count)
                                         : QStringLiteral("Delete Artboard"),
                        QStringLiteral("trash"), [weak, doomed] {
                            auto self = weak.lock();
                            if (!self)
                                return;
                            if (auto undo = self->undoCoordinator())
                                undo->deleteArtboards(doomed, QStringLiteral("Delete Screenshot"));
                            else
                                self->deleteArtboards(doomed);
                        });
    remove.role = CanvasContextAction::Role::destructive;
    // An active text or image block makes canPerformDeviceCommand false, so testing deviceCommands
    // alone would let the delete shortcut through while a block is active. That is why both blocks
    // are checked again here.
    if (inSelection && !deviceCommands && !activeTextBlockID() && !activeImageBlockID())
        remove.shortcut = VXShortcutCatalog::deleteSelection;
    actions.push_back(std::move(remove));
    return actions;
}

// Makes one submenu entry per known asset name. The parent entry has an empty action and serves
// only to hold the submenu.
CanvasContextAction VXCanvasViewModel::addDeviceMenu(const QUuid &artboardID) const
{
    const auto weak = weakViewModel(this);
    std::vector<CanvasContextAction> devices;
    for (const QString &assetName : VXModelTransforms::knownAssetNames()) {
        devices.push_back(entry(CanvasActionType::generic, VXModelTransforms::displayName(assetName),
                                VXModelTransforms::symbolName(assetName), [weak, assetName, artboardID] {
                                    auto self = weak.lock();
                                    if (!self)
                                        return;
                                    if (auto undo = self->undoCoordinator())
                                        undo->addDevice(assetName, artboardID);
                                    else
                                        self->addDevice(assetName, artboardID);
                                }));
    }
    auto menu = entry(CanvasActionType::generic, QStringLiteral("Add Device"), QStringLiteral("iphone"), [] {});
    menu.submenu = std::move(devices);
    return menu;
}

std::vector<CanvasContextAction> VXCanvasViewModel::canvasContextMenuActions() const
{
    // No artboard can be added from this menu while a language is active. Without a language
    // manager the entry is offered.
    if (m_languageManager && m_languageManager->activeLanguage())
        return {};
    const auto weak = weakViewModel(this);
    return {entry(CanvasActionType::generic, QStringLiteral("Add Artboard"), QStringLiteral("plus.rectangle"), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto undo = self->undoCoordinator())
            undo->addArtboard(std::nullopt, std::nullopt, std::nullopt);
        else
            self->createArtboard(std::nullopt, std::nullopt, std::nullopt);
    })};
}

// True only when the device controls are showing, the transform section is active, exactly one
// selection element resolves to an artboard, and no text or image block is active.
bool VXCanvasViewModel::canPerformDeviceCommand() const
{
    return !canvasDeviceControlsDismissed() && inspectorActiveSection() == VXDetailSection::transform
        && selectedArtboard() && !activeTextBlockID() && !activeImageBlockID();
}

void VXCanvasViewModel::editSource(const QUuid &variantID)
{
    const auto variant = artboard(variantID);
    // The ID was captured when the menu was built, so the artboard is looked up and tested again.
    // Returning here leaves the language and the selection as they were.
    if (!variant || !variant->variation() || !variant->parentID())
        return;
    const QUuid baseID = *variant->parentID();
    if (m_languageManager)
        m_languageManager->setActiveLanguage(std::nullopt);
    // Going through setSelection rather than assignSelection also drops an active text block that
    // the base artboard does not contain.
    setSelection({VXSelection::artboard(baseID)});
    if (focusCallback)
        focusCallback(baseID);
}

// The canvas editing area supplies the style-copy menu and the artboard and device edits
// below; until it does, the menus offer no style copy and these do nothing.

std::optional<CanvasContextAction> VXCanvasViewModel::copyStyleMenu(const QUuid &) const
{
    return std::nullopt;
}

void VXCanvasViewModel::addDevice(const QString &, const QUuid &, Float3, Float3, std::optional<Float3>,
                                  std::optional<float>)
{
}

void VXCanvasViewModel::duplicateArtboard(const QUuid &) {}

void VXCanvasViewModel::deleteArtboards(const QList<QUuid> &) {}

std::shared_ptr<VXArtboard> VXCanvasViewModel::createArtboard(const std::optional<QString> &,
                                                              const std::optional<QString> &,
                                                              const std::optional<QUuid> &)
{
    return nullptr;
}

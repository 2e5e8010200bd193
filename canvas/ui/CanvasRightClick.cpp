/*
 * Builds the context menu for a point on the canvas, after moving the selection to what was
 * clicked. A text block wins over a picture, a picture over its artboard, and the artboard over
 * the empty canvas; each has its own source of actions. The devices under the point are then added
 * as a choice of their own. Selection and active blocks are written before the actions are
 * gathered and the menu is made, so both see the new state.
 */
#include "canvas/ui/CanvasRightClick.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/context/CanvasContextAction.h"
#include "canvas/input/CanvasBlockOverlayGeometry.h"
#include "canvas/operations/ContextMenuOperations.h"
#include "canvas/ui/CanvasContextMenu.h"
#include "canvas/ui/blocks/CanvasBlockDrags.h"
#include "canvas/ui/devices/CanvasDeviceInteraction.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/undo/TextBlockOperations.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/writes/DeviceWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <algorithm>

CanvasRightClick::CanvasRightClick(std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state,
    const CanvasBlockDrags &drags, const CanvasDeviceInteraction &devices, QWidget &view, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_drags(drags)
    , m_devices(devices)
    , m_view(view)
    , m_host(std::move(host))
{
}

std::unique_ptr<QMenu> CanvasRightClick::menu(QPointF at)
{
    // Pending edits go into the model first, so the hit tests and the actions work on the
    // committed content.
    m_host.commitEdits();
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    std::vector<CanvasContextAction> actions;
    const auto artboard = geometry.artboardAt(at);
    // The order of the tests matters: a picture is looked for only when no text block was hit, so
    // at most one of the two pointers is set.
    const VXTextBlock *text = artboard ? m_drags.textBlockHit(*artboard, at) : nullptr;
    // A linked variant's pictures cannot be edited here: the click is the artboard's.
    const VXImageBlock *image = artboard && !text && !CanvasBlockOverlayGeometry::isImageLinkedToSource(*artboard)
        ? m_drags.imageBlockHit(*artboard, at)
        : nullptr;
    if (text || image) {
        // The id and the shape flag are copied before the writes below. After them the pointers
        // are only tested for null, never followed.
        const QUuid blockID = text ? text->id : image->id;
        const bool isShape = image && image->isShape();
        SelectionWrites(*m_viewModel).setSelection({ VXSelection::artboard(artboard->id()) });
        // One of the two ids is set and the other cleared, so a text block and a picture are not
        // active together.
        m_viewModel->setActiveTextBlockID(text ? std::optional(blockID) : std::nullopt);
        m_viewModel->setActiveImageBlockID(image ? std::optional(blockID) : std::nullopt);
        m_viewModel->setInspectorActiveSection(
            text ? VXDetailSection::text : (isShape ? VXDetailSection::shapes : VXDetailSection::images));
        actions = text ? TextBlockOperations(*m_viewModel).contextMenuActions(blockID, artboard->id())
                       : ImageBlockOperations(*m_viewModel).contextMenuActions(blockID, artboard->id());
    } else if (artboard) {
        // With A and B selected, a right click on B keeps both, while one on C leaves only C
        // selected.
        const auto entry = VXSelection::artboard(artboard->id());
        // A right click inside a multiple selection keeps it, so its actions apply to all.
        if (!m_viewModel->selection().contains(entry))
            SelectionWrites(*m_viewModel).setSelection({ entry });
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
        actions = ContextMenuOperations(*m_viewModel).contextMenuActions(artboard->id());
    } else {
        // A right click on the empty canvas leaves the selection as it is, unlike a plain left
        // click there.
        actions = ContextMenuOperations(*m_viewModel).canvasContextMenuActions();
    }
    // The menu may outlive the canvas; its entries then do nothing.
    const QPointer<QWidget> view(&m_view);
    // The handlers run later, when an entry is chosen, so each tests the view before it touches
    // any member.
    CanvasContextMenu::Handlers handlers { [this, view](const QUuid &id) {
                                              if (view)
                                                  m_host.beginLabelEdit(id);
                                          },
        [this, view](const QUuid &artboardID, const QUuid &blockID) {
            if (!view)
                return;
            const QString file
                = QFileDialog::getOpenFileName(view, tr("Replace Image"), {}, tr("Images (*.png *.jpg *.jpeg)"));
            // A cancelled dialog gives an empty name, and the picture stays.
            if (!file.isEmpty())
                ImageBlockOperations(*m_viewModel)
                    .replaceImageBlockImage(blockID, artboardID, QUrl::fromLocalFile(file));
        },
        m_viewModel->activeImageBlockID() };
    auto menu
        = CanvasContextMenu::make(actions, artboard ? std::optional(artboard->id()) : std::nullopt, handlers, &m_view);
    std::vector<CanvasContextMenu::DeviceEntry> devices;
    // Read after the selection writes above, so the entry marked as current fits the selection the
    // menu opens with.
    const auto shown = DeviceOperations(*m_viewModel).canvasDeviceSelection();
    // Several devices can lie under one point; each gets its own entry, which lets the user reach
    // one hidden behind another.
    for (const CanvasDeviceHit &hit : m_devices.hits(at)) {
        // A device that went away meanwhile is left out.
        const auto owner = m_viewModel->artboard(hit.selection.artboardID);
        if (!owner)
            continue;
        const auto &models = owner->models();
        const auto model = std::find_if(
            models.begin(), models.end(), [&](const auto &m) { return m->id() == hit.selection.modelID; });
        if (model == models.end())
            continue;
        // The title gets the model's position counted from zero, so the artboard's third model
        // passes 2, along with its label and the artboard's name.
        devices.push_back({ hit.selection,
            CanvasContextMenu::deviceTitle(model - models.begin(), (*model)->instanceLabel(), owner->name()),
            shown == hit.selection });
    }
    CanvasContextMenu::addDeviceSelectionMenu(*menu, devices, [this, view](const DeviceSelection &device) {
        if (view)
            DeviceWrites(*m_viewModel).selectDevice(device);
    });
    // Nothing to offer gives a null pointer instead of an empty menu, so the caller has to test
    // for it before showing the menu.
    if (menu->actions().isEmpty())
        return nullptr;
    return menu;
}

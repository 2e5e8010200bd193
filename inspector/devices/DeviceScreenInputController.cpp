/*
 * Reads and changes the image of one screen role on one device. The controller keeps identifiers
 * rather than model objects, so each call looks the artboard and the device up again and copes
 * with either being gone. Direct changes go through the undo coordinator at once, while an import
 * goes through the view model and registers its undo step from the completion callback.
 */
#include "inspector/devices/DeviceScreenInputController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QObject>

namespace {

// Accepts a null board, so device() can pass the artboard lookup straight in; no match also gives
// null.
std::shared_ptr<VXModelInstance> screenInputDevice(const std::shared_ptr<VXArtboard> &board, const QUuid &id)
{
    if (!board)
        return nullptr;
    for (const auto &model : board->models()) {
        if (model->id() == id)
            return model;
    }
    return nullptr;
}

} // namespace

// m_undo is built from the member m_viewModel because the parameter has already been moved from.
// This relies on m_viewModel being declared before m_undo in the class.
DeviceScreenInputController::DeviceScreenInputController(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QUuid artboardID, QUuid modelID, VXScreenRole role)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardID(artboardID)
    , m_modelID(modelID)
    , m_role(role)
{
}

QString DeviceScreenInputController::groupTitle(VXScreenRole role)
{
    return role == VXScreenRole::cover ? QObject::tr("Cover screen") : QObject::tr("Inner screen");
}

QString DeviceScreenInputController::emptyMessage(VXScreenRole role)
{
    return role == VXScreenRole::cover ? QObject::tr("Optional separate image for the cover (PNG/JPG)")
                                       : QObject::tr("One image spans both inner halves (PNG/JPG)");
}

QString DeviceScreenInputController::roleWord(VXScreenRole role)
{
    return role == VXScreenRole::cover ? QStringLiteral("cover") : QStringLiteral("primary");
}

std::shared_ptr<VXArtboard> DeviceScreenInputController::artboard() const
{
    return m_viewModel->artboard(m_artboardID);
}

std::shared_ptr<VXModelInstance> DeviceScreenInputController::device() const
{
    return screenInputDevice(artboard(), m_modelID);
}

bool DeviceScreenInputController::isVariant() const
{
    const auto board = artboard();
    return board && board->variation().has_value();
}

std::optional<QUrl> DeviceScreenInputController::currentImage() const
{
    const auto model = device();
    return model ? model->screenImageURL(m_role) : std::nullopt;
}

// Goes from the variant to its parent artboard and picks the model whose id equals the device's
// sourceModelID. Each missing link ends in nullopt, the same answer as a source device without an
// image.
std::optional<QUrl> DeviceScreenInputController::sourceImage() const
{
    const auto board = artboard();
    const auto model = device();
    if (!board || !model || !board->parentID())
        return std::nullopt;
    const auto parent = m_viewModel->artboard(*board->parentID());
    if (!parent)
        return std::nullopt;
    for (const auto &source : parent->models()) {
        if (source->id() == model->sourceModelID())
            return source->screenImageURL(m_role);
    }
    return std::nullopt;
}

// Remote URLs are skipped: for a web URL followed by local files a and b, only a is imported.
// Without a local file nothing happens.
void DeviceScreenInputController::importFiles(const QList<QUrl> &urls)
{
    std::optional<QUrl> file;
    for (const QUrl &url : urls) {
        if (url.isLocalFile()) {
            file = url;
            break;
        }
    }
    if (!file)
        return;
    // Read before the import starts, since the completion can no longer see the replaced image.
    const std::optional<QUrl> before = currentImage();
    // The import outlives this view: its completion holds what it needs.
    const std::weak_ptr<UndoCoordinator> undo = m_undo;
    // The view model is held strongly so the result can still be read, the coordinator only
    // weakly: if it is gone by then, no undo step is registered.
    const auto viewModel = m_viewModel;
    const QUuid artboardID = m_artboardID;
    const QUuid modelID = m_modelID;
    const VXScreenRole role = m_role;
    ScreenImageOperations(*m_viewModel)
        .importScreenImage(*file, modelID, artboardID, role, false,
            [undo, viewModel, artboardID, modelID, role, before](bool applied) {
                const auto coordinator = undo.lock();
                if (!applied || !coordinator)
                    return;
                // A temporary controller repeats the lookup by identifiers, because the one that
                // started the import may no longer exist.
                const auto after
                    = DeviceScreenInputController(viewModel, coordinator, artboardID, modelID, role).currentImage();
                ScreenImageEdits(*coordinator).registerScreenImageChange({ artboardID }, modelID, role, before, after);
            });
}

void DeviceScreenInputController::applyURL(const std::optional<QUrl> &url)
{
    ScreenImageEdits(*m_undo).setScreenImage(m_artboardID, m_modelID, url, m_role);
}

// A source without an image leaves the slot as it is instead of clearing it.
void DeviceScreenInputController::inheritFromSource()
{
    if (const auto source = sourceImage())
        applyURL(source);
}

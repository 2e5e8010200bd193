/*
 * Starts imports and removals of a device's screen image and turns image changes that carry no
 * undo step into one. watch() follows one device at a time and keeps its last seen image in
 * m_seen; each observed change goes to imageChanged(), which decides whether a step is due.
 * removeImage() edits through ScreenImageEdits and raises m_suppressNextRegistration meanwhile, so
 * that the observer does not record the same change again.
 */
#include "inspector/devices/ScreenImageSectionController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/DroppedFileOperations.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/devices/DevicesInspectorController.h"
#include "model/core/VXArtboard.h"
#include "model/devices/RecommendedScreenPixelSizes.h"
#include "model/devices/VXModelInstance.h"
#include "platform/UndoManager.h"

#include <QObject>

// m_undo is built from m_viewModel, so m_viewModel must stay declared before it. m_devices is a
// plain reference and has to outlive this controller.
ScreenImageSectionController::ScreenImageSectionController(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, const DevicesInspectorController &devices)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_devices(devices)
{
}

QString ScreenImageSectionController::recommendationText(const QString &assetName)
{
    const auto &sizes = recommendedScreenPixelSizes();
    const auto found = sizes.constFind(assetName);
    if (found == sizes.constEnd())
        return QObject::tr("Tip: capturing directly from Simulator is fastest");
    return QString::number(found->width()) + QStringLiteral(" x ") + QString::number(found->height())
        + QObject::tr("px recommended (PNG/JPG)");
}

void ScreenImageSectionController::importFiles(const QList<QUrl> &urls)
{
    const auto board = m_devices.artboard();
    const auto device = m_devices.selectedModel();
    if (!board || !device)
        return;
    DroppedFileOperations(*m_viewModel).importDroppedScreenImage(urls, device->id(), board->id(), std::nullopt);
}

void ScreenImageSectionController::removeImage()
{
    const auto board = m_devices.artboard();
    const auto device = m_devices.selectedModel();
    if (!board || !device)
        return;
    m_suppressNextRegistration = true;
    ScreenImageEdits(*m_undo).setScreenImage(board->id(), device->id(), std::nullopt, VXScreenRole::primary);
    // The write is synchronous: a removal that changed nothing must not swallow the next change.
    m_suppressNextRegistration = false;
}

void ScreenImageSectionController::watch(const std::shared_ptr<VXModelInstance> &device)
{
    if (m_watched.lock() == device)
        return;
    // The old observation is dropped first, so a change of the former device is never compared
    // with the new device's m_seen.
    m_watch = {};
    m_watched = device;
    m_suppressNextRegistration = false;
    if (!device)
        return;
    m_seen = device->screenImageURL();
    const std::weak_ptr<VXModelInstance> weak = device;
    m_watch = device->registrar().observe(
        { "screenImageURL" }, [this, weak](ObservationKey, ObservationRegistrar::Phase phase) {
            const auto watched = weak.lock();
            if (phase != ObservationRegistrar::Phase::DidSet || !watched)
                return;
            // At DidSet the device already holds the new image, so the old one comes from m_seen.
            // m_seen moves on even when no step follows, as during an undo, so that the next
            // change starts from the right image.
            const auto from = m_seen;
            m_seen = watched->screenImageURL();
            imageChanged(from, m_seen);
        });
}

void ScreenImageSectionController::imageChanged(const std::optional<QUrl> &from, const std::optional<QUrl> &to)
{
    // Tested before the flag, so writing the same image again does not use up the suppression.
    if (from == to)
        return;
    if (m_suppressNextRegistration) {
        m_suppressNextRegistration = false;
        return;
    }
    // An undo or redo writes the image too, and must not add a further step while it runs.
    if (const auto manager = m_undo->undoManager(); manager && (manager->isUndoing() || manager->isRedoing()))
        return;
    const auto device = m_watched.lock();
    if (!device)
        return;
    QList<QUuid> artboards = SelectionReads(*m_viewModel).selectedArtboardIDs();
    // A step over no artboard would undo nothing: the inspected one stands in.
    if (const auto board = m_devices.artboard(); artboards.isEmpty() && board)
        artboards = { board->id() };
    ScreenImageEdits(*m_undo).registerScreenImageChange(artboards, device->id(), VXScreenRole::primary, from, to);
}

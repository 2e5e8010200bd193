#include "canvas/VXCanvasViewModel.h"

#include "model/core/VXArtboard.h"

// Variant propagation, the row layout and the screen-image fit-up of devices belong to
// the canvas editing operations and style copy; loading calls them through these
// entry points, which keep only their bookkeeping here.

void VXCanvasViewModel::startVariantPropagation()
{
    QSet<QUuid> present;
    for (const auto &artboard : m_artboards)
        present.insert(artboard->id());
    std::erase_if(m_propagationCancellables, [&](const auto &entry) { return !present.contains(entry.first); });
    for (const auto &artboard : m_artboards) {
        if (artboard->variation() || m_propagationCancellables.contains(artboard->id()))
            continue;
        m_propagationCancellables.emplace(artboard->id(), subscribeVariantPropagation(artboard));
    }
}

void VXCanvasViewModel::cancelPropagation(const QUuid &artboardID)
{
    m_propagationCancellables.erase(artboardID);
    m_currentlyPropagating.remove(artboardID);
}

std::vector<Cancellable> VXCanvasViewModel::subscribeVariantPropagation(const std::shared_ptr<VXArtboard> &)
{
    return {};
}

void VXCanvasViewModel::normalizeArtboardLayout() {}

void VXCanvasViewModel::layoutArtboardRows() {}

void VXCanvasViewModel::fixDeviceForScreenImage(const QUuid &, const QUuid &, const QUrl &) {}

#include "canvas/VariantOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"

void VariantOperations::startVariantPropagation()
{
    const auto &artboards = m_viewModel.artboards();
    QSet<QUuid> present;
    for (const auto &artboard : artboards)
        present.insert(artboard->id());
    for (const QUuid &id : m_viewModel.propagationSubscriptionIDs()) {
        if (!present.contains(id))
            m_viewModel.cancelPropagationSubscriptions(id);
    }
    for (const auto &artboard : artboards) {
        if (artboard->variation() || m_viewModel.hasPropagationSubscriptions(artboard->id()))
            continue;
        m_viewModel.setPropagationSubscriptions(artboard->id(), subscribeVariantPropagation(artboard));
    }
}

void VariantOperations::cancelPropagation(const QUuid &artboardID)
{
    m_viewModel.cancelPropagationSubscriptions(artboardID);
    m_viewModel.removePropagating(artboardID);
}

// The copy of base edits into variants comes with the style copy; until then a base
// artboard's entry holds no subscription.
std::vector<Cancellable> VariantOperations::subscribeVariantPropagation(const std::shared_ptr<VXArtboard> &)
{
    return {};
}

/*
 * Manages the propagation subscriptions that the view model stores by artboard id, and finds or
 * moves a base artboard's variants. The class itself holds just a reference to the view model,
 * which must therefore outlive it. startVariantPropagation tells variants from bases by their
 * variation, whereas variants matches the parent id.
 */
#include "canvas/VariantOperations.h"

#include "canvas/ArtboardRowOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"

void VariantOperations::startVariantPropagation()
{
    const auto &artboards = m_viewModel.artboards();
    QSet<QUuid> present;
    for (const auto &artboard : artboards)
        present.insert(artboard->id());
    // Entries are compared by id because the artboard of a stale entry is no longer in the list.
    for (const QUuid &id : m_viewModel.propagationSubscriptionIDs()) {
        if (!present.contains(id))
            m_viewModel.cancelPropagationSubscriptions(id);
    }
    for (const auto &artboard : artboards) {
        // An artboard that already has an entry keeps it, so calling this again doesn't restart
        // its propagation; subscribeVariantPropagation replaces the entry without this check.
        if (artboard->variation() || m_viewModel.hasPropagationSubscriptions(artboard->id()))
            continue;
        m_viewModel.setPropagationSubscriptions(artboard->id(), makePropagationSubscriptions(artboard));
    }
}

void VariantOperations::subscribeVariantPropagation(const std::shared_ptr<VXArtboard> &base)
{
    m_viewModel.setPropagationSubscriptions(base->id(), makePropagationSubscriptions(base));
}

std::vector<std::shared_ptr<VXArtboard>> VariantOperations::variants(const QUuid &baseID) const
{
    std::vector<std::shared_ptr<VXArtboard>> found;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (artboard->parentID() == baseID)
            found.push_back(artboard);
    }
    return found;
}

void VariantOperations::syncVariantPositions(const QUuid &baseID)
{
    // An id with no artboard leaves all positions as they are.
    if (const auto base = m_viewModel.artboard(baseID))
        ArtboardRowOperations(m_viewModel).syncLinkedPositions(baseID, base->position());
}

void VariantOperations::cancelPropagation(const QUuid &artboardID)
{
    m_viewModel.cancelPropagationSubscriptions(artboardID);
    m_viewModel.removePropagating(artboardID);
}

// The copy of base edits into variants comes with the style copy; until then a base
// artboard's entry holds no subscription and an immediate copy does nothing.
std::vector<Cancellable> VariantOperations::makePropagationSubscriptions(const std::shared_ptr<VXArtboard> &)
{
    return {};
}

void VariantOperations::propagateToVariants(const QUuid &) { }

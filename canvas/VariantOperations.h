#pragma once

#include "platform/Cancellable.h"

#include <QUuid>
#include <memory>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// Language variants of base artboards and the propagation of base edits into them.
class VariantOperations
{
public:
    explicit VariantOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Subscribes every base artboard that has no propagation yet and drops the
    // subscriptions of artboards that are gone.
    void startVariantPropagation();
    // Ends the artboard's propagation and its mark as being propagated.
    void cancelPropagation(const QUuid &artboardID);
    // Replaces the base artboard's propagation with a fresh subscription.
    void subscribeVariantPropagation(const std::shared_ptr<VXArtboard> &base);
    // The artboards whose parent is this one, in canvas order.
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> variants(const QUuid &baseID) const;
    // Puts the base artboard's variants where it stands.
    void syncVariantPositions(const QUuid &baseID);
    // Copies a base edit into its variants at once, without waiting for the subscription.
    void propagateToVariants(const QUuid &baseID);

private:
    [[nodiscard]] std::vector<Cancellable> makePropagationSubscriptions(const std::shared_ptr<VXArtboard> &base);

    VXCanvasViewModel &m_viewModel;
};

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

private:
    [[nodiscard]] std::vector<Cancellable> subscribeVariantPropagation(const std::shared_ptr<VXArtboard> &base);

    VXCanvasViewModel &m_viewModel;
};

#pragma once

#include "platform/Cancellable.h"

#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// The two subscriptions that keep one base artboard's variants in step. The change path
// debounces the view model's change ids of the base and hands each burst to `propagate`.
// The text path collects the base's source-text changes in windows and hands each
// window's set to `propagate` and then to `refresh`, unless that propagation already
// scheduled the same refresh: two refreshes in one turn would cut the first short and
// queue it at once. Both hold the view model weakly; a cancelled handle drops its
// pending timers. Main thread only.
class VariantPropagationSubscription
{
public:
    VariantPropagationSubscription() = delete;

    using Propagate = std::function<void(VXCanvasViewModel &, const QUuid &, const std::optional<QSet<QUuid>> &)>;
    using Refresh = std::function<void(VXCanvasViewModel &, const QUuid &, const QSet<QUuid> &)>;

    // The change handle first, then the text handle.
    [[nodiscard]] static std::vector<Cancellable> subscribe(
        VXCanvasViewModel &viewModel, const std::shared_ptr<VXArtboard> &base, Propagate propagate, Refresh refresh);
    // Runs now what the view model's paths hold for later, as a save needs it written.
    static void runPending(const VXCanvasViewModel &viewModel);
};

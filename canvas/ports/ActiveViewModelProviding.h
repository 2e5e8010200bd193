#pragma once

#include "platform/Subject.h"

#include <memory>

class VXCanvasViewModel;

// The read side of the window services' registry: which document is active, for those
// that act on the active document (the capture panel and its health check, the agent).
// The templates area installs the registry through CanvasServices.
class ActiveViewModelProviding
{
public:
    virtual ~ActiveViewModelProviding() = default;
    [[nodiscard]] virtual std::shared_ptr<VXCanvasViewModel> activeViewModel() const = 0;
    // Sent before every assignment of the active view model.
    [[nodiscard]] virtual Subject<bool> &activeViewModelWillChange() = 0;

    // The installed registry; none until the templates area installs one.
    [[nodiscard]] static std::shared_ptr<ActiveViewModelProviding> shared();

protected:
    ActiveViewModelProviding() = default;
};

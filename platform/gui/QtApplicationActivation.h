#pragma once

#include "platform/ApplicationActivation.h"

// Our own activation as Qt reports it (the application state and the input events it
// delivers to our windows); other applications are unknown.
class QtApplicationActivation final : public ApplicationActivation
{
public:
    [[nodiscard]] static std::shared_ptr<QtApplicationActivation> make();

    bool isApplicationActive() const override;
    std::optional<Application> frontmostApplication() const override;
    std::optional<QString> ownBundleIdentifier() const override;
    Cancellable observe(Handlers handlers) override;
};

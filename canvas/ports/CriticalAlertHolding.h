#pragma once

#include "canvas/alerts/AnyUserAlert.h"

#include <optional>

class ObservationRegistrar;

// A document's one alert slot, as the areas that show its alert or queue theirs into it
// reach it: the alert up now, and its changes observed under "criticalAlert".
// VXCanvasViewModel holds it.
class CriticalAlertHolding
{
public:
    virtual ~CriticalAlertHolding() = default;

    [[nodiscard]] virtual const std::optional<AnyUserAlert> &criticalAlert() const = 0;
    // Every assignment is announced.
    virtual void setCriticalAlert(std::optional<AnyUserAlert> alert) = 0;
    [[nodiscard]] virtual ObservationRegistrar &registrar() const = 0;

protected:
    CriticalAlertHolding() = default;
    CriticalAlertHolding(const CriticalAlertHolding &) = default;
    CriticalAlertHolding &operator=(const CriticalAlertHolding &) = default;
};

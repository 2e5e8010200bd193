#pragma once

#include <QString>

// An error the studio shows to the user as an alert: a title, an explanation and an
// identifier that tells one alert from another.
class VXUserAlert
{
public:
    virtual ~VXUserAlert() = default;

    // The alert's title.
    [[nodiscard]] virtual QString errorDescription() const = 0;
    // The alert's explanation.
    [[nodiscard]] virtual QString failureReason() const = 0;
    [[nodiscard]] virtual QString id() const = 0;

protected:
    VXUserAlert() = default;
    VXUserAlert(const VXUserAlert &) = default;
    VXUserAlert(VXUserAlert &&) = default;
    VXUserAlert &operator=(const VXUserAlert &) = default;
    VXUserAlert &operator=(VXUserAlert &&) = default;
};

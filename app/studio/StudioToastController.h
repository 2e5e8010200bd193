#pragma once

#include "app/studio/StudioToastPayload.h"
#include "platform/Cancellable.h"

#include <functional>
#include <memory>
#include <optional>

class Scheduler;
struct Notification;

// The toast area of one studio window: the newest valid request replaces the toast on
// screen at once and restarts the timer; requests are never queued. The timer hides the
// toast only while that same toast is still shown.
class StudioToastController
{
public:
    explicit StudioToastController(std::shared_ptr<Scheduler> scheduler);

    [[nodiscard]] const std::optional<StudioToastPayload> &activeToast() const { return m_active; }
    // Told after every change of the active toast.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // A request without a "title" text changes nothing, not even the running timer.
    void showToast(const Notification &notification);
    void show(const StudioToastPayload &payload);
    void dismissToast(const QUuid &id);
    // The window went away: no timer outlives it.
    void cancelPendingDismissal() { m_dismissal.cancel(); }

private:
    std::shared_ptr<Scheduler> m_scheduler;
    std::optional<StudioToastPayload> m_active;
    Cancellable m_dismissal;
    std::function<void()> m_onChange;
};

/*
 * Shows one toast at a time: a request that parses replaces the active toast and reschedules its
 * timed removal, and the change callback is told after each change.
 */
#include "app/studio/StudioToastController.h"

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

StudioToastController::StudioToastController(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

void StudioToastController::showToast(const Notification &notification)
{
    if (const auto payload = StudioToastPayload::fromUserInfo(notification.userInfo))
        show(*payload);
}

void StudioToastController::show(const StudioToastPayload &payload)
{
    m_dismissal.cancel();
    m_active = payload;
    if (m_onChange)
        m_onChange();
    // The timer keeps the id by value, so on firing it is compared with the toast then active.
    const QUuid id = payload.id;
    m_dismissal = m_scheduler->schedule(Clock::fromSeconds(payload.displaySeconds()), [this, id] { dismissToast(id); });
}

void StudioToastController::dismissToast(const QUuid &id)
{
    if (!m_active || m_active->id != id)
        return;
    m_active.reset();
    if (m_onChange)
        m_onChange();
}
